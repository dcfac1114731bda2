#pragma once

#include "sim/DataAreas.h"
#include "sim/Event.h"
#include "sim/GatewayConfig.h"

#include <QCanBusFrame>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class QCanBusDevice;

namespace sim {

// NMT states as a node reports them in its boot-up, heartbeat and guarding
// answers.
enum class NmtState : quint8 { Initialising = 0x00, Stopped = 0x04, Operational = 0x05, PreOperational = 0x7F };
QString nmtStateName(NmtState state);

// Standard SDO abort codes the node sends and understands.
namespace sdoabort {
inline constexpr quint32 kToggle = 0x05030000;
inline constexpr quint32 kTimeout = 0x05040000;
inline constexpr quint32 kCommand = 0x05040001;
inline constexpr quint32 kReadOfWriteOnly = 0x06010001;
inline constexpr quint32 kWriteToReadOnly = 0x06010002;
inline constexpr quint32 kNoObject = 0x06020000;
inline constexpr quint32 kLength = 0x06070010;
inline constexpr quint32 kNoSubIndex = 0x06090011;
inline constexpr quint32 kDeviceState = 0x08000022;
} // namespace sdoabort

// "can 185 [2] 11 22": a frame as --trace prints it.
QString frameText(const QCanBusFrame &frame);

// The gateway's CANopen node on a Qt SerialBus device: NMT slave with boot-up
// and heartbeat, SDO server over the SDO server tables, receive and transmit
// PDOs over the PDO tables, SYNC producer, SDO client over the SDO client
// tables, node guarding of the guarded nodes and the restart of devices.
// Every reading of behaviour the tables leave open is stated once in the
// README section "Trying a configuration".
class CanopenNode : public QObject
{
    Q_OBJECT
public:
    CanopenNode(const GatewayConfig &config, DataAreas &areas, QObject *parent = nullptr);
    ~CanopenNode() override;

    // Opens PLUGIN:INTERFACE and waits (up to 5 s) until the device is
    // connected; then sends the boot-up and starts its timers. False with
    // `error` set when the bus cannot be opened.
    bool start(const QString &can, QString *error);

    // With Network Start on: after the start-up delay, NMT reset of the
    // devices to restart (when that option is on), then NMT start of all
    // nodes, this one included. Call once every device on the bus is up.
    void startNetwork();

    void setTrace(bool on) { m_trace = on; }
    NmtState state() const { return m_state; }

    // Takes one frame as if it came from the bus; the bus's frames come this
    // way. Without start() there is no bus: what the node answers is dropped
    // (the fuzz target drives the node so).
    void receiveFrame(const QCanBusFrame &frame) { handle(frame); }

signals:
    void event(const sim::Event &event);

private:
    struct SdoObject
    {
        const compiler::AccessEntry *read = nullptr;  // upload from the input area
        const compiler::AccessEntry *write = nullptr; // download into the output area
    };
    struct ServerTransfer
    {
        bool active = false;
        bool upload = false;
        quint16 index = 0;
        quint8 sub = 0;
        bool toggle = false;
        QByteArray data; // what is left to send, or what came so far
    };
    // One transfer of the SDO client: a table entry (its bytes gathered from
    // the input area when it is sent), or a triggered request with its own
    // frame, taken from the request block when the trigger changed.
    struct ClientJob
    {
        const compiler::AccessEntry *entry = nullptr; // null for a triggered request
        bool write = false;
        quint8 node = 0;
        quint16 index = 0;
        quint8 sub = 0;
        bool triggered = false;
        quint8 trigger = 0;  // the trigger byte that started it
        QByteArray request; // the eight bytes to send (triggered only)
    };
    struct Guarded
    {
        compiler::NodeGuardEntry entry;
        QElapsedTimer lastAnswer;
        bool lost = false;
        bool seen = false;
    };

    void send(quint32 id, const QByteArray &payload);
    void receive();
    void handle(const QCanBusFrame &frame);
    void bootUp();
    void setState(NmtState state, const QString &why);
    void nmtCommand(const QByteArray &payload);

    // SDO server.
    void sdoServer(const QByteArray &payload);
    void sdoAbort(quint16 index, quint8 sub, quint32 code);
    quint32 checkObject(quint16 index, quint8 sub, bool write) const;
    QByteArray uploadValue(quint16 index, quint8 sub) const;
    quint32 download(quint16 index, quint8 sub, const QByteArray &data);

    // PDOs and SYNC.
    void receivePdo(int k, const QByteArray &payload);
    void transmitPdo(int k);
    void sync();
    void checkPdoTimeouts();
    void areaChanged(Area area, int offset, int count);

    // SDO client.
    static ClientJob tableJob(const compiler::AccessEntry *entry, bool write);
    void queueClient(const ClientJob &job);
    void nextClientJob();
    void clientAnswer(int node, const QByteArray &payload);
    void clientFailed(const QString &why, quint32 code);
    void dropClientJobs();

    // Triggered SDO.
    bool triggeredSdoOn() const { return m_triggerIn >= 0; }
    void triggerChanged();
    void answerTriggered(const ClientJob &job, bool ok, const QByteArray &bytes);

    // Node guarding and restart.
    void guard();
    void guardAnswer(int node, const QByteArray &payload);

    const GatewayConfig &m_config;
    DataAreas &m_areas;
    std::unique_ptr<QCanBusDevice> m_device;
    int m_node = 0;
    bool m_trace = false;
    NmtState m_state = NmtState::Initialising;
    bool m_guardToggle = false;
    quint16 m_heartbeatMs = 0;

    QHash<quint32, SdoObject> m_objects; // key index << 8 | sub
    ServerTransfer m_server;

    QList<const compiler::AccessEntry *> m_rpdos, m_tpdos;
    QList<QElapsedTimer> m_rpdoLast;
    QList<bool> m_rpdoTimedOut;
    QList<QByteArray> m_tpdoLast;
    QList<int> m_tpdoSyncs;
    QList<QTimer *> m_tpdoTimers;

    QList<ClientJob> m_clientQueue;
    std::optional<ClientJob> m_clientJob;
    QTimer m_clientTimeout;
    QList<QTimer *> m_clientTimers;
    QList<QByteArray> m_clientLast;

    int m_triggerIn = -1;  // request block in the input area; -1: triggered SDO off
    int m_triggerOut = -1; // answer block in the output area
    quint8 m_triggerLast = 0;

    QList<Guarded> m_guarded;

    QTimer m_heartbeat;
    QTimer m_sync;
    QTimer m_watch; // PDO time-outs and guarding life times
    QTimer m_guardTimer;
};

} // namespace sim
