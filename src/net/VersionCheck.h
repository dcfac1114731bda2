#pragma once

// The version check over the network: the only code of the configurator
// that opens a connection to another host. Windows use it; tessel-cli does not
// link it.
#include "core/options/VersionAnswer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QTcpSocket;

namespace version {

// Bounds of one version request: it must end soon whatever the other side
// does.
struct Limits
{
    int connectTimeoutMs = 5000;  // name lookup, connection and TLS handshake
    int readTimeoutMs = 5000;     // the whole answer, from the request on
    int maxAnswerBytes = 4096;    // status line, headers and body together
};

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

// Check_Version, waited for: true when the version service at `serviceBase`
// names a newer version than this build's. Every failure is false.
bool checkVersion(const QString &serviceBase, const Limits &limits = {});

} // namespace version
