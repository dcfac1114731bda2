/*
 * Drives a node's PDOs from three sources: SYNC frames and the producer timer feed sync(), each
 * transmit PDO's own timer calls transmit(), and the node calls transmit() or transmitIfChanged()
 * itself. Receive frames come through one Bus subscription per COB-ID and are handed to every
 * receive PDO on it. The NmtSlave's bootingUp signal starts the SYNC producer and the time-out
 * watch. Its stateChanged signal restarts the transmit timers, SYNC counts and receive clocks.
 * Each send, receive and time-out check tests servesPdo() at the moment it runs. setPdos()
 * rebuilds the lists and subscriptions all of this works on.
 */
#include "sim/canopen/Pdo.h"

#include "core/canopen/Protocol.h"
#include "sim/canopen/Bus.h"
#include "sim/canopen/NmtSlave.h"

#include <QSet>

namespace sim {

namespace {

// The receive time-outs are checked this often, so a time-out is reported up to this late.
constexpr int kWatchMs = 20;

QString cobText(quint32 id)
{
    // Three hex digits, zero-padded: 0x205 gives "205".
    return QStringLiteral("%1").arg(id, 3, 16, QLatin1Char('0'));
}

} // namespace

PdoService::PdoService(Bus &bus, const NmtSlave &nmt, QObject *parent) : QObject(parent), m_bus(bus), m_nmt(nmt)
{
    m_bus.subscribe(CobRange::one(canopen::cob::kSync), Bus::FrameType::Data, [this](const QCanBusFrame &) { sync(); });
    connect(&m_nmt, &NmtSlave::bootingUp, this, &PdoService::bootingUp);
    connect(&m_nmt, &NmtSlave::stateChanged, this, &PdoService::stateChanged);
    connect(&m_syncProducer, &QTimer::timeout, this, [this] {
        // The producer stays silent only when the node is stopped, so pre-operational nodes still
        // send SYNC, although sync() then sends no PDOs.
        if (m_nmt.state() == canopen::NmtState::Stopped)
            return;
        m_bus.send(canopen::cob::kSync, {});
        // A produced SYNC also counts toward the transmit PDOs' syncEvery, like a received one.
        sync();
    });
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, &PdoService::checkTimeouts);
}

void PdoService::setPdos(QList<TransmitPdo> transmitPdos, QList<ReceivePdo> receivePdos)
{
    // The timers are children of this service. Without the delete, old timers would keep firing
    // with indices into the new list.
    for (Transmit &t : m_transmit)
        delete t.timer;
    for (int s : std::as_const(m_subscriptions))
        m_bus.unsubscribe(s);
    m_transmit.clear();
    m_receive.clear();
    m_subscriptions.clear();
    for (TransmitPdo &pdo : transmitPdos) {
        Transmit t{std::move(pdo), nullptr, 0, {}};
        // Seeded with the current bytes, so transmitIfChanged() sends nothing until the bytes
        // really change.
        t.last = t.pdo.bytes();
        if (t.pdo.periodMs > 0) {
            t.timer = new QTimer(this);
            t.timer->setInterval(t.pdo.periodMs);
            // The index the PDO is about to get by the append below. The lambda keeps it for
            // transmit().
            const int k = int(m_transmit.size());
            connect(t.timer, &QTimer::timeout, this, [this, k] { transmit(k); });
        }
        m_transmit.append(std::move(t));
    }
    QSet<quint32> ids;
    for (ReceivePdo &pdo : receivePdos) {
        const quint32 id = pdo.cobId;
        m_receive.append(Receive{std::move(pdo), {}, false});
        // Two receive PDOs on COB-ID 205 share one subscription, and received() hands each frame
        // to both.
        if (!ids.contains(id)) {
            ids.insert(id);
            m_subscriptions.append(m_bus.subscribe(CobRange::one(id), Bus::FrameType::Data,
                                                   [this, id](const QCanBusFrame &f) { received(id, f.payload()); }));
        }
    }
}

void PdoService::bootingUp()
{
    // The producer starts at each boot-up and is never stopped here; its tick only checks the
    // state.
    if (m_syncPeriodMs > 0)
        m_syncProducer.start(m_syncPeriodMs);
    // The watch runs only if some receive PDO has a time-out. checkTimeouts() itself does nothing
    // unless operational.
    for (const Receive &r : std::as_const(m_receive))
        if (r.pdo.timeoutMs > 0) {
            m_watch.start();
            break;
        }
}

void PdoService::stateChanged()
{
    const bool operational = m_nmt.servesPdo();
    for (Transmit &t : m_transmit) {
        t.syncs = 0;
        // Periodic transmit PDOs run only while operational.
        if (t.timer && operational)
            t.timer->start();
        else if (t.timer)
            t.timer->stop();
    }
    for (Receive &r : m_receive) {
        // Time-outs count from the state change, and a time-out reported before it may be reported
        // again.
        r.last.start();
        r.timedOut = false;
    }
}

void PdoService::transmit(int k)
{
    if (!m_nmt.servesPdo())
        return;
    Transmit &t = m_transmit[k];
    // The bytes sent become the reference for transmitIfChanged().
    t.last = t.pdo.bytes();
    m_bus.send(t.pdo.cobId, t.last);
}

void PdoService::transmitIfChanged(int k)
{
    if (m_nmt.servesPdo() && m_transmit[k].pdo.bytes() != m_transmit[k].last)
        transmit(k);
}

void PdoService::sync()
{
    if (!m_nmt.servesPdo())
        return;
    for (int k = 0; k < m_transmit.size(); ++k) {
        Transmit &t = m_transmit[k];
        // With syncEvery 3, the PDO goes at the 3rd, 6th, 9th... SYNC after each state change.
        if (t.pdo.syncEvery > 0 && ++t.syncs >= t.pdo.syncEvery) {
            t.syncs = 0;
            transmit(k);
        }
    }
}

void PdoService::received(quint32 cobId, const QByteArray &payload)
{
    // Frames outside operational are dropped without resetting any receive clock.
    if (!m_nmt.servesPdo())
        return;
    for (Receive &r : m_receive)
        if (r.pdo.cobId == cobId)
            receivePdo(r, payload);
}

void PdoService::receivePdo(Receive &r, const QByteArray &p)
{
    const quint32 id = r.pdo.cobId;
    // A short frame is rejected before the clock restarts, so it does not hold off a time-out.
    if (p.size() < r.pdo.minLength) {
        emit said(makeEvent(simlink::EventKind::PdoLength,
                             QStringLiteral("rpdo %1 length %2 < %3: ignored").arg(cobText(id)).arg(p.size()).arg(r.pdo.minLength),
                             {{simlink::key::kCobId, int(id)}, {simlink::key::kLength, int(p.size())}}));
        return;
    }
    r.last.start();
    // Only a PDO already reported as timed out gets the "received again" line.
    if (r.timedOut) {
        r.timedOut = false;
        emit said(makeEvent(simlink::EventKind::PdoBack, QStringLiteral("rpdo %1 received again").arg(cobText(id)),
                             {{simlink::key::kCobId, int(id)}}));
    }
    r.pdo.take(p);
}

void PdoService::checkTimeouts()
{
    if (!m_nmt.servesPdo())
        return;
    for (Receive &r : m_receive) {
        const quint32 limit = r.pdo.timeoutMs;
        // Each time-out is reported once, until a frame or a state change clears timedOut.
        if (limit == 0 || r.timedOut || !r.last.hasExpired(limit))
            continue;
        r.timedOut = true;
        emit said(makeEvent(simlink::EventKind::PdoTimeout,
                             QStringLiteral("rpdo %1 time-out (%2 ms)").arg(cobText(r.pdo.cobId)).arg(limit),
                             {{simlink::key::kCobId, int(r.pdo.cobId)}, {simlink::key::kTimeoutMs, qint64(limit)}}));
    }
}

} // namespace sim
