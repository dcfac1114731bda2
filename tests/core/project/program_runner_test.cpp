#include "TestSupport.h"
#include "core/project/ProgramRunner.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
    const QString prog = script(dir, "echo \"$1|$2\" > \"$3\"\n");
    // Arguments are passed as they are, never through a shell.
    EXPECT_EQ(startProgram(prog, {QStringLiteral("a b"), QStringLiteral("$(x);"), marker}, false),
              ProgramOutcome::Finished);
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

} // namespace
