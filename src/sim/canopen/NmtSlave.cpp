/*
 * Runs a node's NMT state machine on the bus. NMT command frames and node-guarding remote requests
 * arrive through the Bus subscriptions made in the constructor, and the heartbeat timer sends the
 * current state on the node's error-control COB-ID. bootUp() emits bootingUp, sends the boot-up
 * frame, restarts the heartbeat from 1017sub0 and then enters the start state through setState(),
 * which emits said and stateChanged for the other services. A reset command emits resetting and
 * then boots up again. Nothing here writes the objects, so a write of 1017sub0 only takes effect
 * when it is reported through objectWritten().
 */
#include "sim/canopen/NmtSlave.h"

#include "sim/canopen/Bus.h"
#include "sim/canopen/ObjectAccess.h"

namespace sim {

namespace {

using canopen::NmtCommand;
using canopen::NmtState;

constexpr quint16 kHeartbeatTime = 0x1017;
// OR-ed onto the state byte of a guarding answer.
constexpr quint8 kGuardToggle = 0x80;

} // namespace

NmtSlave::NmtSlave(Bus &bus, const ObjectAccess &objects, int node, Voice voice, NmtState startState, QObject *parent)
    : QObject(parent), m_bus(bus), m_objects(objects), m_node(node), m_voice(voice), m_startState(startState)
{
    m_bus.subscribe(CobRange::one(canopen::cob::kNmt), Bus::FrameType::Data,
                    [this](const QCanBusFrame &f) { command(f.payload()); });
    m_bus.subscribe(CobRange::one(canopen::cob::errorControl(m_node)), Bus::FrameType::Remote,
                    [this](const QCanBusFrame &) { answerGuarding(); });
    // Each tick sends the state as it is at that moment, so a state change shows up in the next
    // heartbeat without restarting the timer.
    connect(&m_heartbeat, &QTimer::timeout, this,
            [this] { m_bus.send(canopen::cob::errorControl(m_node), QByteArray(1, char(m_state))); });
}

bool NmtSlave::servesSdo() const
{
    return m_state == NmtState::PreOperational || m_state == NmtState::Operational;
}

void NmtSlave::bootUp()
{
    // The state is set directly rather than through setState(), so no stateChanged goes out for
    // initialising, and the setState() at the end always finds a different state unless the start
    // state is initialising itself.
    m_state = NmtState::Initialising;
    // The first guarding answer after every boot-up has the toggle bit clear.
    m_guardToggle = false;
    emit bootingUp();
    m_bus.send(canopen::cob::errorControl(m_node), QByteArray(1, char(NmtState::Initialising)));
    const QString device = m_voice == Voice::Device ? QStringLiteral(" (device)") : QString();
    QJsonObject fields{{simlink::key::kState, QStringLiteral("boot-up")}, {simlink::key::kNode, m_node}};
    if (m_voice == Voice::Device)
        fields.insert(simlink::key::kDevice, true);
    emit said(makeEvent(simlink::EventKind::Nmt, QStringLiteral("nmt boot-up node=%1").arg(m_node) + device, fields));
    // Restarted at each boot-up, so the period follows 1017sub0 as it stands now.
    restartHeartbeat();
    setState(m_startState, QStringLiteral("start-up"));
}

void NmtSlave::setState(NmtState state, const QString &why)
{
    // A repeated command for the current state, such as a second NMT start, sends neither an event
    // nor stateChanged.
    if (state == m_state)
        return;
    m_state = state;
    const QString name = canopen::nmtStateName(state);
    if (m_voice == Voice::Device)
        emit said(makeEvent(simlink::EventKind::Nmt, QStringLiteral("nmt %1 node=%2 (device)").arg(name).arg(m_node),
                             {{simlink::key::kState, name}, {simlink::key::kNode, m_node}, {simlink::key::kDevice, true}}));
    else
        emit said(makeEvent(simlink::EventKind::Nmt, QStringLiteral("nmt %1 node=%2 (%3)").arg(name).arg(m_node).arg(why),
                             {{simlink::key::kState, name}, {simlink::key::kNode, m_node}, {simlink::key::kWhy, why}}));
    emit stateChanged(state);
}

void NmtSlave::objectWritten(quint16 index, quint8 sub)
{
    if (index == kHeartbeatTime && sub == 0)
        restartHeartbeat();
}

void NmtSlave::restartHeartbeat()
{
    const quint32 ms = readNumber(m_objects, kHeartbeatTime, 0);
    // 1017sub0 = 1000 gives a heartbeat every 1000 ms, and 0 or an object that cannot be read
    // stops it. The cap keeps the interval within the int a QTimer takes.
    if (ms > 0)
        m_heartbeat.start(int(qMin<quint32>(ms, 86400000)));
    else
        m_heartbeat.stop();
}

// An NMT command: the command byte, then the node (0: all nodes).
void NmtSlave::command(const QByteArray &p)
{
    // Payload {Start, 0} reaches every node and {Start, 5} only node 5. Any other length, or
    // another node's number, is ignored.
    if (p.size() != 2 || (quint8(p[1]) != 0 && quint8(p[1]) != m_node))
        return;
    switch (NmtCommand(quint8(p[0]))) {
    case NmtCommand::Start: setState(NmtState::Operational, QStringLiteral("NMT start")); break;
    case NmtCommand::Stop: setState(NmtState::Stopped, QStringLiteral("NMT stop")); break;
    case NmtCommand::EnterPreOperational:
        setState(NmtState::PreOperational, QStringLiteral("NMT enter pre-operational"));
        break;
    case NmtCommand::ResetNode:
    case NmtCommand::ResetCommunication: {
        if (m_voice == Voice::Gateway) {
            const bool node = NmtCommand(quint8(p[0])) == NmtCommand::ResetNode;
            emit said(makeEvent(simlink::EventKind::Nmt,
                                 QStringLiteral("nmt reset node=%1 (%2)")
                                     .arg(m_node)
                                     .arg(node ? QStringLiteral("NMT reset node") : QStringLiteral("NMT reset communication")),
                                 {{simlink::key::kState, QStringLiteral("reset")}, {simlink::key::kNode, m_node}}));
        }
        emit resetting();
        bootUp();
        break;
    }
    // Command bytes not listed above are ignored.
    default: break;
    }
}

// Node guarding: a remote request on 700 + node is answered with the state
// and the toggle bit.
void NmtSlave::answerGuarding()
{
    if (m_state == NmtState::Initialising)
        return;
    m_bus.send(canopen::cob::errorControl(m_node), QByteArray(1, char(quint8(m_state) | (m_guardToggle ? kGuardToggle : 0))));
    // The bit flips after each answer: the first answer after a boot-up has it clear, the second
    // set, and so on.
    m_guardToggle = !m_guardToggle;
}

} // namespace sim
