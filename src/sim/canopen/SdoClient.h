#pragma once

#include "core/canopen/Protocol.h"
#include "core/compiler/CanopenTables.h"
#include "sim/DataAreas.h"
#include "sim/Event.h"
#include "sim/GatewayConfig.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <optional>

namespace sim {

class Bus;
class NmtSlave;

// One transfer of the SDO client: a table entry's (its bytes gathered from the
// input area when it is sent, an upload's bytes scattered into the output
// area), or a triggered request with its own frame.
struct SdoJob
{
    const compiler::AccessEntry *entry = nullptr; // null for a triggered request
    bool triggered = false;
    bool write = false;
    quint8 node = 0;
    quint16 index = 0;
    quint8 sub = 0;
    quint8 trigger = 0;  // the trigger byte that started it (triggered only)
    QByteArray request; // the eight bytes to send (triggered only)
};

// The gateway's SDO client: one transfer at a time, in a queue, to the remote
// node's 600 + N, its answer on 580 + N. The SDO client tables' entries join
// the queue on their poll timers (read entries every Poll Time ms, at least
// 10, when it is not 0; write entries every Poll Time ms when it is not 0), a
// read entry with poll time 0 once on each entry into operational, a write entry with On Change when
// its bytes change in the input area; an entry already waiting is not queued
// twice. Triggered requests go ahead of the tables' transfers and keep their
// order. Only expedited transfers: a segmented answer aborts with 05040001.
// No answer within the SDO time-out aborts with 05040000. Runs only when
// operational: leaving it drops the waiting transfers, a reset the one under
// way as well.
class SdoClient : public QObject
{
    Q_OBJECT
public:
    SdoClient(const GatewayConfig &config, DataAreas &areas, Bus &bus, const NmtSlave &nmt, QObject *parent = nullptr);

    void queue(const SdoJob &job);
    // Bytes of the input area changed: write entries with On Change whose
    // bytes changed are queued.
    void inputChanged(int offset, int count);

signals:
    // "sdo abort client node=7 3000sub0 code=05040000 (time-out)".
    void said(const sim::Event &event);
    // A triggered request ended: the uploaded bytes (empty after a download),
    // or the abort code little-endian.
    void triggeredDone(const sim::SdoJob &job, bool ok, const QByteArray &bytes);

private:
    static SdoJob tableJob(const compiler::AccessEntry *entry, bool write);
    void stateChanged(canopen::NmtState state);
    void resetting();
    void next();
    void answer(const QByteArray &payload);
    void failed(const QString &why, quint32 code);
    void dropWaiting();

    const GatewayConfig &m_config;
    DataAreas &m_areas;
    Bus &m_bus;
    const NmtSlave &m_nmt;
    int m_subscription = -1;

    QList<SdoJob> m_queue;
    std::optional<SdoJob> m_current;
    QTimer m_timeout;
    QList<QTimer *> m_timers;
    QList<QByteArray> m_writeLast; // per write entry: its bytes when last queued on change
};

} // namespace sim
