/*
 * Asks the version service over a plain or TLS socket whether a newer version exists, and holds
 * its own copies of the answer parsing. start checks the address and connects through the system
 * proxy under a connect time-out. sendRequest writes the request and switches to a read time-out,
 * and readAnswer collects bytes up to a size cap. end, guarded to act once per start, tears the
 * socket down and emits finished with the decoded body or an empty text. startCheck wraps this for
 * callbacks, and fetchAnswer blocks on a local event loop.
 */
#include "core/options/VersionCheck.h"

#include "ProductIdentity.h"
#include "core/base/Trim.h"

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QTcpSocket>
#include <QUrl>
#include <optional>

#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace version {

int convVersion(const QString &text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString t = systemTrim(blank < 0 ? QStringView(text) : QStringView(text).mid(blank + 1));
    if (t.size() < 5)
        return -1;
    int value = 0;
    // Positions 0, 2, 3 and 4 of "1.002" give 1002; the separator at position 1 is not checked.
    for (int i : {0, 2, 3, 4}) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool answerNamesNewerVersion(const QString &answer, const QString &localVersion)
{
    const QString a = systemTrim(answer);
    if (a.isEmpty() || a.toUpper() == QLatin1String("VER. 0.000"))
        return false;
    const int local = convVersion(localVersion);
    const int remote = convVersion(a);
    return local != -1 && remote != -1 && remote > local;
}

namespace {

struct Response
{
    int status = 0;
    QByteArray headers; // header lines after the status line, raw
    QByteArray body;
};

// Value of a header (first occurrence, name compared without case), or none.
std::optional<QByteArray> headerValue(const QByteArray &headers, const QByteArray &name)
{
    for (const QByteArray &line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        if (line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return std::nullopt;
}

// Splits a complete answer into status, headers and body; none when it is not
// an HTTP answer.
std::optional<Response> parseResponse(const QByteArray &raw)
{
    // The header block ends at the first CR LF CR LF, or failing that at the first LF LF.
    qsizetype end = raw.indexOf("\r\n\r\n");
    qsizetype bodyStart = end + 4;
    if (end < 0) {
        end = raw.indexOf("\n\n");
        bodyStart = end + 2;
    }
    if (end < 0)
        return std::nullopt;
    const QByteArray head = raw.left(end);
    const qsizetype lineEnd = head.indexOf('\n');
    const QByteArray statusLine = (lineEnd < 0 ? head : head.left(lineEnd)).trimmed();
    // "HTTP/1.0 200 OK": protocol, three-digit status, optional reason.
    const QList<QByteArray> parts = statusLine.split(' ');
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/") || parts[1].size() != 3)
        return std::nullopt;
    bool ok = false;
    const int status = parts[1].toInt(&ok);
    if (!ok)
        return std::nullopt;
    Response r;
    r.status = status;
    r.headers = lineEnd < 0 ? QByteArray() : head.mid(lineEnd + 1);
    r.body = raw.mid(bodyStart);
    return r;
}

QString decodeBody(const Response &r)
{
    const QByteArray type = headerValue(r.headers, "Content-Type").value_or(QByteArray()).toLower();
    const qsizetype cs = type.indexOf("charset=");
    if (cs >= 0) {
        QByteArray charset = type.mid(cs + 8);
        const qsizetype semi = charset.indexOf(';');
        if (semi >= 0)
            charset.truncate(semi);
        charset = charset.trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
        if (charset == "utf-8" || charset == "utf8")
            return QString::fromUtf8(r.body);
    }
    // No character set named (or another 8-bit one): read it as Latin-1.
    return QString::fromLatin1(r.body);
}

// True once `raw` holds the whole answer announced by its Content-Length.
bool completeByLength(const QByteArray &raw)
{
    const std::optional<Response> r = parseResponse(raw);
    if (!r)
        return false;
    const std::optional<QByteArray> length = headerValue(r->headers, "Content-Length");
    if (!length)
        return false;
    bool ok = false;
    const qlonglong n = length->toLongLong(&ok);
    // A missing or unreadable Content-Length never counts as complete, so such an answer ends only
    // when the connection closes or a timer fires.
    return ok && n >= 0 && r->body.size() >= n;
}

QByteArray requestFor(const QUrl &base, const QString &host, int port)
{
    QString hostHeader = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    // The Host header names the port only when the base URL states one, so the default 80 or 443
    // is left implicit.
    if (base.port() != -1)
        hostHeader += QLatin1Char(':') + QString::number(port);
    const QByteArray code = QUrl::toPercentEncoding(QString::fromLatin1(product::kSoftwareCode));
    return QByteArray("GET ") + kServicePath + '?' + kQueryKey + '=' + code + " HTTP/1.0\r\n"
        + "Host: " + hostHeader.toLatin1() + "\r\n"
        + "User-Agent: " + product::kSoftwareCode + '/' + product::kVersion + "\r\n"
        + "Accept: text/plain, text/html, */*\r\n"
        + "Connection: close\r\n"
        + "\r\n";
}

// The proxy the system names for `url`; none when it names none.
QNetworkProxy systemProxyFor(const QUrl &url)
{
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

QString serviceBase()
{
    const QString fromEnvironment = qEnvironmentVariable(kServiceBaseVariable);
    return fromEnvironment.isEmpty() ? QString::fromLatin1(product::kVersionServiceBase) : fromEnvironment;
}

VersionRequest::VersionRequest(QObject *parent)
    : QObject(parent)
{
    m_connectTimer.setSingleShot(true);
    m_readTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { end(false); });
    connect(&m_readTimer, &QTimer::timeout, this, [this] { end(false); });
}

VersionRequest::~VersionRequest()
{
    if (m_socket) {
        // Disconnecting first keeps the signals that abort raises from reaching end on an object
        // that is being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void VersionRequest::start(const QString &serviceBase, const Limits &limits)
{
    // A start while an exchange is running is ignored and produces no second finished.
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
        // An unusable address (invalid, not http or https, no host, or https without TLS support)
        // still reports through finished, but from the event loop. The signal therefore arrives
        // after start returns, when a caller such as fetchAnswer is already inside loop.exec.
        QTimer::singleShot(0, this, [this] { end(false); });
        return;
    }
    const QString host = base.host();
    const int port = base.port(https ? 443 : 80);
    m_request = requestFor(base, host, port);

    // The connect time-out covers the name lookup, the connection and the
    // TLS handshake together; the read time-out the rest, from the request on.
    m_connectTimer.start(std::max(limits.connectTimeoutMs, 0));
#if QT_CONFIG(ssl)
    // The request goes out once the TLS handshake completes for https, or once the TCP connection
    // is up for http.
    if (https) {
        auto *ssl = new QSslSocket;
        m_socket.reset(ssl);
        connect(ssl, &QSslSocket::encrypted, this, &VersionRequest::sendRequest);
    } else
#endif
    {
        m_socket = std::make_unique<QTcpSocket>();
        connect(m_socket.get(), &QTcpSocket::connected, this, &VersionRequest::sendRequest);
    }
    m_socket->setProxy(systemProxyFor(base));
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &VersionRequest::readAnswer);
    // A plain close counts as a complete answer, but answerBody still rejects it if it is not a
    // valid 2xx answer or is shorter than its Content-Length.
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
    // Switching timers here separates the connect phase from the read phase; the error handler
    // also uses the active read timer to tell that the request has gone out.
    m_connectTimer.stop();
    m_readTimer.start(std::max(m_limits.readTimeoutMs, 0));
    // A write that does not accept the whole request ends the exchange as failed.
    if (m_socket->write(m_request) != m_request.size())
        end(false);
}

void VersionRequest::readAnswer()
{
    if (!m_running)
        return;
    const qsizetype cap = m_limits.maxAnswerBytes;
    // Reads at most one byte more than the cap allows: with a cap of 4096 and 4000 bytes held, up
    // to 97 are read, and reaching 4097 marks the answer as too large.
    m_raw += m_socket->read(cap + 1 - m_raw.size());
    if (m_raw.size() > cap)
        end(false);
    else if (completeByLength(m_raw))
        end(true);
}

void VersionRequest::end(bool complete)
{
    // Several signals and both timers can reach end in one exchange; only the first call acts.
    if (!m_running)
        return;
    m_running = false;
    m_connectTimer.stop();
    m_readTimer.stop();
    if (m_socket) {
        // Bytes still buffered in the socket are taken before it is aborted, within the same limit
        // of cap plus one.
        if (complete && m_raw.size() <= m_limits.maxAnswerBytes)
            m_raw += m_socket->read(m_limits.maxAnswerBytes + 1 - m_raw.size());
        m_socket->disconnect(this);
        m_socket->abort();
        // The socket goes to deleteLater instead of being destroyed here, because end often runs
        // inside one of that socket's own signals.
        m_socket.release()->deleteLater();
    }
    // An answer over the cap or an incomplete exchange gives an empty text, which
    // answerNamesNewerVersion treats as no newer version.
    const QString answer = complete && m_raw.size() <= m_limits.maxAnswerBytes ? answerBody(m_raw) : QString();
    emit finished(answer);
}

void startCheck(QObject *context, std::function<void(bool)> done, const QString &base, const Limits &limits)
{
    // Parenting to context ties the request's lifetime to it, and using context as the receiver
    // drops the callback if context is destroyed first.
    auto *request = new VersionRequest(context);
    QObject::connect(request, &VersionRequest::finished, context, [request, done = std::move(done)](const QString &answer) {
        // Uses deleteLater because the request is still emitting finished while this runs.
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
    // An empty check function reports false instead of being called.
    return [check = std::move(check)](QObject *, std::function<void(bool)> done) { done(check && check()); };
}

QString fetchAnswer(const QString &serviceBase, const Limits &limits)
{
    // Blocks the caller in a nested event loop until finished quits it; signals and timers keep
    // being processed in the meantime.
    VersionRequest request;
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

QString answerBody(const QByteArray &raw)
{
    const std::optional<Response> response = parseResponse(raw);
    if (!response || response->status < 200 || response->status > 299)
        return {};
    Response r = *response;
    if (const std::optional<QByteArray> length = headerValue(r.headers, "Content-Length")) {
        bool ok = false;
        const qlonglong n = length->toLongLong(&ok);
        // The answer counts as cut short when the body falls below Content-Length; bytes beyond
        // that length are dropped.
        if (!ok || n < 0 || r.body.size() < n)
            return {}; // cut short
        r.body.truncate(qsizetype(n));
    }
    return decodeBody(r);
}

bool checkVersion(const QString &serviceBase, const Limits &limits)
{
    // The blocking form of startCheck: the fetched answer is compared with this build's version,
    // and any failure reads as no newer version.
    return answerNamesNewerVersion(fetchAnswer(serviceBase, limits), QString::fromLatin1(product::kVersion));
}

} // namespace version
