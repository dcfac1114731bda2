#pragma once

#include <QString>

namespace version {

// Conv_Version: a version text such as "Ver. 1.002" as a whole number
// (1002), or -1.
int convVersion(const QString &text);

// Check_Version: true when the version service at `serviceBase` (scheme and
// host) names a newer version than this build's. Every failure is false.
bool checkVersion(const QString &serviceBase);

} // namespace version
