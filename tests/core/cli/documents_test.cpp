// The documents that describe the command line and the source agree with
// them: the manual page names every command of the usage, the usage names
// every list of the project's tables, the README's layout every folder.
#include "TestSupport.h"
#include "core/project/ProjectTables.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A path below the source folder (tests/data/<folder> need not exist).
QString sourcePath(const QString &relative)
{
    // cleanPath resolves the three ".." steps textually. The result is a usable string even where
    // tests/data/<folder> does not exist.
    return QDir::cleanPath(QStringLiteral(TESSEL_TEST_DATA "/../../../") + relative);
}

QString sourceFile(const QString &relative)
{
    QFile f(sourcePath(relative));
    // A missing or unreadable file gives an empty string. Callers assert on non-empty text so that
    // this case fails loudly.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// "tessel-cli WORD [WORD]" of each usage line: the command and, for a
// command with modes ("csv export", "export prometheus"), its mode.
QSet<QString> usageCommands(const QString &usage)
{
    QSet<QString> commands;
    // The optional group matches only export, import or prometheus after the command. For example,
    // "tessel-cli csv import PROJECT" yields "csv import", while "tessel-cli compile PROJECT"
    // yields "compile".
    static const QRegularExpression line(QStringLiteral("tessel-cli ([a-z][a-z-]*)( (export|import|prometheus))?"));
    for (auto it = line.globalMatch(usage); it.hasNext();)
        commands.insert(it.next().captured(0).mid(11));
    return commands;
}

TEST(CliDocuments, ManualPageNamesEveryCommandOfTheUsage)
{
    const testsupport::CliRun run = testsupport::runCli({QStringLiteral("--help")});
    ASSERT_EQ(run.exitCode, 0);
    const QSet<QString> commands = usageCommands(run.out);
    // These known commands must all be found. A broken regex that matched nothing would otherwise
    // let the manual loop below pass with no iterations.
    for (const char *expected : {"compile", "check", "mib", "eds", "csv export", "csv import", "eds-objects", "fleet",
                                 "export prometheus"})
        EXPECT_TRUE(commands.contains(QLatin1String(expected))) << expected;

    const QString manual = sourceFile(QStringLiteral("packaging/tessel-cli.1.in"));
    ASSERT_FALSE(manual.isEmpty());
    for (const QString &command : commands) {
        QString roff = command;
        // roff writes a hyphen as "\-", so each hyphen is escaped before searching. For example,
        // "eds-objects" is looked up as "eds\-objects".
        roff.replace(QLatin1Char('-'), QLatin1String("\\-"));
        // Each command must have its own SYNOPSIS line, ending right after the command. A line
        // with arguments after the command does not count.
        EXPECT_TRUE(manual.contains(QStringLiteral(".B tessel\\-cli ") + roff + QLatin1Char('\n')))
            << "SYNOPSIS lacks " << command.toStdString();
    }
    for (const char *option : {"\\-\\-json", "\\-\\-strict", "\\-\\-node", "\\-\\-dry\\-run", "\\-\\-target",
                               "\\-\\-auth env", "\\-\\-scrape\\-config"})
        EXPECT_TRUE(manual.contains(QLatin1String(option))) << option;
}

TEST(CliDocuments, UsageAndManualNameEveryList)
{
    const testsupport::CliRun run = testsupport::runCli({QStringLiteral("--help")});
    ASSERT_EQ(run.exitCode, 0);
    const QString manual = sourceFile(QStringLiteral("packaging/tessel-cli.1.in"));
    // Splitting on whitespace means each list name must appear as a whole word in the usage, not
    // as part of a longer word.
    const QStringList words = run.out.split(QRegularExpression(QStringLiteral("\\s+")));
    for (const QString &name : projecttables::listNames()) {
        EXPECT_TRUE(words.contains(name)) << name.toStdString();
        QString roff = name;
        roff.replace(QLatin1Char('-'), QLatin1String("\\-"));
        EXPECT_TRUE(manual.contains(roff)) << name.toStdString();
    }
}

TEST(CliDocuments, ReadmeLayoutNamesEveryFolder)
{
    const QString readme = sourceFile(QStringLiteral("README.md"));
    ASSERT_FALSE(readme.isEmpty());
    const int start = readme.indexOf(QLatin1String("## Layout of the source"));
    ASSERT_GE(start, 0);
    // The layout section runs from its heading up to the next level-two heading.
    const QString layout = readme.mid(start, readme.indexOf(QLatin1String("\n## "), start + 1) - start);
    for (const char *layer : {"core", "ui"}) {
        const QDir dir(sourcePath(QStringLiteral("src/") + QLatin1String(layer)));
        const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_FALSE(folders.isEmpty()) << layer;
        for (const QString &folder : folders)
            EXPECT_TRUE(layout.contains(QRegularExpression(QStringLiteral("(^|\\s)") + folder + QStringLiteral("/"))))
                << layer << "/" << folder.toStdString();
    }
}

} // namespace
