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

// The tables of a project, in the order of the main window's steps. Each
// table's schema carries its id; core/project/ProjectTables.h lists them.
enum class TableId : unsigned char { SdoServer, SdoClient, Pdo, NodeGuard, Restart, SnmpTrap };
inline constexpr int kTableCount = 6;

// Row attributes, list elements and root elements of the project files: the
// spelling shared by the table schemas, the compiler, the MIB and EDS
// writers and the check. Each reader keeps its own rules.
namespace attr {
inline constexpr char kIndex[] = "Index";
inline constexpr char kSubIndex[] = "SubIndex";
inline constexpr char kNByte[] = "NByte";
inline constexpr const char *const kAddress[8] = {"Address_B1", "Address_B2", "Address_B3", "Address_B4",
                                                  "Address_B5", "Address_B6", "Address_B7", "Address_B8"};
inline constexpr char kMnemonic[] = "Mnemonic";
inline constexpr char kDeviceId[] = "Device_ID";
inline constexpr char kPollTime[] = "Poll_Time";
inline constexpr char kOnChange[] = "On_Change";
inline constexpr char kCobId[] = "COB-ID";
inline constexpr char kAddId[] = "ADD_ID";
inline constexpr char kDimension[] = "Dimension";
inline constexpr char kTimeOut[] = "TimeOut";
inline constexpr char kSendTime[] = "Send_Time";
inline constexpr char kEnableSync[] = "EnableSync";
inline constexpr char kNumSync[] = "NumSync";
inline constexpr char kNodeId[] = "NodeID";
inline constexpr char kGuardTime[] = "GuardTime";
inline constexpr char kLifeTimeFactor[] = "LifeTimeFactor";
inline constexpr char kEnableRestart[] = "Enable_ReStart";
// SNMP access table
inline constexpr char kEnable[] = "Enable";
inline constexpr char kCommunityName[] = "Community_Name";
inline constexpr char kType[] = "Type";
inline constexpr char kOnCommand[] = "On_Command";
inline constexpr char kOnTimer[] = "On_Timer";
inline constexpr char kTime[] = "Time";
inline constexpr char kPosition[] = "Position";
inline constexpr char kBit[] = "Bit";
inline constexpr char kNumBits[] = "NumBits";
inline constexpr char kDescription[] = "Description";
inline constexpr char kIpAddress[] = "IP_Address";
inline constexpr char kConversion[] = "Conversion";
} // namespace attr

namespace elem {
// Roots
inline constexpr char kCanopenRoot[] = "EtherNetIP_to_SDO_CANopen"; // SDO server, SDO client, PDO
inline constexpr char kNodeGuardRoot[] = "Node_Guarding";
inline constexpr char kRestartRoot[] = "Enable_ReStart_CANopen";
inline constexpr char kSnmpTrapRoot[] = "SNMP_Trap";
// Lists
inline constexpr char kSdoRead[] = "SDO_Read";
inline constexpr char kSdoWrite[] = "SDO_Write";
inline constexpr char kReceivePdo[] = "Receive_PDO";
inline constexpr char kTransmitPdo[] = "Transmit_PDO";
inline constexpr char kSnmpTrapRead[] = "SNMP_Trap_Read";
inline constexpr char kSnmpTrapWrite[] = "SNMP_Trap_Write";
// A row of any list
inline constexpr char kRow[] = "row";
// ParGen.xml: the sizes of the two data areas
inline constexpr char kInputAreaSize[] = "PROFINET_NB_IN";
inline constexpr char kOutputAreaSize[] = "PROFINET_NB_OUT";
} // namespace elem
