#pragma once

#include "core/base/StringIds.h"
#include "core/tables/GridModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class GridModel;
class Prompter;
class StringTable;

// Row operations shared by every grid editor. Rows are data rows 1..N of the
// grid; every data column of a row moves with it, hidden columns included,
// and column 0 (the row number) never moves. The grid keeps its row count.

// String-table entries used here.
namespace gridtext {
inline constexpr StrRef kOverwriteRow = Str::OverwriteRowQuestion;
inline constexpr StrRef kBadClipboard = Str::CopiedRowNotValid;
inline constexpr StrRef kNothingCopied = Str::NothingCopied;
inline constexpr StrRef kInsertDropsLast = Str::InsertPushesLastRowOut; // before Insert Row pushes a filled last row out
} // namespace gridtext

// Rows below `row` move up by one; the last row is emptied.
void Grid_Delete_Row(int row, GridModel &grid);

// Rows from `row` on move down by one and `row` is emptied; the last row's
// texts leave the grid. When the last row holds data (see
// GridModel::rowHoldsData) the user is asked first (string 2006); on No
// nothing changes. Returns true when the row was inserted.
bool Grid_Insert_Row(int row, GridModel &grid, Prompter &prompter, const StringTable &strings);

// The row clipboard := the texts of data columns 1..C of `row`.
void Grid_Copy_Row(const GridModel &grid, int row, QStringList &clipboard);

// Pastes the clipboard into `row` after the checks: nothing copied from this
// grid (string 1102), a clipboard of another width (string 1101), and the
// question before overwriting a row that holds data (string 1100). Returns
// true when the row was written.
bool Grid_Paste_Row(GridModel &grid, int row, bool copiedFromThisGrid, const QStringList &clipboard,
                    Prompter &prompter, const StringTable &strings);

// The Enter move. With the option on and `key` the Enter key (13), moves the
// current cell (row 1..N, column 1..C) to the next shown data column, or to
// the first shown data column of the next row (row 1 after the last row),
// and consumes the key (sets it to 0). Returns true when the key was consumed.
inline constexpr int kEnterKeyCode = 13;
bool Grid_Enter_Next_Cell(const GridModel &grid, bool optionOn, int &key, int &row, int &column);

// The first shown (not hidden) data column; 0 when there is none.
int firstShownDataColumn(const GridModel &grid);

// Block copy and paste, as spreadsheets exchange cells on the clipboard.

// The cells of rows top..bottom and of the shown data columns left..right
// as tab-separated text: one line per row, lines joined by LF, a cell that
// holds a tab, a quote or a line break quoted. Check-box cells give "Y" or
// "N" as they show.
QString Grid_Copy_Block(const GridModel &grid, int top, int left, int bottom, int right);

// Tab-separated clipboard text as rows of cells. Quoted cells are read as
// spreadsheets write them; text that is not well quoted is split at every
// tab and line break. A line break at the end adds no row.
QList<QStringList> parseBlock(const QString &text);

// What a pasted text becomes in a data column, by the limits of typing:
// text and combo cells are cut to the column's length and take no control
// characters; list cells take one of their items (any letter case);
// check-box cells take Y, 1, x (checked) or N, 0, empty (unchecked), any
// letter case. Nothing when the cell does not accept the text.
std::optional<QString> pastedCellText(const GridColumn &column, const QString &text);

struct PasteResult
{
    int rows = 0;    // rows of the block that landed in the grid
    int columns = 0; // columns of the block that landed in the grid
    int refused = 0; // cells left as they were (see pastedCellText)
};

// Pastes a block with its top left cell at (row, column): block rows go to
// the rows from `row` on, block columns to the shown data columns from
// `column` on (the first shown one when `column` is 0), as far as the grid
// reaches; the rest of the block is dropped. One undo step.
PasteResult Grid_Paste_Block(GridModel &grid, int row, int column, const QList<QStringList> &block);
