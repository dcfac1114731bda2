#pragma once

#include <QtGlobal>

// Fixed geometry of the two bank images: sizes, file offsets and the device
// addresses at which the gateway loads and finds every table.
namespace compiler::layout {

inline constexpr qsizetype kAccessEntrySize = 32;
inline constexpr qsizetype kNodeGuardEntrySize = 4;
inline constexpr qsizetype kSnmpEntrySize = 48;

inline constexpr qsizetype kRecordSize = 852;
inline constexpr qsizetype kRecordHeadSize = 720; // record bytes copied to the block unchanged
inline constexpr qsizetype kBlockSize = 2048;
inline constexpr qsizetype kBlockGapSize = 1192;  // zero bytes after the record head
inline constexpr qsizetype kChecksumOffset = 2044;

inline constexpr int kSdoServerCapacity = 512;
inline constexpr int kSdoClientCapacity = 256;
inline constexpr int kPdoCapacity = 128;
inline constexpr int kNodeGuardCapacity = 128;
inline constexpr int kRestartBits = 128;
inline constexpr int kSnmpCapacity = 256;

// Bank 1: general parameter block, node guarding table, SNMP read and write tables.
inline constexpr qsizetype kBank1Size = 27136;
inline constexpr quint32 kBank1LoadAddress = 0x68000;
inline constexpr qsizetype kNodeGuardOffset = 0x0800;
inline constexpr qsizetype kSnmpReadOffset = 0x0A00;
inline constexpr qsizetype kSnmpWriteOffset = 0x3A00;
inline constexpr quint32 kNodeGuardAddress = 0x68800;
inline constexpr quint32 kSnmpReadAddress = 0x68A00;
inline constexpr quint32 kSnmpWriteAddress = 0x6BA00;

// Bank 2: the six access tables back to back.
inline constexpr qsizetype kBank2Size = 57344;
inline constexpr quint32 kBank2LoadAddress = 0x56000;
inline constexpr quint32 kSdoServerReadAddress = 0x56000;
inline constexpr quint32 kSdoServerWriteAddress = 0x5A000;
inline constexpr quint32 kSdoClientReadAddress = 0x5E000;
inline constexpr quint32 kSdoClientWriteAddress = 0x60000;
inline constexpr quint32 kReceivePdoAddress = 0x62000;
inline constexpr quint32 kTransmitPdoAddress = 0x63000;

static_assert(kNodeGuardOffset == kBlockSize);
static_assert(kSnmpReadOffset == kNodeGuardOffset + kNodeGuardCapacity * kNodeGuardEntrySize);
static_assert(kSnmpWriteOffset == kSnmpReadOffset + kSnmpCapacity * kSnmpEntrySize);
static_assert(kBank1Size == kSnmpWriteOffset + kSnmpCapacity * kSnmpEntrySize);
static_assert(kBank2Size == (2 * kSdoServerCapacity + 2 * kSdoClientCapacity + 2 * kPdoCapacity) * kAccessEntrySize);
static_assert(kBlockSize == kRecordHeadSize + kBlockGapSize + (kRecordSize - kRecordHeadSize) + 4);

} // namespace compiler::layout
