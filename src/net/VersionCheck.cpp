/*
 * Runs the version request on the event loop and wraps it for windows, tools and tests. start
 * checks the base URL and builds the request text. It opens a plain or TLS socket through the
 * system proxy. sendRequest writes the text once the connection (or handshake) is done, and
 * readAnswer collects bytes up to the limit. The timers, the socket signals and readAnswer all
 * lead into end, whose m_running guard lets only the first call emit finished. startCheck and
 * fetchAnswer pass the answer to answerNamesNewerVersion or wait for it.
 */
#include "net/VersionCheck.h"

#include "ProductIdentity.h"

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>

#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace version {

namespace {

// The proxy the system names for `url`; none when it names none.
QNetworkProxy systemProxyFor(const QUrl &url)
{
    // The first proxy of a usable kind wins, in the system's order. Other kinds are skipped, and
    // with none left the connection goes direct.
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    for (const QNetworkProxy &p : proxies) {
        // A socket can go through a tunnelling HTTP proxy or SOCKS 5.
        if (p.type() == QNetworkProxy::HttpProxy || p.type() == QNetworkProxy::Socks5Proxy
            || p.type() == QNetworkProxy::NoProxy)
            return p;
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

} // namespace

VersionRequest::VersionRequest(QObject *parent)
    : QObject(parent)
{
    m_connectTimer.setSingleShot(true);
    m_readTimer.setSingleShot(true);
    // Either time-out ends the request as a failure.
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { end(false); });
    connect(&m_readTimer, &QTimer::timeout, this, [this] { end(false); });
}

VersionRequest::~VersionRequest()
{
    if (m_socket) {
        // Disconnecting before abort keeps the socket's resulting signals from reaching end during
        // destruction, so finished is not emitted then.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void VersionRequest::start(const QString &serviceBase, const Limits &limits)
{
    // A second start while one runs is ignored; after finished, the object can be started again.
    if (m_running)
        return;
    m_running = true;
    m_limits = limits;
    m_raw.clear();

    const QUrl base(serviceBase, QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    const bool https = scheme == QLatin1String("https");
    bool usable = base.isValid() && (https || scheme == QLatin1String("http")) && !base.host().isEmpty();
#if QT_CONFIG(ssl)
    usable = usable && (!https || QSslSocket::supportsSsl());
#else
    usable = usable && !https;
#endif
    if (!usable) {
        // Deferred through a zero timer, so a bad base still reports through finished and never
        // from within start.
        QTimer::singleShot(0, this, [this] { end(false); });
        return;
    }
    const QString host = base.host();
    // Uses the scheme's default port when none is given. serviceRequest is told whether the base
    // named one explicitly.
    const int port = base.port(https ? 443 : 80);
    m_request = serviceRequest(host, port, base.port() != -1);

    // The connect time-out covers the name lookup, the connection and the
    // TLS handshake together; the read time-out the rest, from the request on.
    m_connectTimer.start(std::max(limits.connectTimeoutMs, 0));
#if QT_CONFIG(ssl)
    if (https) {
        auto *ssl = new QSslSocket;
        m_socket.reset(ssl);
        // Over TLS the request waits for encrypted, the end of the handshake, rather than for
        // connected.
        connect(ssl, &QSslSocket::encrypted, this, &VersionRequest::sendRequest);
    } else
#endif
    {
        m_socket = std::make_unique<QTcpSocket>();
        connect(m_socket.get(), &QTcpSocket::connected, this, &VersionRequest::sendRequest);
    }
    m_socket->setProxy(systemProxyFor(base));
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &VersionRequest::readAnswer);
    // A close by the server counts as a complete answer; end then reads whatever is still
    // buffered.
    connect(m_socket.get(), &QTcpSocket::disconnected, this, [this] { end(true); });
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // HTTP 1.0: the answer ends when the other side closes.
        end(e == QAbstractSocket::RemoteHostClosedError && m_readTimer.isActive());
    });
#if QT_CONFIG(ssl)
    if (https) {
        // The certificate is checked against the host name.
        static_cast<QSslSocket *>(m_socket.get())->connectToHostEncrypted(host, quint16(port));
        return;
    }
#endif
    m_socket->connectToHost(host, quint16(port));
}

void VersionRequest::sendRequest()
{
    m_connectTimer.stop();
    // A negative limit is clamped to zero. From here on, only the read time-out bounds the wait.
    m_readTimer.start(std::max(m_limits.readTimeoutMs, 0));
    // A write that does not take the whole request at once is treated as a failure.
    if (m_socket->write(m_request) != m_request.size())
        end(false);
}

void VersionRequest::readAnswer()
{
    if (!m_running)
        return;
    const qsizetype cap = m_limits.maxAnswerBytes;
    // Reads at most cap + 1 - size bytes, so m_raw can pass the cap by only one byte, which is
    // enough to detect an overlong answer. With a cap of 4096 and 4000 bytes held, at most 97 are
    // read.
    m_raw += m_socket->read(cap + 1 - m_raw.size());
    if (m_raw.size() > cap)
        end(false);
    else if (answerCompleteByLength(m_raw))
        end(true);
}

void VersionRequest::end(bool complete)
{
    if (!m_running)
        return;
    // Cleared first, so calls that abort's signals set off below return at once.
    m_running = false;
    m_connectTimer.stop();
    m_readTimer.stop();
    if (m_socket) {
        if (complete && m_raw.size() <= m_limits.maxAnswerBytes)
            m_raw += m_socket->read(m_limits.maxAnswerBytes + 1 - m_raw.size());
        m_socket->disconnect(this);
        m_socket->abort();
        // Deleted later rather than now, because end can run inside one of the socket's own
        // signals.
        m_socket.release()->deleteLater();
    }
    // An over-limit answer or any failure gives an empty text.
    const QString answer = complete && m_raw.size() <= m_limits.maxAnswerBytes ? answerBody(m_raw) : QString();
    emit finished(answer);
}

void startCheck(QObject *context, std::function<void(bool)> done, const QString &base, const Limits &limits)
{
    // Parented to context so it goes away with context; otherwise it is deleted after finished.
    auto *request = new VersionRequest(context);
    QObject::connect(request, &VersionRequest::finished, context, [request, done = std::move(done)](const QString &answer) {
        request->deleteLater();
        done(answerNamesNewerVersion(answer, QString::fromLatin1(product::kVersion)));
    });
    request->start(base, limits);
}

AsyncCheck serviceCheck()
{
    return [](QObject *context, std::function<void(bool)> done) { startCheck(context, std::move(done), serviceBase()); };
}

AsyncCheck immediateCheck(std::function<bool()> check)
{
    // A missing check function gives false. done is called at once, inside the call.
    return [check = std::move(check)](QObject *, std::function<void(bool)> done) { done(check && check()); };
}

QString fetchAnswer(const QString &serviceBase, const Limits &limits)
{
    VersionRequest request;
    // The connection is made before start, and the loop runs after it; this works because finished
    // is never emitted from within start, so quit always comes inside exec.
    QEventLoop loop;
    QString answer;
    QObject::connect(&request, &VersionRequest::finished, &loop, [&](const QString &a) {
        answer = a;
        loop.quit();
    });
    request.start(serviceBase, limits);
    loop.exec();
    return answer;
}

bool checkVersion(const QString &serviceBase, const Limits &limits)
{
    return answerNamesNewerVersion(fetchAnswer(serviceBase, limits), QString::fromLatin1(product::kVersion));
}

} // namespace version
