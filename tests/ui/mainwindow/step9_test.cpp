// Step 9 of the main window: the three save dialogs and what follows them.
#include "DevFilesTestSupport.h"
#include "SnmpProjectFixture.h"
#include "UiTestSupport.h"

#include "ui/mainwindow/MainWindow.h"
#include "core/project/Projects.h"
#include "core/base/Prompter.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <gtest/gtest.h>

using namespace devfilestest;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

// What the save dialog showed, and how the test answered it.
struct SaveDialogSeen
{
    // Stays false when no QFileDialog appeared, so each test asserts it before trusting the other
    // fields.
    bool shown = false;
    QString folder;
    QStringList filters;
    QString suffix;
    // Holds the negation of DontConfirmOverwrite, so true means the dialog itself would ask before
    // replacing a file.
    bool confirmsOverwrite = true;
    // Left empty when the dialog has no child named fileNameEdit, because then nothing is read
    // from the field.
    QString offered; // the file name the dialog offered
};

// Each test gets a new MainWindow over a temporary program folder, with the scripted prompter
// recording every message and answering every question the window raises.
class Step9Test : public ::testing::Test
{
protected:
    // Members are built in declaration order, so programFolder and prompter exist before the
    // window that takes them, and the window is destroyed before either of them.
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(prompter, programFolder.path());
        // The project name Demo is what the dialogs later offer back as Demo.mib, Demo.eds and
        // Demo-snmp.yml.
        ASSERT_EQ(projects::create(window->workspace(), QStringLiteral("Demo")), projects::CreateResult::Created);
        window->Set_Files();
        // The folder is read after projects::create, so it is the new Demo project's folder, where
        // every save dialog is expected to start and every export lands.
        project = window->workspace().projectFolder;
    }

    // Presses `button`; the save dialog that opens is answered with `name`
    // (typed into the dialog) or cancelled when `name` is empty.
    SaveDialogSeen press(const char *button, const QString &name)
    {
        // The record is shared between the handler stored by onNextModal and this function, which
        // returns a copy of it once dispatch is over.
        auto seen = std::make_shared<SaveDialogSeen>();
        testsupport::onNextModal([seen, name](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            // A modal window that is not a file dialog is closed, not answered, and shown stays
            // false, so the caller's assertion fails instead of the press waiting on it.
            if (!dialog) {
                w->close();
                return;
            }
            seen->shown = true;
            // absolutePath is compared with QDir(project).absolutePath(), so both sides are in the
            // same normalised form.
            seen->folder = dialog->directory().absolutePath();
            seen->filters = dialog->nameFilters();
            seen->suffix = dialog->defaultSuffix();
            // The MIB test expects false here: the window asks the overwrite question through the
            // prompter, not through the dialog.
            seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            // An empty name means Cancel: reject() ends the dialog with no file, which the cancel
            // test expects to write nothing and show no message.
            if (name.isEmpty()) {
                dialog->reject();
            } else {
                // Typed into the name field, as a user would; the model's
                // selection is filled asynchronously and is not relied on.
                auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                // Read before the name is replaced, so offered is what the window put there, for
                // example Demo.mib.
                seen->offered = edit ? edit->text() : QString();
                // Without the line edit, selectFile sets the name instead.
                if (edit)
                    edit->setText(name);
                else
                    dialog->selectFile(name);
                // Invoked by name through the meta-object, so the dialog runs its own accept slot
                // on the typed name.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        // The tests read the prompter and the written file right after press returns, so the
        // dialog, the export and its messages all happen within this call.
        window->dispatch(window->button(QLatin1String(button)));
        return *seen;
    }

    QTemporaryDir programFolder;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
    QString project;
};

// One Int row named temp1 gives the MIB an object to export; the name gateway has no extension, so
// defaultSuffix has to complete it to gateway.mib.
TEST_F(Step9Test, MibDialogStartsInTheProjectAndCompletesTheExtension)
{
    ASSERT_TRUE(writeAll(project + QStringLiteral("/SNMP_Trap.xml"), snmpTrapXml({{"Y", "Int", "temp1"}}, {})));
    const SaveDialogSeen seen = press("Btn_SNMP_MIB", QStringLiteral("gateway"));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.folder, QDir(project).absolutePath());
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("Management Information Base (*.mib)")});
    EXPECT_EQ(seen.suffix, QStringLiteral("mib"));
    EXPECT_FALSE(seen.confirmsOverwrite) << "the overwrite question is asked once, by the export";
    EXPECT_EQ(seen.offered, QStringLiteral("Demo.mib")) << "the project's name is offered";
    // Exactly one message: gateway.mib did not exist yet, so no overwrite question comes before
    // the information.
    ASSERT_EQ(prompter.messages().size(), 1) << prompter.lastText().toStdString();
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Information);
    // The path in the message uses native separators, so on Windows it shows backslashes while the
    // test builds it with slashes.
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("The file was written: ") + QDir::toNativeSeparators(project + QStringLiteral("/gateway.mib")));
    EXPECT_TRUE(readAll(project + QStringLiteral("/gateway.mib")).contains("temp1 OBJECT-TYPE"));
}

// The target exists beforehand, so the export asks first; No must leave the old bytes, Yes must
// replace them.
TEST_F(Step9Test, MibOverwriteQuestionNoKeepsTheFile)
{
    const QString target = project + QStringLiteral("/gateway.mib");
    ASSERT_TRUE(writeAll(target, "previous"));
    // Sets the reply the scripted prompter gives to the next question.
    prompter.answer(false);
    ASSERT_TRUE(press("Btn_SNMP_MIB", QStringLiteral("gateway.mib")).shown);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Question);
    EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("File already exists. Do you want to overwrite?"));
    EXPECT_EQ(readAll(target), QByteArray("previous"));

    // Clearing the recorded messages makes the second press's count start at zero.
    prompter.clear();
    prompter.answer(true);
    ASSERT_TRUE(press("Btn_SNMP_MIB", QStringLiteral("gateway.mib")).shown);
    EXPECT_EQ(prompter.messages().size(), 2) << "the question, then where the file went";
    // The chosen name gateway becomes the module name GATEWAY in upper case, and lines end in
    // CRLF.
    EXPECT_TRUE(readAll(target).startsWith("GATEWAY DEFINITIONS ::= BEGIN\r\n"));
}

// One receive row is expected to give NrOfRXPDO=1, while the FileName line stays
// CANopen_SNMP_Agent.eds whatever name the dialog was given.
TEST_F(Step9Test, EdsDialogThenWriter)
{
    ASSERT_TRUE(writeAll(project + QStringLiteral("/PDO_CANopen.xml"), pdoXml({{"0x201", "2"}}, {})));
    const SaveDialogSeen seen = press("Btn_CANopen_EDS", QStringLiteral("device"));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.folder, QDir(project).absolutePath());
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("Electronic Data Sheet (*.eds)")});
    EXPECT_EQ(seen.suffix, QStringLiteral("eds"));
    EXPECT_EQ(seen.offered, QStringLiteral("Demo.eds")) << "the project's name is offered";
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("The file was written: ") + QDir::toNativeSeparators(project + QStringLiteral("/device.eds")));
    const QByteArray text = readAll(project + QStringLiteral("/device.eds"));
    // The chosen name device.eds does not appear in this line; it is fixed text.
    EXPECT_TRUE(text.startsWith("[FileInfo]\r\nFileName=CANopen_SNMP_Agent.eds\r\n"));
    EXPECT_TRUE(text.contains("NrOfRXPDO=1\r\n"));
}

// Both dialogs are shown and cancelled first; afterwards an SDO row whose SubIndex is x makes the
// EDS export fail.
TEST_F(Step9Test, CancelWritesNothingAndErrorsAreShown)
{
    EXPECT_TRUE(press("Btn_SNMP_MIB", QString()).shown);
    EXPECT_TRUE(press("Btn_CANopen_EDS", QString()).shown);
    EXPECT_TRUE(prompter.messages().isEmpty());
    // One listing with both patterns checks that neither cancelled export left a file behind.
    EXPECT_EQ(QDir(project).entryList({QStringLiteral("*.mib"), QStringLiteral("*.eds")}, QDir::Files),
              QStringList());

    // The row's second field x is the value the error message names as not a number.
    ASSERT_TRUE(writeAll(project + QStringLiteral("/SDO_Server_CANopen.xml"), sdoServerXml({{"0x2000", "x", "1"}}, {})));
    ASSERT_TRUE(press("Btn_CANopen_EDS", QStringLiteral("device.eds")).shown);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Error);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("SubIndex is not a number")));
    // The failed export writes no file at all, not even an empty one.
    EXPECT_FALSE(QFile::exists(project + QStringLiteral("/device.eds")));
}

TEST_F(Step9Test, PrometheusDialogThenTheExporterConfiguration)
{
    // The same comm object is changed and saved again further down, so the later parts of this
    // test build on this project.
    params::CommParams comm = snmpfixture::commParams(2);
    ASSERT_TRUE(snmpfixture::writeProject(project, comm,
                                          snmpfixture::snmpTrapFile({{"public", "Int", 10, 0, 16, "temp1"}}, {})));
    const SaveDialogSeen seen = press("Btn_Prometheus", QStringLiteral("plant"));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.folder, QDir(project).absolutePath());
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("Prometheus SNMP exporter configuration (*.yml)")});
    EXPECT_EQ(seen.suffix, QStringLiteral("yml"));
    // Unlike the MIB and EDS dialogs, the name offered here adds -snmp to the project name.
    EXPECT_EQ(seen.offered, QStringLiteral("Demo-snmp.yml"));
    const QString path = project + QStringLiteral("/plant.yml");
    ASSERT_EQ(prompter.messages().size(), 1) << prompter.lastText().toStdString();
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Information);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("The file was written: ") + QDir::toNativeSeparators(path));
    const QByteArray text = readAll(path);
    // Both the row's first field public and its name temp1 appear with the project name Demo and
    // an underscore in front.
    EXPECT_TRUE(text.contains("\"Demo_public\":\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("- name: \"Demo_temp1\"\n")) << text.toStdString();

    // A file with pass phrases says so; No to the overwrite question keeps the file.
    comm.snmpVersion = 3;
    comm.user = QStringLiteral("bob");
    comm.securityLevel = params::SecurityLevel::AuthNoPriv;
    comm.authPassPhrase = QStringLiteral("authpass123");
    // ParGen.xml is saved again, so the next press exports a version 3 setup with user bob,
    // AuthNoPriv and an auth pass phrase.
    ASSERT_TRUE(params::save(project + QStringLiteral("/ParGen.xml"), comm));
    prompter.clear();
    prompter.answer(false);
    ASSERT_TRUE(press("Btn_Prometheus", QStringLiteral("plant.yml")).shown);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Question);
    // After No the file holds the first export byte for byte.
    EXPECT_EQ(readAll(path), text);
    prompter.clear();
    prompter.answer(true);
    ASSERT_TRUE(press("Btn_Prometheus", QStringLiteral("plant.yml")).shown);
    // Two messages: the overwrite question, then the information that ends with the pass phrase
    // warning.
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("The file was written: ") + QDir::toNativeSeparators(path)
                                       + QStringLiteral("\nIt holds the SNMPv3 pass phrases in the clear: keep it "
                                                        "where only the exporter can read it."));
    // The pass phrase appears in the file as typed.
    EXPECT_TRUE(readAll(path).contains("    password: \"authpass123\"\n"));

    // A project no manager can read (SNMPv3 without a user) is refused.
    comm.user.clear();
    // With the user cleared, the export is refused; other.yml is new, so no overwrite question
    // comes before the error.
    ASSERT_TRUE(params::save(project + QStringLiteral("/ParGen.xml"), comm));
    prompter.clear();
    ASSERT_TRUE(press("Btn_Prometheus", QStringLiteral("other.yml")).shown);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Error);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("no manager can read the agent")));
    EXPECT_FALSE(QFile::exists(project + QStringLiteral("/other.yml")));
}

// With no active project, each of the three buttons must report the error without opening a save
// dialog.
TEST_F(Step9Test, WithoutProjectNoDialogOpens)
{
    window->workspace().setActiveProject(QString());
    for (const char *button : {"Btn_SNMP_MIB", "Btn_CANopen_EDS", "Btn_Prometheus"}) {
        // Cleared each round, so lastText is the message of this button alone.
        prompter.clear();
        // The flag is shared with the handler stored by onNextModal.
        auto opened = std::make_shared<bool>(false);
        // Closes a dialog should one open, so that a failure cannot hang.
        testsupport::onNextModal(
            [opened](QWidget *w) {
                *opened = true;
                // Closing stops an unexpected dialog from blocking the loop.
                w->close();
            },
            20);
        window->dispatch(window->button(QLatin1String(button)));
        // The wait gives a dialog that would open after dispatch returns time to reach the handler
        // before opened is checked.
        QTest::qWait(300);
        EXPECT_FALSE(*opened);
        EXPECT_EQ(prompter.lastText(), QStringLiteral("Error! Project not Valid"));
    }
}

} // namespace
