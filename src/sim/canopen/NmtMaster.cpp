/*
 * Acts as the NMT master for the nodes the compiled tables name: it guards them, reports lost and
 * returning nodes, restarts nodes and starts the network. The constructor collects the guarded
 * nodes and subscribes to the error-control COB-IDs. Nothing is timed until NmtSlave's bootingUp
 * starts the guard and life-time timers. guard() sends the remote requests. answered() refreshes a
 * node's timer on any one-byte reply. checkLifeTimes() reports a node lost once its life time
 * passes without a reply.
 */
#include "sim/canopen/NmtMaster.h"

#include "core/canopen/Protocol.h"
#include "sim/canopen/Bus.h"
#include "sim/canopen/NmtSlave.h"

namespace sim {

namespace {

using canopen::NmtCommand;
using canopen::NmtState;

constexpr int kWatchMs = 20;
constexpr int kShortestGuardMs = 10;
constexpr quint32 kLongestDelayMs = 600000;

QByteArray nmtCommand(NmtCommand command, int node)
{
    QByteArray p(2, '\0');
    p[0] = char(command);
    p[1] = char(node);
    return p;
}

} // namespace

NmtMaster::NmtMaster(const GatewayConfig &config, Bus &bus, NmtSlave &nmt, QObject *parent)
    : QObject(parent), m_config(config), m_bus(bus), m_nmt(nmt)
{
    const auto &table = config.canopen.nodeGuard;
    // Only the first nodeGuardCount rows are read, capped at the table size. Rows with an invalid
    // node ID or a guard time of 0 are not guarded.
    for (quint32 i = 0; i < qMin<quint32>(config.record.nodeGuardCount, quint32(table.size())); ++i) {
        const compiler::NodeGuardEntry &g = table[i];
        if (canopen::validNode(g.nodeId) && g.guardTime > 0)
            m_guarded.append(Guarded{g, {}, false});
    }
    int guardMs = 0;
    for (const Guarded &g : std::as_const(m_guarded))
        guardMs = guardMs == 0 ? g.entry.guardTime : qMin<int>(guardMs, g.entry.guardTime);
    m_guardTimer.setInterval(qMax(guardMs, kShortestGuardMs));
    connect(&m_guardTimer, &QTimer::timeout, this, &NmtMaster::guard);
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, &NmtMaster::checkLifeTimes);
    // Heartbeats and guarding answers of every other node.
    m_bus.subscribe({canopen::cob::errorControl(canopen::kMinNode), canopen::cob::errorControl(canopen::kMaxNode)},
                    Bus::FrameType::Data, [this](const QCanBusFrame &f) {
                        // Replies are ignored unless this node's NMT slave currently serves SDO.
                        // The node number is the frame's ID minus the error-control base.
                        if (m_nmt.servesSdo())
                            answered(int(f.frameId() - canopen::cob::kErrorControl), f.payload());
                    });
    connect(&m_nmt, &NmtSlave::bootingUp, this, &NmtMaster::bootingUp);
}

void NmtMaster::bootingUp()
{
    if (m_guarded.isEmpty())
        return;
    m_watch.start();
    m_guardTimer.start();
}

void NmtMaster::startNetwork()
{
    if (!(m_config.record.canopenFlags & compiler::kFlagNetworkStart) && !m_config.comm.enableRestart)
        return;
    // The start-up delay is capped at 600000 ms. Restarts are sent before the start command, which
    // goes to node 0 and also moves this node to Operational.
    QTimer::singleShot(int(qMin(m_config.record.canopenDelay, kLongestDelayMs)), this, [this] {
        for (int node = canopen::kMinNode; node <= canopen::kMaxNode; ++node)
            if (restartWanted(node))
                restart(node);
        if (m_config.record.canopenFlags & compiler::kFlagNetworkStart) {
            m_bus.send(canopen::cob::kNmt, nmtCommand(NmtCommand::Start, 0));
            m_nmt.setState(NmtState::Operational, QStringLiteral("network start"));
        }
    });
}

// Bit i of the restart mask is node i + 1; only when the project's
// communication parameters turn the restart on (bank files do not carry it).
bool NmtMaster::restartWanted(int node) const
{
    // Node 10 is bit 9: byte 1 of the mask, bit value 0x02.
    const int bit = node - 1;
    return m_config.comm.enableRestart && !m_config.commDefaults
           && (m_config.record.restartMask[size_t(bit / 8)] & (1 << (bit % 8)));
}

void NmtMaster::restart(int node)
{
    m_bus.send(canopen::cob::kNmt, nmtCommand(NmtCommand::ResetNode, node));
    emit said(makeEvent(simlink::EventKind::Restart, QStringLiteral("restart node %1").arg(node), {{simlink::key::kNode, node}}));
}

void NmtMaster::guard()
{
    if (m_nmt.state() == NmtState::Initialising)
        return;
    for (Guarded &g : m_guarded) {
        if (!g.lastAnswer.isValid())
            g.lastAnswer.start(); // the life time runs from the first request
        // The single zero byte makes the request ask for a length of 1, the size answered()
        // accepts.
        QCanBusFrame f(QCanBusFrame::RemoteRequestFrame);
        f.setFrameId(canopen::cob::errorControl(g.entry.nodeId));
        f.setPayload(QByteArray(1, '\0'));
        m_bus.send(f);
    }
}

void NmtMaster::checkLifeTimes()
{
    if (m_nmt.state() != NmtState::Operational)
        return;
    for (Guarded &g : m_guarded) {
        // Guard time 100 with factor 3 gives 300 ms; a factor of 0 counts as 1, giving 100 ms. A
        // lost node is reported only once, and nodes that were never asked are skipped.
        const qint64 life = qint64(g.entry.guardTime) * qMax<int>(g.entry.lifeTimeFactor, 1);
        if (g.lost || !g.lastAnswer.isValid() || !g.lastAnswer.hasExpired(life))
            continue;
        g.lost = true;
        emit said(makeEvent(simlink::EventKind::NodeLost, QStringLiteral("node %1 lost").arg(g.entry.nodeId),
                             {{simlink::key::kNode, int(g.entry.nodeId)}}));
    }
}

void NmtMaster::answered(int node, const QByteArray &p)
{
    if (p.size() != 1)
        return;
    for (Guarded &g : m_guarded) {
        if (g.entry.nodeId != node)
            continue;
        // Every answer restarts the life time. Only the first answer after a loss reports "back",
        // with an empty state name when the byte is no known NMT state, and restarts the node when
        // its restart bit is set.
        g.lastAnswer.start();
        if (!g.lost)
            continue;
        g.lost = false;
        const auto state = canopen::nmtStateFromByte(quint8(p[0]));
        const QString stateName = state ? canopen::nmtStateName(*state) : QString();
        emit said(makeEvent(simlink::EventKind::NodeBack, QStringLiteral("node %1 back (%2)").arg(node).arg(stateName),
                             {{simlink::key::kNode, node}, {simlink::key::kState, stateName}}));
        if (restartWanted(node))
            restart(node);
    }
}

} // namespace sim
