#pragma once

#include <QSet>
#include <QStringList>
#include <functional>
#include <initializer_list>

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
int runExport(const QStringList &args);

// PROJECT_DIR OUT_FILE commands: checks the call and the folder, then runs
// `write`, which returns false with a reason when nothing was written.
int runProjectWriter(const QStringList &args,
                     const std::function<bool(const QString &projectDir, const QString &outFile, QString *error)> &write);

// Sets the allocator up for a short run that reads files of some hundred
// kilobytes; called first thing in main.
void prepareHeap();

// Prints the usage to stderr and returns 2.
int usageError();

// The commands' own flags.
inline constexpr QLatin1StringView kJsonFlag("--json");
inline constexpr QLatin1StringView kStrictFlag("--strict");
inline constexpr QLatin1StringView kDryRunFlag("--dry-run");

// A command's words with its flags taken out (in any place): the flags
// present, and the other words in order.
struct CallWords
{
    QSet<QString> flags;
    QStringList rest;
    bool has(QLatin1StringView flag) const;
};
CallWords takeFlags(const QStringList &args, std::initializer_list<QLatin1StringView> flags);

// True when `folder` is a folder; else prints "tessel-cli: FOLDER: not a
// project folder" to stderr.
bool isProjectFolder(const QString &folder);

} // namespace cli
