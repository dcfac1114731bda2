#pragma once

#include "core/params/SnmpCredentials.h"

#include <QAnyStringView>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <optional>

// The vocabulary of the simulated gateway's lines: what its events are
// called and what their JSON members are called. tessel-sim writes its lines
// with these names (--json: one JSON object a line) and every front end that
// runs it reads them with the same names; nobody parses the human text.
namespace simlink {

// The kind of an event line: its "event" member.
enum class EventKind {
    Ready,      // every socket listens: snmp, traps, can, node and the run's facts
    Snmp,       // the agent's settings
    Object,     // one SNMP object of the configuration
    Warning,    // something the configuration or the run should not be
    Set,        // a manager's SET taken
    SetRefused, // a manager's SET refused
    Trap,       // a notification sent
    Nmt,        // an NMT state of the gateway or of a simulated device
    Frame,      // a CAN frame sent or received (--trace)
    SdoAbort,   // an SDO transfer aborted (server or client side)
    Tsdo,       // a triggered SDO transfer answered
    NodeLost,   // a guarded node's life time ran out
    NodeBack,   // a lost node answered again
    Restart,    // the gateway sent NMT reset to a node to restart it
    PdoLength,  // a receive PDO shorter than its dimension
    PdoBack,    // a receive PDO came again after its time-out
    PdoTimeout, // a receive PDO's time-out ran out
    Unknown,    // a name this build does not know (a newer simulator)
};

QLatin1StringView eventName(EventKind kind);
EventKind eventKind(QAnyStringView name);

// The members of the JSON lines. "event", "answer" and "error" tell what a
// line is; the others are the facts it carries.
namespace key {
inline constexpr QLatin1StringView kEvent{"event"};
inline constexpr QLatin1StringView kAnswer{"answer"};
inline constexpr QLatin1StringView kError{"error"};
inline constexpr QLatin1StringView kMessage{"message"};
inline constexpr QLatin1StringView kSnmp{"snmp"};
inline constexpr QLatin1StringView kTraps{"traps"};
inline constexpr QLatin1StringView kCan{"can"};
inline constexpr QLatin1StringView kNode{"node"};
inline constexpr QLatin1StringView kState{"state"};
inline constexpr QLatin1StringView kWhy{"why"};
inline constexpr QLatin1StringView kDevice{"device"};
inline constexpr QLatin1StringView kId{"id"};
inline constexpr QLatin1StringView kData{"data"};
inline constexpr QLatin1StringView kSent{"sent"};
inline constexpr QLatin1StringView kRtr{"rtr"};
inline constexpr QLatin1StringView kSide{"side"};
inline constexpr QLatin1StringView kIndex{"index"};
inline constexpr QLatin1StringView kSub{"sub"};
inline constexpr QLatin1StringView kCode{"code"};
inline constexpr QLatin1StringView kCobId{"cobId"};
inline constexpr QLatin1StringView kLength{"length"};
inline constexpr QLatin1StringView kTimeoutMs{"timeoutMs"};
inline constexpr QLatin1StringView kTrigger{"trigger"};
inline constexpr QLatin1StringView kWrite{"write"};
inline constexpr QLatin1StringView kOk{"ok"};
inline constexpr QLatin1StringView kK{"k"};
inline constexpr QLatin1StringView kBlock{"block"};
inline constexpr QLatin1StringView kFrom{"from"};
inline constexpr QLatin1StringView kTo{"to"};
inline constexpr QLatin1StringView kValue{"value"};
inline constexpr QLatin1StringView kReason{"reason"};
inline constexpr QLatin1StringView kArea{"area"};
inline constexpr QLatin1StringView kOffset{"offset"};
inline constexpr QLatin1StringView kBytes{"bytes"};
// The line as the simulator says it in its human form (every line of --json).
inline constexpr QLatin1StringView kText{"text"};
// ready: the run's facts besides its addresses.
inline constexpr QLatin1StringView kInputSize{"inputSize"};
inline constexpr QLatin1StringView kOutputSize{"outputSize"};
inline constexpr QLatin1StringView kGuarded{"guarded"}; // node IDs the gateway guards
inline constexpr QLatin1StringView kPolled{"polled"};   // node IDs its SDO client reads or writes
inline constexpr QLatin1StringView kDevices{"devices"}; // simulated devices: {node, file}
inline constexpr QLatin1StringView kFile{"file"};
// snmp: the agent's settings.
inline constexpr QLatin1StringView kVersion{"version"};
inline constexpr QLatin1StringView kSettings{"settings"};
inline constexpr QLatin1StringView kStation{"station"};
inline constexpr QLatin1StringView kEngine{"engine"};
inline constexpr QLatin1StringView kGatewayPort{"gatewayPort"};
inline constexpr QLatin1StringView kGatewayTrapPort{"gatewayTrapPort"};
inline constexpr QLatin1StringView kUser{"user"};
inline constexpr QLatin1StringView kLevel{"level"};
inline constexpr QLatin1StringView kAuth{"auth"};
inline constexpr QLatin1StringView kPriv{"priv"};
// object: one SNMP object ("traps" lists its notifications).
inline constexpr QLatin1StringView kKind{"kind"};
inline constexpr QLatin1StringView kName{"name"};
inline constexpr QLatin1StringView kOid{"oid"};
inline constexpr QLatin1StringView kCommunity{"community"};
inline constexpr QLatin1StringView kType{"type"};
inline constexpr QLatin1StringView kPosition{"position"};
inline constexpr QLatin1StringView kBit{"bit"};
inline constexpr QLatin1StringView kBits{"bits"};
inline constexpr QLatin1StringView kConversion{"conversion"};
inline constexpr QLatin1StringView kPeriodMs{"periodMs"};
inline constexpr QLatin1StringView kTrapAddress{"trapAddress"};
} // namespace key

// Values of members that are words of the vocabulary.
namespace value {
// "answer" of the control lines' answers.
inline constexpr QLatin1StringView kOk{"ok"};
inline constexpr QLatin1StringView kGet{"get"};
inline constexpr QLatin1StringView kHelp{"help"};
// An nmt event's "state": the NMT state names (canopen::nmtStateName), or
// a boot-up message sent, or a reset begun.
inline constexpr QLatin1StringView kBootUp{"boot-up"};
inline constexpr QLatin1StringView kReset{"reset"};
// object: "kind" and "type"; a trap's "reason" and an object's "traps".
inline constexpr QLatin1StringView kRead{"read"};
inline constexpr QLatin1StringView kWrite{"write"};
inline constexpr QLatin1StringView kInt{"int"};
inline constexpr QLatin1StringView kString{"string"};
inline constexpr QLatin1StringView kChange{"change"};
inline constexpr QLatin1StringView kTimer{"timer"};
inline constexpr QLatin1StringView kCommand{"command"};
// snmp: where the agent's settings came from.
inline constexpr QLatin1StringView kProject{"project"};
inline constexpr QLatin1StringView kDefaults{"defaults"};
} // namespace value

// The agent's credentials in its snmp event: "version", and for SNMPv3
// "user", "level", "auth" (when it authenticates) and "priv" (when it
// encrypts). Pass phrases are never written: a front end that needs them
// takes them from the project. credentialsOf() reads them back (pass
// phrases and community empty; what is missing or unknown keeps the
// default).
void putCredentials(QJsonObject &event, const params::SnmpCredentials &credentials);
params::SnmpCredentials credentialsOf(const QJsonObject &event);

// One line as a front end reads it.
struct Line
{
    enum class Type { Event, Answer, Error };
    Type type = Type::Event;
    EventKind kind = EventKind::Unknown; // for events
    QJsonObject json;                    // every member, as written
};

// A JSON line of tessel-sim --json; nothing for a line that is no JSON
// object or has none of "event", "answer" and "error".
std::optional<Line> parseLine(QByteArrayView json);

} // namespace simlink
