#pragma once

#include <QStringList>
#include <functional>

// Each command takes its own arguments (after the command word) and returns
// the process exit code: 0 success, 1 failure, 2 wrong call.
namespace cli {

int runCompile(const QStringList &args);
int runCheck(const QStringList &args);
int runMib(const QStringList &args);
int runEds(const QStringList &args);
int runEdsObjects(const QStringList &args);
int runCsv(QStringList args);
int runInspect(const QStringList &args);
int runDecompile(const QStringList &args);
int runFleet(const QStringList &args);

// What fails `tessel-cli check` without --strict on the project in `folder`:
// false with one line per reason added to `reasons`.
bool projectPassesCheck(const QString &folder, QStringList *reasons);

// PROJECT_DIR OUT_FILE commands: checks the call and the folder, then runs
// `write`, which returns false with a reason when nothing was written.
int runProjectWriter(const QStringList &args,
                     const std::function<bool(const QString &projectDir, const QString &outFile, QString *error)> &write);

// Sets the allocator up for a short run that reads files of some hundred
// kilobytes; called first thing in main.
void prepareHeap();

// Prints the usage to stderr and returns 2.
int usageError();

} // namespace cli
