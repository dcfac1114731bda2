/*
 * Carries frames between one Qt SerialBus device and the services of a simulated CANopen node.
 * open() creates and connects the device, then wires its frame and error signals. receive() drains
 * the device, traces each usable frame and passes it to dispatch(), which gives it to the first
 * subscription in creation order with a matching frame type and a range holding its ID. send()
 * prints the trace line before writing the frame.
 */
#include "sim/canopen/Bus.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QEventLoop>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#ifndef AF_CAN
#define AF_CAN 29
#endif

namespace sim {

namespace {

constexpr int kConnectWaitMs = 5000;

// Probes for kernel SocketCAN by opening a raw CAN socket and closing it again. Only EAFNOSUPPORT
// counts as absent; any other failure, such as a permission error, still reports SocketCAN as
// available and leaves the plug-in to report its own error.
bool socketCanAvailable()
{
    const int s = ::socket(AF_CAN, SOCK_RAW, 1);
    if (s < 0)
        return errno != EAFNOSUPPORT;
    ::close(s);
    return true;
}

// receive() and dispatch() both apply this test, so a frame fed straight into dispatch() is
// filtered the same way as one from the device.
bool usable(const QCanBusFrame &frame)
{
    return frame.isValid() && frame.frameType() != QCanBusFrame::ErrorFrame && !frame.hasExtendedFrameFormat();
}

// A frame's JSON members: its ID, and its data bytes, or for a remote
// request "rtr" and the length it asks for.
QJsonObject frameFields(const QCanBusFrame &frame)
{
    QJsonObject fields{{simlink::key::kId, int(frame.frameId())}};
    if (frame.frameType() == QCanBusFrame::RemoteRequestFrame) {
        fields.insert(simlink::key::kRtr, true);
        fields.insert(simlink::key::kLength, int(frame.payload().size()));
    } else {
        fields.insert(simlink::key::kData, QString::fromLatin1(frame.payload().toHex(' ')));
    }
    return fields;
}

} // namespace

QString frameText(const QCanBusFrame &frame)
{
    // The ID is printed as three zero-padded hex digits: ID 0x85 with bytes 11 22 gives "can 085
    // [2] 11 22".
    QString text = QStringLiteral("can %1 [%2]").arg(frame.frameId(), 3, 16, QLatin1Char('0')).arg(frame.payload().size());
    if (frame.frameType() == QCanBusFrame::RemoteRequestFrame)
        return text + QStringLiteral(" rtr");
    for (char c : frame.payload())
        text += QStringLiteral(" %1").arg(quint8(c), 2, 16, QLatin1Char('0'));
    return text;
}

Bus::Bus(QObject *parent) : QObject(parent) {}

Bus::~Bus()
{
    if (m_device)
        m_device->disconnectDevice();
}

Bus::Opened Bus::open(const QString &can, std::optional<quint32> bitRate)
{
    // For "socketcan:can0" the plug-in is "socketcan" and the interface "can0". Without a colon,
    // indexOf gives -1, so left(-1) and mid(0) both yield the whole text.
    const int colon = int(can.indexOf(QLatin1Char(':')));
    const QString plugin = can.left(colon);
    if (plugin == QLatin1String("socketcan") && !socketCanAvailable())
        return {Failure::NoSocketCan, {}};
    QString why;
    m_device.reset(QCanBus::instance()->createDevice(plugin, can.mid(colon + 1), &why));
    if (!m_device)
        return {Failure::NoPlugin, why};
    if (bitRate)
        m_device->setConfigurationParameter(QCanBusDevice::BitRateKey, *bitRate);
    if (!m_device->connectDevice())
        return {Failure::NotOpened, m_device->errorString()};
    // connectDevice() may return before the device is connected. The local event loop ends at
    // ConnectedState, at UnconnectedState or after 5 s, whichever comes first.
    if (m_device->state() != QCanBusDevice::ConnectedState) {
        QEventLoop loop;
        QTimer::singleShot(kConnectWaitMs, &loop, &QEventLoop::quit);
        connect(m_device.get(), &QCanBusDevice::stateChanged, &loop, [&loop](QCanBusDevice::CanBusDeviceState s) {
            if (s == QCanBusDevice::ConnectedState || s == QCanBusDevice::UnconnectedState)
                loop.quit();
        });
        loop.exec();
    }
    if (m_device->state() != QCanBusDevice::ConnectedState)
        return {Failure::NotConnected, m_device->errorString()};
    // Frames and errors are wired only after a successful connect, so a failed open() never
    // delivers frames.
    connect(m_device.get(), &QCanBusDevice::framesReceived, this, &Bus::receive);
    connect(m_device.get(), &QCanBusDevice::errorOccurred, this,
            [this](QCanBusDevice::CanBusError) { emit failed(m_device->errorString()); });
    return {};
}

int Bus::subscribe(CobRange range, FrameType type, Handler handler)
{
    // Numbers start at 0 and only grow, so an ended subscription's number is not handed out again.
    m_subscriptions.append(Subscription{m_nextNumber, range, type, std::move(handler)});
    return m_nextNumber++;
}

Bus::Subscription *Bus::find(int number)
{
    for (Subscription &s : m_subscriptions)
        if (s.number == number)
            return &s;
    return nullptr;
}

void Bus::retarget(int subscription, CobRange range)
{
    if (Subscription *s = find(subscription))
        s->range = range;
}

void Bus::unsubscribe(int subscription)
{
    m_subscriptions.removeIf([subscription](const Subscription &s) { return s.number == subscription; });
}

void Bus::send(quint32 id, const QByteArray &payload)
{
    send(QCanBusFrame(id, payload));
}

void Bus::send(const QCanBusFrame &frame)
{
    if (!m_device)
        return;
    if (m_trace) {
        QJsonObject fields = frameFields(frame);
        fields.insert(simlink::key::kSent, true);
        emit said(makeEvent(simlink::EventKind::Frame, frameText(frame) + QStringLiteral(" (sent)"), fields));
    }
    m_device->writeFrame(frame);
}

void Bus::receive()
{
    while (m_device && m_device->framesAvailable()) {
        const QCanBusFrame frame = m_device->readFrame();
        if (!usable(frame))
            continue;
        if (m_trace)
            emit said(makeEvent(simlink::EventKind::Frame, frameText(frame), frameFields(frame)));
        dispatch(frame);
    }
}

void Bus::dispatch(const QCanBusFrame &frame)
{
    if (!usable(frame))
        return;
    const bool remote = frame.frameType() == QCanBusFrame::RemoteRequestFrame;
    if (!remote && frame.frameType() != QCanBusFrame::DataFrame)
        return;
    const FrameType type = remote ? FrameType::Remote : FrameType::Data;
    for (const Subscription &s : std::as_const(m_subscriptions)) {
        if (s.type != type || !s.range.holds(frame.frameId()))
            continue;
        // A copy: the handler may end subscriptions and make new ones (a
        // reset rebuilds a device's PDOs).
        const Handler handler = s.handler;
        handler(frame);
        // Returning at once matters: the handler may have changed m_subscriptions, and then `s`
        // and the loop are no longer valid.
        return;
    }
}

} // namespace sim
