// Checks across the rows of the tables: PDOs on one COB-ID, SDO server
// objects listed twice, SNMP descriptions that clash with names of the MIB.
#include "core/base/WholeNumber.h"
#include "core/canopen/CanopenTables.h"
#include "core/check/CheckParts.h"
#include "core/devfiles/Mib.h"
#include "core/lang/StringTable.h"
#include "core/snmp/SnmpTable.h"

#include <QHash>

namespace projectcheck {

namespace {

// Rows grouped by a key, groups in the order of their first row.
class Groups
{
public:
    void add(qint64 key, const RowRef &row)
    {
        auto it = m_index.constFind(key);
        if (it == m_index.constEnd()) {
            m_index.insert(key, int(m_groups.size()));
            m_groups.append({key, {row}});
        } else {
            m_groups[*it].rows.append(row);
        }
    }

    // Every group of two rows or more.
    template<typename MakeMessage>
    void addFindings(Kind kind, const MakeMessage &message, QList<Finding> &out) const
    {
        for (const Group &g : m_groups) {
            if (g.rows.size() < 2)
                continue;
            Finding f;
            f.kind = kind;
            f.message = message(g.key);
            f.rows = g.rows;
            out.append(f);
        }
    }

private:
    struct Group
    {
        qint64 key;
        QList<RowRef> rows;
    };
    QHash<qint64, int> m_index;
    QList<Group> m_groups;
};

QString hex(qint64 value, int digits)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Both PDO lists hold the COB-ID and Add ID in the same columns.
constexpr int kCobIdColumn = canopen::pdo::CobId;
constexpr int kAddIdColumn = canopen::pdo::AddId;

} // namespace

// The COB-ID a PDO goes out or is taken on: the typed COB-ID, plus the
// gateway's node ID when Add ID is ticked (as the compiler sets the mode).
void checkDuplicateCobIds(const LoadedProject &project, const StringTable &strings, QList<Finding> &out)
{
    const TableFile *pdoTable = project.table(TableId::Pdo);
    if (!pdoTable)
        return;
    const TableFile &pdo = *pdoTable;
    const std::optional<qint32> node = nodeId(project);
    Groups groups;
    for (int li = 0; li < pdo.gridCount(); ++li) {
        const GridModel &g = pdo.grid(li);
        const int rows = pdo.contentRows(li);
        for (int r = 1; r <= rows; ++r) {
            const std::optional<qint32> cobId = readWholeNumber(g.text(r, kCobIdColumn));
            if (!cobId || *cobId < 0 || *cobId > 0x7FF)
                continue; // a row error already
            const bool addId = g.text(r, kAddIdColumn) == QLatin1String("Y");
            if (addId && !node)
                continue; // no node ID to add: ParGen.xml reports why
            groups.add(qint64(*cobId) + (addId ? *node : 0), rowRef(pdo, li, r, kCobIdColumn));
        }
    }
    groups.addFindings(Kind::DuplicateCobId,
                       [&](qint64 key) { return strings.text(Str::DuplicateCobIdFinding).arg(hex(key, 3)); }, out);
}

// The same index and sub-index twice in the SDO server lists, within a list
// or across both: the master would find one object under two entries.
void checkDuplicateObjects(const LoadedProject &project, const StringTable &strings, QList<Finding> &out)
{
    const TableFile *serverTable = project.table(TableId::SdoServer);
    if (!serverTable)
        return;
    const TableFile &server = *serverTable;
    Groups groups;
    for (int li = 0; li < server.gridCount(); ++li) {
        const GridModel &g = server.grid(li);
        const int rows = server.contentRows(li);
        for (int r = 1; r <= rows; ++r) {
            const std::optional<qint32> index = readWholeNumber(g.text(r, canopen::sdoserver::Index));
            const std::optional<qint32> sub = readWholeNumber(g.text(r, canopen::sdoserver::SubIndex));
            if (!index || !sub || *index < 0 || *index > 0xFFFF || *sub < 0 || *sub > 0xFF)
                continue; // a row error already
            groups.add(qint64(*index) * 256 + *sub, rowRef(server, li, r, canopen::sdoserver::Index));
        }
    }
    groups.addFindings(Kind::DuplicateObject,
                       [&](qint64 key) {
                           return strings.text(Str::DuplicateObjectFinding).arg(hex(key / 256, 4)).arg(key % 256);
                       },
                       out);
}

namespace {

struct MibObject
{
    QString description;
    RowRef row;
};

// The enabled rows in use of one SNMP grid, as far as the MIB takes them.
QList<MibObject> mibObjects(const TableFile &table, snmp::Grid grid)
{
    const int li = snmp::listIndex(grid);
    const int column = grid == snmp::Grid::Read ? int(snmp::rd::Description) : int(snmp::wr::Description);
    const GridModel &g = table.grid(li);
    QList<MibObject> out;
    const int rows = table.contentRows(li);
    for (int r = 1; r <= rows && out.size() < devfiles::kMibListCapacity; ++r)
        if (snmp::isOn(g.text(r, snmp::rd::Enable)))
            out.append({g.text(r, column), rowRef(table, li, r, column)});
    return out;
}

} // namespace

// Each enabled SNMP row becomes an object named by its description; a
// description that is already a name of the module (its tree, or the name
// the module gives another object or notification) breaks the MIB. Equal
// descriptions are a row error of the SNMP table itself.
void checkMibNames(const LoadedProject &project, const StringTable &strings, QList<Finding> &out)
{
    const TableFile *snmpTable = project.table(TableId::SnmpTrap);
    if (!snmpTable)
        return;
    const QList<MibObject> read = mibObjects(*snmpTable, snmp::Grid::Read);
    const QList<MibObject> write = mibObjects(*snmpTable, snmp::Grid::Write);

    // Names the module makes up for objects: notifications, and objects
    // without a description.
    QHash<QString, RowRef> madeUp;
    for (int k = 1; k <= read.size(); ++k) {
        madeUp.insert(devfiles::mibNotificationName(k), read[k - 1].row);
        if (read[k - 1].description.isEmpty())
            madeUp.insert(devfiles::mibObjectName(QString(), k, false), read[k - 1].row);
    }
    for (int k = 1; k <= write.size(); ++k)
        if (write[k - 1].description.isEmpty())
            madeUp.insert(devfiles::mibObjectName(QString(), k, true), write[k - 1].row);

    const QStringList fixed = devfiles::mibFixedNames();
    for (const QList<MibObject> *list : {&read, &write}) {
        for (const MibObject &o : *list) {
            if (o.description.isEmpty())
                continue;
            Finding f;
            f.kind = Kind::MibName;
            f.rows.append(o.row);
            const auto other = madeUp.constFind(o.description);
            if (fixed.contains(o.description) || (other != madeUp.constEnd() && other->sameRow(o.row))) {
                f.message = strings.text(Str::MibNameFinding).arg(o.description);
            } else if (other != madeUp.constEnd()) {
                f.message = strings.text(Str::MibNameOfOtherFinding).arg(o.description);
                f.rows.append(*other);
            } else {
                continue;
            }
            out.append(f);
        }
    }
}

} // namespace projectcheck
