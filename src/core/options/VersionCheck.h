#pragma once

#include <QString>

namespace version {

// Path and query key of the maker's version service.
inline constexpr const char *kServicePath = "/home/download/GetversionSW.asp";
inline constexpr const char *kQueryKey = "nomesw";

// Bounds of one version request. The request runs on the user-interface
// thread, so it must end soon whatever the other side does.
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

// Sends the HTTP 1.0 GET of the version service at `serviceBase` (scheme
// http or https and host, optionally a port; any path is ignored) and returns
// the answer body. Redirections are not followed, no cookies are sent and
// nothing received is acted upon. Every failure (bad base, no connection,
// time-out, a status other than 2xx, an answer longer than the limit, a
// malformed answer) gives an empty text.
QString fetchAnswer(const QString &serviceBase, const Limits &limits = {});

// The body of a complete HTTP answer as received, decoded as UTF-8 when the
// answer names that character set and as Latin-1 otherwise. Empty when the
// answer is not HTTP, its status is not 2xx or its body is shorter than its
// Content-Length.
QString answerBody(const QByteArray &raw);

// Check_Version: true when the version service at `serviceBase` names a newer
// version than this build's. Every failure is false.
bool checkVersion(const QString &serviceBase, const Limits &limits = {});

} // namespace version
