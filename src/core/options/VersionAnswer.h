#pragma once

// The version service's answer and address, read without any network code
// (the request itself is net/VersionCheck.h).
#include <QByteArray>
#include <QString>

namespace version {

// Path and query key of the maker's version service.
inline constexpr const char *kServicePath = "/home/download/GetversionSW.asp";
inline constexpr const char *kQueryKey = "nomesw";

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

// The body of a complete HTTP answer as received, decoded as UTF-8 when the
// answer names that character set and as Latin-1 otherwise. Empty when the
// answer is not HTTP, its status is not 2xx or its body is shorter than its
// Content-Length.
QString answerBody(const QByteArray &raw);

// True once `raw` holds the whole answer announced by its Content-Length.
bool answerCompleteByLength(const QByteArray &raw);

// The HTTP 1.0 request for the version service at `host` and `port`; the
// Host header names the port when `portGiven`.
QByteArray serviceRequest(const QString &host, int port, bool portGiven);

} // namespace version
