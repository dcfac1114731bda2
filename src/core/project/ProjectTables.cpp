/*
 * Builds the table registry once as a function-local static and answers lookups by id, by file
 * name and by command-line list name with linear walks over it.
 */
#include "core/project/ProjectTables.h"

#include "core/canopen/CanopenTables.h"
#include "core/snmp/SnmpTable.h"

#include <QFileInfo>

namespace projecttables {

const QList<const TableSchema *> &all()
{
    // Built once on first use. The debug-only asserts check that each schema's id equals its
    // position, which schema() relies on when it indexes by id.
    static const QList<const TableSchema *> tables = [] {
        const QList<const TableSchema *> list = {&canopen::sdoServerSchema(), &canopen::sdoClientSchema(),
                                                 &canopen::pdoSchema(),       &canopen::nodeGuardSchema(),
                                                 &canopen::restartSchema(),   &snmp::schema()};
        for (int i = 0; i < list.size(); ++i)
            Q_ASSERT(int(list.at(i)->id) == i);
        Q_ASSERT(list.size() == kTableCount);
        return list;
    }();
    return tables;
}

const TableSchema &schema(TableId id)
{
    return *all().at(int(id));
}

const TableSchema *forFile(const QString &path)
{
    // Only the final path component is compared, so the folder part of `path` plays no role.
    const QString name = QFileInfo(path).fileName();
    for (const TableSchema *s : all())
        if (s->fileName == name)
            return s;
    return nullptr;
}

std::optional<NamedList> findList(QStringView name)
{
    // Lists without a cliName are skipped; the first match in table order, then list order, wins.
    for (const TableSchema *s : all())
        for (int l = 0; l < s->lists.size(); ++l)
            if (s->lists.at(l).cliName && name == QLatin1StringView(s->lists.at(l).cliName))
                return NamedList{s, l};
    return std::nullopt;
}

QStringList listNames()
{
    QStringList names;
    for (const TableSchema *s : all())
        for (const ListSpec &l : s->lists)
            if (l.cliName)
                names.append(QString::fromLatin1(l.cliName));
    return names;
}

} // namespace projecttables
