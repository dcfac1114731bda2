#pragma once

#include "core/canopen/Protocol.h"
#include "sim/Event.h"

#include <QObject>
#include <QTimer>

namespace sim {

class Bus;
class ObjectAccess;

// A node's NMT slave: its state (canopen::NmtState), the boot-up, the NMT
// commands to it or to all nodes, the heartbeat producer (every 1017sub0 ms of
// its objects, 0: none) and the answer to node guarding (the state with the
// toggle bit, which starts at 0 after each boot-up and changes with every
// answer).
//
// In its state the node serves: initialising nothing but NMT (the boot-up
// runs through it at once); stopped NMT and node guarding; pre-operational
// also SDO; operational everything (servesSdo(), servesPdo()).
class NmtSlave : public QObject
{
    Q_OBJECT
public:
    // Whose slave it is: the event lines of the gateway say why a state was
    // entered and that a reset came; a simulated device's say "(device)".
    enum class Voice { Gateway, Device };

    // `startState` is the state after each boot-up (pre-operational, or
    // operational at once).
    NmtSlave(Bus &bus, const ObjectAccess &objects, int node, Voice voice, canopen::NmtState startState,
             QObject *parent = nullptr);

    int node() const { return m_node; }
    canopen::NmtState state() const { return m_state; }
    bool servesSdo() const;
    bool servesPdo() const { return m_state == canopen::NmtState::Operational; }

    // Sends the boot-up and enters the start state.
    void bootUp();
    // Enters `state` (nothing when it is the state already); `why` goes into
    // the gateway's event line.
    void setState(canopen::NmtState state, const QString &why);
    // An object was written through the SDO server: 1017sub0 changes the
    // heartbeat at once.
    void objectWritten(quint16 index, quint8 sub);

signals:
    void said(const sim::Event &event);
    // An NMT reset (node or communication) came; the boot-up follows.
    void resetting();
    // The boot-up begins: every service goes back to its start.
    void bootingUp();
    void stateChanged(canopen::NmtState state);

private:
    void command(const QByteArray &payload);
    void answerGuarding();
    void restartHeartbeat();

    Bus &m_bus;
    const ObjectAccess &m_objects;
    int m_node = 0;
    Voice m_voice = Voice::Gateway;
    canopen::NmtState m_startState = canopen::NmtState::PreOperational;
    canopen::NmtState m_state = canopen::NmtState::Initialising;
    bool m_guardToggle = false;
    QTimer m_heartbeat;
};

} // namespace sim
