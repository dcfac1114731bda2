#pragma once

#include <QString>

// Full paths of a project's files, by their fixed names (Set_Files).
struct ProjectFiles
{
    QString parGen;    // ParGen.xml
    QString sdoServer; // SDO_Server_CANopen.xml
    QString sdoClient; // SDO_Client_CANopen.xml
    QString pdo;       // PDO_CANopen.xml
    QString restart;   // ReStart_CANopen.xml
    QString nodeGuard; // NodeGuard.xml
    QString snmpTrap;  // SNMP_Trap.xml

    // The files of the project in `folder`.
    static ProjectFiles inFolder(const QString &folder);
};
