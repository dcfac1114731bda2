#pragma once

#include <QString>
#include <QStringList>

class GridModel;
class Prompter;
class StringTable;

// Row operations shared by every grid editor. Rows are data rows 1..N of the
// grid; every data column of a row moves with it, hidden columns included,
// and column 0 (the row number) never moves. The grid keeps its row count.

// String-table entries used here.
namespace gridtext {
inline constexpr int kOverwriteRow = 1100;   // "Row Already used. Do you want to overwrite the values?"
inline constexpr int kBadClipboard = 1101;   // "Error in the Copy values!!! Copy a valid row before Paste it"
inline constexpr int kNothingCopied = 1102;  // "Error!!! Copy a valid row before Paste it"
inline constexpr int kInsertDropsLast = 2006; // question before Insert Row pushes a filled last row out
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
