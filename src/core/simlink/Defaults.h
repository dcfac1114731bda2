#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>

// Where the simulated gateway listens and sends when nobody says otherwise:
// tessel-sim's defaults, and the Try window's until the user changes them.
// Everything is on this machine.
namespace simlink {

inline constexpr QLatin1StringView kLocalHost{"127.0.0.1"};
inline constexpr quint16 kDefaultSnmpPort = 1161; // the agent (UDP)
inline constexpr quint16 kDefaultTrapPort = 1162; // every notification (UDP)
// The CAN bus: a Qt SerialBus PLUGIN:INTERFACE, the virtual bus of this
// machine unless told otherwise; kNoCanBus leaves the gateway off the bus.
inline constexpr QLatin1StringView kDefaultCanBus{"virtualcan:can0"};
inline constexpr QLatin1StringView kNoCanBus{"none"};

// "127.0.0.1:1161", "127.0.0.1:1162".
inline QString defaultSnmpAddress()
{
    return QStringLiteral("%1:%2").arg(kLocalHost).arg(kDefaultSnmpPort);
}

inline QString defaultTrapAddress()
{
    return QStringLiteral("%1:%2").arg(kLocalHost).arg(kDefaultTrapPort);
}

} // namespace simlink
