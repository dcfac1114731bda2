/*
 * Reads and builds the version service's HTTP exchange as plain bytes and text, with no sockets
 * involved. parseResponse splits a raw answer into status, headers and body. answerBody checks
 * that answer against its status and Content-Length, and decodeBody then reads it as UTF-8 or
 * Latin-1. answerCompleteByLength lets a reader stop once the announced length has arrived, and
 * serviceRequest writes the matching HTTP 1.0 request.
 */
#include "core/options/VersionAnswer.h"

#include "ProductIdentity.h"
#include "core/base/Trim.h"

#include <QList>
#include <QUrl>
#include <optional>

namespace version {

int convVersion(const QString &text)
{
    // Example "Ver. 1.002": the text after the blank is "1.002", and the characters at 0, 2, 3 and
    // 4 give 1, 0, 0 and 2, for a result of 1002; the character at 1 is never checked.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString t = systemTrim(blank < 0 ? QStringView(text) : QStringView(text).mid(blank + 1));
    if (t.size() < 5)
        return -1;
    int value = 0;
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
    // The marker is compared after upper-casing, so "ver. 0.000" also means no newer version.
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
        // Skips lines with no colon or with nothing before it; trimming both parts also drops the
        // CR that each line keeps after the split on LF.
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
    // A CR LF blank line is looked for first; a bare LF blank line is the fallback, and then the
    // body starts two bytes after it instead of four.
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
    // The split is on single spaces, so two blanks before the status leave an empty second part,
    // and the answer is rejected.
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
    // Example "text/html; Charset=\"UTF-8\"": after lower-casing, the text after charset= up to
    // any ';' is the quoted utf-8, which is unquoted, so the body is read as UTF-8.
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

} // namespace

QString serviceBase()
{
    const QString fromEnvironment = qEnvironmentVariable(kServiceBaseVariable);
    // An empty variable counts as unset, so the build's address is used.
    return fromEnvironment.isEmpty() ? QString::fromLatin1(product::kVersionServiceBase) : fromEnvironment;
}

bool answerCompleteByLength(const QByteArray &raw)
{
    const std::optional<Response> r = parseResponse(raw);
    if (!r)
        return false;
    const std::optional<QByteArray> length = headerValue(r->headers, "Content-Length");
    // Without a Content-Length header this never reports completion, so the reader has to wait for
    // the connection to close.
    if (!length)
        return false;
    bool ok = false;
    const qlonglong n = length->toLongLong(&ok);
    return ok && n >= 0 && r->body.size() >= n;
}

QByteArray serviceRequest(const QString &host, int port, bool portGiven)
{
    // A host that holds a colon is an IPv6 literal and is put in brackets: ::1 with port 8080
    // given becomes [::1]:8080.
    QString hostHeader = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (portGiven)
        hostHeader += QLatin1Char(':') + QString::number(port);
    const QByteArray code = QUrl::toPercentEncoding(QString::fromLatin1(product::kSoftwareCode));
    return QByteArray("GET ") + kServicePath + '?' + kQueryKey + '=' + code + " HTTP/1.0\r\n"
        + "Host: " + hostHeader.toLatin1() + "\r\n"
        + "User-Agent: " + product::kSoftwareCode + '/' + product::kVersion + "\r\n"
        + "Accept: text/plain, text/html, */*\r\n"
        + "Connection: close\r\n"
        + "\r\n";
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
        // A body shorter than its Content-Length gives an empty text, and a longer one is cut to
        // the announced length.
        if (!ok || n < 0 || r.body.size() < n)
            return {}; // cut short
        r.body.truncate(qsizetype(n));
    }
    return decodeBody(r);
}

} // namespace version
