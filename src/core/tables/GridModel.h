#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

class GridUndoStack;

// What a data column holds and how its cells are edited.
enum class ColumnKind {
    Text,     // free text, optionally limited in length
    CheckBox, // "Y" when checked, "N" when unchecked; any other text shows unchecked
    List,     // drop-down list of fixed items
    Combo,    // editable combo: free text (length limit applies) with suggested items
};

struct GridColumn
{
    ColumnKind kind = ColumnKind::Text;
    int maxLength = 0;      // 0: no limit (Text and Combo)
    QStringList items;      // List and Combo
    bool hidden = false;    // the view hides it; row operations still move it
    int width = 0;          // preferred width in pixels for views (0: view default)
    QString initial;        // text of the cell when the grid is reset
    QString header;         // header caption (set by the owner's Set_Lang)
    QString hint;           // header tool tip (data cells show none)
    bool checkAnyCase = false; // check box: "y" shows checked too (as the table's own rules read it)
};

// A grid of texts with a fixed number of data rows, the shape every table
// editor works on. Numbering follows the grids of the editors:
//   - data rows are 1 .. dataRowCount(); model row i is data row i + 1;
//   - column 0 is the row-number column (not editable, written by the owner);
//     data columns are 1 .. dataColumnCount(), hidden ones included.
// Every cell holds a text; a check-box cell holds "Y" / "N" (or anything else,
// shown unchecked; "y" shows checked in a column with checkAnyCase). Widget-free: usable from tests, the CLI and the compiler.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // `columns` describes column 0 (the row-number column) then data columns 1..C.
    GridModel(int dataRows, QList<GridColumn> columns, QObject *parent = nullptr);

    int dataRowCount() const { return m_rows; }
    int dataColumnCount() const { return int(m_columns.size()) - 1; }

    // Column c (0 = row-number column).
    const GridColumn &column(int c) const { return m_columns.at(c); }
    bool isCheckBox(int c) const { return c > 0 && m_columns.at(c).kind == ColumnKind::CheckBox; }
    void setHeader(int c, const QString &text);
    void setHint(int c, const QString &text);

    // Cell text; row 1..N, column 0..C. Out-of-range cells read as empty.
    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);

    // Texts of data columns 1..C of a row, in column order.
    QStringList rowTexts(int row) const;
    void setRowTexts(int row, const QStringList &texts);

    // Empties data columns 1..C of a row.
    void clearRow(int row);

    // Column 0 := row number, every data cell := its column's initial text.
    void reset();

    // Between these two calls setText() changes cells without a signal per
    // cell; the end tells views that everything changed (fast bulk loads).
    void beginBulkChange();
    void endBulkChange();

    // Column 0 of every row := its row number.
    void numberRows();

    // True when a data column that is not a check box holds a text that is
    // not blank (after removing characters <= U+0020 at both ends).
    bool rowHoldsData(int row) const;

    // Moves data columns 1..C (hidden ones included) of rows first..last by
    // `delta` rows in one step, overwriting the rows they land on; the rows
    // they leave keep their texts. Used by the row operations.
    void shiftRows(int first, int last, int delta);

    // Qt model interface. Model row i is data row i + 1.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QModelIndex cellIndex(int row, int column) const { return index(row - 1, column); }

    // Undo (see GridUndoStack): changes of data cells made through the
    // setters above are offered to this stack; nullptr records nothing.
    void setUndoStack(GridUndoStack *stack) { m_undo = stack; }
    GridUndoStack *undoStack() const { return m_undo; }

    // Every cell, [row - 1][column]; copies share their rows until written.
    using Cells = QList<QStringList>;
    const Cells &cells() const { return m_cells; }
    // Data columns 1..C of every row := `cells` (same shape); column 0 stays.
    // Signals the rows that change; an undo stack does not record this.
    void restoreCells(const Cells &cells);

private:
    void emitRowsChanged(int first, int last);
    void willChange();
    void didChange();

    int m_rows;
    bool m_bulk = false;
    QList<GridColumn> m_columns; // [0] = row-number column
    QList<QStringList> m_cells;  // m_cells[row - 1][column]
    GridUndoStack *m_undo = nullptr;
};
