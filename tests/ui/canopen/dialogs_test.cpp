// The five CANopen editors driven offscreen: type into cells, press the
// buttons, read the file.
#include "core/project/Workspace.h"
#include "ui/canopen/NodeGuardDialog.h"
#include "ui/canopen/PdoDialog.h"
#include "ui/canopen/RestartDialog.h"
#include "ui/canopen/SdoClientDialog.h"
#include "ui/canopen/SdoServerDialog.h"
#include "core/tables/GridModel.h"
#include "ui/widgets/GridView.h"
#include "core/base/Prompter.h"
#include "UiTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary project folder, a workspace pointing at it, and a prompter that
// records messages and hands out queued answers.
class CanopenDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The editors get their file's path: the project is just a folder.
        ws.projectFolder = m_dir.path();
        // Derives every editor file path from the folder; the files exist only once a test writes
        // them or an editor saves.
        ws.files = ProjectFiles::inFolder(ws.projectFolder);
    }

    // Types `text` into a cell through its editor and ends the edit with Enter.
    static void typeInto(GridView *view, int row, int column, const QString &text)
    {
        const QModelIndex index = view->grid()->cellIndex(row, column);
        // Makes the cell current before its editor opens.
        view->selectCell(row, column);
        view->edit(index);
        // The editor opened by edit() is looked up as the index widget; when it is null, the
        // assertion fails and returns from this helper only.
        QWidget *editor = view->indexWidget(index);
        ASSERT_NE(editor, nullptr) << "no editor for row " << row << " column " << column;
        // The editor may be a line edit itself or a widget that holds one.
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            line = editor->findChild<QLineEdit *>();
        if (line)
            line->selectAll(); // typing replaces the cell's text
        QTest::keyClicks(editor, text);
        // Return ends the edit and commits the typed text to the grid.
        QTest::keyClick(editor, Qt::Key_Return);
        // Runs pending events before the caller reads the grid or clicks a button.
        QCoreApplication::processEvents();
    }

    // Fills grid row `row` from column 1 on, one text per column; an empty text leaves its cell
    // untouched, so {"a", "", "b"} types into columns 1 and 3 only.
    static void typeRow(GridView *view, int row, const QStringList &texts)
    {
        for (int c = 1; c <= texts.size(); ++c)
            if (!texts.at(c - 1).isEmpty())
                typeInto(view, row, c, texts.at(c - 1));
    }

    static void clickCheckBox(GridView *view, int row, int column)
    {
        view->selectCell(row, column);
        // visualRect() is in viewport coordinates, so the click lands on the viewport at the
        // cell's centre and toggles its check box.
        const QRect r = view->visualRect(view->grid()->cellIndex(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Removed with its contents when the fixture is destroyed, so no test sees another test's
    // files.
    QTemporaryDir m_dir;
    Workspace ws;
    ScriptedPrompter prompter;
};

TEST_F(CanopenDialogs, SdoServerChecksSelectsTheFailingCellAndSaves)
{
    // The par-gen file sets the data sizes the check uses, 1439 in and 100 out. Write addresses
    // must therefore lie between 0 and 99, and the 100 typed into the write list fails.
    ASSERT_TRUE(testsupport::writeAll(ws.files.parGen, "<Par_Gen><PROFINET_NB_IN>1439</PROFINET_NB_IN>"
                                                        "<PROFINET_NB_OUT>100</PROFINET_NB_OUT></Par_Gen>"));
    TFSet_SDO_Server_Access dialog(fixedSource(ws.files.sdoServer), ws.strings, prompter);
    int tabAfterFailure = -1;
    QModelIndex cellAfterFailure;
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
        // The SDO grid columns follow the saved attributes: Index, SubIndex, NByte, Address_B1 to
        // B4, Mnemonic.
        typeRow(dialog.view(0), 1, {"0x2000", "1", "2", "10", "11", "", "", "Speed"});
        dialog.tabs()->setCurrentIndex(1);
        typeRow(dialog.view(1), 1, {"0x2001", "0", "1", "100"});
        // Switches back to the first list so the check's jump to the failing tab can be seen.
        dialog.setCurrentList(0);
        dialog.okButton()->click();
        tabAfterFailure = dialog.tabs()->currentIndex();
        // The grid's row 1 is the view's model row 0, while columns keep their numbers, so the
        // failing Address_B1 cell is (0, 4).
        cellAfterFailure = dialog.view(1)->currentIndex();
        EXPECT_TRUE(dialog.isVisible()) << "a failed check keeps the dialog open";
        // Replaces the refused 100 with 99, the largest allowed value, so the second OK saves and
        // accepts.
        typeInto(dialog.view(1), 1, 4, QStringLiteral("99"));
        dialog.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Only the first OK produced a message.
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("Error row 1!! [SDO in Write] Address Byte1 must be between 0 and 99")});
    EXPECT_EQ(tabAfterFailure, 1);
    EXPECT_EQ(cellAfterFailure.row(), 0);
    EXPECT_EQ(cellAfterFailure.column(), 4);
    // Empty cells are written as empty attributes, and the file ends with the version comment.
    EXPECT_EQ(testsupport::readAll(ws.files.sdoServer),
              "<EtherNetIP_to_SDO_CANopen>\n"
              "\t<SDO_Read>\n"
              "\t\t<row Index=\"0x2000\" SubIndex=\"1\" NByte=\"2\" Address_B1=\"10\" Address_B2=\"11\" Address_B3=\"\" "
              "Address_B4=\"\" Mnemonic=\"Speed\" />\n"
              "\t</SDO_Read>\n"
              "\t<SDO_Write>\n"
              "\t\t<row Index=\"0x2001\" SubIndex=\"0\" NByte=\"1\" Address_B1=\"99\" Address_B2=\"\" Address_B3=\"\" "
              "Address_B4=\"\" Mnemonic=\"\" />\n"
              "\t</SDO_Write>\n"
              "</EtherNetIP_to_SDO_CANopen>\n"
              "<!--SW_VERSION = 1.002-->\n");
}

// Column 6 of the write list is the On_Change check box, and ticking it writes On_Change="Y"; read
// rows have no such attribute.
TEST_F(CanopenDialogs, SdoClientSavesTheOnChangeBox)
{
    TFSet_SDO_Client_Access dialog(fixedSource(ws.files.sdoClient), ws.strings, prompter);
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        typeRow(dialog.view(0), 1, {"1", "0x1000", "0", "1", "10", "5"});
        dialog.setCurrentList(1);
        // The empty sixth text skips the check box column, so 1439 goes to Address_B1 in column 7.
        typeRow(dialog.view(1), 1, {"2", "0x1001", "1", "1", "0", "", "1439"});
        clickCheckBox(dialog.view(1), 1, 6);
        dialog.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted) << prompter.lastText().toStdString();
    const QByteArray file = testsupport::readAll(ws.files.sdoClient);
    EXPECT_TRUE(file.contains("<row Device_ID=\"1\" Index=\"0x1000\" SubIndex=\"0\" NByte=\"1\" Poll_Time=\"10\" "
                              "Address_B1=\"5\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"\" />"))
        << file.toStdString();
    EXPECT_TRUE(file.contains("<row Device_ID=\"2\" Index=\"0x1001\" SubIndex=\"1\" NByte=\"1\" Poll_Time=\"0\" "
                              "On_Change=\"Y\" Address_B1=\"1439\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" "
                              "Mnemonic=\"\" />"))
        << file.toStdString();
}

TEST_F(CanopenDialogs, PdoSavesCheckBoxesAndTheSyncCount)
{
    TFSet_PDO_Access dialog(fixedSource(ws.files.pdo), ws.strings, prompter);
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        // In the receive list, column 2 is the ADD_ID check box; typing skips it and a click ticks
        // it afterwards.
        typeRow(dialog.view(0), 1, {"0x181", "", "1", "0", "", "", "", "", "", "", "", "0", "rx"});
        clickCheckBox(dialog.view(0), 1, 2);
        dialog.setCurrentList(1);
        // In the transmit list, Send_Time is column 12 and NumSync column 15.
        typeRow(dialog.view(1), 1, {"0x201", "", "1", "7", "", "", "", "", "", "", "", "100", "", "", "128"});
        clickCheckBox(dialog.view(1), 1, 14); // Sync on: 128 is refused
        dialog.okButton()->click();
        // 127 is the top of the allowed 0 to 127 range, so the second OK saves.
        typeInto(dialog.view(1), 1, 15, QStringLiteral("127"));
        dialog.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Error row 1!! [Transmit PDO] Num Sync must be between 0 and 127")});
    const QByteArray file = testsupport::readAll(ws.files.pdo);
    EXPECT_TRUE(file.contains("<row COB-ID=\"0x181\" ADD_ID=\"Y\" Dimension=\"1\" Address_B1=\"0\"")) << file.toStdString();
    EXPECT_TRUE(file.contains("Send_Time=\"100\" On_Change=\"\" EnableSync=\"Y\" NumSync=\"127\" Mnemonic=\"\" />"))
        << file.toStdString();
}

TEST_F(CanopenDialogs, NodeGuardInsertDeleteAndCancel)
{
    const QByteArray original = "<Node_Guarding><row NodeID=\"1\" GuardTime=\"100\" LifeTimeFactor=\"3\" Mnemonic=\"a\"/>"
                                "<row NodeID=\"2\" GuardTime=\"200\" LifeTimeFactor=\"4\" Mnemonic=\"b\"/></Node_Guarding>";
    ASSERT_TRUE(testsupport::writeAll(ws.files.nodeGuard, original));
    TFNodeGuard dialog(fixedSource(ws.files.nodeGuard), ws.strings, prompter);

    // Cancel after editing leaves the file as it was.
    testsupport::runModal(&dialog, [&](QDialog *) {
        typeInto(dialog.view(0), 1, 1, QStringLiteral("9"));
        dialog.cancelButton()->click();
    });
    EXPECT_EQ(testsupport::readAll(ws.files.nodeGuard), original);

    prompter.answer(false); // first delete question: No
    prompter.answer(true);  // second: Yes
    // After the insert at row 2 the grid holds NodeID 1, the new row, then NodeID 2. The first
    // delete of row 1 is declined and the second removes NodeID 1, so the new row comes first.
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        GridView *v = dialog.view(0);
        EXPECT_EQ(v->grid()->text(1, 1), QStringLiteral("1")) << "the next showing starts from the file";
        v->selectCell(2, 1);
        dialog.insertRowButton()->click();
        typeRow(v, 2, {"5", "50", "2", "new"});
        v->selectCell(1, 1);
        dialog.deleteRowButton()->click(); // No
        EXPECT_EQ(v->grid()->text(1, 1), QStringLiteral("1"));
        dialog.deleteRowButton()->click(); // Yes
        dialog.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("Are you sure to delete the Row number 1"),
                                             QStringLiteral("Are you sure to delete the Row number 1")}));
    EXPECT_EQ(testsupport::readAll(ws.files.nodeGuard),
              "<Node_Guarding>\n"
              "\t<row NodeID=\"5\" GuardTime=\"50\" LifeTimeFactor=\"2\" Mnemonic=\"new\" />\n"
              "\t<row NodeID=\"2\" GuardTime=\"200\" LifeTimeFactor=\"4\" Mnemonic=\"b\" />\n"
              "</Node_Guarding>\n"
              "<!--SW_VERSION = 1.002-->\n");
}

TEST_F(CanopenDialogs, RestartSelectAllClearAllAndMnemonics)
{
    // The restart list has a fixed set of rows, 127 in the saved file, and no insert or delete
    // buttons.
    TFReStart_Devices dialog(fixedSource(ws.files.restart), ws.strings, prompter);
    EXPECT_EQ(dialog.insertRowButton(), nullptr);
    EXPECT_EQ(dialog.deleteRowButton(), nullptr);
    testsupport::runModal(&dialog, [&](QDialog *) {
        // Column 2 holds the mnemonic of row 2; column 1 is the enable check box.
        typeInto(dialog.view(0), 2, 2, QStringLiteral("drive 2"));
        dialog.selectAllButton()->click();
        dialog.okButton()->click();
    });
    QByteArray file = testsupport::readAll(ws.files.restart);
    // Select All ticks every one of the 127 rows.
    EXPECT_EQ(file.count("<row Enable_ReStart=\"Y\""), 127);
    EXPECT_TRUE(file.contains("<row Enable_ReStart=\"Y\" Mnemonic=\"drive 2\" />"));

    // The second showing starts from the file just saved, so the mnemonic typed before is still
    // there.
    testsupport::runModal(&dialog, [&](QDialog *) {
        dialog.clearAllButton()->click();
        // After Clear All only row 5 is ticked again, so 126 of the 127 rows are "N".
        clickCheckBox(dialog.view(0), 5, 1);
        dialog.okButton()->click();
    });
    file = testsupport::readAll(ws.files.restart);
    EXPECT_EQ(file.count("<row Enable_ReStart=\"N\""), 126);
    EXPECT_TRUE(file.contains("<row Enable_ReStart=\"N\" Mnemonic=\"drive 2\" />")) << "mnemonics stay as typed";
    // Neither save asked a question or reported anything.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(CanopenDialogs, UnreadableFileIsReportedAndOnlyReplacedWithConsent)
{
    // The text stops inside a row tag, so the file cannot be parsed.
    const QByteArray broken = "<EtherNetIP_to_SDO_CANopen><Receive_PDO><row COB-ID=\"1\"";
    ASSERT_TRUE(testsupport::writeAll(ws.files.pdo, broken));
    TFSet_PDO_Access dialog(fixedSource(ws.files.pdo), ws.strings, prompter);
    prompter.answer(false); // keep the unreadable file
    prompter.answer(true);  // then replace it
    bool openAfterNo = false;
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        EXPECT_EQ(dialog.table().contentRows(0), 0) << "the grids open empty";
        typeRow(dialog.view(0), 1, {"0x181", "", "1", "0", "", "", "", "", "", "", "", "0"});
        // The first OK asks whether to replace the unreadable file; the queued No leaves the file
        // on disk unchanged and the dialog open.
        dialog.okButton()->click();
        openAfterNo = dialog.isVisible();
        EXPECT_EQ(testsupport::readAll(ws.files.pdo), broken);
        // The second OK's question gets Yes, and the grids are written over the broken file.
        dialog.okButton()->click();
    });
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(result, QDialog::Accepted);
    // One error on opening, then one question for each OK.
    ASSERT_EQ(prompter.messages().size(), 3);
    EXPECT_EQ(prompter.messages().at(0).kind, ScriptedPrompter::Kind::Error);
    EXPECT_TRUE(prompter.messages().at(0).text.contains(ws.files.pdo));
    EXPECT_TRUE(prompter.messages().at(0).text.contains(QStringLiteral("byte"))) << "says where";
    EXPECT_EQ(prompter.messages().at(1).kind, ScriptedPrompter::Kind::Question);
    EXPECT_TRUE(prompter.messages().at(1).text.contains(ws.files.pdo));
    EXPECT_TRUE(testsupport::readAll(ws.files.pdo).contains("<row COB-ID=\"0x181\""));
}

TEST_F(CanopenDialogs, FullSdoServerTableOpens)
{
    QByteArray bytes = "<EtherNetIP_to_SDO_CANopen>";
    // 500 rows in each of the two lists, each row with its own Index.
    for (const char *list : {"SDO_Read", "SDO_Write"}) {
        bytes += QByteArray("<") + list + ">";
        for (int i = 0; i < 500; ++i)
            bytes += "<row Index=\"" + QByteArray::number(0x2000 + i) +
                     "\" SubIndex=\"1\" NByte=\"1\" Address_B1=\"0\" Address_B2=\"\" Address_B3=\"\" "
                     "Address_B4=\"\" Mnemonic=\"m\"/>";
        bytes += QByteArray("</") + list + ">";
    }
    bytes += "</EtherNetIP_to_SDO_CANopen>";
    ASSERT_TRUE(testsupport::writeAll(ws.files.sdoServer, bytes));
    TFSet_SDO_Server_Access dialog(fixedSource(ws.files.sdoServer), ws.strings, prompter);
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        EXPECT_EQ(dialog.table().contentRows(0), 500);
        EXPECT_EQ(dialog.table().contentRows(1), 500);
        dialog.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted) << prompter.lastText().toStdString();
    // Every loaded row is written back: 2 × 500.
    EXPECT_EQ(testsupport::readAll(ws.files.sdoServer).count("<row "), 1000);
}

} // namespace

namespace {

TEST_F(CanopenDialogs, UnreadableParGenFallsBackTo1440AndSaysSo)
{
    // Truncated par-gen file, so the sizes cannot be read from it.
    ASSERT_TRUE(testsupport::writeAll(ws.files.parGen, "<Par_Gen><PROFINET_NB_IN>100"));
    TFSet_SDO_Server_Access dialog(fixedSource(ws.files.sdoServer), ws.strings, prompter);
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        // 1439 is the largest address allowed with the 1440 input size (0 to 1439), so OK accepts.
        typeRow(dialog.view(0), 1, {"0x2000", "0", "1", "1439"});
        dialog.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first().kind, ScriptedPrompter::Kind::Warning);
    EXPECT_TRUE(prompter.lastText().contains(ws.files.parGen));
    EXPECT_EQ(dialog.dataSizes().input, 1440);
}

TEST_F(CanopenDialogs, WriteFailureIsReportedAndTheDialogStaysOpen)
{
    // A folder at the file's path makes writing the file fail.
    ASSERT_TRUE(QDir().mkpath(ws.files.nodeGuard)); // a folder where the file should go
    TFNodeGuard dialog(fixedSource(ws.files.nodeGuard), ws.strings, prompter);
    bool openAfterOk = false;
    testsupport::runModal(&dialog, [&](QDialog *) {
        typeRow(dialog.view(0), 1, {"1", "100", "3"});
        dialog.okButton()->click();
        // The failed save keeps the dialog open; runModal's fallback rejects it afterwards.
        openAfterOk = dialog.isVisible();
    });
    EXPECT_TRUE(openAfterOk);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first().kind, ScriptedPrompter::Kind::Error);
    EXPECT_TRUE(prompter.lastText().contains(ws.files.nodeGuard));
}

TEST_F(CanopenDialogs, EnterStaysInTheGridAndMovesWhenTheOptionIsOn)
{
    TFNodeGuard dialog(fixedSource(ws.files.nodeGuard), ws.strings, prompter);
    bool openAfterEnter = false;
    int columnAfterEnter = 0;
    dialog.setGridOptions({.enterJumpsToNextField = true});
    testsupport::runModal(&dialog, [&](QDialog *) {
        GridView *v = dialog.view(0);
        v->selectCell(1, 1);
        // Enter on cell (1, 1) without editing; with the option on, the current column moves to 2.
        QTest::keyClick(v, Qt::Key_Return);
        openAfterEnter = dialog.isVisible();
        columnAfterEnter = v->currentColumn();
        dialog.cancelButton()->click();
    });
    EXPECT_TRUE(openAfterEnter) << "Enter is not the OK button";
    EXPECT_EQ(columnAfterEnter, 2);
    EXPECT_FALSE(QFileInfo::exists(ws.files.nodeGuard)) << "Cancel writes nothing";

    // With the option off, Enter must still not accept the dialog; where the current cell goes is
    // not checked.
    dialog.setGridOptions({.enterJumpsToNextField = false});
    testsupport::runModal(&dialog, [&](QDialog *) {
        QTest::keyClick(dialog.view(0), Qt::Key_Return);
        openAfterEnter = dialog.isVisible();
        dialog.cancelButton()->click();
    });
    EXPECT_TRUE(openAfterEnter);
}

} // namespace
