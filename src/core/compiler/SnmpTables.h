#pragma once

#include "core/compiler/CompileError.h"
#include "core/compiler/ImageLayout.h"
#include "core/compiler/ParGenRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>

namespace compiler {

// One SNMP object entry of bank 1 (48 bytes); zero when cleared.
struct SnmpEntry
{
    quint16 position = 0;                // 0: byte position in the data area
    quint16 bit = 0;                     // 2: start bit
    quint16 lengthBits = 0;              // 4: data length in bits
    quint8 conversion = 0;               // 6: conversion code
    quint8 flags = 0;                    // 7
    quint32 time = 0;                    // 8: trap period, ms (read table only)
    std::array<quint8, 16> community{};  // 12
    std::array<quint8, 16> description{}; // 28
    quint32 ipAddress = 0;               // 44: a.b.c.d as a*2^24 + ... + d (read table only)
};

// Flag bits (entry offset 7).
inline constexpr quint8 kSnmpTrapOnChange = 0x01;
inline constexpr quint8 kSnmpTrapOnCommand = 0x02;
inline constexpr quint8 kSnmpTrapOnTimer = 0x04;
inline constexpr quint8 kSnmpTypeInt = 0x08;

struct SnmpTables
{
    std::array<SnmpEntry, layout::kSnmpCapacity> read;
    std::array<SnmpEntry, layout::kSnmpCapacity> write;
};

// Conversion_Code: the code of a conversion text (trimmed, upper-cased);
// 0 for "None" and anything unknown.
quint8 conversionCode(QStringView text);


// Read_SNMP_Trap: the enabled rows of SNMP_Trap.xml into the two tables,
// their counts and device addresses into the record. Only a file that is not
// well-formed stops the compile (XmlError). Enabled rows past 256 are
// recorded in `dropped`.
void readSnmpTrap(const QString &path, SnmpTables &tables, ParGenRecord &record, DroppedRowsList &dropped);

// Build_SNMP_Image: the 256 read entries, then the 256 write entries, at
// `position` of bank 1; returns position + 24576.
qsizetype buildSnmpImage(const SnmpTables &tables, QByteArray &bank1, qsizetype position);

} // namespace compiler
