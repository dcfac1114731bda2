#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QTcpSocket;

namespace version {

// Path and query key of the maker's version service.
inline constexpr const char *kServicePath = "/home/download/GetversionSW.asp";
inline constexpr const char *kQueryKey = "nomesw";

// Bounds of one version request: it must end soon whatever the other side
// does.
struct Limits
{
    int connectTimeoutMs = 5000;  // name lookup, connection and TLS handshake
    int readTimeoutMs = 5000;     // the whole answer, from the request on
    int maxAnswerBytes = 4096;    // status line, headers and body together
};

// Conv_Version: a version text such as "Ver. 1.002" as a whole number
// (1002), or -1. The text after the first blank (all of it without one),
// trimmed, must have at least five characters; its 1st, 3rd, 4th and 5th
// characters must be decimal digits.
int convVersion(const QString &text);

// The answer rule: true when the service's answer names a newer version than
// `localVersion`. An empty answer and "VER. 0.000" (any case) mean no.
bool answerNamesNewerVersion(const QString &answer, const QString &localVersion);

// The environment variable that overrides the build's service address.
inline constexpr const char *kServiceBaseVariable = "TESSEL_VERSION_SERVICE_BASE";

// The version service's scheme and host: TESSEL_VERSION_SERVICE_BASE when it
// is set and not empty, else the build's TESSEL_VERSION_SERVICE_BASE.
QString serviceBase();

// One HTTP 1.0 GET of the version service at `serviceBase` (scheme http or
// https and host, optionally a port; any path is ignored), driven by the
// event loop of the thread it lives in: nothing waits, so a window stays
// responsive however slow the other side is. The system's proxy settings
// apply. Redirections are not followed, no cookies are sent and nothing
// received is acted upon. finished() is emitted exactly once, never from
// within start(), with the answer body; every failure (bad base, no
// connection, time-out, a status other than 2xx, an answer longer than the
// limit, a malformed answer) gives an empty text.
class VersionRequest : public QObject
{
    Q_OBJECT
public:
    explicit VersionRequest(QObject *parent = nullptr);
    ~VersionRequest() override;

    void start(const QString &serviceBase, const Limits &limits = {});
    bool isRunning() const { return m_running; }

signals:
    void finished(const QString &answer);

private:
    void sendRequest();
    void readAnswer();
    void end(bool complete);

    Limits m_limits;
    QByteArray m_request;
    QByteArray m_raw;
    std::unique_ptr<QTcpSocket> m_socket;
    QTimer m_connectTimer;
    QTimer m_readTimer;
    bool m_running = false;
};

// Starts a version check at `base` and calls `done` (on this thread, from
// the event loop, with `context` alive) with the answer rule's result.
void startCheck(QObject *context, std::function<void(bool newer)> done, const QString &base = serviceBase(),
                const Limits &limits = {});

// How windows run a version check: start it and have `done` called later
// with the result, `context` alive. Tests put simpler ones in place.
using AsyncCheck = std::function<void(QObject *context, std::function<void(bool newer)> done)>;

// The real check against serviceBase(), read when each check starts.
AsyncCheck serviceCheck();

// A check that answers at once with what `check` returns.
AsyncCheck immediateCheck(std::function<bool()> check);

// The same request, waited for in a local event loop: for tools and tests,
// never for a window.
QString fetchAnswer(const QString &serviceBase, const Limits &limits = {});

// The body of a complete HTTP answer as received, decoded as UTF-8 when the
// answer names that character set and as Latin-1 otherwise. Empty when the
// answer is not HTTP, its status is not 2xx or its body is shorter than its
// Content-Length.
QString answerBody(const QByteArray &raw);

// Check_Version, waited for: true when the version service at `serviceBase`
// names a newer version than this build's. Every failure is false.
bool checkVersion(const QString &serviceBase, const Limits &limits = {});

} // namespace version
