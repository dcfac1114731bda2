// Step 10's compile from the main window: bank files written before the
// update dialog, and nothing written or opened when the compile fails.
#include "CompilerFixture.h"

#include "ui/mainwindow/MainWindow.h"
#include "core/project/Projects.h"
#include "core/base/Prompter.h"
#include "ui/update/BootTcpDialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

// Each test gets a MainWindow over a temporary program folder and a new project named Plant, whose
// folder receives the input tables and the bin bank files.
class Step10 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An invalid temporary folder would give an empty path, so the test stops before the
        // window is built on it.
        ASSERT_TRUE(m_programFolder.isValid());
        m_window = std::make_unique<MainWindow>(m_prompter, m_programFolder.path());
        ASSERT_EQ(projects::create(m_window->workspace(), QStringLiteral("Plant")), projects::CreateResult::Created);
    }

    // Every input table and each bin/bank file is addressed through this helper, inside the active
    // project's folder.
    QString projectFile(const QString &name) const { return QDir(m_window->workspace().projectFolder).filePath(name); }

    void write(const QString &name, const QByteArray &bytes)
    {
        // An ASSERT in a helper only leaves the helper; the test itself goes on after a failed
        // write.
        ASSERT_TRUE(testsupport::writeAll(projectFile(name), bytes));
    }

    // Presses Update Device; true when the update dialog opened (it is closed at once).
    bool pressUpdateDevice()
    {
        // The dialog is taken before the press so the timer below can run in its context.
        TFBootTCP *dialog = m_window->dialog<TFBootTCP>();
        bool opened = false;
        // A zero timer runs from the event loop: if the button opens the dialog modally, it runs
        // inside that loop, sees it visible and rejects it so dispatch can return; otherwise it
        // runs during processEvents and finds it hidden.
        QTimer::singleShot(0, dialog, [&] {
            opened = dialog->isVisible();
            if (opened)
                dialog->reject();
        });
        // The compile runs first; when it fails, the dialog is not shown and opened stays false.
        m_window->dispatch(m_window->button(QStringLiteral("Btn_CreateBin")));
        // Lets the zero timer run before opened is returned when no dialog opened.
        QCoreApplication::processEvents();
        return opened;
    }

    QTemporaryDir m_programFolder;
    ScriptedPrompter m_prompter;
    std::unique_ptr<MainWindow> m_window;
};

// One receive row, COB-ID 0x201 with Dimension 1 and a single address byte, and an empty transmit
// table.
const QByteArray kPdo =
    tableXml("EtherNetIP_to_SDO_CANopen",
             {{"Receive_PDO", {R"(COB-ID="0x201" ADD_ID="N" Dimension="1" Address_B1="4" TimeOut="10")"}}, {"Transmit_PDO", {}}});

} // namespace

TEST_F(Step10, WritesTheBankFilesOfTheActiveProject)
{
    // PROFINET_NAME_STA is set to plant1, which the check below looks for in bank 1.
    write("ParGen.xml", parGenXml({{"PROFINET_NAME_STA", "plant1"}}));
    write("PDO_CANopen.xml", kPdo);
    // A successful compile writes the banks without any message.
    EXPECT_TRUE(m_window->compileProjectToBanks());
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastText().toStdString();

    // The expected banks come from the compiler run on the same folder, so the test checks the
    // window writes exactly what compileProject returns.
    const compiler::Compilation expected =
        compiler::compileProject(compiler::ProjectPaths::inFolder(m_window->workspace().projectFolder));
    EXPECT_EQ(testsupport::readAll(projectFile("bin/bank1.bin")), expected.bank1);
    EXPECT_EQ(testsupport::readAll(projectFile("bin/bank2.bin")), expected.bank2);
    EXPECT_EQ(u32At(expected.bank1, 188), 1u);
    // The name plant1 from ParGen.xml appears as six bytes at offset 80 of bank 1.
    EXPECT_EQ(bytesAt(expected.bank1, 80, 6), QByteArray("plant1"));

    // Through the button: the banks are written and the update dialog opens.
    ASSERT_TRUE(QFile::remove(projectFile("bin/bank2.bin")));
    // bank2.bin was removed first, so its return proves the button compiled and wrote it again
    // before opening the dialog.
    EXPECT_TRUE(pressUpdateDevice());
    EXPECT_EQ(testsupport::readAll(projectFile("bin/bank2.bin")), expected.bank2);
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastText().toStdString();
}

// Each case breaks PDO_CANopen.xml; the old bank contents must survive, and the single error must
// start with the file's path and name the reason.
TEST_F(Step10, CompileErrorsStopBeforeAnyFileAndTheUpdateDialog)
{
    const struct
    {
        const char *file;
        QByteArray content;
        const char *reason;
    } cases[] = {
        {"PDO_CANopen.xml", "<EtherNetIP_to_SDO_CANopen><Receive_PDO>", "not a valid XML file"},
        {"PDO_CANopen.xml",
         tableXml("EtherNetIP_to_SDO_CANopen", {{"Receive_PDO", {R"(COB-ID="0x201" Dimension="2" Address_B1="4" TimeOut="10")"}}}),
         "Receive_PDO row 1: attribute Address_B2 is missing"},
    };
    // Existing banks with known contents show that a failed compile leaves them unchanged.
    write("bin/bank1.bin", "old 1");
    write("bin/bank2.bin", "old 2");
    for (const auto &c : cases) {
        m_prompter.clear();
        // The same file is overwritten in each case, so no case depends on the one before.
        write(c.file, c.content);
        EXPECT_FALSE(pressUpdateDevice()) << c.reason;
        ASSERT_EQ(m_prompter.messages().size(), 1);
        EXPECT_EQ(m_prompter.messages()[0].kind, ScriptedPrompter::Kind::Error);
        // The message begins with the full path of the broken file.
        EXPECT_TRUE(m_prompter.lastText().startsWith(projectFile(c.file))) << m_prompter.lastText().toStdString();
        EXPECT_TRUE(m_prompter.lastText().contains(QLatin1String(c.reason))) << m_prompter.lastText().toStdString();
        EXPECT_EQ(testsupport::readAll(projectFile("bin/bank1.bin")), QByteArray("old 1"));
        EXPECT_EQ(testsupport::readAll(projectFile("bin/bank2.bin")), QByteArray("old 2"));
    }
}

TEST_F(Step10, FailedWriteIsReportedAndStopsTheUpdate)
{
    write("PDO_CANopen.xml", kPdo);
    // A folder at bin/bank2.bin, with a subfolder inside it, makes writing that bank fail.
    ASSERT_TRUE(QDir().mkpath(projectFile("bin/bank2.bin/locked")));
    EXPECT_FALSE(pressUpdateDevice());
    ASSERT_EQ(m_prompter.messages().size(), 1);
    // The report names bank2.bin and says it cannot be written, and no update dialog opens.
    EXPECT_TRUE(m_prompter.lastText().startsWith(projectFile("bin/bank2.bin"))) << m_prompter.lastText().toStdString();
    EXPECT_TRUE(m_prompter.lastText().contains(QLatin1String("cannot be written")));
}

// With bin removed, the compile has to create the folder before writing both banks.
TEST_F(Step10, ProjectWithoutBinFolderStillGetsItsBanks)
{
    ASSERT_TRUE(QDir(projectFile("bin")).removeRecursively());
    EXPECT_TRUE(m_window->compileProjectToBanks());
    // The banks have fixed sizes even though this test writes no input tables.
    EXPECT_EQ(testsupport::readAll(projectFile("bin/bank1.bin")).size(), 27136);
    EXPECT_EQ(testsupport::readAll(projectFile("bin/bank2.bin")).size(), 57344);
}
