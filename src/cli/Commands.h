#pragma once

#include <QStringList>

// Each command takes its own arguments (after the command word) and returns
// the process exit code: 0 success, 1 failure, 2 wrong call.
namespace cli {

int runCompile(const QStringList &args);
int runCheck(const QStringList &args);
int runMib(const QStringList &args);
int runEds(const QStringList &args);

// Prints the usage to stderr and returns 2.
int usageError();

} // namespace cli
