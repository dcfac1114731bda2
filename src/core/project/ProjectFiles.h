#pragma once

#include "core/base/FileNames.h"

#include <QString>
#include <QStringList>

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

    // The path of the file of table `id`.
    QString &table(TableId id);
    const QString &table(TableId id) const;

    // Every path: ParGen.xml first, then each table's file in the order of
    // the registry.
    QStringList all() const;

    // The files of the project in `folder`: ParGen.xml and the file of each
    // of the project's tables (core/project/ProjectTables.h).
    static ProjectFiles inFolder(const QString &folder);
};
