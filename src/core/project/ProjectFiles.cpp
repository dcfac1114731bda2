#include "core/project/ProjectFiles.h"

#include "core/base/Paths.h"

ProjectFiles ProjectFiles::inFolder(const QString &folder)
{
    ProjectFiles p;
    p.parGen = joinPath(folder, QStringLiteral("ParGen.xml"));
    p.sdoServer = joinPath(folder, QStringLiteral("SDO_Server_CANopen.xml"));
    p.sdoClient = joinPath(folder, QStringLiteral("SDO_Client_CANopen.xml"));
    p.pdo = joinPath(folder, QStringLiteral("PDO_CANopen.xml"));
    p.restart = joinPath(folder, QStringLiteral("ReStart_CANopen.xml"));
    p.nodeGuard = joinPath(folder, QStringLiteral("NodeGuard.xml"));
    p.snmpTrap = joinPath(folder, QStringLiteral("SNMP_Trap.xml"));
    return p;
}
