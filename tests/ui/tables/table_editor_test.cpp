// The table editor's questions and notes, driven through the node-guarding
// and SNMP editors: rows after a table's end, rows a file holds beyond the
// grid, Escape with unsaved edits, and the keyboard after a question.
#include "UiTestSupport.h"
#include "core/base/Prompter.h"
#include "core/project/Workspace.h"
#include "core/snmp/SnmpTable.h"
#include "core/tables/GridModel.h"
#include "ui/canopen/NodeGuardDialog.h"
#include "ui/snmp/SnmpTrapDialog.h"
#include "ui/widgets/GridView.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray nodeGuardRows(int first, int last)
{
    QByteArray rows;
    for (int i = first; i <= last; ++i)
        rows += "<row NodeID=\"" + QByteArray::number(i) + "\" GuardTime=\"100\" LifeTimeFactor=\"3\" Mnemonic=\"m" +
                QByteArray::number(i) + "\"/>";
    return rows;
}

QByteArray nodeGuardFile(int rows)
{
    return "<Node_Guarding>" + nodeGuardRows(1, rows) + "</Node_Guarding>";
}

class TableEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body runs, so no test goes on to work in a
        // folder that was never made.
        ASSERT_TRUE(m_dir.isValid());
        // The editors get their file's path: the project is just a folder.
        ws.projectFolder = m_dir.path();
        // nodeGuard below is built before SetUp runs, which is why it is handed a lambda: the path
        // is read from ws.files each time it is needed, after this line has set it.
        ws.files = ProjectFiles::inFolder(ws.projectFolder);
    }

    // Reads the saved file back from disk with the dialog's schema rather than asking the dialog,
    // so it shows what was really written; column 1 of grid 0 for rows 1 to contentRows(0) is
    // joined with commas, e.g. "1,2,3" for three saved rows.
    QString savedNodeIds() const
    {
        TableFile t(nodeGuard.table().schema());
        t.load(ws.files.nodeGuard);
        QStringList ids;
        for (int r = 1; r <= t.contentRows(0); ++r)
            ids << t.grid(0).text(r, 1);
        return ids.join(u',');
    }

    // Sends Escape where a user's key would go, the focused child or else the dialog itself, then
    // runs pending events so the dialog has reacted before the test checks it.
    void pressEscape(QDialog *d)
    {
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_dir;
    Workspace ws;
    // Records every message shown; where a test marks a click as No, no answer(true) was set
    // before that click.
    ScriptedPrompter prompter;
    // Gets its file path lazily through the lambda and shows its messages through prompter.
    TFNodeGuard nodeGuard{[this] { return ws.files.nodeGuard; }, ws.strings, prompter};
};

// Row 4 left empty ends the table at row 3, so the filled row 5 lies after the end. The first OK
// asks; No leaves the dialog open, the file untouched, row 5 kept and the cursor on it. The second
// OK, answered Yes, saves only rows 1 to 3.
TEST_F(TableEditor, OkAsksBeforeRowsAfterTheTablesEndAreDropped)
{
    const QByteArray original = "<Node_Guarding>" + nodeGuardRows(1, 3) + "</Node_Guarding>";
    ASSERT_TRUE(testsupport::writeAll(ws.files.nodeGuard, original));
    // runModal runs the lambda while the dialog is shown modally and returns the dialog's result
    // code.
    const int result = testsupport::runModal(&nodeGuard, [&](QDialog *) {
        GridModel &g = nodeGuard.table().grid(0);
        // Row 4 stays empty; row 5 is filled.
        g.setRowTexts(5, {"5", "100", "3", "five"});
        nodeGuard.okButton()->click(); // No
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Question);
        // The question is the note, then the table's name with the offending row numbers on a line
        // of their own, then the question itself.
        EXPECT_EQ(prompter.lastText(), ws.str(Str::RowsAfterEndNotSaved) + QStringLiteral("\nNode Guarding Access: 5\n") +
                                           ws.str(Str::SaveWithoutThoseRows));
        EXPECT_TRUE(nodeGuard.isVisible());
        EXPECT_EQ(testsupport::readAll(ws.files.nodeGuard), original);
        EXPECT_EQ(g.rowTexts(5), QStringList({"5", "100", "3", "five"}));
        EXPECT_EQ(nodeGuard.focusWidget(), nodeGuard.view(0));
        EXPECT_EQ(nodeGuard.view(0)->currentDataRow(), 5);

        // Set before the click, so the second question gets Yes.
        prompter.answer(true);
        nodeGuard.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(savedNodeIds(), QStringLiteral("1,2,3"));
}

TEST_F(TableEditor, InsertRowThatPushesARowPastTheEndIsNotSavedSilently)
{
    // 31 rows leave row 32 empty; inserting at row 31 moves row 31 down to 32 and leaves 31 blank,
    // so row 32 ends up after the table's end and OK must name it.
    ASSERT_TRUE(testsupport::writeAll(ws.files.nodeGuard, nodeGuardFile(31)));
    testsupport::runModal(&nodeGuard, [&](QDialog *) {
        nodeGuard.view(0)->selectCell(31, 1);
        nodeGuard.insertRowButton()->click(); // row 32 was empty: no question
        EXPECT_TRUE(prompter.messages().isEmpty());
        nodeGuard.okButton()->click(); // No
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("Node Guarding Access: 32")));
        EXPECT_TRUE(nodeGuard.isVisible());
        // Cancel after the No, so nothing is saved and the file keeps its 31 rows.
        nodeGuard.cancelButton()->click();
    });
    EXPECT_EQ(testsupport::readAll(ws.files.nodeGuard), nodeGuardFile(31));
}

// No file is written first, so the dialog starts empty; one row with an empty mnemonic is enough
// to save, and nothing is asked.
TEST_F(TableEditor, TableWithoutRowsAfterItsEndSavesWithoutAQuestion)
{
    const int result = testsupport::runModal(&nodeGuard, [&](QDialog *) {
        nodeGuard.table().grid(0).setRowTexts(1, {"1", "100", "3", ""});
        nodeGuard.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(savedNodeIds(), QStringLiteral("1"));
}

// Of 35 rows in the file the grid takes 32; the warning on opening names rows 33 to 35, and OK
// then writes back only the 32 rows shown.
TEST_F(TableEditor, RowsBeyondTheGridAreNamedWhenTheFileOpens)
{
    ASSERT_TRUE(testsupport::writeAll(ws.files.nodeGuard, nodeGuardFile(35)));
    const int result = testsupport::runModal(&nodeGuard, [&](QDialog *) {
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Warning);
        EXPECT_EQ(prompter.lastText(), ws.str(Str::RowsNotShownNote) +
                                           QStringLiteral("\nNode Guarding Access: rows 33 to 35 of the file"));
        EXPECT_EQ(nodeGuard.table().grid(0).text(32, 1), QStringLiteral("32"));
        nodeGuard.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(savedNodeIds().split(u',').size(), 32);

    // A file that fits says nothing.
    prompter.clear();
    // The file just saved holds 32 rows, so this second open fits the grid.
    testsupport::runModal(&nodeGuard, [&](QDialog *) { EXPECT_TRUE(prompter.messages().isEmpty()); });
}

// Escape asks only when the grid differs from what was loaded. Setting row 2's mnemonic back to
// its loaded m2 counts as no change, so what matters is the content, not whether an edit happened.
TEST_F(TableEditor, EscapeAsksOnlyWhenThereAreUnsavedChanges)
{
    const QByteArray original = nodeGuardFile(2);
    ASSERT_TRUE(testsupport::writeAll(ws.files.nodeGuard, original));

    // Unchanged: Escape closes at once.
    int result = testsupport::runModal(&nodeGuard, [&](QDialog *d) { pressEscape(d); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(prompter.messages().isEmpty());

    // Changed: Escape asks; No keeps the dialog and the edits.
    bool stayed = false;
    result = testsupport::runModal(&nodeGuard, [&](QDialog *d) {
        nodeGuard.table().grid(0).setText(2, 4, QStringLiteral("edited"));
        pressEscape(d); // No
        stayed = nodeGuard.isVisible();
        EXPECT_EQ(nodeGuard.table().grid(0).text(2, 4), QStringLiteral("edited"));
        EXPECT_EQ(nodeGuard.focusWidget(), nodeGuard.view(0));
        prompter.answer(true);
        pressEscape(d); // Yes
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, QDialog::Rejected);
    // Both Escapes with edits, the one answered No and the one answered Yes, asked the same
    // question.
    EXPECT_EQ(prompter.texts(), QStringList({ws.strAt(187), ws.strAt(187)}));
    EXPECT_EQ(testsupport::readAll(ws.files.nodeGuard), original);

    // An edit undone by hand is no change; Cancel never asks.
    prompter.clear();
    result = testsupport::runModal(&nodeGuard, [&](QDialog *d) {
        nodeGuard.table().grid(0).setText(2, 4, QStringLiteral("x"));
        nodeGuard.table().grid(0).setText(2, 4, QStringLiteral("m2"));
        pressEscape(d);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    result = testsupport::runModal(&nodeGuard, [&](QDialog *) {
        nodeGuard.table().grid(0).setText(2, 4, QStringLiteral("x"));
        nodeGuard.cancelButton()->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(TableEditor, FocusReturnsToTheGridAfterANoToARowQuestion)
{
    // 32 rows fill the grid. Each button is clicked with focus on the button itself and asks a
    // question answered No, so row 3 still holds 3, focus is back on the grid, and two questions
    // are counted in all.
    ASSERT_TRUE(testsupport::writeAll(ws.files.nodeGuard, nodeGuardFile(32)));
    testsupport::runModal(&nodeGuard, [&](QDialog *) {
        GridView *v = nodeGuard.view(0);
        for (QPushButton *b : {nodeGuard.deleteRowButton(), nodeGuard.insertRowButton()}) {
            SCOPED_TRACE(b->objectName().toStdString());
            v->selectCell(3, 2);
            b->setFocus();
            b->click(); // the question is answered No
            EXPECT_EQ(nodeGuard.focusWidget(), v);
            EXPECT_EQ(nodeGuard.table().grid(0).text(3, 1), QStringLiteral("3"));
        }
        EXPECT_EQ(prompter.messages().size(), 2);
        nodeGuard.cancelButton()->click();
    });
}

// Data columns start at 1: Home and Left stop at column 1, Shift+Tab from (3, 1) goes to row 2's
// last column 4, and Ctrl+Home goes to (1, 1) with that cell selected.
TEST_F(TableEditor, HomeAndShiftTabStayOnDataColumns)
{
    testsupport::runModal(&nodeGuard, [&](QDialog *) {
        GridView *v = nodeGuard.view(0);
        v->selectCell(3, 3);
        QTest::keyClick(v, Qt::Key_Home);
        EXPECT_EQ(std::pair(v->currentDataRow(), v->currentColumn()), std::pair(3, 1));
        QTest::keyClick(v, Qt::Key_Left);
        EXPECT_EQ(std::pair(v->currentDataRow(), v->currentColumn()), std::pair(3, 1));
        QTest::keyClick(v, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(std::pair(v->currentDataRow(), v->currentColumn()), std::pair(2, 4));
        QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(std::pair(v->currentDataRow(), v->currentColumn()), std::pair(1, 1));
        EXPECT_TRUE(v->selectionModel()->isSelected(v->currentIndex()));
        nodeGuard.cancelButton()->click();
    });
}

// The SNMP dialog with Enter moving to the next field: Return on a row's Mnemonic cell goes to the
// next row's first field and scrolls no further than needed to show it.
TEST_F(TableEditor, EnterMoveScrollsOnlyAsFarAsNeeded)
{
    TFSNMP_Trap_Access snmpDialog(fixedSource(ws.files.snmpTrap), ws.strings, prompter);
    snmpDialog.setGridOptions({.enterJumpsToNextField = true});
    testsupport::runModal(&snmpDialog, [&](QDialog *) {
        GridView *v = snmpDialog.view(0);
        QScrollBar *bar = v->verticalScrollBar();
        // Row 3's last column to row 4's first: row 4 is in view already.
        v->setCurrentIndex(v->grid()->cellIndex(3, snmp::rd::Mnemonic));
        // Scrolled to the top so the scroll that Return causes is measured from 0.
        bar->setValue(0);
        QTest::keyClick(v, Qt::Key_Return);
        EXPECT_EQ(v->currentDataRow(), 4);
        EXPECT_EQ(bar->value(), 0);
        // From the last row in view, the next row comes just into view.
        const int lastShown = v->rowAt(v->viewport()->height() - 1) + 1;
        v->setCurrentIndex(v->grid()->cellIndex(lastShown, snmp::rd::Mnemonic));
        bar->setValue(0);
        QTest::keyClick(v, Qt::Key_Return);
        EXPECT_EQ(v->currentDataRow(), lastShown + 1);
        EXPECT_GE(bar->value(), 1);
        EXPECT_LE(bar->value(), 2);
        snmpDialog.cancelButton()->click();
    });
}

} // namespace
