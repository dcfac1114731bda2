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

// PROJECT_DIR OUT_FILE commands: checks the call and the folder, then runs
// `write`, which returns false with a reason when nothing was written.
int runProjectWriter(const QStringList &args,
                     const std::function<bool(const QString &projectDir, const QString &outFile, QString *error)> &write);

// Prints the usage to stderr and returns 2.
int usageError();

} // namespace cli
