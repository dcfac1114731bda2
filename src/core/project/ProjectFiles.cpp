#include "core/project/ProjectFiles.h"

#include "core/base/Paths.h"
#include "core/project/FileNames.h"

ProjectFiles ProjectFiles::inFolder(const QString &folder)
{
    ProjectFiles p;
    p.parGen = joinPath(folder, QLatin1StringView(projectfile::kParGen));
    p.sdoServer = joinPath(folder, QLatin1StringView(projectfile::kSdoServer));
    p.sdoClient = joinPath(folder, QLatin1StringView(projectfile::kSdoClient));
    p.pdo = joinPath(folder, QLatin1StringView(projectfile::kPdo));
    p.restart = joinPath(folder, QLatin1StringView(projectfile::kRestart));
    p.nodeGuard = joinPath(folder, QLatin1StringView(projectfile::kNodeGuard));
    p.snmpTrap = joinPath(folder, QLatin1StringView(projectfile::kSnmpTrap));
    return p;
}
