#include "sim/CanopenNode.h"

#include "sim/SdoFrame.h"

#include "core/base/WholeNumber.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QEventLoop>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

#ifndef AF_CAN
#define AF_CAN 29
#endif

namespace sim {

namespace {

constexpr quint32 kNmt = 0x000;
constexpr quint32 kSync = 0x080;
constexpr quint32 kSdoTx = 0x580;
constexpr quint32 kSdoRx = 0x600;
constexpr quint32 kErrorControl = 0x700;

// The triggered-SDO blocks: the request in the input area (trigger, node ID,
// then the SDO request frame's eight bytes), the answer in the output area
// (status, four data bytes).
constexpr int kTriggerRequestSize = 10;
constexpr int kTriggerAnswerSize = 5;

quint32 key(quint16 index, quint8 sub)
{
    return quint32(index) << 8 | sub;
}

QString hex(quint32 v, int width)
{
    return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0'));
}

// The data-area addresses of an entry's bytes: SDO entries keep them in
// words 5 ... 8, PDO entries in words 1 ... 8.
int addressOf(const compiler::AccessEntry &e, int byte, bool sdo)
{
    return e.address[size_t((sdo ? 4 : 0) + byte)];
}

QByteArray gather(const DataAreas &areas, Area area, const compiler::AccessEntry &e, bool sdo)
{
    const int n = qMin<int>(e.byteCount, sdo ? 4 : 8);
    QByteArray out(n, '\0');
    for (int b = 0; b < n; ++b) {
        const QByteArray one = areas.read(area, addressOf(e, b, sdo), 1);
        out[b] = one.isEmpty() ? '\0' : one[0];
    }
    return out;
}

void scatter(DataAreas &areas, Area area, const compiler::AccessEntry &e, bool sdo, const QByteArray &data)
{
    const int n = qMin<int>(qMin<int>(e.byteCount, sdo ? 4 : 8), int(data.size()));
    for (int b = 0; b < n; ++b)
        areas.write(area, addressOf(e, b, sdo), data.mid(b, 1));
}

quint32 cobIdOf(const compiler::AccessEntry &e, int node)
{
    return ((e.mode & compiler::kModeAddId) ? e.cobId + quint32(node) : e.cobId) & 0x7FF;
}

bool socketCanAvailable()
{
    const int s = ::socket(AF_CAN, SOCK_RAW, 1);
    if (s < 0)
        return errno != EAFNOSUPPORT;
    ::close(s);
    return true;
}

} // namespace

QString nmtStateName(NmtState state)
{
    switch (state) {
    case NmtState::Initialising: return QStringLiteral("initialising");
    case NmtState::Stopped: return QStringLiteral("stopped");
    case NmtState::Operational: return QStringLiteral("operational");
    case NmtState::PreOperational: return QStringLiteral("pre-operational");
    }
    return {};
}

QString frameText(const QCanBusFrame &frame)
{
    QString text = QStringLiteral("can %1 [%2]").arg(frame.frameId(), 3, 16, QLatin1Char('0')).arg(frame.payload().size());
    if (frame.frameType() == QCanBusFrame::RemoteRequestFrame)
        return text + QStringLiteral(" rtr");
    for (char c : frame.payload())
        text += QLatin1Char(' ') + hex(quint8(c), 2);
    return text;
}

CanopenNode::CanopenNode(const GatewayConfig &config, DataAreas &areas, QObject *parent)
    : QObject(parent), m_config(config), m_areas(areas), m_node(config.nodeId() & 0x7F)
{
    const auto &t = config.canopen;
    const auto count = [&](compiler::AccessTableId id) { return int(config.record.accessCounts[size_t(id)]); };
    for (int i = 0; i < qMin(count(compiler::SdoServerRead), int(t.sdoServerRead.size())); ++i)
        m_objects[key(t.sdoServerRead[size_t(i)].index, t.sdoServerRead[size_t(i)].subIndex)].read = &t.sdoServerRead[size_t(i)];
    for (int i = 0; i < qMin(count(compiler::SdoServerWrite), int(t.sdoServerWrite.size())); ++i)
        m_objects[key(t.sdoServerWrite[size_t(i)].index, t.sdoServerWrite[size_t(i)].subIndex)].write = &t.sdoServerWrite[size_t(i)];
    for (int i = 0; i < qMin(count(compiler::ReceivePdo), int(t.receivePdo.size())); ++i) {
        m_rpdos.append(&t.receivePdo[size_t(i)]);
        m_rpdoLast.append(QElapsedTimer());
        m_rpdoTimedOut.append(false);
    }
    for (int i = 0; i < qMin(count(compiler::TransmitPdo), int(t.transmitPdo.size())); ++i) {
        const compiler::AccessEntry *e = &t.transmitPdo[size_t(i)];
        m_tpdos.append(e);
        m_tpdoLast.append(gather(m_areas, Area::Input, *e, false));
        m_tpdoSyncs.append(0);
        auto *timer = new QTimer(this);
        if (!(e->mode & compiler::kModeSync) && e->time > 0) {
            timer->setInterval(int(qMin<quint32>(e->time, 86400000)));
            connect(timer, &QTimer::timeout, this, [this, i] { transmitPdo(i); });
        }
        m_tpdoTimers.append(timer);
    }
    for (int i = 0; i < qMin(count(compiler::SdoClientRead), int(t.sdoClientRead.size())); ++i) {
        const compiler::AccessEntry *e = &t.sdoClientRead[size_t(i)];
        auto *timer = new QTimer(this);
        timer->setInterval(int(qMax<quint32>(qMin<quint32>(e->time, 86400000), 10)));
        connect(timer, &QTimer::timeout, this, [this, e] { queueClient(tableJob(e, false)); });
        m_clientTimers.append(timer);
    }
    for (int i = 0; i < qMin(count(compiler::SdoClientWrite), int(t.sdoClientWrite.size())); ++i) {
        const compiler::AccessEntry *e = &t.sdoClientWrite[size_t(i)];
        m_clientLast.append(gather(m_areas, Area::Input, *e, true));
        if (e->time == 0)
            continue;
        auto *timer = new QTimer(this);
        timer->setInterval(int(qMin<quint32>(e->time, 86400000)));
        connect(timer, &QTimer::timeout, this, [this, e] { queueClient(tableJob(e, true)); });
        m_clientTimers.append(timer);
    }
    for (quint32 i = 0; i < qMin<quint32>(config.record.nodeGuardCount, quint32(t.nodeGuard.size())); ++i) {
        const compiler::NodeGuardEntry &g = t.nodeGuard[i];
        if (g.nodeId >= 1 && g.nodeId <= 127 && g.guardTime > 0)
            m_guarded.append(Guarded{g, {}, false, false});
    }

    if (config.record.canopenFlags & compiler::kFlagTriggeredSdo) {
        const quint32 in = config.record.triggeredSdoInput;
        const quint32 out = config.record.triggeredSdoOutput;
        if (in <= quint32(m_areas.size(Area::Input)) && m_areas.size(Area::Input) - int(in) >= kTriggerRequestSize
            && out <= quint32(m_areas.size(Area::Output)) && m_areas.size(Area::Output) - int(out) >= kTriggerAnswerSize) {
            m_triggerIn = int(in);
            m_triggerOut = int(out);
            m_triggerLast = quint8(m_areas.read(Area::Input, m_triggerIn, 1).at(0));
        }
    }

    m_heartbeatMs = quint16(qBound(0, readWholeNumberOr(config.comm.heartbeatTime, 1000), 65535));
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { send(kErrorControl + quint32(m_node), QByteArray(1, char(m_state))); });
    m_sync.setInterval(int(qMax<quint32>(config.record.syncTime / 1000, 1)));
    connect(&m_sync, &QTimer::timeout, this, [this] {
        if (m_state != NmtState::Stopped) {
            send(kSync, {});
            sync();
        }
    });
    m_watch.setInterval(20);
    connect(&m_watch, &QTimer::timeout, this, &CanopenNode::checkPdoTimeouts);
    m_clientTimeout.setSingleShot(true);
    // The SDO time-out counts tenths of a millisecond.
    m_clientTimeout.setInterval(int(qBound<quint32>(10, config.record.sdoTimeout / 10, 86400000)));
    connect(&m_clientTimeout, &QTimer::timeout, this, [this] {
        if (m_clientJob) {
            send(kSdoRx + m_clientJob->node,
                 sdoFrame(0x80, m_clientJob->index, m_clientJob->sub, QByteArray::fromRawData("\x00\x00\x04\x05", 4)));
            clientFailed(QStringLiteral("time-out"), sdoabort::kTimeout);
        }
    });
    int guardMs = 0;
    for (const Guarded &g : std::as_const(m_guarded))
        guardMs = guardMs == 0 ? g.entry.guardTime : qMin<int>(guardMs, g.entry.guardTime);
    m_guardTimer.setInterval(qMax(guardMs, 10));
    connect(&m_guardTimer, &QTimer::timeout, this, &CanopenNode::guard);
    connect(&m_areas, &DataAreas::changed, this, &CanopenNode::areaChanged);
}

CanopenNode::~CanopenNode()
{
    if (m_device)
        m_device->disconnectDevice();
}

bool CanopenNode::start(const QString &can, QString *error)
{
    const int colon = int(can.indexOf(QLatin1Char(':')));
    const QString plugin = can.left(colon);
    const QString interface = can.mid(colon + 1);
    if (m_node < 1 || m_node > 127) {
        *error = QStringLiteral("the gateway's node ID %1 is not 1-127: no CANopen node (--can none runs it off the bus)")
                     .arg(m_config.nodeId());
        return false;
    }
    if (plugin == QLatin1String("socketcan") && !socketCanAvailable()) {
        *error = QStringLiteral("--can %1: this machine's kernel has no SocketCAN (a CAN socket cannot be opened: "
                                "address family not supported); use virtualcan:can0")
                     .arg(can);
        return false;
    }
    QString why;
    m_device.reset(QCanBus::instance()->createDevice(plugin, interface, &why));
    if (!m_device) {
        *error = QStringLiteral("--can %1: %2").arg(can, why.isEmpty() ? QStringLiteral("no such plugin") : why);
        return false;
    }
    m_device->setConfigurationParameter(QCanBusDevice::BitRateKey, m_config.record.canBitRate);
    if (!m_device->connectDevice()) {
        *error = QStringLiteral("--can %1: %2").arg(can, m_device->errorString());
        return false;
    }
    if (m_device->state() != QCanBusDevice::ConnectedState) {
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        connect(m_device.get(), &QCanBusDevice::stateChanged, &loop, [&loop](QCanBusDevice::CanBusDeviceState s) {
            if (s == QCanBusDevice::ConnectedState || s == QCanBusDevice::UnconnectedState)
                loop.quit();
        });
        loop.exec();
    }
    if (m_device->state() != QCanBusDevice::ConnectedState) {
        *error = QStringLiteral("--can %1: cannot connect: %2").arg(can, m_device->errorString());
        return false;
    }
    connect(m_device.get(), &QCanBusDevice::framesReceived, this, &CanopenNode::receive);
    connect(m_device.get(), &QCanBusDevice::errorOccurred, this, [this](QCanBusDevice::CanBusError) {
        emit event(makeWarning(QStringLiteral("CAN bus: %1").arg(m_device->errorString())));
    });
    if ((m_config.record.canopenFlags & compiler::kFlagTriggeredSdo) && !triggeredSdoOn())
        emit event(makeWarning(QStringLiteral("triggered SDO: the request block at input address %1 (10 bytes) or the "
                                              "answer block at output address %2 (5 bytes) does not fit in its data "
                                              "area; triggered SDO is off")
                                   .arg(m_config.record.triggeredSdoInput)
                                   .arg(m_config.record.triggeredSdoOutput)));
    bootUp();
    return true;
}

void CanopenNode::startNetwork()
{
    if (!(m_config.record.canopenFlags & compiler::kFlagNetworkStart) && !m_config.comm.enableRestart)
        return;
    const int delay = int(qMin<quint32>(m_config.record.canopenDelay, 600000));
    QTimer::singleShot(delay, this, [this] {
        if (m_config.comm.enableRestart && !m_config.commDefaults) {
            for (int i = 0; i < 127; ++i)
                if (m_config.record.restartMask[size_t(i / 8)] & (1 << (i % 8))) {
                    send(kNmt, QByteArray::fromRawData("\x81", 1) + char(i + 1));
                    emit event(makeEvent(QStringLiteral("restart"), QStringLiteral("restart node %1").arg(i + 1),
                                         {{QStringLiteral("node"), i + 1}}));
                }
        }
        if (m_config.record.canopenFlags & compiler::kFlagNetworkStart) {
            send(kNmt, QByteArray("\x01\x00", 2));
            setState(NmtState::Operational, QStringLiteral("network start"));
        }
    });
}

void CanopenNode::send(quint32 id, const QByteArray &payload)
{
    if (!m_device)
        return;
    QCanBusFrame frame(id, payload);
    if (m_trace)
        emit event(makeEvent(QStringLiteral("frame"), frameText(frame) + QStringLiteral(" (sent)"),
                             {{QStringLiteral("id"), int(id)}, {QStringLiteral("data"), QString::fromLatin1(payload.toHex(' '))},
                              {QStringLiteral("sent"), true}}));
    m_device->writeFrame(frame);
}

void CanopenNode::receive()
{
    while (m_device && m_device->framesAvailable()) {
        const QCanBusFrame frame = m_device->readFrame();
        if (!frame.isValid() || frame.frameType() == QCanBusFrame::ErrorFrame || frame.hasExtendedFrameFormat())
            continue;
        if (m_trace)
            emit event(makeEvent(QStringLiteral("frame"), frameText(frame),
                                 {{QStringLiteral("id"), int(frame.frameId())},
                                  {QStringLiteral("data"), QString::fromLatin1(frame.payload().toHex(' '))}}));
        handle(frame);
    }
}

void CanopenNode::handle(const QCanBusFrame &frame)
{
    const quint32 id = frame.frameId();
    const QByteArray p = frame.payload();
    const bool rtr = frame.frameType() == QCanBusFrame::RemoteRequestFrame;
    if (id == kNmt) {
        nmtCommand(p);
        return;
    }
    if (m_state == NmtState::Initialising)
        return;
    if (id == kErrorControl + quint32(m_node) && rtr) {
        // Node guarding of this node: state with the toggle bit.
        send(id, QByteArray(1, char(quint8(m_state) | (m_guardToggle ? 0x80 : 0))));
        m_guardToggle = !m_guardToggle;
        return;
    }
    if (rtr)
        return;
    if (id == kSync) {
        if (m_state == NmtState::Operational)
            sync();
        return;
    }
    if (m_state == NmtState::Stopped)
        return;
    if (id == kSdoRx + quint32(m_node)) {
        sdoServer(p);
        return;
    }
    if (id > kSdoTx && id <= kSdoTx + 127 && m_clientJob && id - kSdoTx == m_clientJob->node) {
        clientAnswer(int(id - kSdoTx), p);
        return;
    }
    if (id > kErrorControl && id <= kErrorControl + 127) {
        guardAnswer(int(id - kErrorControl), p);
        return;
    }
    if (m_state != NmtState::Operational)
        return;
    for (int k = 0; k < m_rpdos.size(); ++k)
        if (cobIdOf(*m_rpdos[k], m_node) == id)
            receivePdo(k, p);
}

void CanopenNode::bootUp()
{
    m_state = NmtState::Initialising;
    m_server = {};
    m_guardToggle = false;
    send(kErrorControl + quint32(m_node), QByteArray(1, '\0'));
    emit event(makeEvent(QStringLiteral("nmt"), QStringLiteral("nmt boot-up node=%1").arg(m_node),
                         {{QStringLiteral("state"), QStringLiteral("boot-up")}, {QStringLiteral("node"), m_node}}));
    if (m_heartbeatMs > 0)
        m_heartbeat.start(m_heartbeatMs);
    if (m_config.record.canopenFlags & compiler::kFlagSyncEnable)
        m_sync.start();
    m_watch.start();
    if (!m_guarded.isEmpty())
        m_guardTimer.start();
    setState(m_config.record.canopenFlags & compiler::kFlagSetOperational ? NmtState::Operational
                                                                          : NmtState::PreOperational,
             QStringLiteral("start-up"));
}

void CanopenNode::setState(NmtState state, const QString &why)
{
    if (state == m_state)
        return;
    m_state = state;
    emit event(makeEvent(QStringLiteral("nmt"),
                         QStringLiteral("nmt %1 node=%2 (%3)").arg(nmtStateName(state)).arg(m_node).arg(why),
                         {{QStringLiteral("state"), nmtStateName(state)}, {QStringLiteral("node"), m_node},
                          {QStringLiteral("why"), why}}));
    const bool op = state == NmtState::Operational;
    for (QTimer *t : std::as_const(m_tpdoTimers))
        if (t->interval() > 0 && op)
            t->start();
        else
            t->stop();
    for (int k = 0; k < m_rpdos.size(); ++k) {
        m_rpdoLast[k].start();
        m_rpdoTimedOut[k] = false;
    }
    for (int k = 0; k < m_tpdoSyncs.size(); ++k)
        m_tpdoSyncs[k] = 0;
    for (QTimer *t : std::as_const(m_clientTimers))
        if (op)
            t->start();
        else
            t->stop();
    if (!op) {
        dropClientJobs();
    } else {
        // A read entry with poll time 0 is read once on entering operational.
        const auto &t = m_config.canopen.sdoClientRead;
        for (quint32 i = 0; i < qMin<quint32>(m_config.record.accessCounts[compiler::SdoClientRead], quint32(t.size())); ++i)
            if (t[i].time == 0)
                queueClient(tableJob(&t[i], false));
    }
}

void CanopenNode::nmtCommand(const QByteArray &p)
{
    if (p.size() != 2 || (quint8(p[1]) != 0 && quint8(p[1]) != m_node))
        return;
    switch (quint8(p[0])) {
    case 0x01: setState(NmtState::Operational, QStringLiteral("NMT start")); break;
    case 0x02: setState(NmtState::Stopped, QStringLiteral("NMT stop")); break;
    case 0x80: setState(NmtState::PreOperational, QStringLiteral("NMT enter pre-operational")); break;
    case 0x81:
    case 0x82:
        emit event(makeEvent(QStringLiteral("nmt"),
                             QStringLiteral("nmt reset node=%1 (%2)")
                                 .arg(m_node)
                                 .arg(quint8(p[0]) == 0x81 ? QStringLiteral("NMT reset node")
                                                           : QStringLiteral("NMT reset communication")),
                             {{QStringLiteral("state"), QStringLiteral("reset")}, {QStringLiteral("node"), m_node}}));
        m_clientTimeout.stop();
        if (m_clientJob)
            m_clientQueue.prepend(*m_clientJob);
        m_clientJob.reset();
        dropClientJobs();
        bootUp();
        break;
    default: break;
    }
}

// --- SDO server -----------------------------------------------------------

quint32 CanopenNode::checkObject(quint16 index, quint8 sub, bool write) const
{
    if (index == 0x1000 || index == 0x1001 || index == 0x1008 || index == 0x1017) {
        if (sub != 0)
            return sdoabort::kNoSubIndex;
        return write && index != 0x1017 ? sdoabort::kWriteToReadOnly : 0;
    }
    const auto it = m_objects.constFind(key(index, sub));
    if (it == m_objects.constEnd()) {
        for (auto i = m_objects.constBegin(); i != m_objects.constEnd(); ++i)
            if (i.key() >> 8 == index)
                return sdoabort::kNoSubIndex;
        return sdoabort::kNoObject;
    }
    if (write && !it->write)
        return sdoabort::kWriteToReadOnly;
    if (!write && !it->read)
        return sdoabort::kReadOfWriteOnly;
    return 0;
}

QByteArray CanopenNode::uploadValue(quint16 index, quint8 sub) const
{
    QByteArray v(4, '\0');
    switch (index) {
    case 0x1000: return v; // device type: no profile
    case 0x1001: return QByteArray(1, '\0');
    case 0x1008: return m_config.stationName().toLatin1();
    case 0x1017: qToLittleEndian<quint16>(m_heartbeatMs, v.data()); return v.left(2);
    default: break;
    }
    return gather(m_areas, Area::Input, *m_objects.value(key(index, sub)).read, true);
}

quint32 CanopenNode::download(quint16 index, quint8 sub, const QByteArray &data)
{
    if (index == 0x1017) {
        if (data.size() != 2)
            return sdoabort::kLength;
        m_heartbeatMs = qFromLittleEndian<quint16>(data.constData());
        if (m_heartbeatMs > 0)
            m_heartbeat.start(m_heartbeatMs);
        else
            m_heartbeat.stop();
        return 0;
    }
    const compiler::AccessEntry &e = *m_objects.value(key(index, sub)).write;
    if (data.size() != e.byteCount)
        return sdoabort::kLength;
    scatter(m_areas, Area::Output, e, true, data);
    return 0;
}

void CanopenNode::sdoAbort(quint16 index, quint8 sub, quint32 code)
{
    QByteArray c(4, '\0');
    qToLittleEndian<quint32>(code, c.data());
    send(kSdoTx + quint32(m_node), sdoFrame(0x80, index, sub, c));
    m_server = {};
    emit event(makeEvent(QStringLiteral("sdo-abort"),
                         QStringLiteral("sdo abort server %1sub%2 code=%3").arg(hex(index, 4)).arg(sub).arg(hex(code, 8)),
                         {{QStringLiteral("side"), QStringLiteral("server")}, {QStringLiteral("index"), int(index)},
                          {QStringLiteral("sub"), int(sub)}, {QStringLiteral("code"), hex(code, 8)}}));
}

void CanopenNode::sdoServer(const QByteArray &p)
{
    if (p.size() != 8)
        return; // not an SDO request: ignored
    const quint8 cmd = quint8(p[0]);
    const quint8 ccs = cmd >> 5;
    const quint16 index = qFromLittleEndian<quint16>(p.constData() + 1);
    const quint8 sub = quint8(p[3]);
    if (ccs == 4) { // abort from the client
        m_server = {};
        return;
    }
    if (ccs == 1) { // initiate download
        if (const quint32 code = checkObject(index, sub, true))
            return sdoAbort(index, sub, code);
        if (cmd & 0x02) { // expedited
            const int n = (cmd & 0x01) ? 4 - ((cmd >> 2) & 3) : 4;
            if (const quint32 code = download(index, sub, p.mid(4, n)))
                return sdoAbort(index, sub, code);
            send(kSdoTx + quint32(m_node), sdoFrame(0x60, index, sub));
            return;
        }
        m_server = {true, false, index, sub, false, {}};
        send(kSdoTx + quint32(m_node), sdoFrame(0x60, index, sub));
        return;
    }
    if (ccs == 2) { // initiate upload
        if (const quint32 code = checkObject(index, sub, false))
            return sdoAbort(index, sub, code);
        const QByteArray v = uploadValue(index, sub);
        if (v.size() <= 4) {
            send(kSdoTx + quint32(m_node), sdoFrame(quint8(0x43 | ((4 - v.size()) << 2)), index, sub, v));
            return;
        }
        QByteArray size(4, '\0');
        qToLittleEndian<quint32>(quint32(v.size()), size.data());
        send(kSdoTx + quint32(m_node), sdoFrame(0x41, index, sub, size));
        m_server = {true, true, index, sub, false, v};
        return;
    }
    if (ccs == 3 && m_server.active && m_server.upload) { // upload segment
        if (bool(cmd & 0x10) != m_server.toggle)
            return sdoAbort(m_server.index, m_server.sub, sdoabort::kToggle);
        const QByteArray part = m_server.data.left(7);
        m_server.data.remove(0, part.size());
        const bool last = m_server.data.isEmpty();
        QByteArray f(8, '\0');
        f[0] = char((m_server.toggle ? 0x10 : 0) | ((7 - part.size()) << 1) | (last ? 1 : 0));
        for (int i = 0; i < part.size(); ++i)
            f[1 + i] = part[i];
        m_server.toggle = !m_server.toggle;
        if (last)
            m_server = {};
        send(kSdoTx + quint32(m_node), f);
        return;
    }
    if (ccs == 0 && m_server.active && !m_server.upload) { // download segment
        if (bool(cmd & 0x10) != m_server.toggle)
            return sdoAbort(m_server.index, m_server.sub, sdoabort::kToggle);
        m_server.data += p.mid(1, 7 - ((cmd >> 1) & 7));
        const bool toggle = m_server.toggle;
        m_server.toggle = !m_server.toggle;
        if (cmd & 0x01) {
            const ServerTransfer t = m_server;
            m_server = {};
            if (const quint32 code = download(t.index, t.sub, t.data))
                return sdoAbort(t.index, t.sub, code);
        }
        send(kSdoTx + quint32(m_node), QByteArray(1, char(0x20 | (toggle ? 0x10 : 0))) + QByteArray(7, '\0'));
        return;
    }
    sdoAbort(index, sub, sdoabort::kCommand);
}

// --- PDOs and SYNC --------------------------------------------------------

void CanopenNode::receivePdo(int k, const QByteArray &p)
{
    const compiler::AccessEntry &e = *m_rpdos[k];
    if (p.size() < e.byteCount) {
        emit event(makeEvent(QStringLiteral("pdo-length"),
                             QStringLiteral("rpdo %1 length %2 < %3: ignored").arg(cobIdOf(e, m_node), 3, 16, QLatin1Char('0'))
                                 .arg(p.size()).arg(e.byteCount),
                             {{QStringLiteral("cobId"), int(cobIdOf(e, m_node))}, {QStringLiteral("length"), int(p.size())}}));
        return;
    }
    m_rpdoLast[k].start();
    if (m_rpdoTimedOut[k]) {
        m_rpdoTimedOut[k] = false;
        emit event(makeEvent(QStringLiteral("pdo-back"),
                             QStringLiteral("rpdo %1 received again").arg(cobIdOf(e, m_node), 3, 16, QLatin1Char('0')),
                             {{QStringLiteral("cobId"), int(cobIdOf(e, m_node))}}));
    }
    scatter(m_areas, Area::Output, e, false, p);
}

void CanopenNode::transmitPdo(int k)
{
    if (m_state != NmtState::Operational)
        return;
    const compiler::AccessEntry &e = *m_tpdos[k];
    const QByteArray data = gather(m_areas, Area::Input, e, false);
    m_tpdoLast[k] = data;
    send(cobIdOf(e, m_node), data);
}

void CanopenNode::sync()
{
    if (m_state != NmtState::Operational)
        return;
    for (int k = 0; k < m_tpdos.size(); ++k) {
        if (!(m_tpdos[k]->mode & compiler::kModeSync))
            continue;
        const int every = int(qMax<quint32>(m_tpdos[k]->time, 1));
        if (++m_tpdoSyncs[k] >= every) {
            m_tpdoSyncs[k] = 0;
            transmitPdo(k);
        }
    }
}

void CanopenNode::checkPdoTimeouts()
{
    if (m_state != NmtState::Operational)
        return;
    for (int k = 0; k < m_rpdos.size(); ++k) {
        const quint32 limit = m_rpdos[k]->time;
        if (limit == 0 || m_rpdoTimedOut[k] || !m_rpdoLast[k].hasExpired(limit))
            continue;
        m_rpdoTimedOut[k] = true;
        const quint32 id = cobIdOf(*m_rpdos[k], m_node);
        emit event(makeEvent(QStringLiteral("pdo-timeout"),
                             QStringLiteral("rpdo %1 time-out (%2 ms)").arg(id, 3, 16, QLatin1Char('0')).arg(limit),
                             {{QStringLiteral("cobId"), int(id)}, {QStringLiteral("timeoutMs"), qint64(limit)}}));
    }
    // Guarded nodes whose life time ran out.
    for (Guarded &g : m_guarded) {
        const qint64 life = qint64(g.entry.guardTime) * qMax<int>(g.entry.lifeTimeFactor, 1);
        if (g.lost || !g.lastAnswer.isValid() || !g.lastAnswer.hasExpired(life))
            continue;
        g.lost = true;
        emit event(makeEvent(QStringLiteral("node-lost"), QStringLiteral("node %1 lost").arg(g.entry.nodeId),
                             {{QStringLiteral("node"), int(g.entry.nodeId)}}));
    }
}

void CanopenNode::areaChanged(Area area, int offset, int count)
{
    if (area != Area::Input)
        return;
    if (triggeredSdoOn() && m_triggerIn >= offset && m_triggerIn < offset + count)
        triggerChanged();
    if (m_state != NmtState::Operational)
        return;
    const auto touches = [&](const compiler::AccessEntry &e, bool sdo) {
        for (int b = 0; b < qMin<int>(e.byteCount, sdo ? 4 : 8); ++b) {
            const int a = addressOf(e, b, sdo);
            if (a >= offset && a < offset + count)
                return true;
        }
        return false;
    };
    for (int k = 0; k < m_tpdos.size(); ++k) {
        const compiler::AccessEntry &e = *m_tpdos[k];
        if ((e.mode & compiler::kModeOnChange) && !(e.mode & compiler::kModeSync) && touches(e, false)
            && gather(m_areas, Area::Input, e, false) != m_tpdoLast[k])
            transmitPdo(k);
    }
    const auto &w = m_config.canopen.sdoClientWrite;
    for (int i = 0; i < m_clientLast.size(); ++i) {
        if (!(w[size_t(i)].mode & compiler::kModeOnChange) || !touches(w[size_t(i)], true))
            continue;
        const QByteArray now = gather(m_areas, Area::Input, w[size_t(i)], true);
        if (now != m_clientLast[i]) {
            m_clientLast[i] = now;
            queueClient(tableJob(&w[size_t(i)], true));
        }
    }
}

// --- SDO client -----------------------------------------------------------

CanopenNode::ClientJob CanopenNode::tableJob(const compiler::AccessEntry *entry, bool write)
{
    ClientJob job;
    job.entry = entry;
    job.write = write;
    job.node = entry->nodeId;
    job.index = entry->index;
    job.sub = entry->subIndex;
    return job;
}

void CanopenNode::queueClient(const ClientJob &job)
{
    if (job.entry) {
        for (const ClientJob &j : std::as_const(m_clientQueue))
            if (j.entry == job.entry)
                return; // already waiting
        m_clientQueue.append(job);
    } else {
        // Triggered requests keep their order and go ahead of the tables' transfers.
        qsizetype at = 0;
        while (at < m_clientQueue.size() && m_clientQueue[at].triggered)
            ++at;
        m_clientQueue.insert(at, job);
    }
    if (!m_clientJob)
        nextClientJob();
}

void CanopenNode::nextClientJob()
{
    m_clientJob.reset();
    if (m_clientQueue.isEmpty() || m_state == NmtState::Stopped)
        return;
    m_clientJob = m_clientQueue.takeFirst();
    const ClientJob &j = *m_clientJob;
    if (j.triggered) {
        send(kSdoRx + j.node, j.request);
    } else if (j.write) {
        const QByteArray data = gather(m_areas, Area::Input, *j.entry, true);
        send(kSdoRx + j.node, sdoFrame(quint8(0x23 | ((4 - data.size()) << 2)), j.index, j.sub, data));
    } else {
        send(kSdoRx + j.node, sdoFrame(0x40, j.index, j.sub));
    }
    m_clientTimeout.start();
}

void CanopenNode::clientAnswer(int, const QByteArray &p)
{
    if (p.size() != 8)
        return;
    const ClientJob job = *m_clientJob;
    const quint8 cmd = quint8(p[0]);
    if (qFromLittleEndian<quint16>(p.constData() + 1) != job.index || quint8(p[3]) != job.sub)
        return;
    if ((cmd >> 5) == 4)
        return clientFailed(QStringLiteral("aborted"), qFromLittleEndian<quint32>(p.constData() + 4));
    if (job.write && (cmd >> 5) == 3) {
        m_clientTimeout.stop();
        if (job.triggered)
            answerTriggered(job, true, {});
        return nextClientJob();
    }
    if (!job.write && (cmd >> 5) == 2 && (cmd & 0x02)) {
        m_clientTimeout.stop();
        const int n = (cmd & 0x01) ? 4 - ((cmd >> 2) & 3) : 4;
        if (job.triggered)
            answerTriggered(job, true, p.mid(4, n));
        else
            scatter(m_areas, Area::Output, *job.entry, true, p.mid(4, n));
        return nextClientJob();
    }
    // A segmented answer: this client reads at most four bytes.
    send(kSdoRx + job.node, sdoFrame(0x80, job.index, job.sub, QByteArray::fromRawData("\x01\x00\x04\x05", 4)));
    clientFailed(QStringLiteral("unexpected answer"), sdoabort::kCommand);
}

void CanopenNode::clientFailed(const QString &why, quint32 code)
{
    m_clientTimeout.stop();
    const ClientJob job = *m_clientJob;
    emit event(makeEvent(QStringLiteral("sdo-abort"),
                         QStringLiteral("sdo abort client node=%1 %2sub%3 code=%4 (%5)")
                             .arg(job.node)
                             .arg(hex(job.index, 4))
                             .arg(job.sub)
                             .arg(hex(code, 8), why),
                         {{QStringLiteral("side"), QStringLiteral("client")}, {QStringLiteral("node"), int(job.node)},
                          {QStringLiteral("index"), int(job.index)}, {QStringLiteral("sub"), int(job.sub)},
                          {QStringLiteral("code"), hex(code, 8)}}));
    if (job.triggered) {
        QByteArray c(4, '\0');
        qToLittleEndian<quint32>(code, c.data());
        answerTriggered(job, false, c);
    }
    nextClientJob();
}

// Leaving operational or a reset: the waiting transfers are dropped; a
// triggered request among them is answered as failed.
void CanopenNode::dropClientJobs()
{
    const QList<ClientJob> dropped = std::exchange(m_clientQueue, {});
    QByteArray code(4, '\0');
    qToLittleEndian<quint32>(sdoabort::kDeviceState, code.data());
    for (const ClientJob &j : dropped)
        if (j.triggered)
            answerTriggered(j, false, code);
}

// --- Triggered SDO ----------------------------------------------------------

// The trigger byte of the request block changed: the request block becomes
// one transfer of the SDO client, or is answered as failed at once when it
// cannot be one.
void CanopenNode::triggerChanged()
{
    const QByteArray block = m_areas.read(Area::Input, m_triggerIn, kTriggerRequestSize);
    const quint8 trigger = quint8(block[0]);
    if (trigger == m_triggerLast)
        return;
    m_triggerLast = trigger;
    ClientJob job;
    job.triggered = true;
    job.trigger = trigger;
    job.node = quint8(block[1]);
    job.request = block.mid(2, 8);
    const quint8 cmd = quint8(job.request[0]);
    job.index = qFromLittleEndian<quint16>(job.request.constData() + 1);
    job.sub = quint8(job.request[3]);
    const bool upload = cmd == 0x40;
    const bool download = (cmd >> 5) == 1 && (cmd & 0x02) && !(cmd & 0x10);
    job.write = download;
    quint32 refused = 0;
    if (m_state != NmtState::Operational)
        refused = sdoabort::kDeviceState;
    else if (job.node < 1 || job.node > 127 || (!upload && !download))
        refused = sdoabort::kCommand;
    if (refused) {
        QByteArray code(4, '\0');
        qToLittleEndian<quint32>(refused, code.data());
        answerTriggered(job, false, code);
        return;
    }
    queueClient(job);
}

// The answer block: the status byte (the trigger's low seven bits, bit 7 set
// when the transfer failed), then the uploaded bytes or the abort code,
// little-endian, zero-padded. Written in one piece.
void CanopenNode::answerTriggered(const ClientJob &job, bool ok, const QByteArray &bytes)
{
    QByteArray answer(kTriggerAnswerSize, '\0');
    answer[0] = char((job.trigger & 0x7F) | (ok ? 0 : 0x80));
    for (int i = 0; i < qMin<int>(4, int(bytes.size())); ++i)
        answer[1 + i] = bytes[i];
    m_areas.write(Area::Output, m_triggerOut, answer);
    const QString object = QStringLiteral("%1sub%2").arg(hex(job.index, 4)).arg(job.sub);
    const QString data = QString::fromLatin1(answer.mid(1).toHex(' '));
    QString text = QStringLiteral("tsdo trigger=%1 node=%2 %3 %4 ")
                       .arg(hex(job.trigger, 2))
                       .arg(job.node)
                       .arg(object, job.write ? QStringLiteral("download") : QStringLiteral("upload"));
    if (!ok)
        text += QStringLiteral("failed code=%1").arg(hex(qFromLittleEndian<quint32>(answer.constData() + 1), 8));
    else if (job.write)
        text += QStringLiteral("ok");
    else
        text += QStringLiteral("ok data=%1").arg(data);
    emit event(makeEvent(QStringLiteral("tsdo"), text,
                         {{QStringLiteral("trigger"), int(job.trigger)}, {QStringLiteral("node"), int(job.node)},
                          {QStringLiteral("index"), int(job.index)}, {QStringLiteral("sub"), int(job.sub)},
                          {QStringLiteral("write"), job.write}, {QStringLiteral("ok"), ok},
                          {QStringLiteral("data"), data}}));
}

// --- Node guarding ----------------------------------------------------------

void CanopenNode::guard()
{
    if (m_state == NmtState::Initialising)
        return;
    for (Guarded &g : m_guarded) {
        if (!g.lastAnswer.isValid())
            g.lastAnswer.start(); // the life time runs from the first request
        QCanBusFrame f(QCanBusFrame::RemoteRequestFrame);
        f.setFrameId(kErrorControl + g.entry.nodeId);
        f.setPayload(QByteArray(1, '\0'));
        if (m_trace)
            emit event(makeEvent(QStringLiteral("frame"), frameText(f) + QStringLiteral(" (sent)"),
                                 {{QStringLiteral("id"), int(f.frameId())}, {QStringLiteral("sent"), true}}));
        m_device->writeFrame(f);
    }
}

void CanopenNode::guardAnswer(int node, const QByteArray &p)
{
    if (p.size() != 1)
        return;
    for (Guarded &g : m_guarded) {
        if (g.entry.nodeId != node)
            continue;
        g.lastAnswer.start();
        if (g.lost) {
            g.lost = false;
            emit event(makeEvent(QStringLiteral("node-back"), QStringLiteral("node %1 back (%2)")
                                                                  .arg(node)
                                                                  .arg(nmtStateName(NmtState(quint8(p[0]) & 0x7F))),
                                 {{QStringLiteral("node"), node}}));
            const int bit = node - 1;
            if (m_config.comm.enableRestart && !m_config.commDefaults
                && (m_config.record.restartMask[size_t(bit / 8)] & (1 << (bit % 8)))) {
                send(kNmt, QByteArray::fromRawData("\x81", 1) + char(node));
                emit event(makeEvent(QStringLiteral("restart"), QStringLiteral("restart node %1").arg(node),
                                     {{QStringLiteral("node"), node}}));
            }
        }
    }
}

} // namespace sim
