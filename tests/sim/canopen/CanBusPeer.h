#pragma once

// The gateway's CANopen node in process on a virtual CAN bus of the test's
// own (virtualcan over 127.0.0.1 on a free TCP port), and a peer on the same
// bus that sends frames and waits for the node's.

#include "sim/CanopenNode.h"
#include "sim/DataAreas.h"
#include "sim/GatewayConfig.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QThread>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace cantest {

inline quint16 freeTcpPort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

// The virtual bus of this test program. A process hosts one bus server, on
// the port of the first device it opens, so every test of the program uses
// that one port.
inline quint16 busPort()
{
    static const quint16 port = freeTcpPort();
    return port;
}

inline QString busInterface()
{
    return QStringLiteral("tcp://127.0.0.1:%1/can0").arg(busPort());
}

inline void spin(int ms)
{
    QDeadlineTimer d(ms);
    while (!d.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

inline bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer d(ms);
    while (!done()) {
        if (d.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

inline QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// A plain CAN device on the bus: every frame it hears is kept.
class Peer
{
public:
    explicit Peer(const QString &interface)
    {
        m_device.reset(QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), interface));
        if (!m_device || !m_device->connectDevice())
            return;
        waitUntil([this] { return m_device->state() == QCanBusDevice::ConnectedState; });
        QObject::connect(m_device.get(), &QCanBusDevice::framesReceived, [this] {
            while (m_device->framesAvailable()) {
                const QCanBusFrame f = m_device->readFrame();
                frames.append(f);
                if (onFrame)
                    onFrame(f);
            }
        });
    }
    ~Peer()
    {
        if (m_device)
            m_device->disconnectDevice();
    }
    bool ok() const { return m_device && m_device->state() == QCanBusDevice::ConnectedState; }

    void send(quint32 id, const QByteArray &payload) { m_device->writeFrame(QCanBusFrame(id, payload)); }
    void send(const QCanBusFrame &frame) { m_device->writeFrame(frame); }

    // The first frame with `id` heard from index `from` on, within `ms`.
    std::optional<QCanBusFrame> next(quint32 id, qsizetype *from, int ms = 3000)
    {
        std::optional<QCanBusFrame> found;
        waitUntil(
            [&] {
                for (; *from < frames.size(); ++*from)
                    if (frames[*from].frameId() == id) {
                        found = frames[(*from)++];
                        return true;
                    }
                return false;
            },
            ms);
        return found;
    }
    // Sends a request and returns the first answer on `answerId`. The answer
    // to an SDO initiate request is the first that names the same object
    // (index and sub-index): another client may be talking to the same server.
    std::optional<QByteArray> ask(quint32 id, const QByteArray &payload, quint32 answerId, int ms = 3000)
    {
        qsizetype from = frames.size();
        send(id, payload);
        const int ccs = payload.isEmpty() ? -1 : (quint8(payload[0]) >> 5);
        const bool initiate = payload.size() == 8 && (ccs == 1 || ccs == 2);
        for (;;) {
            const auto f = next(answerId, &from, ms);
            if (!f)
                return std::nullopt;
            if (!initiate || f->payload().mid(1, 3) == payload.mid(1, 3))
                return f->payload();
        }
    }
    int count(quint32 id, qsizetype from = 0) const
    {
        int n = 0;
        for (qsizetype i = from; i < frames.size(); ++i)
            n += frames[i].frameId() == id ? 1 : 0;
        return n;
    }

    QList<QCanBusFrame> frames;
    std::function<void(const QCanBusFrame &)> onFrame;

private:
    std::unique_ptr<QCanBusDevice> m_device;
};

} // namespace cantest
