/*
 * Implements the grid editors' row and block commands on top of GridModel's setters. Row commands
 * move rows with shiftRows and clearRow under one GridStep, and ask through the Prompter before
 * data would be lost. Block copy writes tab-separated text with csv::joinRecord. Block paste reads
 * that text back with parseBlock and filters each cell through pastedCellText, which applies the
 * limits of typing.
 */
#include "core/tables/GridOps.h"

#include "core/tables/GridModel.h"
#include "core/base/Prompter.h"
#include "core/base/Trim.h"
#include "core/lang/StringTable.h"
#include "core/tables/Csv.h"
#include "core/tables/GridUndo.h"

void Grid_Delete_Row(int row, GridModel &grid)
{
    const int n = grid.dataRowCount();
    if (row < 1 || row > n)
        return;
    // Kept alive across both calls, so the shift and the clearing are grouped under one step.
    const GridStep step(grid);
    // Example: deleting row 2 of 5 moves rows 3..5 to 2..4. Row 5 still holds its old texts,
    // because shiftRows leaves source rows as they were, so it is emptied next.
    grid.shiftRows(row + 1, n, -1);
    grid.clearRow(n);
}

bool Grid_Insert_Row(int row, GridModel &grid, Prompter &prompter, const StringTable &strings)
{
    const int n = grid.dataRowCount();
    if (row < 1 || row > n)
        return false;
    // The question comes before any change; a last row that holds nothing is dropped without
    // asking.
    if (grid.rowHoldsData(n) && !prompter.askYesNo(strings.text(gridtext::kInsertDropsLast)))
        return false;
    const GridStep step(grid);
    // Rows row..n-1 land on row+1..n, overwriting the last row, and row, which still holds its old
    // texts, is emptied. When row is n the range is empty and only the clearing happens.
    grid.shiftRows(row, n - 1, +1);
    grid.clearRow(row);
    return true;
}

void Grid_Copy_Row(const GridModel &grid, int row, QStringList &clipboard)
{
    clipboard.clear();
    // Hidden columns are copied too, so the clipboard has dataColumnCount entries, the width
    // Grid_Paste_Row checks.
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
    // With the cursor outside the data cells (row or column 0) it stays put, but the key is still
    // consumed.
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
            // qMax keeps the column at 1 when every data column is hidden, since
            // firstShownDataColumn then gives 0.
            column = qMax(1, firstShownDataColumn(grid));
            row = row >= grid.dataRowCount() ? 1 : row + 1;
        }
    }
    key = 0;
    return true;
}

namespace {

// The shown data columns from `from` on (from the first one when `from` < 1).
QList<int> shownColumnsFrom(const GridModel &grid, int from)
{
    QList<int> out;
    for (int c = qMax(1, from); c <= grid.dataColumnCount(); ++c)
        if (!grid.column(c).hidden)
            out.append(c);
    return out;
}

} // namespace

QString Grid_Copy_Block(const GridModel &grid, int top, int left, int bottom, int right)
{
    QStringList lines;
    for (int r = qMax(1, top); r <= qMin(bottom, grid.dataRowCount()); ++r) {
        QStringList cells;
        for (int c = qMax(1, left); c <= qMin(right, grid.dataColumnCount()); ++c) {
            if (grid.column(c).hidden)
                continue;
            const QString t = grid.text(r, c);
            // A check-box cell copies as "Y" only when its text is exactly "Y"; anything else
            // copies as "N".
            cells.append(grid.isCheckBox(c) ? (t == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N"))
                                            : t);
        }
        lines.append(csv::joinRecord(cells, u'\t'));
    }
    return lines.join(u'\n');
}

QList<QStringList> parseBlock(const QString &text)
{
    // The view is cut to kMaxInputBytes characters before parsing.
    const QStringView view = QStringView(text).left(csv::kMaxInputBytes);
    QList<QStringList> rows;
    // A strict tab-separated parse is tried first, and any csv::Error falls through to the plain
    // split below.
    try {
        for (csv::Record &r : csv::parse(view, u'\t'))
            rows.append(std::move(r.fields));
        return rows;
    } catch (const csv::Error &) {
    }
    QString plain = view.toString();
    // CRLF and lone CR both become LF, then one final LF is dropped so it adds no row. Example:
    // a"b, a tab, c and LF fail the strict parse and give one row [a"b, c].
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    if (plain.endsWith(u'\n'))
        plain.chop(1);
    if (plain.isEmpty())
        return rows;
    for (const QString &line : plain.split(u'\n'))
        rows.append(line.split(u'\t'));
    return rows;
}

std::optional<QString> pastedCellText(const GridColumn &column, const QString &text)
{
    switch (column.kind) {
    case ColumnKind::CheckBox: {
        // Example: " x " trims and uppercases to "X" and pastes as checked, while "yes" is
        // refused.
        const QString t = text.trimmed().toUpper();
        if (t == QLatin1String("Y") || t == QLatin1String("1") || t == QLatin1String("X"))
            return QStringLiteral("Y");
        if (t == QLatin1String("N") || t == QLatin1String("0") || t.isEmpty())
            return QStringLiteral("N");
        return std::nullopt;
    }
    case ColumnKind::List:
        // An empty text clears a list cell. Otherwise the item's own spelling is stored, so "red"
        // pastes as "Red" when that is an item.
        if (text.isEmpty())
            return text;
        for (const QString &item : column.items)
            if (item.compare(text, Qt::CaseInsensitive) == 0)
                return item;
        return std::nullopt;
    case ColumnKind::Text:
    case ColumnKind::Combo:
    default:
        if (holdsControl(text))
            return std::nullopt;
        // Example: with maxLength 2, "abc" pastes as "ab".
        return column.maxLength > 0 ? text.left(column.maxLength) : text;
    }
}

PasteResult Grid_Paste_Block(GridModel &grid, int row, int column, const QList<QStringList> &block)
{
    PasteResult result;
    if (row < 1 || row > grid.dataRowCount() || block.isEmpty())
        return result;
    // Block columns map onto shown columns only, so hidden columns are skipped and keep their
    // texts.
    const QList<int> columns = shownColumnsFrom(grid, column);
    const GridStep step(grid);
    // Block rows past the last data row are dropped, and result.rows counts only the rows that
    // landed.
    for (qsizetype i = 0; i < block.size() && row + i <= grid.dataRowCount(); ++i) {
        const QStringList &cells = block.at(i);
        const int r = row + int(i);
        result.rows = int(i) + 1;
        for (qsizetype k = 0; k < cells.size() && k < columns.size(); ++k) {
            const int c = columns.at(k);
            // Holds the widest landed row, limited by the number of shown columns available.
            result.columns = qMax(result.columns, int(k) + 1);
            // A refused cell keeps its text and is counted.
            if (const std::optional<QString> t = pastedCellText(grid.column(c), cells.at(k)))
                grid.setText(r, c, *t);
            else
                ++result.refused;
        }
    }
    return result;
}
