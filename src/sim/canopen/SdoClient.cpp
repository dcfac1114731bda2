/*
 * Runs one SDO transfer at a time against other nodes' servers, taking jobs from a queue fed by
 * the configured read and write tables and by triggered requests. Table entries with a time run on
 * timers while the node is operational, time-0 reads run once on entering operational, and
 * on-change writes come from inputChanged(). next() takes the head of the queue, points the single
 * Bus subscription at that node's SDO answers and starts the time-out. answer(), the time-out and
 * failed() finish the job and call next() again. Leaving operational, or a reset, drops the
 * waiting jobs and answers each triggered one as failed.
 */
#include "sim/canopen/SdoClient.h"

#include "sim/canopen/Bus.h"
#include "sim/canopen/EntryBytes.h"
#include "sim/canopen/NmtSlave.h"
#include "sim/canopen/SdoFrame.h"

#include <utility>

namespace sim {

namespace {

using canopen::NmtState;

constexpr quint32 kLongestMs = 86400000;
constexpr quint32 kShortestPollMs = 10;

QString hex(quint32 v, int width)
{
    return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0'));
}

} // namespace

SdoClient::SdoClient(const GatewayConfig &config, DataAreas &areas, Bus &bus, const NmtSlave &nmt, QObject *parent)
    : QObject(parent), m_config(config), m_areas(areas), m_bus(bus), m_nmt(nmt)
{
    const auto &t = config.canopen;
    // Uses the table's length or the record's access count for that table, whichever is smaller.
    const auto count = [&](compiler::AccessTableId id, size_t size) {
        return qMin<size_t>(config.record.accessCounts[size_t(id)], size);
    };
    for (size_t i = 0; i < count(compiler::SdoClientRead, t.sdoClientRead.size()); ++i) {
        const compiler::AccessEntry *e = &t.sdoClientRead[i];
        if (e->time == 0)
            continue; // read once on entering operational (stateChanged)
        auto *timer = new QTimer(this);
        // Read polls run between 10 ms and kLongestMs: a time of 5 gives 10 ms.
        timer->setInterval(int(qMax(qMin(e->time, kLongestMs), kShortestPollMs)));
        // The timer's lambda keeps a pointer into the configured table, not a copy of the entry.
        connect(timer, &QTimer::timeout, this, [this, e] { queue(tableJob(e, false)); });
        m_timers.append(timer);
    }
    for (size_t i = 0; i < count(compiler::SdoClientWrite, t.sdoClientWrite.size()); ++i) {
        const compiler::AccessEntry *e = &t.sdoClientWrite[i];
        // Seeded with the current input bytes, in the same order as the table, so inputChanged()
        // only queues a write once these bytes change.
        m_writeLast.append(gatherEntry(m_areas, Area::Input, *e, EntryKind::Sdo));
        if (e->time == 0)
            continue;
        auto *timer = new QTimer(this);
        timer->setInterval(int(qMin(e->time, kLongestMs)));
        connect(timer, &QTimer::timeout, this, [this, e] { queue(tableJob(e, true)); });
        m_timers.append(timer);
    }
    // A configured sdoTimeout of 5000 gives 500 ms. A value of 20 gives 2, which is raised to 10
    // ms.
    m_timeout.setSingleShot(true);
    // The SDO time-out counts tenths of a millisecond.
    m_timeout.setInterval(int(qBound<quint32>(kShortestPollMs, config.record.sdoTimeout / 10, kLongestMs)));
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (!m_current)
            return;
        // The server is told of the abort before the job is reported failed.
        m_bus.send(canopen::cob::sdoRx(m_current->node),
                   sdo::clientAbort(m_current->index, m_current->sub, canopen::sdoabort::kTimeout));
        failed(QStringLiteral("time-out"), canopen::sdoabort::kTimeout);
    });
    // The answers of the server under way; none while nothing is.
    m_subscription = m_bus.subscribe(CobRange::none(), Bus::FrameType::Data, [this](const QCanBusFrame &f) {
        // Answers are ignored unless the node is pre-operational or operational.
        if (m_nmt.servesSdo())
            answer(f.payload());
    });
    connect(&m_nmt, &NmtSlave::stateChanged, this, &SdoClient::stateChanged);
    connect(&m_nmt, &NmtSlave::resetting, this, &SdoClient::resetting);
}

SdoJob SdoClient::tableJob(const compiler::AccessEntry *entry, bool write)
{
    SdoJob job;
    job.entry = entry;
    job.write = write;
    job.node = entry->nodeId;
    job.index = entry->index;
    job.sub = entry->subIndex;
    return job;
}

void SdoClient::stateChanged(NmtState state)
{
    // The polling timers run only while operational.
    const bool operational = state == NmtState::Operational;
    for (QTimer *t : std::as_const(m_timers))
        if (operational)
            t->start();
        else
            t->stop();
    if (!operational)
        return dropWaiting();
    const auto &t = m_config.canopen.sdoClientRead;
    // Entries with time 0 have no timer and are read once here, at each entry into operational.
    for (size_t i = 0; i < qMin<size_t>(m_config.record.accessCounts[compiler::SdoClientRead], t.size()); ++i)
        if (t[i].time == 0)
            queue(tableJob(&t[i], false));
}

// A reset drops the transfer under way with the waiting ones.
void SdoClient::resetting()
{
    m_timeout.stop();
    // The transfer under way goes back to the front of the queue, so dropWaiting() answers it as
    // failed too when it is a triggered one.
    if (m_current)
        m_queue.prepend(*m_current);
    m_current.reset();
    // Stops answers for the abandoned transfer from reaching answer().
    m_bus.retarget(m_subscription, CobRange::none());
    dropWaiting();
}

void SdoClient::inputChanged(int offset, int count)
{
    // Writes on change are queued only while operational.
    if (m_nmt.state() != NmtState::Operational)
        return;
    const auto &w = m_config.canopen.sdoClientWrite;
    for (int i = 0; i < m_writeLast.size(); ++i) {
        const compiler::AccessEntry &e = w[size_t(i)];
        // Only on-change entries whose bytes overlap the changed input range are compared.
        if (!(e.mode & compiler::kModeOnChange) || !entryTouches(e, EntryKind::Sdo, offset, count))
            continue;
        const QByteArray now = gatherEntry(m_areas, Area::Input, e, EntryKind::Sdo);
        if (now != m_writeLast[i]) {
            m_writeLast[i] = now;
            queue(tableJob(&e, true));
        }
    }
}

void SdoClient::queue(const SdoJob &job)
{
    // A table job is skipped if the same entry is already waiting, though not if it is the one
    // under way.
    if (!job.triggered) {
        for (const SdoJob &j : std::as_const(m_queue))
            if (j.entry == job.entry)
                return; // already waiting
        m_queue.append(job);
    } else {
        // Triggered jobs go ahead of table jobs but behind earlier triggered ones: [T1, A, B] plus
        // T2 becomes [T1, T2, A, B].
        qsizetype at = 0;
        while (at < m_queue.size() && m_queue[at].triggered)
            ++at;
        m_queue.insert(at, job);
    }
    if (!m_current)
        next();
}

void SdoClient::next()
{
    m_current.reset();
    m_bus.retarget(m_subscription, CobRange::none());
    // While stopped, nothing starts and the queue stays as it is.
    if (m_queue.isEmpty() || m_nmt.state() == NmtState::Stopped)
        return;
    m_current = m_queue.takeFirst();
    const SdoJob &j = *m_current;
    // For an invalid node the subscription stays empty, so no answer can come and the job ends
    // with the time-out.
    if (canopen::validNode(j.node))
        m_bus.retarget(m_subscription, CobRange::one(canopen::cob::sdoTx(j.node)));
    // A triggered job sends its ready-made request as it is.
    if (j.triggered) {
        m_bus.send(canopen::cob::sdoRx(j.node), j.request);
    } else if (j.write) {
        const QByteArray data = gatherEntry(m_areas, Area::Input, *j.entry, EntryKind::Sdo);
        // The bytes are gathered when the transfer starts, not when it was queued.
        m_bus.send(canopen::cob::sdoRx(j.node), sdo::expedited(quint8(sdo::Request::InitiateDownload), j.index, j.sub, data));
    } else {
        m_bus.send(canopen::cob::sdoRx(j.node), sdo::frame(sdo::command(sdo::Request::InitiateUpload), j.index, j.sub));
    }
    m_timeout.start();
}

void SdoClient::answer(const QByteArray &p)
{
    // Only 8-byte frames are considered, and only while a transfer runs.
    if (p.size() != sdo::kFrameSize || !m_current)
        return;
    const SdoJob job = *m_current;
    const quint8 command = quint8(p[0]);
    // An answer for another index or sub-index is ignored and the time-out keeps running.
    if (sdo::indexOf(p) != job.index || sdo::subOf(p) != job.sub)
        return;
    const auto answer = sdo::Answer(sdo::specifier(command));
    if (answer == sdo::Answer::Abort)
        return failed(QStringLiteral("aborted"), sdo::abortCodeOf(p));
    if (job.write && answer == sdo::Answer::InitiateDownload) {
        m_timeout.stop();
        if (job.triggered)
            emit triggeredDone(job, true, {});
        return next();
    }
    if (!job.write && answer == sdo::Answer::InitiateUpload && (command & sdo::kExpedited)) {
        m_timeout.stop();
        // Expedited data starts at byte 4, and the command byte gives its size.
        const QByteArray data = p.mid(4, sdo::expeditedSize(command));
        if (job.triggered)
            emit triggeredDone(job, true, data);
        else
            scatterEntry(m_areas, Area::Output, *job.entry, EntryKind::Sdo, data);
        return next();
    }
    // A segmented answer: this client reads at most four bytes.
    m_bus.send(canopen::cob::sdoRx(job.node), sdo::clientAbort(job.index, job.sub, canopen::sdoabort::kCommand));
    failed(QStringLiteral("unexpected answer"), canopen::sdoabort::kCommand);
}

void SdoClient::failed(const QString &why, quint32 code)
{
    m_timeout.stop();
    // A copy is taken because next() resets m_current.
    const SdoJob job = *m_current;
    emit said(makeEvent(simlink::EventKind::SdoAbort,
                         QStringLiteral("sdo abort client node=%1 %2sub%3 code=%4 (%5)")
                             .arg(job.node)
                             .arg(hex(job.index, 4))
                             .arg(job.sub)
                             .arg(hex(code, 8), why),
                         {{simlink::key::kSide, QStringLiteral("client")},
                          {simlink::key::kNode, int(job.node)},
                          {simlink::key::kIndex, int(job.index)},
                          {simlink::key::kSub, int(job.sub)},
                          {simlink::key::kCode, hex(code, 8)}}));
    if (job.triggered)
        emit triggeredDone(job, false, sdo::number32(code));
    next();
}

// Leaving operational or a reset: the waiting transfers are dropped; a
// triggered request among them is answered as failed.
void SdoClient::dropWaiting()
{
    // The queue is emptied before any signal goes out, so a job queued from a triggeredDone slot
    // lands in the new queue and is not dropped.
    const QList<SdoJob> dropped = std::exchange(m_queue, {});
    for (const SdoJob &j : dropped)
        if (j.triggered)
            emit triggeredDone(j, false, sdo::number32(canopen::sdoabort::kDeviceState));
}

} // namespace sim
