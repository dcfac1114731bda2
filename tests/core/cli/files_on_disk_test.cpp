// tessel-cli against hostile files on disk: inputs that are not regular
// files or are too large, outputs that are links or special files.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testsupport::CliRun;
using testsupport::runCli;


// make creates the unusable entry at the given path. reason is the text expected right after that
// path in the error.
struct InputCase
{
    const char *what;
    std::function<void(const QString &path)> make;
    QString reason;
};

TEST(CliInputs, RefusedInputsEndTheCompileWithTheFileAndTheReason)
{
    // A FIFO blocks whoever opens it for reading until a writer appears, and /dev/zero never ends.
    // The 17 MiB file lies one MiB above the 16777216-byte (16 × 1024 × 1024) limit. A folder is
    // not a file at all.
    const std::vector<InputCase> cases = {
        {"FIFO", [](const QString &p) { ::mkfifo(QFile::encodeName(p), 0600); },
         QStringLiteral(": not a regular file; not read")},
        {"link to /dev/zero", [](const QString &p) { QFile::link(QStringLiteral("/dev/zero"), p); },
         QStringLiteral(": not a regular file; not read")},
        {"17 MiB", [](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.resize(17 * 1024 * 1024);
         },
         QStringLiteral(": larger than 16777216 bytes; not read")},
        {"folder", [](const QString &p) { QDir().mkpath(p); }, QStringLiteral(": not a regular file; not read")},
    };
    for (const InputCase &c : cases) {
        for (const char *command : {"compile", "check"}) {
            QTemporaryDir project;
            const QString path = project.filePath(QStringLiteral("SDO_Server_CANopen.xml"));
            c.make(path);
            const CliRun r = runCli({QString::fromLatin1(command), project.path()});
            EXPECT_EQ(r.exitCode, 1) << c.what << ' ' << command;
            // The message may appear on either stream. Check reports on stdout, while compile's
            // errors go to stderr (see the other CLI tests).
            EXPECT_TRUE(r.err.contains(path + c.reason) || r.out.contains(path + c.reason))
                << c.what << ' ' << command << ": " << r.err.toStdString() << r.out.toStdString();
            // No bin folder may appear, so nothing may be created before the refusal.
            EXPECT_FALSE(QFileInfo::exists(project.filePath(QStringLiteral("bin")))) << c.what;
        }
    }
}

TEST(CliOutputs, SymlinkedBankFileIsRefusedAndItsTargetUntouched)
{
    QTemporaryDir project, outside;
    const QString victim = outside.filePath(QStringLiteral("precious.txt"));
    ASSERT_TRUE(testsupport::writeAll(victim, "precious"));
    ASSERT_TRUE(QDir().mkpath(project.filePath(QStringLiteral("bin"))));
    // bank1.bin is a symbolic link to a file outside the project. Following it would overwrite
    // that file.
    ASSERT_TRUE(QFile::link(victim, project.filePath(QStringLiteral("bin/bank1.bin"))));

    const CliRun r = runCli({"compile", project.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("bank1.bin: cannot be written (it is a symbolic link")))
        << r.err.toStdString();
    EXPECT_EQ(testsupport::readAll(victim), QByteArray("precious"));
    // The link itself is left in place, and bank2 is never written.
    EXPECT_TRUE(QFileInfo(project.filePath(QStringLiteral("bin/bank1.bin"))).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(project.filePath(QStringLiteral("bin/bank2.bin"))));
}

TEST(CliOutputs, SymlinkedBinFolderIsRefused)
{
    QTemporaryDir project, outside;
    // Here the whole bin folder is a link to an outside folder. The refusal must happen before
    // anything is placed in it.
    ASSERT_TRUE(QFile::link(outside.path(), project.filePath(QStringLiteral("bin"))));
    const CliRun r = runCli({"compile", project.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("bin: cannot be written (it is a symbolic link"))) << r.err.toStdString();
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

// OUT_FILE may be a link the user made. Unlike a bank file, it is followed, and the target
// receives the MIB.
TEST(CliOutputs, OutFileMayBeTheUsersLinkButNeverASpecialFile)
{
    QTemporaryDir project, outside;

    // A link the user made to where the MIB should go.
    const QString target = outside.filePath(QStringLiteral("gateway.mib"));
    const QString link = project.filePath(QStringLiteral("out.mib"));
    ASSERT_TRUE(QFile::link(target, link));
    CliRun r = runCli({"mib", project.path(), link});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(testsupport::readAll(target).contains("DEFINITIONS ::= BEGIN"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // A FIFO as OUT_FILE: refused at once, nobody waits for a reader.
    const QString fifo = project.filePath(QStringLiteral("fifo.mib"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo), 0600), 0);
    // Opening a FIFO for writing would block until a reader came. The refusal has to come from
    // inspecting the path, not from opening it.
    r = runCli({"eds", project.path(), fifo});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("it is a FIFO, not a regular file"))) << r.err.toStdString();

    // /dev/null is a device, so it is refused too, even though writes to it would succeed.
    r = runCli({"mib", project.path(), QStringLiteral("/dev/null")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("it is a device, not a regular file"))) << r.err.toStdString();
}

} // namespace
