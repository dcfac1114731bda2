#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

// The identifiers of the CANopen protocol that the simulated gateway, its
// simulated devices and the windows that show a bus share: COB-ID function
// codes of the predefined connection set, NMT commands and states, SDO
// abort codes. Named here once; nobody writes 0x700 or 0x05040000 again.
namespace canopen {

// COB-ID = function code + node ID (NMT and SYNC have no node).
namespace cob {
inline constexpr quint32 kNmt = 0x000;
inline constexpr quint32 kSync = 0x080;
inline constexpr quint32 kEmergency = 0x080; // + node 1-127
inline constexpr quint32 kSdoTx = 0x580;      // server -> client, + server node
inline constexpr quint32 kSdoRx = 0x600;      // client -> server, + server node
inline constexpr quint32 kErrorControl = 0x700; // boot-up, heartbeat, guarding, + node
inline constexpr quint32 kMaskStandard = 0x7FF;

inline constexpr quint32 sdoTx(int node) { return kSdoTx + quint32(node); }
inline constexpr quint32 sdoRx(int node) { return kSdoRx + quint32(node); }
inline constexpr quint32 errorControl(int node) { return kErrorControl + quint32(node); }
// The node of a COB-ID in [base + 1, base + 127]; 0 outside.
inline constexpr int nodeOf(quint32 id, quint32 base) { return id > base && id <= base + 127 ? int(id - base) : 0; }
} // namespace cob

inline constexpr int kMinNode = 1;
inline constexpr int kMaxNode = 127;
inline constexpr bool validNode(int node) { return node >= kMinNode && node <= kMaxNode; }

// NMT commands: the first byte of a frame on COB-ID 000 (the second is the
// node, 0 for all).
enum class NmtCommand : quint8 {
    Start = 0x01,
    Stop = 0x02,
    EnterPreOperational = 0x80,
    ResetNode = 0x81,
    ResetCommunication = 0x82,
};

// NMT states as a node reports them in its boot-up (Initialising), heartbeat
// and guarding answers (low seven bits; bit 7 is the guarding toggle).
enum class NmtState : quint8 { Initialising = 0x00, Stopped = 0x04, Operational = 0x05, PreOperational = 0x7F };

// The state's word in the simulator's lines and events: "initialising",
// "stopped", "operational", "pre-operational".
QString nmtStateName(NmtState state);
std::optional<NmtState> nmtStateFromName(QStringView name);
// The state of an error-control byte (boot-up 00, heartbeat, guarding answer
// with or without its toggle bit); nothing for a byte that names no state.
std::optional<NmtState> nmtStateFromByte(quint8 byte);

// SDO abort codes the gateway and the simulated devices send and understand.
namespace sdoabort {
inline constexpr quint32 kToggle = 0x05030000;
inline constexpr quint32 kTimeout = 0x05040000;
inline constexpr quint32 kCommand = 0x05040001;
inline constexpr quint32 kUnsupportedAccess = 0x06010000;
inline constexpr quint32 kReadOfWriteOnly = 0x06010001;
inline constexpr quint32 kWriteToReadOnly = 0x06010002;
inline constexpr quint32 kNoObject = 0x06020000;
inline constexpr quint32 kLength = 0x06070010;
inline constexpr quint32 kLengthHigh = 0x06070012;
inline constexpr quint32 kLengthLow = 0x06070013;
inline constexpr quint32 kNoSubIndex = 0x06090011;
inline constexpr quint32 kValueRange = 0x06090030;
inline constexpr quint32 kValueHigh = 0x06090031;
inline constexpr quint32 kValueLow = 0x06090032;
inline constexpr quint32 kGeneral = 0x08000000;
inline constexpr quint32 kDeviceState = 0x08000022;
} // namespace sdoabort

} // namespace canopen
