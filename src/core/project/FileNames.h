#pragma once

// The fixed names of a project's files and the names that several readers of
// those files share. Each reader keeps its own rules; only the spelling lives here.
namespace projectfile {
inline constexpr char kParGen[] = "ParGen.xml";
inline constexpr char kSdoServer[] = "SDO_Server_CANopen.xml";
inline constexpr char kSdoClient[] = "SDO_Client_CANopen.xml";
inline constexpr char kPdo[] = "PDO_CANopen.xml";
inline constexpr char kRestart[] = "ReStart_CANopen.xml";
inline constexpr char kNodeGuard[] = "NodeGuard.xml";
inline constexpr char kSnmpTrap[] = "SNMP_Trap.xml";
} // namespace projectfile

// Row attributes read by more than one of the editors, the compiler and the
// MIB and EDS writers.
namespace attr {
inline constexpr char kIndex[] = "Index";
inline constexpr char kSubIndex[] = "SubIndex";
inline constexpr char kNByte[] = "NByte";
inline constexpr char kEnable[] = "Enable";
inline constexpr char kAddId[] = "ADD_ID";
inline constexpr char kCobId[] = "COB-ID";
inline constexpr char kPosition[] = "Position";
inline constexpr char kDescription[] = "Description";
inline constexpr char kDimension[] = "Dimension";
inline constexpr char kType[] = "Type";
} // namespace attr
