/*
 * Checks the grid model and the row operations built on it, using a small grid whose columns, as
 * these tests use them, are the fixed row number (0), free text (1), a check box (2), a hidden
 * text (3) and text cut at five characters (4). Row operations read and write whole rows through
 * rowTexts and setRowTexts, which cover columns 1 to 4 and leave the numbering alone. Insert and
 * paste reach the user only through a ScriptedPrompter, which hands out queued Yes/No answers and
 * records each message. The tests can therefore check both the wording taken from the StringTable
 * and whether the grid changed. The last two tests cover the address and name checks from
 * ValueHelpers.
 */
#include "SmallGrid.h"
#include "core/tables/GridModel.h"
#include "core/tables/GridOps.h"
#include "core/base/Prompter.h"
#include "core/base/ValueHelpers.h"
#include "core/lang/StringTable.h"

#include <gtest/gtest.h>

namespace {

// Four rows by default; the row count is the only thing these tests vary.
std::unique_ptr<GridModel> makeGrid(int rows = 4)
{
    return testsupport::makeSmallGrid(rows);
}

void fill(GridModel &g, int row, const QString &prefix)
{
    // Puts one value in each data column: the prefix keeps rows apart, the fixed "Y" ticks the
    // check box, and the prefix plus "h" lands in the hidden column, so moves of hidden data can
    // be seen.
    g.setRowTexts(row, {prefix + QStringLiteral("a"), QStringLiteral("Y"), prefix + QStringLiteral("h"),
                        prefix + QStringLiteral("l")});
}

QStringList rowOf(const QString &prefix)
{
    // The texts fill() writes, in the order rowTexts returns them, so a moved row can be compared
    // as a whole.
    return {prefix + QStringLiteral("a"), QStringLiteral("Y"), prefix + QStringLiteral("h"), prefix + QStringLiteral("l")};
}

// What rowTexts gives for a row that was emptied or never written: one null string per data
// column.
const QStringList kEmptyRow{QString(), QString(), QString(), QString()};

TEST(GridModel, ResetNumbersRowsAndSetsInitialTexts)
{
    GridColumn number;
    GridColumn flag;
    flag.kind = ColumnKind::CheckBox;
    flag.initial = QStringLiteral("N");
    // Column 0, left at default settings, becomes the row number; the check-box column starts as
    // "N".
    GridModel g(3, {number, flag});
    g.setText(2, 1, QStringLiteral("Y"));
    // reset must drop the "Y" set on row 2 and put back both the numbering and each column's
    // initial text.
    g.reset();
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(g.text(r, 0), QString::number(r));
        EXPECT_EQ(g.text(r, 1), QStringLiteral("N"));
    }
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.columnCount(), 2);
}

TEST(GridModel, CheckBoxCellsStoreYAndN)
{
    auto g = makeGrid();
    const QModelIndex i = g->cellIndex(1, 2);
    EXPECT_EQ(i.data(Qt::CheckStateRole).toInt(), Qt::Unchecked); // never touched: empty text
    EXPECT_TRUE(g->setData(i, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(g->text(1, 2), QStringLiteral("Y"));
    EXPECT_TRUE(g->setData(i, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(g->text(1, 2), QStringLiteral("N"));
    // setText stores lower-case "y" as given, but the check state compares exactly with "Y".
    g->setText(1, 2, QStringLiteral("y"));
    EXPECT_EQ(i.data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << "only \"Y\" shows checked";
    EXPECT_FALSE(i.data(Qt::DisplayRole).isValid()) << "a check-box cell shows no text";
    EXPECT_FALSE(g->flags(i) & Qt::ItemIsEditable);
    EXPECT_FALSE(g->flags(g->cellIndex(1, 0)) & Qt::ItemIsEditable) << "the row number is fixed";
    // setData refuses the row-number column and returns false.
    EXPECT_FALSE(g->setData(g->cellIndex(1, 0), QStringLiteral("x")));
}

TEST(GridModel, EditsKeepBlanksAndHonourTheLengthLimit)
{
    auto g = makeGrid();
    // Surrounding blanks are kept as typed rather than trimmed.
    EXPECT_TRUE(g->setData(g->cellIndex(1, 1), QStringLiteral(" 16 ")));
    EXPECT_EQ(g->text(1, 1), QStringLiteral(" 16 "));
    // Column 4 keeps only its first five characters: "abcdefgh" becomes "abcde", and the edit
    // still reports success.
    EXPECT_TRUE(g->setData(g->cellIndex(1, 4), QStringLiteral("abcdefgh")));
    EXPECT_EQ(g->text(1, 4), QStringLiteral("abcde"));
}

TEST(GridModel, HeaderHintsOnlyOnHeaders)
{
    auto g = makeGrid();
    // The hint is served only as the header's tool tip, never on the column's cells.
    g->setHeader(1, QStringLiteral("Index"));
    g->setHint(1, QStringLiteral("the object index"));
    EXPECT_EQ(g->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Index"));
    EXPECT_EQ(g->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("the object index"));
    EXPECT_FALSE(g->cellIndex(1, 1).data(Qt::ToolTipRole).isValid());
}

TEST(GridOps, DeleteMovesEveryColumnUpAndEmptiesTheLastRow)
{
    auto g = makeGrid();
    for (int r = 1; r <= 4; ++r)
        fill(*g, r, QString::number(r));
    // Deleting row 2 of rows 1..4 shifts rows 3 and 4 up by one and leaves row 4 empty, while
    // column 0 still reads 1..4.
    Grid_Delete_Row(2, *g);
    EXPECT_EQ(g->rowTexts(1), rowOf(QStringLiteral("1")));
    EXPECT_EQ(g->rowTexts(2), rowOf(QStringLiteral("3"))) << "the hidden column moves with its row";
    EXPECT_EQ(g->rowTexts(3), rowOf(QStringLiteral("4")));
    EXPECT_EQ(g->rowTexts(4), kEmptyRow);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(g->text(r, 0), QString::number(r));

    Grid_Delete_Row(4, *g); // the last row: only emptied
    // Row 3 is untouched when the deleted row is the last one.
    EXPECT_EQ(g->rowTexts(3), rowOf(QStringLiteral("4")));
    EXPECT_EQ(g->rowTexts(4), kEmptyRow);
}

TEST(GridOps, InsertMovesEveryColumnDownWithoutQuestionWhenTheLastRowIsFree)
{
    auto g = makeGrid();
    fill(*g, 1, QStringLiteral("1"));
    fill(*g, 2, QStringLiteral("2"));
    g->setText(4, 2, QStringLiteral("Y")); // only a tick in the last row: no data
    StringTable strings;
    ScriptedPrompter prompter;
    // Row 4 holds only a tick, so the insert goes ahead without a question: rows 1 and 2 move to 2
    // and 3, and row 1 becomes empty.
    EXPECT_TRUE(Grid_Insert_Row(1, *g, prompter, strings));
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(g->rowTexts(1), kEmptyRow);
    EXPECT_EQ(g->rowTexts(2), rowOf(QStringLiteral("1")));
    EXPECT_EQ(g->rowTexts(3), rowOf(QStringLiteral("2")));
    // The moved row gets the number of its new place, not its old one.
    EXPECT_EQ(g->text(2, 0), QStringLiteral("2"));
}

TEST(GridOps, InsertAsksBeforePushingDataOutOfTheLastRow)
{
    StringTable strings;
    // The same full grid is run twice. With No, all four rows stay as they were and
    // Grid_Insert_Row returns false; with Yes, row 4's data is dropped and row 4 then holds what
    // was row 3.
    for (const bool yes : {false, true}) {
        auto g = makeGrid();
        for (int r = 1; r <= 4; ++r)
            fill(*g, r, QString::number(r));
        ScriptedPrompter prompter;
        prompter.answer(yes);
        EXPECT_EQ(Grid_Insert_Row(1, *g, prompter, strings), yes);
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages().first().kind, ScriptedPrompter::Kind::Question);
        // The question must be the string-table entry for this case, and that entry must not be
        // blank.
        EXPECT_EQ(prompter.lastText(), strings.text(gridtext::kInsertDropsLast));
        EXPECT_FALSE(prompter.lastText().trimmed().isEmpty());
        if (yes) {
            EXPECT_EQ(g->rowTexts(1), kEmptyRow);
            EXPECT_EQ(g->rowTexts(4), rowOf(QStringLiteral("3")));
        } else {
            for (int r = 1; r <= 4; ++r)
                EXPECT_EQ(g->rowTexts(r), rowOf(QString::number(r)));
        }
    }
    // Inserting at the last row empties it (after the same question).
    auto g = makeGrid();
    // Only row 4 holds data, so inserting at row 4 still loses data and asks.
    fill(*g, 4, QStringLiteral("4"));
    ScriptedPrompter prompter;
    prompter.answer(true);
    EXPECT_TRUE(Grid_Insert_Row(4, *g, prompter, strings));
    EXPECT_EQ(g->rowTexts(4), kEmptyRow);
}

TEST(GridOps, HiddenOnlyDataCountsAsDataInTheLastRow)
{
    auto g = makeGrid();
    // Column 3 is not shown, yet its text alone makes the last row count as holding data.
    g->setText(4, 3, QStringLiteral("h")); // hidden column
    EXPECT_TRUE(g->rowHoldsData(4));
    g->setText(4, 3, QStringLiteral(" \t"));
    EXPECT_FALSE(g->rowHoldsData(4)) << "blanks are not data";
}

TEST(GridOps, CopyTakesEveryDataColumnIncludingHidden)
{
    auto g = makeGrid();
    fill(*g, 2, QStringLiteral("2"));
    // The clipboard starts with a stale entry, which shows that copying replaces its content
    // instead of appending to it.
    QStringList clipboard{QStringLiteral("old")};
    Grid_Copy_Row(*g, 2, clipboard);
    EXPECT_EQ(clipboard, rowOf(QStringLiteral("2")));
}

TEST(GridOps, PasteChecksAndQuestion)
{
    StringTable strings;
    // Each case sets row 3 and queues answers, and it lists the expected string-table messages in
    // order; written says whether row 3 must end up holding the clipboard or stay as target.
    struct Case
    {
        const char *name;
        bool copiedHere;
        QStringList clipboard;
        QStringList target; // texts of row 3 before the paste
        QList<bool> answers;
        QList<int> messages; // expected string indexes, in order
        bool written;
    };
    const QStringList used = rowOf(QStringLiteral("3"));
    const QStringList ticksOnly{QString(), QStringLiteral("Y"), QString(), QString()};
    const QStringList source = rowOf(QStringLiteral("c"));
    // A clipboard not copied from this grid is refused, and so is one of the wrong length (here
    // three values for four data columns). A row holding data asks before it is overwritten; a row
    // holding only ticks does not.
    const Case cases[] = {
        {"nothing copied from this grid", false, source, kEmptyRow, {}, {gridtext::kNothingCopied}, false},
        {"copied from a grid of another width", true, source.mid(1), kEmptyRow, {}, {gridtext::kBadClipboard}, false},
        {"empty row: no question", true, source, kEmptyRow, {}, {}, true},
        {"row holding only ticks: no question", true, source, ticksOnly, {}, {}, true},
        {"used row, No", true, source, used, {false}, {gridtext::kOverwriteRow}, false},
        {"used row, Yes", true, source, used, {true}, {gridtext::kOverwriteRow}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto g = makeGrid();
        g->setRowTexts(3, c.target);
        ScriptedPrompter prompter;
        for (bool a : c.answers)
            prompter.answer(a);
        // Grid_Paste_Row returns whether it wrote the row; the prompter's recorded texts must
        // match the expected messages exactly.
        EXPECT_EQ(Grid_Paste_Row(*g, 3, c.copiedHere, c.clipboard, prompter, strings), c.written);
        QStringList expected;
        for (int m : c.messages)
            expected << strings.text(m);
        EXPECT_EQ(prompter.texts(), expected);
        EXPECT_EQ(g->rowTexts(3), c.written ? source : c.target);
    }
}

TEST(GridOps, EnterMovesToTheNextShownCell)
{
    auto g = makeGrid(3);
    struct Case
    {
        bool option;
        int key;
        int row, column;
        bool consumed;
        int toRow, toColumn;
    };
    // A consumed key comes back as 0 and an unconsumed one unchanged. Wrapping never lands on
    // column 0: from the last column it goes to column 1 of the next row, and from the last cell
    // back to (1,1).
    const Case cases[] = {
        {false, kEnterKeyCode, 1, 1, false, 1, 1}, // option off: nothing
        {true, 9, 1, 1, false, 1, 1},              // not Enter: nothing
        {true, kEnterKeyCode, 1, 1, true, 1, 2},
        {true, kEnterKeyCode, 1, 2, true, 1, 4}, // column 3 is hidden
        {true, kEnterKeyCode, 2, 4, true, 3, 1}, // last column: next row
        {true, kEnterKeyCode, 3, 4, true, 1, 1}, // last cell: back to row 1
        {true, kEnterKeyCode, 2, 0, true, 2, 0}, // row-number column: consumed, no move
    };
    for (const Case &c : cases) {
        // key, row and column are in/out arguments, so each case passes fresh copies.
        int key = c.key, row = c.row, column = c.column;
        EXPECT_EQ(Grid_Enter_Next_Cell(*g, c.option, key, row, column), c.consumed);
        EXPECT_EQ(key, c.consumed ? 0 : c.key);
        EXPECT_EQ(row, c.toRow);
        EXPECT_EQ(column, c.toColumn);
    }
}

// One Str_To_IP case: whether an error is reported, and the four outputs expected afterwards, each
// starting at 9.
struct IpCase
{
    const char *text;
    bool error;
    int o1, o2, o3, o4;
};

TEST(ValueHelpers, StrToIp)
{
    // Only the empty text leaves all four outputs at 9; the other failing texts still write
    // values, as the expected numbers show. Hex forms with 0x and $ are accepted, and a leading
    // blank is allowed but a trailing one is not.
    const IpCase cases[] = {
        {"", true, 9, 9, 9, 9}, // empty: results unchanged
        {"10.0.0.1", false, 10, 0, 0, 1},
        {"255.255.255.255", false, 255, 255, 255, 255},
        {"0x0A.$b.0.1", false, 10, 11, 0, 1},
        {" 1.2.3.4", false, 1, 2, 3, 4},
        {"192.168.1", true, 192, 168, 0, 1},
        {"10.0.0.256", true, 10, 0, 0, 0},
        {"1.2.3.4.5", true, 1, 2, 3, 0},
        {"1.2.3.4 ", true, 1, 2, 3, 0},
        {"-1.2.3.4", true, 0, 2, 3, 4},
        {"a.b.c.d", true, 0, 0, 0, 0},
    };
    for (const IpCase &c : cases) {
        // Fresh 9s for each case make an output left untouched visible.
        int o[4] = {9, 9, 9, 9};
        EXPECT_EQ(Str_To_IP(QString::fromLatin1(c.text), o[0], o[1], o[2], o[3]), c.error) << c.text;
        EXPECT_EQ(o[0], c.o1) << c.text;
        EXPECT_EQ(o[1], c.o2) << c.text;
        EXPECT_EQ(o[2], c.o3) << c.text;
        EXPECT_EQ(o[3], c.o4) << c.text;
    }
}

TEST(ValueHelpers, CheckAlnumName)
{
    struct Case
    {
        const char16_t *text;
        int mode;
        bool bad;
    };
    // bad is the expected result of Check_Alnum_Name. In mode 0 letters and digits of either case
    // pass, while a blank, a non-ASCII letter or a hyphen fail. Mode 1 also fails capitals, a
    // leading digit and an underscore. Empty text passes in both modes.
    const Case cases[] = {
        {u"", 0, false},      {u"", 1, false},        {u"Public9", 0, false}, {u"temp1", 1, false},
        {u"Temp1", 1, true},  {u"Temp1", 0, false},   {u"1temp", 1, true},    {u"temp_1", 1, true},
        {u"te mp", 0, true},  {u"caf\u00e9", 0, true}, {u"x-y", 0, true},      {u"z", 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Check_Alnum_Name(QString::fromUtf16(c.text), c.mode), c.bad) << QString::fromUtf16(c.text).toStdString();
}

} // namespace
