/*
 * Converts NMT states between the enum, the simulator's words and the state byte a node sends. The
 * name lookup walks the four states through nmtStateName, so the two directions always agree.
 */
#include "core/canopen/Protocol.h"

namespace canopen {

QString nmtStateName(NmtState state)
{
    switch (state) {
    case NmtState::Initialising: return QStringLiteral("initialising");
    case NmtState::Stopped: return QStringLiteral("stopped");
    case NmtState::Operational: return QStringLiteral("operational");
    case NmtState::PreOperational: return QStringLiteral("pre-operational");
    }
    // Reached only for a value outside the four enumerators, which gets an empty name.
    return {};
}

std::optional<NmtState> nmtStateFromName(QStringView name)
{
    for (NmtState s : {NmtState::Initialising, NmtState::Stopped, NmtState::Operational, NmtState::PreOperational})
        if (name == nmtStateName(s))
            return s;
    return std::nullopt;
}

std::optional<NmtState> nmtStateFromByte(quint8 byte)
{
    // Bit 7 is the guarding toggle, so masking it off maps both 0x85 and 0x05 to Operational.
    switch (byte & 0x7F) {
    case 0x00: return NmtState::Initialising;
    case 0x04: return NmtState::Stopped;
    case 0x05: return NmtState::Operational;
    case 0x7F: return NmtState::PreOperational;
    default: break;
    }
    return std::nullopt;
}

} // namespace canopen
