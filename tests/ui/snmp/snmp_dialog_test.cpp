/*
 * Drives the SNMP trap dialog through its two grids the way a user would, and checks what ends up
 * in the trap file. The fixture points a workspace at a fresh temporary folder and builds the
 * dialog with a lambda that returns the trap file path, so the dialog sees the path set in SetUp
 * and reads the file only when it is run. Each test runs the dialog with testsupport::runModal and
 * acts inside the callback. List 0 is the read grid with rd columns and list 1 the write grid with
 * wr columns; grid rows count from 1, with the running number in column 0. The ScriptedPrompter
 * records every message, so tests compare lastText with string-table entries and call answer(true)
 * to take the Yes path.
 */
#include "UiTestSupport.h"
#include "core/project/Workspace.h"
#include "core/tables/GridModel.h"
#include "ui/widgets/GridView.h"
#include "core/base/Prompter.h"
#include "core/snmp/SnmpTable.h"
#include "ui/snmp/SnmpTrapDialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace snmp;

namespace {

// Each test gets its own temporary folder, workspace, prompter and dialog, so no file or answer
// carries over from one test to the next.
class SnmpDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a valid temporary folder the path below would be meaningless, so the test stops
        // here.
        ASSERT_TRUE(dir.isValid());
        ws.projectFolder = dir.path();
        // The file does not exist until the dialog saves, which lets tests prove that nothing was
        // written by checking that it is still absent.
        ws.files.snmpTrap = dir.filePath(QString::fromLatin1(kFileName));
    }

    // The list index picks the grid: 0 for read, 1 for write.
    GridView *view(int list) { return dialog.view(list); }
    GridModel &grid(int list) { return dialog.table().grid(list); }

    // Opens the cell's own editor, as a double click does, and lets `fill`
    // work on it; the edit is then committed like Enter would.
    template <typename Editor>
    void editCell(int list, int row, int column, const std::function<void(Editor *)> &fill)
    {
        // The list's tab is shown first, so the edit happens on the grid a user would be looking
        // at.
        dialog.setCurrentList(list);
        GridView *v = view(list);
        v->selectCell(row, column);
        // indexWidget then finds the editor that edit() just opened; a failed cast means the cell
        // has no editor of the expected kind.
        v->edit(grid(list).cellIndex(row, column));
        auto *editor = qobject_cast<Editor *>(v->indexWidget(grid(list).cellIndex(row, column)));
        // An ASSERT here returns only from editCell: fill and the commit are skipped, and the
        // calling test carries on with the failure recorded.
        ASSERT_NE(editor, nullptr) << "no editor at row " << row << " column " << column;
        fill(editor);
        v->commitOpenEditor();
    }

    void type(int list, int row, int column, const QString &text)
    {
        // Selecting all first makes the typed text replace the cell's value instead of being
        // appended to it.
        editCell<QLineEdit>(list, row, column, [&](QLineEdit *e) {
            e->selectAll();
            QTest::keyClicks(e, text);
        });
    }

    void typeCombo(int list, int row, int column, const QString &text)
    {
        editCell<QComboBox>(list, row, column, [&](QComboBox *b) {
            // typeCombo needs an editable combo and choose needs a fixed one, so using the wrong
            // helper for a column fails at once.
            ASSERT_TRUE(b->isEditable());
            b->lineEdit()->selectAll();
            QTest::keyClicks(b->lineEdit(), text);
        });
    }

    void choose(int list, int row, int column, const QString &item)
    {
        editCell<QComboBox>(list, row, column, [&](QComboBox *b) {
            ASSERT_FALSE(b->isEditable());
            const int i = b->findText(item);
            // findText gives -1 when the item is not offered, and the assertion then names the
            // missing item.
            ASSERT_GE(i, 0) << item.toStdString();
            b->setCurrentIndex(i);
        });
    }

    // Check boxes are toggled by a real click at the cell's centre, without opening an editor.
    void clickCheckBox(int list, int row, int column)
    {
        dialog.setCurrentList(list);
        GridView *v = view(list);
        // Scrolling first keeps the click inside the viewport; visualRect of a cell that is
        // scrolled out of view would lie outside it.
        v->scrollTo(grid(list).cellIndex(row, column));
        const QRect r = v->visualRect(grid(list).cellIndex(row, column));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Collects column 0 of rows 1 to rows. Disabled rows show an empty number and the others count
    // on, e.g. {"1", "", "2"} once row 2 is disabled.
    QStringList numbers(int list, int rows)
    {
        QStringList out;
        for (int r = 1; r <= rows; ++r)
            out << grid(list).text(r, 0);
        return out;
    }

    // Fills every column a read row needs to pass the check on OK, leaving the check boxes as they
    // are; only the description is passed in, so each row can get its own.
    void fillReadRow(int row, const QString &description)
    {
        typeCombo(0, row, rd::CommunityName, QStringLiteral("public"));
        choose(0, row, rd::Type, QStringLiteral("Int"));
        choose(0, row, rd::Position, QStringLiteral("10"));
        choose(0, row, rd::StartBit, QStringLiteral("0"));
        type(0, row, rd::NumBits, QStringLiteral("16"));
        type(0, row, rd::Description, description);
        type(0, row, rd::IpAddress, QStringLiteral("10.0.0.1"));
        choose(0, row, rd::Conversion, QStringLiteral("None"));
    }

    QTemporaryDir dir;
    Workspace ws;
    ScriptedPrompter prompter;
    // Declared after ws and prompter, so both exist when the dialog is built; the lambda reads the
    // path on each call and so sees what SetUp stored.
    TFSNMP_Trap_Access dialog{[this] { return ws.files.snmpTrap; }, ws.strings, prompter};
};

TEST_F(SnmpDialog, FilledRowsAreCheckedAndSavedOnOk)
{
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        // The dialog opens on the read tab, and its three default rows are all enabled and
        // numbered.
        EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
        EXPECT_EQ(numbers(0, 3), (QStringList{"1", "2", "3"}));

        // Row 1: every editor of the read grid.
        typeCombo(0, 1, rd::CommunityName, QStringLiteral("Private"));
        choose(0, 1, rd::Type, QStringLiteral("String"));
        clickCheckBox(0, 1, rd::OnChange);
        clickCheckBox(0, 1, rd::OnTimer);
        type(0, 1, rd::Time, QStringLiteral("1000"));
        choose(0, 1, rd::Position, QStringLiteral("1023"));
        choose(0, 1, rd::StartBit, QStringLiteral("0"));
        type(0, 1, rd::NumBits, QStringLiteral("16"));
        type(0, 1, rd::Description, QStringLiteral("temperatureOfOil")); // cut at 15
        type(0, 1, rd::IpAddress, QStringLiteral("192.168.1.125"));
        choose(0, 1, rd::Conversion, QStringLiteral("Float * 100"));
        type(0, 1, rd::Mnemonic, QStringLiteral("oil & water"));
        // Row 2 disabled: kept in the file, not checked, not numbered.
        typeCombo(0, 2, rd::CommunityName, QStringLiteral("x"));
        clickCheckBox(0, 2, rd::Enable);
        // Disabling row 2 takes its number away, and row 3 moves up to 2.
        EXPECT_EQ(numbers(0, 3), (QStringList{"1", "", "2"}));
        fillReadRow(3, QStringLiteral("temp3"));

        // The write grid is edited in place the same way.
        typeCombo(1, 1, wr::CommunityName, QStringLiteral("Public"));
        choose(1, 1, wr::Type, QStringLiteral("Int"));
        choose(1, 1, wr::Position, QStringLiteral("5"));
        choose(1, 1, wr::StartBit, QStringLiteral("3"));
        type(1, 1, wr::NumBits, QStringLiteral("64"));
        type(1, 1, wr::Description, QStringLiteral("setpoint"));
        choose(1, 1, wr::Conversion, QStringLiteral("Int * 10"));

        dialog.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // An empty message list means the check on OK passed without a word.
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();

    // The expected table starts from resetTable and changes only the edited rows, so any other
    // difference in the written file breaks the equality.
    Table expected = resetTable();
    // The empty fifth field is the hidden On CMD column, which lies between On Change and On
    // Timer.
    expected.read[0] = Row{"1", "Y", "Private", "String", "Y", "", "Y", "1000", "1023", "0", "16",
                           "temperatureOfOi", "192.168.1.125", "Float * 100", "oil & water"};
    expected.read[1][rd::Enable] = QStringLiteral("N");
    expected.read[1][rd::CommunityName] = QStringLiteral("x");
    expected.read[2] = Row{"", "Y", "public", "Int", "", "", "", "", "10", "0", "16", "temp3", "10.0.0.1",
                           "None", ""};
    expected.write[0] = Row{"", "Y", "Public", "Int", "5", "3", "64", "setpoint", "Int * 10", ""};
    // Both sides are compared as std::string, so gtest prints the two texts in full when they
    // differ.
    EXPECT_EQ(testsupport::readAll(ws.files.snmpTrap).toStdString(), serialize(expected).toStdString());
}

TEST_F(SnmpDialog, FailedCheckShowsMessageSelectsCellAndWritesNothing)
{
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        fillReadRow(1, QStringLiteral("temp1"));
        fillReadRow(2, QStringLiteral("Temp2"));
        dialog.okButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        // The message is two string-table entries with the data row number between them.
        EXPECT_EQ(prompter.lastText(), ws.strAt(1060) + QStringLiteral("2") + ws.strAt(1077));
        // The failing cell is selected: row 2, the Description column.
        EXPECT_EQ(view(0)->currentDataRow(), 2);
        EXPECT_EQ(view(0)->currentColumn(), int(rd::Description));
        EXPECT_FALSE(QFileInfo::exists(ws.files.snmpTrap));

        // The same description in the write grid: the later row is shown.
        type(0, 2, rd::Description, QStringLiteral("temp2"));
        typeCombo(1, 1, wr::CommunityName, QStringLiteral("private"));
        choose(1, 1, wr::Type, QStringLiteral("Int"));
        choose(1, 1, wr::Position, QStringLiteral("0"));
        choose(1, 1, wr::StartBit, QStringLiteral("0"));
        type(1, 1, wr::NumBits, QStringLiteral("8"));
        type(1, 1, wr::Description, QStringLiteral("temp1"));
        dialog.okButton()->click(); // a new row has no conversion yet
        EXPECT_EQ(prompter.lastText(), ws.strAt(1060) + QStringLiteral("1") + ws.strAt(1086));
        choose(1, 1, wr::Conversion, QStringLiteral("None"));
        // Starting from the read tab shows that the check switches tabs itself to reach the later
        // of the two equal descriptions, row 1 of the write grid.
        dialog.setCurrentList(0);
        dialog.okButton()->click();
        EXPECT_EQ(prompter.lastText(), ws.strAt(1080));
        EXPECT_EQ(dialog.currentList(), 1);
        EXPECT_EQ(view(1)->currentColumn(), int(wr::Description));
        EXPECT_FALSE(QFileInfo::exists(ws.files.snmpTrap));
        // Cancel ends the run with Rejected, after both failed checks left the file unwritten.
        dialog.cancelButton()->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(ws.files.snmpTrap));
}

TEST_F(SnmpDialog, RowOperationsMoveWholeRowsAndRenumber)
{
    testsupport::runModal(&dialog, [&](QDialog *) {
        fillReadRow(1, QStringLiteral("temp1"));
        // The hidden column has no visible cell to edit, so its text is set in the model directly.
        grid(0).setText(1, rd::OnCommand, QStringLiteral("Y")); // hidden column
        fillReadRow(2, QStringLiteral("temp2"));
        clickCheckBox(0, 2, rd::Enable);

        // Insert Row at row 1: both rows move down, hidden cell included.
        view(0)->selectCell(1, rd::Type);
        // The new row goes in at the selected row; the rows from there on move down by one.
        dialog.insertRowButton()->click();
        EXPECT_EQ(grid(0).text(1, rd::CommunityName), QString());
        EXPECT_EQ(grid(0).text(2, rd::Description), QStringLiteral("temp1"));
        EXPECT_EQ(grid(0).text(2, rd::OnCommand), QStringLiteral("Y"));
        EXPECT_EQ(grid(0).text(3, rd::Enable), QStringLiteral("N"));
        // The inserted row is blank and, unlike the default rows, has no number.
        EXPECT_EQ(numbers(0, 4), (QStringList{"", "1", "", "2"}));

        // A last row in use is not pushed out without a Yes.
        grid(0).setText(256, rd::CommunityName, QStringLiteral("last"));
        view(0)->selectCell(1, rd::Type);
        dialog.insertRowButton()->click();
        EXPECT_EQ(prompter.lastText(), ws.strAt(2006));
        EXPECT_EQ(grid(0).text(2, rd::Description), QStringLiteral("temp1"));
        EXPECT_EQ(grid(0).text(256, rd::CommunityName), QStringLiteral("last"));
        // Row 256 is emptied again so the later row operations do not ask about it.
        grid(0).setText(256, rd::CommunityName, QString());

        // Delete Row asks with the row number; No keeps the row.
        view(0)->selectCell(1, rd::Type);
        dialog.deleteRowButton()->click();
        // The question ends with the row's number, here 1.
        EXPECT_EQ(prompter.lastText(), ws.strAt(1075) + QStringLiteral("1"));
        EXPECT_EQ(grid(0).text(2, rd::Description), QStringLiteral("temp1"));
        // From here the prompter answers Yes, so the repeated Delete removes the row and the rows
        // below move up.
        prompter.answer(true);
        dialog.deleteRowButton()->click();
        EXPECT_EQ(grid(0).text(1, rd::Description), QStringLiteral("temp1"));
        EXPECT_EQ(grid(0).text(1, rd::OnCommand), QStringLiteral("Y"));
        EXPECT_EQ(numbers(0, 3), (QStringList{"1", "", "2"}));

        // Copy row 1, paste into the empty row 3: nothing asked.
        prompter.clear();
        view(0)->selectCell(1, rd::Type);
        dialog.copyRowButton()->click();
        view(0)->selectCell(3, rd::Type);
        dialog.pasteRowButton()->click();
        EXPECT_TRUE(prompter.messages().isEmpty());
        // rowTexts compares every column, the hidden On CMD cell included.
        EXPECT_EQ(grid(0).rowTexts(3), grid(0).rowTexts(1));
        EXPECT_EQ(numbers(0, 3), (QStringList{"1", "", "2"}));

        // Pasting over a row in use asks first; No changes nothing.
        view(0)->selectCell(2, rd::Type);
        const QStringList before = grid(0).rowTexts(2);
        dialog.pasteRowButton()->click();
        EXPECT_EQ(prompter.lastText(), ws.strAt(1100));
        EXPECT_EQ(grid(0).rowTexts(2), before);

        // A read row cannot be pasted into the write grid.
        dialog.setCurrentList(1);
        view(1)->selectCell(1, wr::Type);
        dialog.pasteRowButton()->click();
        EXPECT_EQ(prompter.lastText(), ws.strAt(1102));
        EXPECT_EQ(grid(1).text(1, wr::CommunityName), QString());
        dialog.cancelButton()->click();
    });
    EXPECT_FALSE(QFileInfo::exists(ws.files.snmpTrap));
}

TEST_F(SnmpDialog, FileIsLoadedWithDefaultsAndHintsSitOnHeadersOnly)
{
    // Row 1 is disabled with a lowercase "n", row 2 gives only a community name, and the single
    // write row is disabled.
    ASSERT_TRUE(testsupport::writeAll(ws.files.snmpTrap,
                                      "<SNMP_Trap><SNMP_Trap_Read><row Community_Name=\"public\" Enable=\"n\"/>"
                                      "<row Community_Name=\"p2\"/></SNMP_Trap_Read>"
                                      "<SNMP_Trap_Write><row Enable=\"N\" Community_Name=\"w\"/>"
                                      "</SNMP_Trap_Write></SNMP_Trap>"));
    testsupport::runModal(&dialog, [&](QDialog *) {
        // The lowercase "n" disables row 1 just as "N" would, and the rows after it are numbered
        // from 1.
        EXPECT_EQ(numbers(0, 3), (QStringList{"", "1", "2"}));
        EXPECT_EQ(numbers(1, 2), (QStringList{"", "1"}));
        // Attributes absent from the file take their defaults, here N for On Timer and None for
        // Conversion.
        EXPECT_EQ(grid(0).text(2, rd::OnTimer), QStringLiteral("N"));
        EXPECT_EQ(grid(0).text(2, rd::Conversion), QStringLiteral("None"));
        EXPECT_TRUE(view(0)->isColumnHidden(rd::OnCommand));
        EXPECT_EQ(view(0)->columnWidth(rd::Mnemonic) >= 180, true);
        EXPECT_EQ(view(1)->columnWidth(wr::Mnemonic) >= 500, true);

        const QAbstractItemModel *m = view(0)->model();
        EXPECT_EQ(m->headerData(rd::Enable, Qt::Horizontal, Qt::ToolTipRole).toString(), ws.strAt(1039));
        EXPECT_EQ(m->headerData(rd::Conversion, Qt::Horizontal, Qt::ToolTipRole).toString(), ws.strAt(1083));
        EXPECT_EQ(m->headerData(rd::Mnemonic, Qt::Horizontal, Qt::ToolTipRole).toString(), ws.strAt(1051));
        EXPECT_EQ(view(1)->model()->headerData(wr::Conversion, Qt::Horizontal, Qt::ToolTipRole).toString(),
                  ws.strAt(1084));
        // Data cells give no tooltip; the hints belong to the headers alone.
        EXPECT_FALSE(m->index(1, rd::Description).data(Qt::ToolTipRole).isValid());
        dialog.cancelButton()->click();
    });
}

TEST_F(SnmpDialog, BoxesShowWhatTheTableReadsWhateverTheCase)
{
    ASSERT_TRUE(testsupport::writeAll(ws.files.snmpTrap,
                                      "<SNMP_Trap><SNMP_Trap_Read>"
                                      "<row Community_Name=\"a\" Enable=\"y\" On_Timer=\"y\"/>"
                                      "<row Community_Name=\"b\" Enable=\"n\"/>"
                                      "<row Community_Name=\"c\" Enable=\"Y\"/>"
                                      "</SNMP_Trap_Read><SNMP_Trap_Write/></SNMP_Trap>"));
    testsupport::runModal(&dialog, [&](QDialog *) {
        EXPECT_EQ(numbers(0, 3), (QStringList{"1", "", "2"}));
        const QAbstractItemModel *m = view(0)->model();
        // Grid rows count from 1 and model rows from 0, so the row is shifted by one.
        const auto state = [&](int row, int column) { return m->index(row - 1, column).data(Qt::CheckStateRole).toInt(); };
        EXPECT_EQ(state(1, rd::Enable), Qt::Checked);
        EXPECT_EQ(state(1, rd::OnTimer), Qt::Checked);
        EXPECT_EQ(state(2, rd::Enable), Qt::Unchecked);
        EXPECT_EQ(state(3, rd::Enable), Qt::Checked);
        // A click on the box that shows checked clears it.
        clickCheckBox(0, 1, rd::Enable);
        // A lowercase "y" still shows as checked, and one click writes "N"; row 3 is then the only
        // one numbered.
        EXPECT_EQ(grid(0).text(1, rd::Enable), QStringLiteral("N"));
        EXPECT_EQ(numbers(0, 3), (QStringList{"", "", "1"}));
        dialog.cancelButton()->click();
    });
}

TEST_F(SnmpDialog, UnreadableFileIsReportedAndOnlyReplacedWithConsent)
{
    // The XML breaks off in the middle of a tag, so reading it fails.
    const QByteArray broken = "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\"";
    ASSERT_TRUE(testsupport::writeAll(ws.files.snmpTrap, broken));
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        // The error comes while the dialog opens, before the callback, and names the file's path.
        ASSERT_FALSE(prompter.messages().isEmpty());
        EXPECT_EQ(prompter.messages().first().kind, ScriptedPrompter::Kind::Error);
        EXPECT_TRUE(prompter.messages().first().text.contains(ws.files.snmpTrap));
        // The grids fall back to empty default rows.
        EXPECT_EQ(numbers(0, 2), (QStringList{"1", "2"}));
        EXPECT_EQ(grid(0).text(1, rd::CommunityName), QString());

        dialog.okButton()->click(); // answered No
        // Only the first line of the question is compared; what follows it is not checked.
        EXPECT_EQ(prompter.lastText().section(u'\n', 0, 0), ws.strAt(2007));
        EXPECT_TRUE(dialog.isVisible());
        // With No, the broken file stays as it was and the dialog stays open.
        EXPECT_EQ(testsupport::readAll(ws.files.snmpTrap), broken);
        prompter.answer(true);
        dialog.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // After Yes, the file holds the default table, since nothing was edited.
    EXPECT_EQ(testsupport::readAll(ws.files.snmpTrap), serialize(resetTable()));
}

TEST_F(SnmpDialog, EnterMoveAndHeaderAutoSizeFollowTheirSettings)
{
    // Returns where the cursor stands after Enter, as (data row, column).
    auto pressEnter = [&](int row, int column) {
        view(0)->selectCell(row, column);
        QTest::keyClick(view(0), Qt::Key_Return);
        return std::pair{view(0)->currentDataRow(), view(0)->currentColumn()};
    };
    auto doubleClickHeader = [&](int column) {
        QHeaderView *h = view(0)->horizontalHeader();
        // Double-clicks the middle of the column's header section.
        const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, p);
        return view(0)->columnWidth(column);
    };

    testsupport::runModal(&dialog, [&](QDialog *) {
        // With the default options, Enter leaves the cursor where it was.
        EXPECT_EQ(pressEnter(1, rd::OnChange), std::pair(1, int(rd::OnChange)));
        // With the default options, a double click on the header keeps the width at 116.
        EXPECT_EQ(doubleClickHeader(rd::Description), 116);
        dialog.cancelButton()->click();
    });

    // The options are set between two modal runs, and the second run uses them.
    dialog.setGridOptions({.enterJumpsToNextField = true, .autoSizeOnDoubleClick = true});
    testsupport::runModal(&dialog, [&](QDialog *) {
        // The hidden On CMD column is passed over; the last column wraps.
        EXPECT_EQ(pressEnter(1, rd::OnChange), std::pair(1, int(rd::OnTimer)));
        // From the last column, Enter goes to Enable on the next row, passing over the number
        // column.
        EXPECT_EQ(pressEnter(1, rd::Mnemonic), std::pair(2, int(rd::Enable)));
        // From the last column of row 256, the last row, Enter wraps to row 1.
        EXPECT_EQ(pressEnter(256, rd::Mnemonic), std::pair(1, int(rd::Enable)));
        const int fitted = doubleClickHeader(rd::Description);
        EXPECT_LT(fitted, 116);
        // The fitted width still holds the header text, string 1027.
        EXPECT_GE(fitted, view(0)->horizontalHeader()->fontMetrics().horizontalAdvance(ws.strAt(1027)));
        dialog.cancelButton()->click();
    });
}

} // namespace
