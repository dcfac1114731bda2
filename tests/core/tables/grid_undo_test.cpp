// Undo of grid changes, and block copy and paste.
#include "core/canopen/CanopenTables.h"
#include "core/tables/GridModel.h"
#include "core/tables/GridOps.h"
#include "core/tables/GridUndo.h"
#include "core/tables/TableCsv.h"

#include <gtest/gtest.h>

namespace {

// Text, check box, hidden text, list (a/b), text limited to 3 characters.
std::unique_ptr<GridModel> makeGrid(int rows = 4)
{
    // Column 0, left at default settings, becomes the row number, so rowTexts returns the five
    // later columns in order: text, check, hidden, list, limited.
    GridColumn number;
    GridColumn text;
    GridColumn check;
    check.kind = ColumnKind::CheckBox;
    GridColumn hidden;
    hidden.hidden = true;
    GridColumn list;
    list.kind = ColumnKind::List;
    // List cells hold the item's exact spelling; pasting maps other casing onto it, so "beta"
    // becomes "Beta".
    list.items = {"Alpha", "Beta"};
    GridColumn limited;
    limited.maxLength = 3;
    return std::make_unique<GridModel>(rows, QList<GridColumn>{number, text, check, hidden, list, limited});
}

QList<QStringList> dataOf(const GridModel &g)
{
    QList<QStringList> out;
    // Collects every data row from 1 up, so two grids can be compared as wholes, hidden column
    // included.
    for (int r = 1; r <= g.dataRowCount(); ++r)
        out.append(g.rowTexts(r));
    return out;
}

TEST(GridUndo, EachSetterCallIsAStepAndRedoReplaysIt)
{
    auto g = makeGrid();
    GridUndoStack stack;
    stack.attach(*g);
    g->setText(1, 1, "a");
    g->setText(2, 1, "b");
    g->setText(2, 1, "b"); // no change: no step
    EXPECT_EQ(stack.undoCount(), 2);

    // undo reports the grid and cell of the step it took back, here the second setText at (2,1).
    const GridUndoStack::Place p = stack.undo();
    EXPECT_EQ(p.grid, g.get());
    EXPECT_EQ(p.row, 2);
    EXPECT_EQ(p.column, 1);
    EXPECT_EQ(g->text(2, 1), "");
    EXPECT_EQ(g->text(1, 1), "a");
    stack.redo();
    EXPECT_EQ(g->text(2, 1), "b");
    stack.undo();
    g->setText(3, 1, "c"); // a new change drops what could be redone
    EXPECT_FALSE(stack.canRedo());
}

TEST(GridUndo, TheRowNumberColumnIsNotRecorded)
{
    auto g = makeGrid();
    GridUndoStack stack;
    stack.attach(*g);
    // Writes to column 0 are left out of the stack, so undo never touches the numbering.
    g->setText(1, 0, "renumbered");
    EXPECT_EQ(stack.undoCount(), 0);
}

TEST(GridUndo, AStepGroupsChangesAcrossGrids)
{
    auto a = makeGrid();
    auto b = makeGrid();
    GridUndoStack stack;
    stack.attach(*a);
    stack.attach(*b);
    {
        // While the GridStep lives, changes on any attached grid join a single step, even the one
        // on grid b; undoing it makes both grids equal to fresh ones.
        const GridStep step(*a);
        a->setText(1, 1, "x");
        b->setText(4, 5, "y");
        a->setRowTexts(2, {"r", "Y"});
    }
    EXPECT_EQ(stack.undoCount(), 1);
    stack.undo();
    EXPECT_EQ(dataOf(*a), dataOf(*makeGrid()));
    EXPECT_EQ(dataOf(*b), dataOf(*makeGrid()));
}

TEST(GridUndo, RowButtonsAndBulkLoadsAreOneStepEach)
{
    auto g = makeGrid();
    for (int r = 1; r <= 4; ++r)
        g->setRowTexts(r, {QString::number(r), "Y", "h", "Alpha", "abc"});
    const QList<QStringList> before = dataOf(*g);
    GridUndoStack stack;
    stack.attach(*g);

    // Delete Row changes every row from the deleted one down, yet it records only one step.
    Grid_Delete_Row(2, *g);
    EXPECT_EQ(stack.undoCount(), 1);
    EXPECT_EQ(g->text(2, 1), "3");
    stack.undo();
    EXPECT_EQ(dataOf(*g), before) << "undo after Delete Row brings the row back, hidden column included";

    // Everything between beginBulkChange and endBulkChange makes one step: four setText calls, one
    // undo.
    g->beginBulkChange();
    for (int r = 1; r <= 4; ++r)
        g->setText(r, 1, "bulk");
    g->endBulkChange();
    EXPECT_EQ(stack.undoCount(), 1);
    stack.undo();
    EXPECT_EQ(dataOf(*g), before);
}

TEST(GridUndo, ImportIsOneStep)
{
    TableFile table(canopen::nodeGuardSchema());
    table.grid(0).setRowTexts(1, {"7", "100", "3", "before"});
    GridUndoStack stack;
    stack.attach(table.grid(0));
    // Only applyListCsv changes the grid, and although it writes two rows it counts as one step.
    applyListCsv(table.grid(0), readListCsv(table.schema(), 0, "NodeID,GuardTime,LifeTimeFactor,Mnemonic\r\n"
                                                                "1,2,3,a\r\n4,5,6,b\r\n"));
    EXPECT_EQ(stack.undoCount(), 1);
    EXPECT_EQ(table.grid(0).rowTexts(2), (QStringList{"4", "5", "6", "b"}));
    // Undo brings back row 1's old texts and empties row 2, which the import had filled.
    stack.undo();
    EXPECT_EQ(table.grid(0).rowTexts(1), (QStringList{"7", "100", "3", "before"}));
    EXPECT_EQ(table.grid(0).rowTexts(2), (QStringList{"", "", "", ""}));
}

TEST(GridUndo, KeepsAtMostItsLimit)
{
    auto g = makeGrid();
    // With a limit of 3, the oldest steps are dropped. Of the five writes "0" to "4", only the
    // changes to "2", "3" and "4" remain, so undoing everything ends at "1".
    GridUndoStack stack(nullptr, 3);
    stack.attach(*g);
    for (int i = 0; i < 5; ++i)
        g->setText(1, 1, QString::number(i));
    EXPECT_EQ(stack.undoCount(), 3);
    while (stack.canUndo())
        stack.undo();
    EXPECT_EQ(g->text(1, 1), "1");
}

TEST(GridUndo, AGridOutlivesItsStack)
{
    auto g = makeGrid();
    {
        // Destroying the stack detaches it: the grid's undoStack() becomes null and edits keep
        // working without being recorded.
        GridUndoStack stack;
        stack.attach(*g);
    }
    EXPECT_EQ(g->undoStack(), nullptr);
    g->setText(1, 1, "still works");
    EXPECT_EQ(g->text(1, 1), "still works");
}

TEST(GridPaste, CellTextsGoThroughTheLimitsOfTyping)
{
    auto g = makeGrid();
    struct Case
    {
        int column;
        QString pasted;
        std::optional<QString> result;
    };
    // std::nullopt means the text is refused: a line break in a text cell, a word such as "yes" in
    // the check box, or a name that is no list item. The check box takes "N", "0" or empty as
    // unticked and the other single characters tried here as ticked; an empty list value clears
    // the cell.
    const QList<Case> cases = {
        {1, "free text", QString("free text")},
        {1, "two\nlines", std::nullopt},
        {2, "Y", QString("Y")},   {2, "y", QString("Y")},  {2, "1", QString("Y")}, {2, "x", QString("Y")},
        {2, "N", QString("N")},   {2, "0", QString("N")},  {2, "", QString("N")},  {2, "yes", std::nullopt},
        {4, "beta", QString("Beta")}, {4, "", QString("")}, {4, "Gamma", std::nullopt},
        {5, "abcdef", QString("abc")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pastedCellText(g->column(c.column), c.pasted), c.result)
            << "column " << c.column << " text " << c.pasted.toStdString();
}

TEST(GridPaste, ABlockOverTheGridsEdgeIsCutAndIsOneStep)
{
    auto g = makeGrid(4);
    GridUndoStack stack;
    stack.attach(*g);
    // Three rows from row 3: only rows 3 and 4 exist. Four columns from the
    // text column: text, check, (hidden skipped) list, limited; the fifth
    // value has no column left.
    const QList<QStringList> block = parseBlock("a\t1\tbeta\tlonger\tdropped\r\n"
                                                "b\tno\tGamma\txy\tdropped\r\n"
                                                "c\tY\tAlpha\tz\r\n");
    // rows and columns count what was placed after cutting at the grid's edge; refused counts
    // cells that pastedCellText turned down, which stay empty here.
    const PasteResult r = Grid_Paste_Block(*g, 3, 1, block);
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.columns, 4);
    EXPECT_EQ(r.refused, 2) << "\"no\" is no check-box value, Gamma no list item";
    // In row 3, "1" ticks the box, "beta" becomes the item "Beta" and "longer" is cut to "lon";
    // the hidden column is skipped and stays empty.
    EXPECT_EQ(g->rowTexts(3), (QStringList{"a", "Y", "", "Beta", "lon"}));
    EXPECT_EQ(g->rowTexts(4), (QStringList{"b", "", "", "", "xy"}));
    EXPECT_EQ(stack.undoCount(), 1);
    stack.undo();
    EXPECT_EQ(dataOf(*g), dataOf(*makeGrid(4)));
}

TEST(GridPaste, StartsAtTheFirstShownColumnFromTheRowNumber)
{
    auto g = makeGrid();
    // A start at column 0 moves to column 1, since the row number cannot take text.
    Grid_Paste_Block(*g, 1, 0, parseBlock("x\tY"));
    EXPECT_EQ(g->rowTexts(1), (QStringList{"x", "Y", "", "", ""}));
}

TEST(GridPaste, CopyGivesWhatPasteTakes)
{
    auto g = makeGrid();
    g->setRowTexts(1, {"tab\there", "Y", "hidden", "Alpha", "abc"});
    g->setRowTexts(2, {"say \"x\"", "", "hidden", "Beta", ""});
    // Copies rows 1-2, columns 1-5. The hidden column is left out, a cell holding a tab or a quote
    // is wrapped in quotes with its inner quotes doubled, and an empty check box is written as
    // "N".
    const QString text = Grid_Copy_Block(*g, 1, 1, 2, 5);
    EXPECT_EQ(text, QStringLiteral("\"tab\there\"\tY\tAlpha\tabc\n\"say \"\"x\"\"\"\tN\tBeta\t"));
    auto other = makeGrid();
    Grid_Paste_Block(*other, 1, 1, parseBlock(text));
    EXPECT_EQ(other->rowTexts(1), (QStringList{"", "Y", "", "Alpha", "abc"}))
        << "a tab inside a cell is refused by a text cell, as typing cannot enter one";
    EXPECT_EQ(other->rowTexts(2), (QStringList{"say \"x\"", "N", "", "Beta", ""}));
}

TEST(GridPaste, TextThatIsNotWellQuotedIsSplitPlainly)
{
    // An opening quote that is never closed stays part of the text, and the line is split plainly
    // at tabs and line feeds. A trailing line end adds no empty row, and empty input gives no
    // rows.
    EXPECT_EQ(parseBlock("\"open\tb\nc"), (QList<QStringList>{{"\"open", "b"}, {"c"}}));
    EXPECT_EQ(parseBlock("one\r\n"), (QList<QStringList>{{"one"}}));
    EXPECT_TRUE(parseBlock("").isEmpty());
}

} // namespace
