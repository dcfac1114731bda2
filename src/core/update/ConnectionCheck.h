#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

// Sends ICMP echo requests to one IPv4 host, one request at a time, and
// reports without blocking whether the last one was answered.
class IcmpPinger
{
public:
    enum class Reply {
        Pending,  // nothing yet
        Answered, // an echo reply carrying data arrived
        Failed,   // the request was answered with an error
    };

    virtual ~IcmpPinger() = default;

    // Prepares requests to `address` (host byte order). False, with a reason
    // for the user in `error`, when no request can be sent.
    virtual bool open(quint32 address, QString *error) = 0;
    // Sends one echo request carrying `payload`; a reply to an earlier
    // request no longer counts.
    virtual bool send(const QByteArray &payload, QString *error) = 0;
    // The state of the last request; never blocks.
    virtual Reply poll() = 0;
};

// The pinger of this system: an unprivileged ICMP datagram socket where the
// system allows one, a raw ICMP socket otherwise (needs the privilege to open
// raw sockets).
std::unique_ptr<IcmpPinger> makeSystemPinger();

// A dotted IPv4 literal: four parts, each (without blanks at its ends) a
// whole number from 0 to 255. Names are never looked up.
std::optional<quint32> parseIpv4Literal(const QString &host);

struct ConnectionCheckTiming
{
    int attemptWaitMs = 400; // how long one request waits for its reply
    int stepMs = 10;         // the wait is made of steps this long
    int budgetMs = 10000;    // no new request after this much time
    int answersWanted = 2;   // the check stops after this many answers
};

enum class ConnectionCheckResult {
    Found,    // the last request was answered
    NotFound, // the last request got no answer
    Error,    // the host is not an IPv4 literal, or the requests could not be sent
    Aborted,  // the wait step asked to stop
};

// The payload of every echo request.
inline constexpr const char *kEchoPayload = "abcdefghijklmnopqrstuvwa";

// Sends echo requests to `host` until `answersWanted` were answered or the
// budget has passed. Between polls it calls `waitStep(stepMs)`, which waits
// about that long (handling pending window events, for example) and returns
// false to abort the check. An attempt without an answer lasts its whole
// wait, so a host that answers with errors is not flooded. `error` receives
// the reason of an Error.
ConnectionCheckResult checkConnection(IcmpPinger &pinger, const QString &host, const ConnectionCheckTiming &timing,
                                      const std::function<bool(int)> &waitStep, QString *error = nullptr);
