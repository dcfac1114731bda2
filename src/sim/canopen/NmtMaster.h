#pragma once

#include "sim/Event.h"
#include "sim/GatewayConfig.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

namespace sim {

class Bus;
class NmtSlave;

// What the gateway does for the other nodes: node guarding of the guarded
// nodes (a remote request on 700 + N every Guard Time ms, the shortest of the
// table driving all) with the heartbeat consumer (a guarding answer or a
// heartbeat of N counts as its answer; none for Guard Time x Life Time Factor
// ms, a factor of 0 counting as 1, gives "node N lost", checked while the node
// is operational; the next answer "node N back (state)"), the restart of
// devices (NMT reset node of the nodes whose restart bit is set, when the
// option is on: after the start-up delay, and when a lost node comes back) and
// the network start (NMT start of all nodes after the delay, this one
// included).
class NmtMaster : public QObject
{
    Q_OBJECT
public:
    NmtMaster(const GatewayConfig &config, Bus &bus, NmtSlave &nmt, QObject *parent = nullptr);

    // With Network Start or the restart of devices on: after the start-up
    // delay, the restarts, then NMT start of all nodes. Call once every
    // device on the bus is up.
    void startNetwork();

signals:
    void said(const sim::Event &event);

private:
    struct Guarded
    {
        compiler::NodeGuardEntry entry;
        QElapsedTimer lastAnswer;
        bool lost = false;
    };

    void bootingUp();
    void guard();
    void checkLifeTimes();
    void answered(int node, const QByteArray &payload);
    bool restartWanted(int node) const;
    void restart(int node);

    const GatewayConfig &m_config;
    Bus &m_bus;
    NmtSlave &m_nmt;
    QList<Guarded> m_guarded;
    QTimer m_guardTimer;
    QTimer m_watch; // life times
};

} // namespace sim
