#include "core/tables/GridOps.h"

#include "core/tables/GridModel.h"
#include "core/base/Prompter.h"
#include "core/lang/StringTable.h"

void Grid_Delete_Row(int row, GridModel &grid)
{
    const int n = grid.dataRowCount();
    if (row < 1 || row > n)
        return;
    grid.shiftRows(row + 1, n, -1);
    grid.clearRow(n);
}

bool Grid_Insert_Row(int row, GridModel &grid, Prompter &prompter, const StringTable &strings)
{
    const int n = grid.dataRowCount();
    if (row < 1 || row > n)
        return false;
    if (grid.rowHoldsData(n) && !prompter.askYesNo(strings.text(gridtext::kInsertDropsLast)))
        return false;
    grid.shiftRows(row, n - 1, +1);
    grid.clearRow(row);
    return true;
}

void Grid_Copy_Row(const GridModel &grid, int row, QStringList &clipboard)
{
    clipboard.clear();
    for (int c = 1; c <= grid.dataColumnCount(); ++c)
        clipboard.append(grid.text(row, c));
}

bool Grid_Paste_Row(GridModel &grid, int row, bool copiedFromThisGrid, const QStringList &clipboard,
                    Prompter &prompter, const StringTable &strings)
{
    if (!copiedFromThisGrid) {
        prompter.error(strings.text(gridtext::kNothingCopied));
        return false;
    }
    if (clipboard.size() != grid.dataColumnCount()) {
        prompter.error(strings.text(gridtext::kBadClipboard));
        return false;
    }
    if (row < 1 || row > grid.dataRowCount())
        return false;
    if (grid.rowHoldsData(row) && !prompter.askYesNo(strings.text(gridtext::kOverwriteRow)))
        return false;
    grid.setRowTexts(row, clipboard);
    return true;
}

int firstShownDataColumn(const GridModel &grid)
{
    for (int c = 1; c <= grid.dataColumnCount(); ++c)
        if (!grid.column(c).hidden)
            return c;
    return 0;
}

bool Grid_Enter_Next_Cell(const GridModel &grid, bool optionOn, int &key, int &row, int &column)
{
    if (!optionOn || key != kEnterKeyCode)
        return false;
    if (row >= 1 && column >= 1) {
        int next = 0;
        for (int c = column + 1; c <= grid.dataColumnCount(); ++c) {
            if (!grid.column(c).hidden) {
                next = c;
                break;
            }
        }
        if (next > 0) {
            column = next;
        } else {
            column = qMax(1, firstShownDataColumn(grid));
            row = row >= grid.dataRowCount() ? 1 : row + 1;
        }
    }
    key = 0;
    return true;
}
