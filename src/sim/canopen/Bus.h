#pragma once

#include "sim/Event.h"

#include <QCanBusFrame>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QCanBusDevice;

namespace sim {

// "can 185 [2] 11 22": a frame as --trace prints it; remote requests end in
// "rtr".
QString frameText(const QCanBusFrame &frame);

// The COB-IDs a service takes: first ... last; none when first > last.
struct CobRange
{
    quint32 first = 1;
    quint32 last = 0;

    static constexpr CobRange one(quint32 id) { return {id, id}; }
    static constexpr CobRange none() { return {}; }
    constexpr bool holds(quint32 id) const { return id >= first && id <= last; }
};

// One CANopen node's side of a CAN bus (a Qt SerialBus device of its own):
// opens it, sends frames, prints them with --trace, and hands each received
// frame to the service that subscribed to its COB-ID. A frame goes to the
// first subscription (in the order they were made) whose range holds its
// COB-ID and whose frame type it has; a service takes nothing else, and a
// frame nobody takes is dropped. Malformed frames (invalid, error frames,
// extended identifiers) never reach a service.
class Bus : public QObject
{
    Q_OBJECT
public:
    enum class FrameType { Data, Remote };
    using Handler = std::function<void(const QCanBusFrame &)>;

    // Why open() failed; `reason` is the plug-in's own text where it has one.
    enum class Failure { None, NoSocketCan, NoPlugin, NotOpened, NotConnected };
    struct Opened
    {
        Failure failure = Failure::None;
        QString reason;
        bool ok() const { return failure == Failure::None; }
    };

    explicit Bus(QObject *parent = nullptr);
    ~Bus() override;

    // Opens PLUGIN:INTERFACE (with the bit rate when given) and waits up to
    // 5 s until the device is connected. A socketcan bus on a kernel without
    // SocketCAN fails at once.
    Opened open(const QString &can, std::optional<quint32> bitRate);

    void setTrace(bool on) { m_trace = on; }

    // A subscription's number stays its own until it ends.
    int subscribe(CobRange range, FrameType type, Handler handler);
    // A service whose COB-ID changes (the SDO client's current server) keeps
    // its place in the order.
    void retarget(int subscription, CobRange range);
    void unsubscribe(int subscription);

    // Sends a frame (a data frame of `payload`, or `frame` as it is). Without
    // an open device nothing is sent and nothing is printed.
    void send(quint32 id, const QByteArray &payload);
    void send(const QCanBusFrame &frame);

    // One frame as if it came from the bus (the bus's frames come this way,
    // after the trace line).
    void dispatch(const QCanBusFrame &frame);

signals:
    void said(const sim::Event &event);
    // The device reported an error (its own text).
    void failed(const QString &text);

private:
    struct Subscription
    {
        int number = 0;
        CobRange range;
        FrameType type = FrameType::Data;
        Handler handler;
    };

    void receive();

    std::unique_ptr<QCanBusDevice> m_device;
    Subscription *find(int number);

    QList<Subscription> m_subscriptions; // in the order they were made
    int m_nextNumber = 0;
    bool m_trace = false;
};

} // namespace sim
