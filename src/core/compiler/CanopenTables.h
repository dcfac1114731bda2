#pragma once

#include "core/compiler/CompileError.h"
#include "core/compiler/ImageLayout.h"
#include "core/compiler/ParGenRecord.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <span>

namespace compiler {

// One entry of the six access tables of bank 2 (32 bytes). A default entry
// is in the cleared state: every field 0, the eight address words 0xFFFF.
struct AccessEntry
{
    quint32 cobId = 0;    // 0: PDO tables
    quint16 index = 0;    // 4: SDO tables
    quint8 subIndex = 0;  // 6
    quint8 nodeId = 0;    // 7: SDO client tables
    quint32 time = 0;     // 8: poll time, time-out, send time or SYNC count
    std::array<quint16, 8> address{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}; // 12
    quint8 byteCount = 0; // 28: NByte or Dimension
    quint8 mode = 0;      // 29
    quint16 reserved = 0; // 30
};

// Mode byte bits.
inline constexpr quint8 kModeWrite = 0x01;
inline constexpr quint8 kModeOnChange = 0x02;
inline constexpr quint8 kModeAddId = 0x04;
inline constexpr quint8 kModeSync = 0x08;

// One entry of the node guarding table of bank 1 (4 bytes); zero when cleared.
struct NodeGuardEntry
{
    quint16 guardTime = 0;     // 0
    quint8 nodeId = 0;         // 2
    quint8 lifeTimeFactor = 0; // 3
};

// The CANopen tables of one compile, every entry cleared on construction.
struct CanopenTables
{
    std::array<AccessEntry, layout::kSdoServerCapacity> sdoServerRead;
    std::array<AccessEntry, layout::kSdoServerCapacity> sdoServerWrite;
    std::array<AccessEntry, layout::kSdoClientCapacity> sdoClientRead;
    std::array<AccessEntry, layout::kSdoClientCapacity> sdoClientWrite;
    std::array<AccessEntry, layout::kPdoCapacity> receivePdo;
    std::array<AccessEntry, layout::kPdoCapacity> transmitPdo;
    std::array<NodeGuardEntry, layout::kNodeGuardCapacity> nodeGuard;

    std::span<AccessEntry> table(AccessTableId id);
    std::span<const AccessEntry> table(AccessTableId id) const;
};

// Readers of the five CANopen table files. A missing file leaves its tables
// empty; a file that is not well-formed throws XmlError; a required SDO or
// PDO attribute that is missing or not a whole number throws ConversionError.
// A missing list element is an empty list. Rows beyond a table's capacity
// are not compiled and are recorded in `dropped`.
void readSdoServer(const QString &path, CanopenTables &tables, ParGenRecord &record, DroppedRowsList &dropped);
void readSdoClient(const QString &path, CanopenTables &tables, ParGenRecord &record, DroppedRowsList &dropped);
void readPdo(const QString &path, CanopenTables &tables, ParGenRecord &record, DroppedRowsList &dropped);
void readNodeGuard(const QString &path, CanopenTables &tables, ParGenRecord &record, DroppedRowsList &dropped);
void readRestart(const QString &path, ParGenRecord &record, DroppedRowsList &dropped);

// Build_Access_Image: the six access tables, every entry, at `position` of
// bank 2; returns the new position (position + 57344).
qsizetype buildAccessImage(const CanopenTables &tables, QByteArray &bank2, qsizetype position);

// Build_Node_Guard_Image: the 128 node guarding entries; returns position + 512.
qsizetype buildNodeGuardImage(const CanopenTables &tables, QByteArray &bank1, qsizetype position);

} // namespace compiler
