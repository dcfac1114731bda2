#pragma once

#include <QList>
#include <QByteArray>
#include <QString>
#include <optional>

namespace devfiles {

// A table row that the MIB or the EDS does not describe because its list is
// full: enabled SNMP rows past the 256th of their list, PDO rows past the
// 30th of their direction.
struct LeftOutRow
{
    QString file; // file name inside the project folder, e.g. "SNMP_Trap.xml"
    QString list; // list element, e.g. "SNMP_Trap_Read"
    int row = 0;  // 1-based position of the row in its list
    QString reason;
};

// The rows of the project in `projectFolder` that the MIB and EDS writers
// leave out, in file and list order. Missing files have none; a file that is
// not well-formed is skipped (its own check reports it).
QList<LeftOutRow> leftOutRows(const QString &projectFolder);

// As leftOutRows, on the two files' bytes already in memory; an absent file
// reads as a missing one.
QList<LeftOutRow> leftOutRowsFromBytes(const std::optional<QByteArray> &snmpTrapFile,
                                       const std::optional<QByteArray> &pdoFile);

// One line for a report, e.g.
// "SNMP_Trap.xml, SNMP_Trap_Read row 300: left out of the MIB (...)".
QString describe(const LeftOutRow &row);

} // namespace devfiles
