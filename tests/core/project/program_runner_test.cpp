/*
 * Tests startProgram and runProgram by running small shell scripts written into a temporary
 * folder. The scripts report back by writing marker files. startProgram returns only a
 * ProgramOutcome and takes an optional bound in milliseconds, and reaching that bound returns
 * TimedOut while the program keeps running. runProgram returns a ProgramResult holding the
 * outcome, the exit code and whether the program crashed.
 */
#include "TestSupport.h"
#include "core/project/ProgramRunner.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Prefixes a shebang and makes the script executable by its owner, so the path itself can be
// started.
QString script(QTemporaryDir &dir, const QByteArray &body)
{
    const QString path = dir.filePath(QStringLiteral("prog.sh"));
    testsupport::writeAll(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(StartProgram, WaitsForAQuickProgramWithItsArguments)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    // The script joins its first two arguments with '|' into the file named by its third.
    const QString prog = script(dir, "echo \"$1|$2\" > \"$3\"\n");
    // Arguments are passed as they are, never through a shell.
    EXPECT_EQ(startProgram(prog, {QStringLiteral("a b"), QStringLiteral("$(x);"), marker}, false),
              ProgramOutcome::Finished);
    // "$(x);" arriving literally shows that no shell expanded or split the arguments.
    EXPECT_EQ(testsupport::readAll(marker), QByteArray("a b|$(x);\n"));
}

TEST(StartProgram, WaitsUntilTheProgramEnds)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("late"));
    const QString prog = script(dir, "sleep 0.3; touch \"$1\"\n");
    EXPECT_EQ(startProgram(prog, {marker}, true), ProgramOutcome::Finished);
    EXPECT_TRUE(QFile::exists(marker));
}

TEST(StartProgram, MissingProgramReturnsAtOnce)
{
    EXPECT_EQ(startProgram(QStringLiteral("/nonexistent/Ethernet_Update.exe"), {}, false),
              ProgramOutcome::StartFailed);
}

// With a 100 ms bound, a script that sleeps 1 s returns TimedOut before its marker exists. Polling
// for up to 5 s then shows the marker appear, so the process was left to finish.
TEST(StartProgram, BoundLeavesTheProgramRunning)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("after"));
    const QString prog = script(dir, "sleep 1; touch \"$1\"\n");
    EXPECT_EQ(startProgram(prog, {marker}, false, 100), ProgramOutcome::TimedOut);
    EXPECT_FALSE(QFile::exists(marker));
    // Not killed: it finishes on its own.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(marker) && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
}

struct EndCase
{
    const char *body;
    int exitCode;
    bool crashed;
};

// A normal exit, even 255, is Finished with that code and no crash. A script that kills itself
// with a signal is also Finished, with crashed set and the signal number as the exit code (SEGV
// 11, KILL 9).
TEST(RunProgram, ReportsHowTheProgramEnded)
{
    const EndCase cases[] = {
        {"exit 0\n", 0, false},
        {"exit 3\n", 3, false},
        {"exit 255\n", 255, false},
        {"kill -SEGV $$\n", 11, true},
        {"kill -KILL $$\n", 9, true},
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.body);
        QTemporaryDir dir;
        const ProgramResult r = runProgram(script(dir, c.body), {});
        EXPECT_EQ(r.outcome, ProgramOutcome::Finished);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.crashed, c.crashed);
    }
    // A program that cannot be started gives StartFailed rather than an exit code.
    EXPECT_EQ(runProgram(QStringLiteral("/nonexistent/Ethernet_Update.exe"), {}).outcome, ProgramOutcome::StartFailed);
}

} // namespace

