#pragma once

#include "sim/Event.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

namespace sim {

class Bus;
class NmtSlave;

// A transmit PDO: its COB-ID, when it goes, and where its bytes come from.
struct TransmitPdo
{
    quint32 cobId = 0;
    int syncEvery = 0; // sent at every N-th SYNC, received or produced; 0: not on SYNC
    int periodMs = 0;  // sent every so many ms; 0: no timer
    std::function<QByteArray()> bytes;
};

// A receive PDO: its COB-ID, what it needs, and where its bytes go.
struct ReceivePdo
{
    quint32 cobId = 0;
    int minLength = 0;      // a shorter frame is ignored with an event line
    quint32 timeoutMs = 0;  // reported once when no frame came for so long; 0: none
    std::function<void(const QByteArray &)> take;
};

// A node's PDOs and SYNC: receive PDOs on their COB-IDs (several on one COB-ID
// all take the frame), transmit PDOs on SYNC, on their timer or when the node
// asks (transmit(), transmitIfChanged()), the SYNC consumer (080) and, when
// set, the SYNC producer. PDOs flow only when the node is operational; the
// producer sends unless the node is stopped. Each change of the NMT state
// starts the SYNC counts and the receive time-outs afresh.
class PdoService : public QObject
{
    Q_OBJECT
public:
    PdoService(Bus &bus, const NmtSlave &nmt, QObject *parent = nullptr);

    // Replaces every PDO (a device reads its PDO parameters at each boot-up).
    void setPdos(QList<TransmitPdo> transmitPdos, QList<ReceivePdo> receivePdos);
    // `periodMs` > 0: a SYNC every so many ms from each boot-up on.
    void setSyncProducer(int periodMs) { m_syncPeriodMs = periodMs; }

    int transmitCount() const { return int(m_transmit.size()); }
    // Sends transmit PDO k now (when operational) ...
    void transmit(int k);
    // ... or only when its bytes differ from the ones it sent last.
    void transmitIfChanged(int k);

signals:
    // "rpdo 205 length 2 < 3: ignored", "rpdo 205 time-out (300 ms)",
    // "rpdo 205 received again".
    void said(const sim::Event &event);

private:
    struct Transmit
    {
        TransmitPdo pdo;
        QTimer *timer = nullptr;
        int syncs = 0;
        QByteArray last;
    };
    struct Receive
    {
        ReceivePdo pdo;
        QElapsedTimer last;
        bool timedOut = false;
    };

    void bootingUp();
    void stateChanged();
    void sync();
    void received(quint32 cobId, const QByteArray &payload);
    void receivePdo(Receive &r, const QByteArray &payload);
    void checkTimeouts();

    Bus &m_bus;
    const NmtSlave &m_nmt;
    QList<Transmit> m_transmit;
    QList<Receive> m_receive;
    QList<int> m_subscriptions; // one per COB-ID of the receive PDOs
    int m_syncPeriodMs = 0;
    QTimer m_syncProducer;
    QTimer m_watch; // receive time-outs
};

} // namespace sim
