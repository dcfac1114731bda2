#pragma once

#include "core/compiler/ImageLayout.h"

#include <QByteArray>
#include <QString>
#include <array>

namespace compiler {

// The general parameter record: the gateway's Ethernet and CANopen settings,
// the count and device address of every table, the restart mask. The record
// is 852 bytes in the image; the fields not named here are always zero.
// A default-constructed record holds the initial values (Init_Par_Gen).
struct ParGenRecord
{
    quint32 canBitRate = 125000;                       // 0
    quint32 fixed12 = 9600;                            // 12
    quint16 fixed16 = 8;                               // 16
    std::array<quint8, 4> ipAddress{};                 // 40, first octet first
    std::array<quint8, 4> subnetMask{};                // 44
    std::array<quint8, 4> defaultGateway{};            // 48
    quint16 fixed52 = 10000;                           // 52
    quint16 fixed54 = 10001;                           // 54
    quint16 fixed56 = 10001;                           // 56
    quint32 fixed60 = 9600;                            // 60
    quint16 fixed64 = 8;                               // 64
    std::array<quint8, 16> stationName{};              // 80
    quint8 fixed96 = 0;                                // 96
    quint8 fixed97 = 0;                                // 97
    quint8 fixed98 = 0;                                // 98
    quint8 fixed99 = 0;                                // 99
    quint16 port = 0;                                  // 104
    quint32 inputSize = 0;                             // 116
    quint32 outputSize = 0;                            // 120
    quint32 nodeId = 0;                                // 156
    quint32 canopenFlags = 0;                          // 160
    quint32 canopenDelay = 0;                          // 164, seconds x 1000
    quint32 sdoTimeout = 0;                            // 168
    std::array<quint32, 6> accessCounts{};             // 172 ... 192, bank 2 order
    std::array<quint32, 6> accessAddresses{};          // 224 ... 244
    quint32 syncTime = 0;                              // 360, x 1000
    quint32 snmpReadCount = 0;                         // 416
    quint32 snmpWriteCount = 0;                        // 420
    quint32 snmpReadAddress = 0;                       // 424
    quint32 snmpWriteAddress = 0;                      // 428
    std::array<quint8, 16> restartMask{};              // 540
    quint32 nodeGuardCount = 0;                        // 556
    quint32 nodeGuardAddress = 0;                      // 560
    quint32 triggeredSdoInput = 0;                     // 580
    quint32 triggeredSdoOutput = 0;                    // 584
    // 720 ... 851: tail of the record, always zero in this product.
};

// Positions of the six access tables in ParGenRecord::accessCounts/Addresses.
enum AccessTableId { SdoServerRead, SdoServerWrite, SdoClientRead, SdoClientWrite, ReceivePdo, TransmitPdo };

// CANopen option flag bits (record offset 160).
inline constexpr quint32 kFlagSetOperational = 0x01;
inline constexpr quint32 kFlagNetworkStart = 0x02;
inline constexpr quint32 kFlagSyncEnable = 0x04;
inline constexpr quint32 kFlagTriggeredSdo = 0x20;

// Bit rate for a CANopen_BAUDRATE index; 250000 for an index outside 0 ... 8.
quint32 canBitRateForIndex(qint32 index);

// Read_Par_Gen: sets the fixed fields every compile sets, then, if the file
// exists, fills the record from ParGen.xml element by element with the
// defaults of a missing or unreadable element. Throws XmlError for a file
// that is not well-formed.
void readParGen(ParGenRecord &record, const QString &path);

// The record's 852-byte memory image, field by field, little-endian.
std::array<quint8, layout::kRecordSize> recordImage(const ParGenRecord &record);

// Build_Par_Gen_Block: writes the 2048-byte block (record head, zero gap,
// record tail, additive checksum) at `position`; returns position + 2048.
qsizetype buildParGenBlock(const ParGenRecord &record, QByteArray &bank1, qsizetype position);

} // namespace compiler
