// The window's side of saving and reading: a failed save keeps the dialog
// open with the system's reason, a Tessel.xml that cannot be read is kept as
// Tessel.xml.bad, the bank folder is refused when it is a link, and the
// version check leaves the window responsive.
#include "CompilerFixture.h"
#include "UiTestSupport.h"

#include "core/base/AtomicFile.h"
#include "core/base/Prompter.h"
#include "net/VersionCheck.h"
#include "core/project/Projects.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/params/ParGenDialog.h"
#include "ui/update/BootTcpDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>

namespace {

using testsupport::runModal;

// Every write fails with ENOSPC while it lives, as on a full disk.
struct FullDisk
{
    FullDisk()
    {
        atomicfile::setFaultHook([](atomicfile::Step s, const QString &) { return s == atomicfile::Step::Write ? ENOSPC : 0; });
    }
    ~FullDisk() { atomicfile::setFaultHook({}); }
};

TEST(FilesOnDisk, SetCommunicationOnAFullDiskStaysOpenAndKeepsTheFile)
{
    QTemporaryDir dir;
    Workspace ws;
    ws.projectFolder = dir.path();
    ws.files.parGen = dir.filePath(QStringLiteral("ParGen.xml"));
    ScriptedPrompter prompter;
    TFParGen dialog(fixedSource(ws.files.parGen), ws.strings, prompter, nullptr);
    ASSERT_TRUE(runModal(&dialog, [&](QDialog *) { dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click(); })
                == QDialog::Accepted);
    const QByteArray old = testsupport::readAll(ws.files.parGen);
    ASSERT_FALSE(old.isEmpty());

    bool stayedOpen = false;
    {
        FullDisk full;
        runModal(&dialog, [&](QDialog *) {
            dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
            stayedOpen = dialog.isVisible();
        });
    }
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Error);
    EXPECT_TRUE(prompter.lastText().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << prompter.lastText().toStdString();
    EXPECT_EQ(testsupport::readAll(ws.files.parGen), old);
}

TEST(FilesOnDisk, UnreadableSettingsAreKeptAsBadAndTheUserIsToldOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tessel.xml"));
    const QByteArray handEdit = "<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj";
    ASSERT_TRUE(testsupport::writeAll(path, handEdit));
    ScriptedPrompter prompter;
    {
        MainWindow window(prompter, dir.path());
        EXPECT_TRUE(prompter.messages().isEmpty());
        window.saveSettingsOrWarn();
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Warning);
        EXPECT_TRUE(prompter.lastText().contains(path + QStringLiteral(".bad"))) << prompter.lastText().toStdString();
        EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("not a valid XML file")));
        EXPECT_EQ(testsupport::readAll(path + QStringLiteral(".bad")), handEdit);
        EXPECT_TRUE(testsupport::readAll(path).startsWith("<Conf_Settings>"));
        // Closing saves again: no second message, the kept copy stays.
        window.close();
    }
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(testsupport::readAll(path + QStringLiteral(".bad")), handEdit);
}

TEST(FilesOnDisk, SettingsAndWindowsNeverWriteThroughALinkedTesselXml)
{
    QTemporaryDir dir, outside;
    // A link to a readable settings file: it is read, never written through.
    const QString victim = outside.filePath(QStringLiteral("precious.xml"));
    const QByteArray precious = "<Conf_Settings><lastipadd><ipaddress>10.1.2.3</ipaddress></lastipadd></Conf_Settings>";
    ASSERT_TRUE(testsupport::writeAll(victim, precious));
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("Tessel.xml"))));
    ScriptedPrompter prompter;
    MainWindow window(prompter, dir.path());
    EXPECT_EQ(window.workspace().lastIpAddress, QStringLiteral("10.1.2.3"));
    window.close();
    EXPECT_EQ(testsupport::readAll(victim), precious);
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("symbolic link"))) << prompter.lastText().toStdString();
}

TEST(FilesOnDisk, LinkedBankFileStopsUpdateDeviceAndItsTargetStays)
{
    QTemporaryDir programFolder, outside;
    ScriptedPrompter prompter;
    MainWindow window(prompter, programFolder.path());
    ASSERT_EQ(projects::create(window.workspace(), QStringLiteral("Plant")), projects::CreateResult::Created);
    const QString victim = outside.filePath(QStringLiteral("precious"));
    ASSERT_TRUE(testsupport::writeAll(victim, "precious"));
    const QString bin = QDir(window.workspace().projectFolder).filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    ASSERT_TRUE(QFile::link(victim, bin + QStringLiteral("/bank1.bin")));

    bool opened = false;
    QTimer::singleShot(0, window.dialog<TFBootTCP>(), [&] {
        opened = window.dialog<TFBootTCP>()->isVisible();
        window.dialog<TFBootTCP>()->reject();
    });
    window.dispatch(window.button(QStringLiteral("Btn_CreateBin")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("bank1.bin: cannot be written (it is a symbolic link")))
        << prompter.lastText().toStdString();
    EXPECT_EQ(testsupport::readAll(victim), QByteArray("precious"));
}

TEST(FilesOnDisk, VersionCheckOnASilentServerLeavesTheWindowResponsive)
{
    // The server lives on the window's thread: it sees the request only
    // while the window's event loop runs during the check.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QByteArray request;
    QTcpSocket *peer = nullptr;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        peer = silent.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&] { request += peer->readAll(); });
    });
    const QByteArray old = qgetenv(version::kServiceBaseVariable);
    qputenv(version::kServiceBaseVariable, QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()).toLatin1());

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    MainWindow window(prompter, dir.path());
    window.show();
    window.onUpdateTimer();
    EXPECT_TRUE(window.isCheckingVersion());
    bool clicked = false;
    QTimer::singleShot(0, &window, [&] { clicked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return request.contains("\r\n\r\n") && clicked; }, 20000));
    EXPECT_TRUE(window.isCheckingVersion()); // still waiting for the answer
    EXPECT_TRUE(request.startsWith("GET /home/download/GetversionSW.asp"));

    // The server goes away without an answer: no newer version, timer on.
    peer->abort();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isCheckingVersion(); }, 20000));
    EXPECT_TRUE(window.label(QStringLiteral("LL_Update"))->isHidden());
    qputenv(version::kServiceBaseVariable, old);
}

} // namespace
