#include "core/project/ProjectFiles.h"

#include "core/base/Paths.h"
#include "core/project/ProjectTables.h"

namespace {

// The member that holds each table's path, by table id.
QString ProjectFiles::*memberOf(TableId id)
{
    static QString ProjectFiles::*const kMembers[kTableCount] = {
        &ProjectFiles::sdoServer, &ProjectFiles::sdoClient, &ProjectFiles::pdo,
        &ProjectFiles::nodeGuard, &ProjectFiles::restart,   &ProjectFiles::snmpTrap};
    return kMembers[int(id)];
}

// The file of each table, in TableId order (the schemas name the same ones;
// this list spares building them where only the names are wanted).
constexpr const char *kTableFiles[kTableCount] = {projectfile::kSdoServer, projectfile::kSdoClient,
                                                  projectfile::kPdo,       projectfile::kNodeGuard,
                                                  projectfile::kRestart,   projectfile::kSnmpTrap};

} // namespace

QString &ProjectFiles::table(TableId id)
{
    return this->*memberOf(id);
}

const QString &ProjectFiles::table(TableId id) const
{
    return this->*memberOf(id);
}

// In the registry's order (fleet names a file it cannot read in this order).
QStringList ProjectFiles::all() const
{
    QStringList paths{parGen};
    for (const TableSchema *schema : projecttables::all())
        paths.append(table(schema->id));
    return paths;
}

ProjectFiles ProjectFiles::inFolder(const QString &folder)
{
    ProjectFiles p;
    p.parGen = joinPath(folder, QLatin1StringView(projectfile::kParGen));
    for (int i = 0; i < kTableCount; ++i)
        p.table(TableId(i)) = joinPath(folder, QLatin1StringView(kTableFiles[i]));
    return p;
}
