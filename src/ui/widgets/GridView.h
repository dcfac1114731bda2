#pragma once

#include "core/tables/GridOps.h"

#include <QTableView>

class GridModel;
class GridDelegate;
class QAction;

// What the settings say for every grid: Enter moves on to the next field; a
// double click on a column border fits the column.
struct GridOptions
{
    bool enterJumpsToNextField = false;
    bool autoSizeOnDoubleClick = false;
};

// The table widget of every grid editor: shows a GridModel with the grid
// delegate, the row-number column drawn as a fixed column, the column widths
// and hidden columns of the model, header hints, and the two conveniences of
// the settings file (Enter moves to the next cell; a double click on a header
// fits the column).
class GridView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 20;

    explicit GridView(QWidget *parent = nullptr);

    void setGrid(GridModel *grid);
    GridModel *grid() const { return m_grid; }

    // Applies the widths and hidden flags of the model's columns. The last
    // shown column takes the room that is left (at least its own width).
    void applyColumnLayout();

    // Current data row (1..N); row 1 when there is no current cell.
    int currentDataRow() const;
    // Current column (0..C); 1 when there is no current cell.
    int currentColumn() const;
    // Makes cell (row 1..N, column 0..C) current and selected, and scrolls to it.
    void selectCell(int row, int column, ScrollHint scroll = PositionAtCenter);

    // Writes the text of an open cell editor into the model and closes it.
    void commitOpenEditor();

    void setEnterJumpsToNextField(bool on) { m_enterJumps = on; }
    void setAutoSizeOnDoubleClick(bool on) { m_autoSize = on; }

    // Block copy and paste with spreadsheets, and undo. Ctrl+C copies the
    // selected cells as tab-separated text; Ctrl+V pastes such a block at
    // the current cell (a single value fills a selected block); Ctrl+Z undoes
    // and Ctrl+Shift+Z or Ctrl+Y redoes, through the grid's undo stack. The
    // same four are in the context menu, followed by the owner's actions.
    QString copySelection(); // also puts the text on the clipboard
    PasteResult pasteText(const QString &text);
    void pasteClipboard();
    void undo();
    void redo();

    // Captions of the four actions (the owner's language).
    void setActionTexts(const QString &undo, const QString &redo, const QString &copy, const QString &paste);
    // Appends an owner's action to the context menu (after a separator).
    void addContextAction(QAction *action);

    // Delete: empties the selected cells (the current one when none is
    // selected) as one undo step; check boxes and the row number keep their
    // value. Returns how many cells it emptied.
    int clearSelectedCells();

    // The selected cells' bounds (rows 1..N, columns 0..C); the current cell
    // when nothing is selected.
    QRect selectedBlock() const;

signals:
    // A paste left `count` cells as they were (values their cells refuse).
    void pasteLeftCells(int count);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    // The keyboard never makes the row-number column current.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    bool atLastCell() const;
    bool atFirstCell() const;
    void showContextMenuAtCurrentCell();
    // Opens the editor of the current list cell with its list shown; false
    // when the current cell has no list.
    bool openDropDown();
    void moveToNextCell();
    void updateUndoActions();
    bool handleEditKey(QKeyEvent *event);

    GridModel *m_grid = nullptr;
    GridDelegate *m_delegate;
    bool m_enterJumps = false;
    bool m_autoSize = false;
    QAction *m_undoAction;
    QAction *m_redoAction;
    QAction *m_copyAction;
    QAction *m_pasteAction;
    QAction *m_ownerSeparator = nullptr;
};

// With the option on and `row` 0 (the header), sets the width of `column` to
// its widest text (header or cell), with no extra margin. Double clicks on
// data rows change nothing.
void Grid_Header_Auto_Size(QTableView &view, bool optionOn, int row, int column);
