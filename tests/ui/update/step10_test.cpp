/*
 * Drives the device-update step end to end through the main window. A project is created in a
 * temporary folder and the update program from the test data is copied into that same folder. The
 * dialog's ping is answered by a scripted pinger, and a zero-delay timer clicks through the dialog
 * while the dispatch of the create-bin button runs. Afterwards the test checks four things: the
 * dialog closed, no prompt appeared, the address is unchanged, and the files the program wrote
 * name the bank files and the device address.
 */
#include "UiTestSupport.h"
#include "ui/mainwindow/MainWindow.h"
#include "core/project/Projects.h"
#include "core/base/Prompter.h"
#include "ui/update/BootTcpDialog.h"

#include <QAbstractButton>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every call succeeds and poll always reports Answered, so the dialog's ping step sees a device
// that replies without any network traffic.
class AnsweringPinger : public IcmpPinger
{
public:
    bool open(quint32, QString *) override { return true; }
    bool send(const QByteArray &, QString *) override { return true; }
    Reply poll() override { return Reply::Answered; }
};

// Step 10 from the main window: the project is compiled, the update dialog
// opens, the device answers, and the update program starts with a parameter
// file that names the project's bank files.
TEST(UpdateDeviceStep, ReachesTheUpdateProgram)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ScriptedPrompter prompter;
    MainWindow window(prompter, folder.path());
    ASSERT_EQ(projects::create(window.workspace(), QStringLiteral("Demo")), projects::CreateResult::Created);
    // The address the dialog should use; it is checked afterwards both in the workspace and inside
    // the parameter file.
    window.workspace().lastIpAddress = QStringLiteral("127.0.0.1");
    // The firmware image the parameter file names (Execute asks when it is missing).
    ASSERT_TRUE(testsupport::writeAll(window.workspace().masterFolder + QStringLiteral("/Sim48203.sim"), "firmware"));

    const QString program = folder.filePath(QStringLiteral("Ethernet_Update.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSEL_TEST_DATA "/Ethernet_Update.exe"), program));
    // The owner execute bit is added so the copied file can be started as a program.
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));

    TFBootTCP *dialog = window.dialog<TFBootTCP>();
    // Installed before the dialog is shown, so the Btn_Ping click below gets its pinger from this
    // factory.
    dialog->setPingerFactory([] { return std::make_unique<AnsweringPinger>(); });
    bool opened = false;
    // A zero-delay timer fires only once events are processed. The test expects that to happen
    // while the dispatch below has the dialog open, which is why opened must come out true.
    QTimer::singleShot(0, dialog, [&] {
        opened = dialog->isVisible();
        dialog->findChild<QPushButton *>(QStringLiteral("Btn_Ping"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("Btn_Next"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("Btn_Update"))->click();
        // Closing the dialog lets the dispatch below return, so the checks after it can run.
        dialog->close(); // the window's close box
    });
    window.dispatch(window.button(QStringLiteral("Btn_CreateBin")));

    EXPECT_TRUE(opened);
    EXPECT_FALSE(dialog->isVisible());
    // An empty message list means no prompt interrupted the run. On failure, the last prompt text
    // is printed.
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
    EXPECT_EQ(window.workspace().lastIpAddress, QStringLiteral("127.0.0.1"));
    // The log's first lines show that the program was started with no command-line arguments and
    // reported the parameter file complete.
    EXPECT_TRUE(testsupport::readAll(folder.filePath(QStringLiteral("stand_in.log")))
                    .startsWith("started with 0 arguments\nparameter file complete\n"));
    const QByteArray seen = testsupport::readAll(folder.filePath(QStringLiteral("seen.xml")));
    // Bank paths are expected as absolute paths under the project folder, e.g.
    // <projectFolder>/bin/bank1.bin.
    const QString bin = window.workspace().projectFolder + QStringLiteral("/bin/");
    EXPECT_TRUE(seen.contains((bin + QStringLiteral("bank1.bin")).toUtf8())) << seen.toStdString();
    EXPECT_TRUE(seen.contains((bin + QStringLiteral("bank2.bin")).toUtf8()));
    EXPECT_TRUE(seen.contains("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"));
}

} // namespace
