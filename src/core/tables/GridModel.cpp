/*
 * Keeps a fixed-size grid of texts behind a Qt table model. Column 0 holds row numbers and columns
 * 1..C hold data. Every setter that changes data cells calls willChange before and didChange
 * after, handing the grid to the undo stack, and then emits dataChanged for the affected rows.
 * beginBulkChange and endBulkChange wrap many setText calls in one model reset and one undo step.
 * restoreCells writes cells back without notifying the undo stack, so it can apply a saved state.
 */
#include "core/tables/GridModel.h"

#include "core/base/Trim.h"
#include "core/tables/GridUndo.h"

#include <cstdio>

namespace {
// The texts a check-box cell gets when it is toggled through setData.
const QString kChecked = QStringLiteral("Y");
const QString kUnchecked = QStringLiteral("N");

// Columns 1..C of two rows of the same width are equal.
bool sameData(const QStringList &a, const QStringList &b)
{
    // Rows copied from one another share storage until written, so equal data pointers mean equal
    // rows without comparing texts. Column 0 is skipped, so row numbers never count as a
    // difference. restoreCells only passes rows of the grid's width.
    if (a.constData() == b.constData())
        return true;
    for (qsizetype c = 1; c < a.size(); ++c)
        if (a.at(c) != b.at(c))
            return false;
    return true;
}
} // namespace

GridModel::GridModel(int dataRows, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(qMax(0, dataRows))
    , m_columns(std::move(columns))
{
    // A grid always has at least column 0, so dataColumnCount is never negative and reset can
    // always write cells[0].
    if (m_columns.isEmpty())
        m_columns.append(GridColumn{});
    m_cells.resize(m_rows);
    for (QStringList &r : m_cells)
        r.resize(m_columns.size());
    reset();
}

void GridModel::setHeader(int c, const QString &text)
{
    if (c < 0 || c >= m_columns.size())
        return;
    m_columns[c].header = text;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

void GridModel::setHint(int c, const QString &text)
{
    if (c < 0 || c >= m_columns.size())
        return;
    m_columns[c].hint = text;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

QString GridModel::text(int row, int column) const
{
    if (row < 1 || row > m_rows || column < 0 || column >= m_columns.size())
        return {};
    return m_cells.at(row - 1).at(column);
}

void GridModel::setText(int row, int column, const QString &text)
{
    if (row < 1 || row > m_rows || column < 0 || column >= m_columns.size())
        return;
    if (m_cells.at(row - 1).at(column) == text)
        return;
    // Column 0 is written by the owner and is not undoable, so only data-column changes reach the
    // undo stack.
    const bool recorded = column > 0;
    if (recorded)
        willChange();
    m_cells[row - 1][column] = text;
    // During a bulk change, views are told once by the model reset in endBulkChange.
    if (!m_bulk) {
        const QModelIndex i = cellIndex(row, column);
        emit dataChanged(i, i);
    }
    if (recorded)
        didChange();
}

QStringList GridModel::rowTexts(int row) const
{
    if (row < 1 || row > m_rows)
        return {};
    // Drops column 0, so the result has dataColumnCount entries, the shape setRowTexts expects.
    return m_cells.at(row - 1).mid(1);
}

void GridModel::setRowTexts(int row, const QStringList &texts)
{
    if (row < 1 || row > m_rows)
        return;
    willChange();
    QStringList &r = m_cells[row - 1];
    // Missing texts empty their cells and extra texts are ignored. Example: two texts given to a
    // four-column row clear columns 3 and 4.
    for (int c = 1; c < r.size(); ++c)
        r[c] = c - 1 < texts.size() ? texts.at(c - 1) : QString();
    emitRowsChanged(row, row);
    didChange();
}

void GridModel::clearRow(int row)
{
    if (row < 1 || row > m_rows)
        return;
    willChange();
    QStringList &r = m_cells[row - 1];
    for (int c = 1; c < r.size(); ++c)
        r[c] = QString();
    emitRowsChanged(row, row);
    didChange();
}

void GridModel::reset()
{
    // The undo stack sees the state before and after the reset, so a reset can be undone like any
    // other change.
    willChange();
    beginResetModel();
    // Editors reset their grids on every showing: the row numbers, which
    // rarely change, are compared instead of made anew, and the initial
    // texts are shared, not copied.
    const GridColumn *columns = m_columns.constData();
    int number = 0;
    for (QStringList &r : m_cells) {
        ++number;
        QString *cells = r.data();
        char digits[16];
        // The number is formatted into a stack buffer and compared as Latin-1, so an unchanged row
        // number allocates nothing.
        const int length = std::snprintf(digits, sizeof digits, "%d", number);
        if (cells[0] != QLatin1StringView(digits, length))
            cells[0] = QString::number(number);
        for (qsizetype c = 1; c < r.size(); ++c)
            cells[c] = columns[c].initial;
    }
    endResetModel();
    didChange();
}

void GridModel::beginBulkChange()
{
    // Nested calls are ignored, so the bulk change ends at the first endBulkChange.
    if (m_bulk)
        return;
    // The whole bulk change is one undo step.
    if (m_undo)
        m_undo->beginStep();
    // setText skips its per-cell signal while m_bulk is set.
    beginResetModel();
    m_bulk = true;
}

void GridModel::endBulkChange()
{
    if (!m_bulk)
        return;
    m_bulk = false;
    endResetModel();
    if (m_undo)
        m_undo->endStep();
}

void GridModel::numberRows()
{
    // Writes column 0 directly: nothing is recorded for undo, and one signal covers the whole
    // column.
    for (int i = 0; i < m_rows; ++i)
        m_cells[i][0] = QString::number(i + 1);
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, 0));
}

bool GridModel::rowHoldsData(int row) const
{
    if (row < 1 || row > m_rows)
        return false;
    const QStringList &r = m_cells.at(row - 1);
    for (int c = 1; c < r.size(); ++c) {
        // Check-box columns are ignored, so a row whose only content is "Y" counts as empty.
        if (!isCheckBox(c) && !systemTrim(r.at(c)).isEmpty())
            return true;
    }
    return false;
}

void GridModel::shiftRows(int first, int last, int delta)
{
    if (delta == 0 || first > last)
        return;
    // The range is clamped to the grid. If the clamped move would leave the grid, nothing moves at
    // all. Example: rows 2..5 moved by +1 in a 5-row grid do nothing, since 6 > 5.
    first = qMax(first, 1);
    last = qMin(last, m_rows);
    if (first + delta < 1 || last + delta > m_rows || first > last)
        return;
    willChange();
    auto moveOne = [&](int row) {
        QStringList &to = m_cells[row + delta - 1];
        const QStringList &from = m_cells.at(row - 1);
        for (int c = 1; c < to.size(); ++c)
            to[c] = from.at(c);
    };
    // Moving down copies from the bottom up, and moving up from the top down, so each source row
    // is read before it is overwritten.
    if (delta > 0) {
        for (int row = last; row >= first; --row)
            moveOne(row);
    } else {
        for (int row = first; row <= last; ++row)
            moveOne(row);
    }
    // The signal spans both the rows left and the rows landed on. Example: rows 3..5 moved by -1
    // signal rows 2..5.
    emitRowsChanged(qMin(first, first + delta), qMax(last, last + delta));
    didChange();
}

void GridModel::restoreCells(const Cells &cells)
{
    // A snapshot with another row count is ignored as a whole; within a snapshot, rows of another
    // width are skipped.
    if (cells.size() != m_rows)
        return;
    int first = 0, last = -1;
    for (int i = 0; i < m_rows; ++i) {
        if (cells.at(i).size() != m_columns.size() || sameData(cells.at(i), m_cells.at(i)))
            continue;
        QStringList row = cells.at(i);
        // The current row number is kept, so restoring never changes column 0.
        row[0] = m_cells.at(i).at(0);
        m_cells[i] = row;
        // first and last track the span of changed rows, and one dataChanged covers it, unchanged
        // rows in between included.
        if (last < 0)
            first = i;
        last = i;
    }
    if (last >= 0)
        emitRowsChanged(first + 1, last + 1);
}

void GridModel::willChange()
{
    if (m_undo)
        m_undo->gridWillChange(*this);
}

void GridModel::didChange()
{
    if (m_undo)
        m_undo->gridDidChange(*this);
}

void GridModel::emitRowsChanged(int first, int last)
{
    // Takes 1-based data rows and signals model rows first-1..last-1 over the data columns only.
    emit dataChanged(index(first - 1, 1), index(last - 1, int(m_columns.size()) - 1));
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const QString &cell = m_cells.at(index.row()).at(index.column());
    const bool check = isCheckBox(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return check ? QVariant() : QVariant(cell);
    case Qt::EditRole:
        return cell;
    case Qt::CheckStateRole:
        if (!check)
            return {};
        // Only "Y", or also "y" when checkAnyCase is set, shows checked; "N" and any other text
        // show unchecked.
        return cell.compare(kChecked, m_columns.at(index.column()).checkAnyCase ? Qt::CaseInsensitive
                                                                                 : Qt::CaseSensitive) == 0
                   ? Qt::Checked
                   : Qt::Unchecked;
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Column 0 and out-of-range indexes are refused, so a view cannot edit row numbers.
    if (!index.isValid() || index.row() >= m_rows || index.column() < 1 || index.column() >= m_columns.size())
        return false;
    const int row = index.row() + 1;
    if (role == Qt::CheckStateRole) {
        if (!isCheckBox(index.column()))
            return false;
        // Any state other than Qt::Checked, partial included, writes "N".
        const bool on = value.toInt() == Qt::Checked;
        setText(row, index.column(), on ? kChecked : kUnchecked);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    QString t = value.toString();
    const GridColumn &col = m_columns.at(index.column());
    // The limit applies only to text and combo columns. Example: maxLength 3 turns "abcde" into
    // "abc".
    if (col.maxLength > 0 && (col.kind == ColumnKind::Text || col.kind == ColumnKind::Combo) && t.size() > col.maxLength)
        t.truncate(col.maxLength);
    setText(row, index.column(), t);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < m_rows)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).header;
    if (role == Qt::ToolTipRole && !m_columns.at(section).hint.isEmpty())
        return m_columns.at(section).hint;
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The row-number column is shown but can be neither selected nor edited.
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isCheckBox(index.column()))
        f |= Qt::ItemIsUserCheckable;
    else
        f |= Qt::ItemIsEditable;
    return f;
}
