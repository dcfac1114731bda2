#pragma once

// Projects for the SNMP exports, made through the editors' own table schema
// and file writers: SNMP_Trap.xml from rows of the access table, ParGen.xml
// from the communication parameters.

#include "TestSupport.h"
#include "core/params/CommParams.h"
#include "core/snmp/SnmpTable.h"

#include <QList>

namespace snmpfixture {

// One row of the SNMP Read or Write grid, as typed into the editor.
struct ObjectRow
{
    const char *community;
    const char *type; // "Int" or "String"
    int position;
    int bit;
    int numBits; // bits (Int) or bytes (String)
    const char *description;
    const char *conversion = "None";
    const char *mnemonic = "";
    const char *enable = "Y";
};

inline void fillRow(snmp::Row &row, const ObjectRow &o, bool write)
{
    using namespace snmp;
    // The cell of a column that both grids have, by its read and write number.
    const auto set2 = [&row, write](int readColumn, int writeColumn, const QString &text) {
        row[write ? writeColumn : readColumn] = text;
    };
    const auto set = [&row](int column, const QString &text) { row[column] = text; };
    set2(rd::Enable, wr::Enable, QLatin1String(o.enable));
    set2(rd::CommunityName, wr::CommunityName, QString::fromUtf8(o.community));
    set2(rd::Type, wr::Type, QLatin1String(o.type));
    set2(rd::Position, wr::Position, QString::number(o.position));
    set2(rd::StartBit, wr::StartBit, QString::number(o.bit));
    set2(rd::NumBits, wr::NumBits, QString::number(o.numBits));
    set2(rd::Description, wr::Description, QString::fromUtf8(o.description));
    set2(rd::Conversion, wr::Conversion, QLatin1String(o.conversion));
    set2(rd::Mnemonic, wr::Mnemonic, QString::fromUtf8(o.mnemonic));
    if (!write) {
        set(rd::OnChange, QStringLiteral("N"));
        set(rd::OnCommand, QStringLiteral("N"));
        set(rd::OnTimer, QStringLiteral("N"));
        set(rd::IpAddress, QStringLiteral("10.0.0.1"));
    }
}

// SNMP_Trap.xml as the SNMP editor saves these rows.
inline QByteArray snmpTrapFile(const QList<ObjectRow> &read, const QList<ObjectRow> &write)
{
    snmp::Table table = snmp::resetTable();
    for (qsizetype i = 0; i < read.size(); ++i)
        fillRow(table.read[i], read[i], false);
    for (qsizetype i = 0; i < write.size(); ++i)
        fillRow(table.write[i], write[i], true);
    return snmp::serialize(table);
}

// Communication parameters of a small gateway: station "gw1", data areas of
// 64 bytes, the given SNMP version.
inline params::CommParams commParams(int snmpVersion)
{
    params::CommParams p;
    p.stationName = QStringLiteral("gw1");
    p.snmpVersion = snmpVersion;
    p.inputSize = QStringLiteral("64");
    p.outputSize = QStringLiteral("64");
    return p;
}

// Writes ParGen.xml and SNMP_Trap.xml into `folder`.
inline bool writeProject(const QString &folder, const params::CommParams &comm, const QByteArray &snmpTrap)
{
    return testsupport::writeAll(folder + QStringLiteral("/ParGen.xml"), params::serialize(comm))
           && testsupport::writeAll(folder + QStringLiteral("/SNMP_Trap.xml"), snmpTrap);
}

} // namespace snmpfixture
