// The grid editors and spreadsheets: block copy and paste by the keyboard,
// CSV export and import from the grid, undo and redo.
#include "core/base/Prompter.h"
#include "core/base/StringIds.h"
#include "core/project/Workspace.h"
#include "core/tables/GridModel.h"
#include "core/tables/GridUndo.h"
#include "ui/canopen/NodeGuardDialog.h"
#include "ui/canopen/RestartDialog.h"
#include "ui/canopen/SdoServerDialog.h"
#include "ui/widgets/GridView.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder as its project, a workspace whose file paths point into
// that folder, and a scripted prompter: tests queue its answers with answer() and read the
// messages it was shown through texts(), lastText() and messages().
class Spreadsheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test, so no test runs without a folder to write its project
        // files into.
        ASSERT_TRUE(m_dir.isValid());
        // The editors get their file's path: the project is just a folder.
        ws.projectFolder = m_dir.path();
        // The paths depend on the folder, so the folder is set first; the tests then write
        // ws.files.nodeGuard and the other files before a dialog reads them.
        ws.files = ProjectFiles::inFolder(ws.projectFolder);
    }

    // Sends the platform's first binding for a standard action (for example Paste as Ctrl+V on
    // most desktops), so the test presses what a user of that platform would press.
    static void press(GridView *view, QKeySequence::StandardKey key)
    {
        const QKeySequence seq(key);
        QTest::keyClick(view, seq[0].key(), seq[0].keyboardModifiers());
    }

    // QTemporaryDir removes its folder when the fixture is destroyed, so files written by one test
    // never reach the next.
    QTemporaryDir m_dir;
    Workspace ws;
    ScriptedPrompter prompter;
};

// The grid has 32 rows. Pasted at (31, 1), the first line fills row 31, the second fills row 32,
// and the third would need row 33, so it is dropped. The fifth field of each line has no fifth
// column to go to.
TEST_F(Spreadsheet, ABlockPastedWithCtrlVLandsAndCtrlZTakesItBack)
{
    ASSERT_TRUE(testsupport::writeAll(ws.files.nodeGuard, "<Node_Guarding><row NodeID=\"1\" GuardTime=\"100\" "
                                                          "LifeTimeFactor=\"3\" Mnemonic=\"first\"/></Node_Guarding>"));
    TFNodeGuard dialog(fixedSource(ws.files.nodeGuard), ws.strings, prompter);
    dialog.show();
    GridView *view = dialog.view(0);
    GridModel &grid = *view->grid();
    // An empty undo stack here means any later count only measures the steps the test takes.
    EXPECT_EQ(dialog.undoStack().undoCount(), 0) << "loading is not a step";

    // From row 31 of 32: the third line of the block falls off the grid,
    // the fifth column has no column to go to.
    QGuiApplication::clipboard()->setText("5\t200\t4\tfive\textra\r\n6\t300\t5\tsix\textra\r\n7\t1\t1\tseven\r\n");
    view->selectCell(31, 1);
    press(view, QKeySequence::Paste);
    EXPECT_EQ(grid.rowTexts(31), (QStringList{"5", "200", "4", "five"}));
    EXPECT_EQ(grid.rowTexts(32), (QStringList{"6", "300", "5", "six"}));
    // The whole paste, with its dropped parts, is a single undo step.
    EXPECT_EQ(dialog.undoStack().undoCount(), 1);

    // Copy what landed and paste it at the top, over the loaded row.
    view->selectionModel()->select(QItemSelection(grid.cellIndex(31, 2), grid.cellIndex(32, 4)),
                                   QItemSelectionModel::ClearAndSelect);
    press(view, QKeySequence::Copy);
    // The 2×3 block (rows 31–32, columns 2–4) is copied with a tab between cells and a bare \n
    // between rows, and there is no newline after the last row.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("200\t4\tfive\n300\t5\tsix"));
    view->selectCell(1, 2);
    press(view, QKeySequence::Paste);
    // Pasting at column 2 writes only columns 2–4, so column 1 keeps the loaded "1" in row 1 and
    // stays empty in row 2.
    EXPECT_EQ(grid.rowTexts(1), (QStringList{"1", "200", "4", "five"}));
    EXPECT_EQ(grid.rowTexts(2), (QStringList{"", "300", "5", "six"}));

    // Steps come back in reverse order. This first Ctrl+Z takes back the second paste and the next
    // one takes back the first.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(grid.rowTexts(1), (QStringList{"1", "100", "3", "first"}));
    EXPECT_EQ(grid.rowTexts(2), (QStringList{"", "", "", ""}));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(grid.rowTexts(31), (QStringList{"", "", "", ""}));
    // Ctrl+Y redoes the first paste and Ctrl+Shift+Z then redoes the second, so both keys act as
    // redo.
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(grid.rowTexts(31), (QStringList{"5", "200", "4", "five"}));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(grid.rowTexts(1), (QStringList{"1", "200", "4", "five"}));
    // Cells dropped at the grid's edge raise no message at all.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.lastText().toStdString();
    dialog.reject();
}

// One value pasted over a 3×2 selection is written into all six cells. Row 4, outside the
// selection, stays empty.
TEST_F(Spreadsheet, ASingleValueFillsTheSelectedBlockAndRefusedCellsAreNamed)
{
    TFNodeGuard dialog(fixedSource(ws.files.nodeGuard), ws.strings, prompter);
    dialog.show();
    GridView *view = dialog.view(0);
    GridModel &grid = *view->grid();
    view->selectionModel()->select(QItemSelection(grid.cellIndex(1, 2), grid.cellIndex(3, 3)),
                                   QItemSelectionModel::ClearAndSelect);
    view->pasteText(QStringLiteral("7"));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(grid.rowTexts(r), (QStringList{"", "7", "7", ""})) << "row " << r;
    EXPECT_EQ(grid.text(4, 2), "");

    // The fourth field holds a control character. Exactly one message is expected: the
    // GridPasteLeftOut string followed by "1".
    view->selectCell(5, 1);
    view->pasteText(QStringLiteral("a\tb\tc\tline\x01"));
    EXPECT_EQ(prompter.texts(), QStringList{ws.str(Str::GridPasteLeftOut) + QStringLiteral("1")});
    dialog.reject();
}

// Answering yes confirms the deletion, so row 2 moves up into row 1. Undo puts both rows back and
// makes the changed cell current again.
TEST_F(Spreadsheet, DeleteRowIsUndoneAndEachOpeningStartsAfresh)
{
    ASSERT_TRUE(testsupport::writeAll(ws.files.nodeGuard,
                                      "<Node_Guarding><row NodeID=\"1\" GuardTime=\"1\" LifeTimeFactor=\"1\" Mnemonic=\"a\"/>"
                                      "<row NodeID=\"2\" GuardTime=\"2\" LifeTimeFactor=\"2\" Mnemonic=\"b\"/></Node_Guarding>"));
    TFNodeGuard dialog(fixedSource(ws.files.nodeGuard), ws.strings, prompter);
    dialog.show();
    GridView *view = dialog.view(0);
    view->selectCell(1, 1);
    prompter.answer(true);
    dialog.deleteRowButton()->click();
    EXPECT_EQ(view->grid()->rowTexts(1), (QStringList{"2", "2", "2", "b"}));
    view->undo();
    EXPECT_EQ(view->grid()->rowTexts(1), (QStringList{"1", "1", "1", "a"}));
    EXPECT_EQ(view->grid()->rowTexts(2), (QStringList{"2", "2", "2", "b"}));
    EXPECT_EQ(view->currentIndex(), view->grid()->cellIndex(1, 1)) << "undo shows the cell it changed";
    dialog.reject();

    // Each opening starts with nothing to undo.
    dialog.show();
    EXPECT_FALSE(dialog.undoStack().canUndo());
    dialog.reject();
}

// Four node-guarding rows "n, n, n, mn" for the block keys below.
QByteArray fourNodeGuardRows()
{
    // Row n gets n for NodeID, GuardTime and LifeTimeFactor and "mn" for Mnemonic, so every row's
    // texts are easy to predict, as in {"2","2","2","m2"}.
    QByteArray rows = "<Node_Guarding>";
    for (const char *n : {"1", "2", "3", "4"})
        rows += QByteArray("<row NodeID=\"") + n + "\" GuardTime=\"" + n + "\" LifeTimeFactor=\"" + n +
                "\" Mnemonic=\"m" + n + "\"/>";
    return rows + "</Node_Guarding>";
}

// Delete empties the whole selection as a spreadsheet does, after Ctrl+A as
// after a dragged block, and Ctrl+Z brings every cell back at once.
TEST_F(Spreadsheet, DeleteEmptiesTheSelectedCellsAsOneUndoStep)
{
    ASSERT_TRUE(testsupport::writeAll(ws.files.nodeGuard, fourNodeGuardRows()));
    TFNodeGuard dialog(fixedSource(ws.files.nodeGuard), ws.strings, prompter);
    dialog.show();
    GridView *view = dialog.view(0);
    GridModel &grid = *view->grid();

    // A block dragged over rows 2-3, columns 2-3.
    view->selectCell(2, 2);
    // selectCell makes (2, 2) current, and the select call then widens the selection to the 2×2
    // block. Delete has to act on the whole selection, not only on the current cell.
    view->selectionModel()->select(QItemSelection(grid.cellIndex(2, 2), grid.cellIndex(3, 3)),
                                   QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(grid.rowTexts(1), (QStringList{"1", "1", "1", "m1"}));
    EXPECT_EQ(grid.rowTexts(2), (QStringList{"2", "", "", "m2"}));
    EXPECT_EQ(grid.rowTexts(3), (QStringList{"3", "", "", "m3"}));
    // All four cells are emptied in one step.
    EXPECT_EQ(dialog.undoStack().undoCount(), 1);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(grid.rowTexts(2), (QStringList{"2", "2", "2", "m2"}));
    EXPECT_EQ(grid.rowTexts(3), (QStringList{"3", "3", "3", "m3"}));

    // Ctrl+A and Delete: every row.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Delete);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(grid.rowTexts(r), (QStringList{"", "", "", ""})) << "row " << r;
    EXPECT_EQ(dialog.undoStack().undoCount(), 1);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(grid.rowTexts(4), (QStringList{"4", "4", "4", "m4"}));
    dialog.reject();
}

// Delete Row on a selection of rows deletes them all after one question;
// No keeps them. One Ctrl+Z brings them back.
TEST_F(Spreadsheet, DeleteRowDeletesTheSelectedRowsAfterOneQuestion)
{
    ASSERT_TRUE(testsupport::writeAll(ws.files.nodeGuard, fourNodeGuardRows()));
    TFNodeGuard dialog(fixedSource(ws.files.nodeGuard), ws.strings, prompter);
    dialog.show();
    GridView *view = dialog.view(0);
    GridModel &grid = *view->grid();
    // Selects rows 2–3 across all four columns, with (2, 1) as the current cell.
    const auto selectRows = [&] {
        view->selectCell(2, 1);
        view->selectionModel()->select(QItemSelection(grid.cellIndex(2, 1), grid.cellIndex(3, 4)),
                                       QItemSelectionModel::ClearAndSelect);
    };

    selectRows();
    prompter.answer(false);
    dialog.deleteRowButton()->click();
    // The question gives the first and last selected rows, 2 and 3. Answering no leaves row 2 as
    // it was.
    EXPECT_EQ(prompter.texts(), QStringList{ws.str(Str::DeleteRowsQuestion).arg(2).arg(3)});
    EXPECT_EQ(grid.rowTexts(2), (QStringList{"2", "2", "2", "m2"}));

    // Clears the recorded texts so that the message count below covers only the second click.
    prompter.clear();
    selectRows();
    prompter.answer(true);
    dialog.deleteRowButton()->click();
    // Two rows take one question. Row 4 moves up to row 2 and row 3 becomes empty, so the grid
    // keeps its row count. The current row stays at 2, which now holds the former row 4.
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(grid.rowTexts(1), (QStringList{"1", "1", "1", "m1"}));
    EXPECT_EQ(grid.rowTexts(2), (QStringList{"4", "4", "4", "m4"}));
    EXPECT_EQ(grid.rowTexts(3), (QStringList{"", "", "", ""}));
    EXPECT_EQ(dialog.undoStack().undoCount(), 1);
    EXPECT_EQ(view->currentDataRow(), 2);
    view->undo();
    EXPECT_EQ(grid.rowTexts(3), (QStringList{"3", "3", "3", "m3"}));
    EXPECT_EQ(grid.rowTexts(4), (QStringList{"4", "4", "4", "m4"}));
    dialog.reject();
}

TEST_F(Spreadsheet, SelectAllIsOneUndoStep)
{
    // No file is written first, so every row loads as "N". The Select All button sets column 1 to
    // "Y" in all 127 rows in a single undo step.
    TFReStart_Devices dialog(fixedSource(ws.files.restart), ws.strings, prompter);
    dialog.show();
    GridModel &grid = *dialog.view(0)->grid();
    dialog.selectAllButton()->click();
    EXPECT_EQ(grid.text(127, 1), "Y");
    EXPECT_EQ(dialog.undoStack().undoCount(), 1);
    dialog.view(0)->undo();
    // ASSERT stops at the first row that fails instead of reporting up to 127 failures.
    for (int r = 1; r <= 127; ++r)
        ASSERT_EQ(grid.text(r, 1), "N") << "row " << r;
    dialog.reject();
}

TEST_F(Spreadsheet, ExportAndImportFromTheGridAreUndoableAndOkSaves)
{
    ASSERT_TRUE(testsupport::writeAll(ws.files.sdoServer,
                                      "<EtherNetIP_to_SDO_CANopen><SDO_Read/><SDO_Write>"
                                      "<row Index=\"0x2001\" SubIndex=\"1\" NByte=\"1\" Address_B1=\"5\" Address_B2=\"\" "
                                      "Address_B3=\"\" Address_B4=\"\" Mnemonic=\"a, b\"/></SDO_Write>"
                                      "</EtherNetIP_to_SDO_CANopen>"));
    const QByteArray original = testsupport::readAll(ws.files.sdoServer);
    TFSet_SDO_Server_Access dialog(fixedSource(ws.files.sdoServer), ws.strings, prompter);
    QStringList asked;
    // The chooser logs whether it was asked to save or open, together with the suggested file
    // name, and always returns write.csv in the temporary folder. Export and import therefore
    // share one file.
    dialog.setCsvPathChooser([&](bool save, const QString &suggested, QChar *) {
        asked << QStringLiteral("%1 %2").arg(save ? "save" : "open", QFileInfo(suggested).fileName());
        return QDir(m_dir.path()).filePath(QStringLiteral("write.csv"));
    });
    // The body drives the dialog and ends it with OK. The returned result is checked after it.
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        // The context menu of the second grid: export, then import.
        GridView *view = dialog.view(1);
        QAction *exportAction = nullptr;
        QAction *importAction = nullptr;
        // The export and import entries are found among the grid's actions by their text in the
        // current language.
        for (QAction *a : view->actions()) {
            if (a->text() == ws.str(Str::GridExportCsv))
                exportAction = a;
            if (a->text() == ws.str(Str::GridImportCsv))
                importAction = a;
        }
        ASSERT_NE(exportAction, nullptr);
        ASSERT_NE(importAction, nullptr);
        exportAction->trigger();
        // The export writes a header line of column names with CRLF line ends. Empty fields stay
        // empty, and the Mnemonic "a, b" is quoted because it contains the comma separator.
        EXPECT_EQ(testsupport::readAll(QDir(m_dir.path()).filePath("write.csv")),
                  QByteArray("Index,SubIndex,NByte,Address_B1,Address_B2,Address_B3,Address_B4,Mnemonic\r\n"
                             "0x2001,1,1,5,,,,\"a, b\"\r\n"));

        ASSERT_TRUE(testsupport::writeAll(QDir(m_dir.path()).filePath("write.csv"),
                                          "Index,SubIndex,NByte,Address_B1,Address_B2,Address_B3,Address_B4,Mnemonic\r\n"
                                          "0x3000,2,2,7,8,,,new\r\n0x3001,0,1,9,,,,\r\n"));
        // Switching to the first tab first shows that importing switches to the tab of the grid it
        // fills, which is index 1.
        dialog.setCurrentList(0);
        importAction->trigger();
        EXPECT_EQ(dialog.tabs()->currentIndex(), 1) << "the imported grid is shown";
        EXPECT_EQ(view->grid()->rowTexts(2), (QStringList{"0x3001", "0", "1", "9", "", "", "", ""}));
        // One undo takes back the whole import: row 1 gets its loaded values back and row 2 is
        // empty again. Redo then reapplies the import so the later checks see 0x3000.
        view->undo();
        EXPECT_EQ(view->grid()->rowTexts(1), (QStringList{"0x2001", "1", "1", "5", "", "", "", "a, b"}));
        EXPECT_EQ(view->grid()->rowTexts(2), (QStringList{"", "", "", "", "", "", "", ""}));
        view->redo();

        // A malformed file changes nothing and says where.
        ASSERT_TRUE(testsupport::writeAll(QDir(m_dir.path()).filePath("write.csv"), "Index,SubIndex\r\n"));
        // The header lacks NByte, so the import returns false and reports the line and column. The
        // grid keeps the rows of the previous import.
        EXPECT_FALSE(dialog.importCsv(1, QDir(m_dir.path()).filePath("write.csv")));
        EXPECT_TRUE(prompter.lastText().endsWith(QStringLiteral("line 1: column \"NByte\" is missing")))
            << prompter.lastText().toStdString();
        EXPECT_EQ(view->grid()->rowTexts(1), (QStringList{"0x3000", "2", "2", "7", "8", "", "", "new"}));
        dialog.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted) << prompter.lastText().toStdString();
    // Save and open are offered the same suggested name.
    EXPECT_EQ(asked, (QStringList{"save SDO_Server_CANopen_SDO_Write.csv", "open SDO_Server_CANopen_SDO_Write.csv"}));
    const QByteArray saved = testsupport::readAll(ws.files.sdoServer);
    EXPECT_NE(saved, original);
    // OK writes the imported rows back to the project file as XML attributes.
    EXPECT_TRUE(saved.contains("<row Index=\"0x3001\" SubIndex=\"0\" NByte=\"1\" Address_B1=\"9\"")) << saved.toStdString();
}

TEST_F(Spreadsheet, ASemicolonFileFromAGermanSpreadsheetIsReadAndTheSeparatorNamed)
{
    QString language = QStringLiteral("Deutsch");
    // loadLanguage takes the language by reference. The assert below checks that "Deutsch" was
    // kept and not replaced.
    ws.strings.loadLanguage(QStringLiteral(TESSEL_BINARY_DIR "/share/tessel/LANGUAGE"), language);
    ASSERT_EQ(language, QStringLiteral("Deutsch"));
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("guard.csv"));
    ASSERT_TRUE(testsupport::writeAll(path, "NodeID;GuardTime;LifeTimeFactor;Mnemonic\r\n"
                                            "1;100;3;\"a;b\"\r\n2;200;4;c,d\r\n"));
    TFNodeGuard dialog(fixedSource(ws.files.nodeGuard), ws.strings, prompter);
    dialog.show();
    ASSERT_TRUE(dialog.importCsv(0, path)) << prompter.lastText().toStdString();
    EXPECT_EQ(dialog.view(0)->grid()->rowTexts(1), (QStringList{"1", "100", "3", "a;b"}));
    EXPECT_EQ(dialog.view(0)->grid()->rowTexts(2), (QStringList{"2", "200", "4", "c,d"}));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("guard.csv wurde gelesen, Trennzeichen zwischen den Feldern: "
                                                  "Semikolon (;)."));

    // Errors come in the chosen language too.
    ASSERT_TRUE(testsupport::writeAll(path, "NodeID;GuardTime\r\n"));
    EXPECT_FALSE(dialog.importCsv(0, path));
    EXPECT_TRUE(prompter.lastText().endsWith(QStringLiteral("Zeile 1: Spalte \"LifeTimeFactor\" fehlt")))
        << prompter.lastText().toStdString();

    // Export keeps the comma unless the user picks another separator.
    const QString out = QDir(m_dir.path()).filePath(QStringLiteral("out.csv"));
    // The chooser receives the separator preset to the comma, overwrites it with the loop's value,
    // and the exported header line has to use that value.
    for (const QChar separator : {u',', u';'}) {
        dialog.setCsvPathChooser([&](bool save, const QString &, QChar *chosen) {
            EXPECT_TRUE(save);
            EXPECT_EQ(*chosen, u',') << "the comma is offered first";
            *chosen = separator;
            return out;
        });
        for (QAction *a : dialog.view(0)->actions())
            if (a->text() == ws.str(Str::GridExportCsv))
                a->trigger();
        EXPECT_TRUE(testsupport::readAll(out).startsWith(
            QStringLiteral("NodeID%1GuardTime%1LifeTimeFactor%1Mnemonic\r\n").arg(separator).toUtf8()));
    }
    dialog.reject();
}

TEST_F(Spreadsheet, CanopenHeadersCarryHints)
{
    // The dialog is not shown: header tooltips exist from construction. Column 4 is checked for
    // its exact hint text.
    TFSet_SDO_Server_Access dialog(fixedSource(ws.files.sdoServer), ws.strings, prompter);
    const GridModel &grid = *dialog.view(0)->grid();
    for (int c = 1; c <= 7; ++c) // the Mnemonic column (8) is free text and has none
        EXPECT_FALSE(grid.headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty()) << "column " << c;
    EXPECT_EQ(grid.headerData(4, Qt::Horizontal, Qt::ToolTipRole).toString(), ws.str(Str::HintByteAddress));
}

} // namespace
