/*
 * Wraps QTableView around a GridModel whose column 0 holds the row number and whose data rows
 * count from 1, so a model row r is data row r + 1 in currentDataRow, selectedBlock and
 * atLastCell. Copy, paste, undo and redo reach the model three ways: through widget-shortcut
 * QActions, through handleEditKey, and through the context menu built from the same actions. Each
 * of these commits an open cell editor first. keyPressEvent and closeEditor add two behaviours:
 * with m_enterJumps set, Enter jumps to the next cell, and Tab or Shift+Tab leave the grid at its
 * ends. Until setGrid gives a grid, most members return early.
 */
#include "ui/widgets/GridView.h"

#include "ui/widgets/GridDelegate.h"
#include "core/tables/GridModel.h"
#include "core/tables/GridOps.h"
#include "core/tables/GridUndo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <climits>

GridView::GridView(QWidget *parent)
    : QTableView(parent)
    , m_delegate(new GridDelegate(this))
{
    // The delegate is created with the view as parent, so it lives exactly as long as the view,
    // and it serves every column.
    setItemDelegate(m_delegate);
    // One rectangle of cells, as a spreadsheet selects them for copying.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No editing on a click on the current cell: the view opens that editor
    // only after the double-click time and drops every key typed meanwhile
    // (typing, F2 or a double click open the editor at once).
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The vertical header is hidden because column 0 already shows the row numbers; rows keep the
    // fixed kRowHeight of 20 pixels.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false); // a header click must not select a column
    horizontalHeader()->setMinimumSectionSize(16);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // A header double click passes row 0, which is the only row Grid_Header_Auto_Size acts on, so
    // the column is fitted whenever m_autoSize is on.
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { Grid_Header_Auto_Size(*this, m_autoSize, 0, column); });

    // The keys act only while the grid itself has the focus: an open cell
    // editor keeps its own undo, copy and paste.
    auto action = [this](const QList<QKeySequence> &keys, auto slot) {
        auto *a = new QAction(this);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        // Shows each action's keys next to its caption in the context menu.
        a->setShortcutVisibleInContextMenu(true);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    // The order of addAction calls is the menu order: Copy, Paste, a separator, Undo, Redo, and
    // then any owner actions behind their own separator.
    m_copyAction = action({QKeySequence(QKeySequence::Copy)}, [this] { copySelection(); });
    m_pasteAction = action({QKeySequence(QKeySequence::Paste)}, [this] { pasteClipboard(); });
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
    m_undoAction = action({QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { undo(); });
    m_redoAction = action({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
                          [this] { redo(); });
    // Qt::ActionsContextMenu builds the right-click menu from the view's action list, so no menu
    // code is needed here.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // These English captions stay until the owner calls setActionTexts; the call has to come after
    // the four actions exist, since it dereferences them.
    setActionTexts(QStringLiteral("Undo"), QStringLiteral("Redo"), QStringLiteral("Copy"), QStringLiteral("Paste"));
    // With no grid yet, this disables Undo and Redo.
    updateUndoActions();
}

void GridView::setGrid(GridModel *grid)
{
    // Drops the old stack's connections so that a grid no longer shown neither toggles these
    // actions nor moves the selection.
    if (m_grid && m_grid->undoStack())
        disconnect(m_grid->undoStack(), nullptr, this, nullptr);
    m_grid = grid;
    if (GridUndoStack *stack = grid ? grid->undoStack() : nullptr) {
        connect(stack, &GridUndoStack::changed, this, &GridView::updateUndoActions);
        connect(stack, &GridUndoStack::restored, this, [this](GridModel *g, int row, int column) {
            // Only a restore in the grid shown here selects the restored cell.
            if (g == m_grid)
                selectCell(row, column);
        });
    }
    updateUndoActions();
    // The layout is applied after setModel so that the hidden flags and widths land on the new
    // model's header sections.
    setModel(grid);
    applyColumnLayout();
    // The first current cell is data row 1 at the first shown data column; qMax keeps it at column
    // 1 or later when firstShownDataColumn gives 0 or less.
    if (grid && grid->dataRowCount() > 0)
        setCurrentIndex(grid->cellIndex(1, qMax(1, firstShownDataColumn(*grid))));
}

void GridView::applyColumnLayout()
{
    if (!m_grid)
        return;
    int lastShown = -1;
    // The loop is inclusive: columns 0..C cover the row-number column and all C data columns.
    for (int c = 0; c <= m_grid->dataColumnCount(); ++c) {
        const GridColumn &col = m_grid->column(c);
        setColumnHidden(c, col.hidden);
        if (!col.hidden)
            lastShown = c;
        // A width of 0 or less leaves the section at its present width.
        if (col.width > 0)
            setColumnWidth(c, col.width);
    }
    // The last section stretches only when the model's last column is shown. Example: with C = 5
    // and column 5 hidden, lastShown is 4, so nothing stretches.
    horizontalHeader()->setStretchLastSection(lastShown == m_grid->dataColumnCount());
}

int GridView::currentDataRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

int GridView::currentColumn() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : 1;
}

void GridView::selectCell(int row, int column, ScrollHint scroll)
{
    if (!m_grid || row < 1 || row > m_grid->dataRowCount())
        return;
    // Rows outside 1..N do nothing, while the column is clamped: column 9 in a 5-column grid
    // selects column 5.
    const QModelIndex i = m_grid->cellIndex(row, qBound(0, column, m_grid->dataColumnCount()));
    setCurrentIndex(i);
    selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i, scroll);
}

void GridView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The editor is found as the index widget of the current cell; commitData writes its text
    // before it closes.
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        // The base closeEditor is called with NoHint so that this class's override neither jumps
        // to the next cell nor moves focus away.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridView::moveToNextCell()
{
    if (!m_grid)
        return;
    int row = currentDataRow();
    int column = currentColumn();
    int key = kEnterKeyCode;
    // Grid_Enter_Next_Cell updates row and column in place; the selection moves only when it
    // returns true.
    if (Grid_Enter_Next_Cell(*m_grid, true, key, row, column))
        selectCell(row, column, EnsureVisible);
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    // Only moves that land on column 0 are redirected; all others pass through unchanged.
    if (!m_grid || !to.isValid() || to.column() != 0)
        return to;
    const int first = firstShownDataColumn(*m_grid);
    // When firstShownDataColumn gives 0 or less there is no data column to redirect to, so the
    // move stands.
    if (first <= 0)
        return to;
    // Shift+Tab from the first data column goes on to the previous row's last
    // shown column, as Tab from the last one goes to the next row.
    const QModelIndex from = currentIndex();
    if (action == MovePrevious && from.isValid() && from.column() == first && from.row() > 0) {
        int last = m_grid->dataColumnCount();
        // Walks left past hidden columns but stops at first, so a row with only one shown column
        // still yields that column.
        while (last > first && isColumnHidden(last))
            --last;
        return m_grid->index(from.row() - 1, last);
    }
    // Every other landing on column 0, such as Left or Home, goes to the same row's first shown
    // data column.
    return m_grid->index(to.row(), first);
}

void GridView::setActionTexts(const QString &undo, const QString &redo, const QString &copy, const QString &paste)
{
    m_undoAction->setText(undo);
    m_redoAction->setText(redo);
    m_copyAction->setText(copy);
    m_pasteAction->setText(paste);
}

void GridView::addContextAction(QAction *action)
{
    // The separator is created with the first owner action only, so all owner actions share one
    // separator after Redo.
    if (!m_ownerSeparator) {
        m_ownerSeparator = new QAction(this);
        m_ownerSeparator->setSeparator(true);
        addAction(m_ownerSeparator);
    }
    addAction(action);
}

void GridView::updateUndoActions()
{
    const GridUndoStack *stack = m_grid ? m_grid->undoStack() : nullptr;
    // Without a grid or stack, both actions are disabled.
    m_undoAction->setEnabled(stack && stack->canUndo());
    m_redoAction->setEnabled(stack && stack->canRedo());
}

QRect GridView::selectedBlock() const
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty()) {
        const int row = currentDataRow();
        const int column = currentColumn();
        return QRect(column, row, 1, 1);
    }
    // Rows are converted to data rows (+1), while columns stay as they are. Example: model rows
    // 2..4 and columns 1..3 give top 3, bottom 5, left 1 and right 3. Under ContiguousSelection
    // this bounding box is the selection itself.
    int top = INT_MAX, left = INT_MAX, bottom = 0, right = 0;
    for (const QModelIndex &i : selected) {
        top = qMin(top, i.row() + 1);
        bottom = qMax(bottom, i.row() + 1);
        left = qMin(left, i.column());
        right = qMax(right, i.column());
    }
    // QRect built from two corners is inclusive, so width() and height() count cells.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QString GridView::copySelection()
{
    if (!m_grid)
        return {};
    // The commit comes first so that the copied text includes what is being typed in an open
    // editor.
    commitOpenEditor();
    const QRect b = selectedBlock();
    const QString text = Grid_Copy_Block(*m_grid, b.top(), b.left(), b.bottom(), b.right());
    QGuiApplication::clipboard()->setText(text);
    return text;
}

PasteResult GridView::pasteText(const QString &text)
{
    if (!m_grid)
        return {};
    commitOpenEditor();
    QList<QStringList> block = parseBlock(text);
    if (block.isEmpty())
        return {};
    // The block goes to the top left cell of the selection.
    const QRect sel = selectedBlock();
    // The paste starts at the selection's top left in data rows and columns; with nothing
    // selected, that is the current cell.
    const int row = sel.top();
    const int column = sel.left();
    // A single value fills a selected block, as in a spreadsheet.
    if (block.size() == 1 && block.first().size() == 1 && (sel.width() > 1 || sel.height() > 1)) {
        // Counts the shown columns from column 1 onward, so neither the row number nor hidden
        // columns receive a copy. Example: a 3x4 selection over columns 1..4 with column 3 hidden,
        // pasting "x", becomes 3 rows of 3 "x".
        int shown = 0;
        for (int c = qMax(1, sel.left()); c <= sel.right(); ++c)
            shown += m_grid->column(c).hidden ? 0 : 1;
        block = QList<QStringList>(sel.height(), QStringList(qMax(1, shown), block.first().first()));
    }
    // Grid_Paste_Block reports how many rows and columns it filled and how many cells refused
    // their value.
    const PasteResult result = Grid_Paste_Block(*m_grid, row, column, block);
    if (result.rows > 0 && result.columns > 0) {
        // Select what landed: the block's rows and shown columns.
        int first = 0, last = 0, counted = 0;
        // Walks right from the start column and counts only shown columns until result.columns of
        // them are found. Example: starting at column 2 with 2 columns pasted and column 3 hidden
        // gives first 2 and last 4.
        for (int c = qMax(1, column); c <= m_grid->dataColumnCount() && counted < result.columns; ++c) {
            if (m_grid->column(c).hidden)
                continue;
            first = first ? first : c;
            last = c;
            ++counted;
        }
        // The current cell is set before the selection so that setCurrentIndex's own selection
        // command cannot replace the block selected next.
        setCurrentIndex(m_grid->cellIndex(row, first));
        selectionModel()->select(QItemSelection(m_grid->cellIndex(row, first),
                                                m_grid->cellIndex(row + result.rows - 1, last)),
                                 QItemSelectionModel::ClearAndSelect);
    }
    // The signal is emitted only when at least one cell refused its value.
    if (result.refused > 0)
        emit pasteLeftCells(result.refused);
    return result;
}

void GridView::pasteClipboard()
{
    pasteText(QGuiApplication::clipboard()->text());
}

void GridView::undo()
{
    // The open editor's text is written to the model before the stack undoes, so the undo acts on
    // committed data.
    commitOpenEditor();
    if (m_grid && m_grid->undoStack())
        m_grid->undoStack()->undo();
}

void GridView::redo()
{
    commitOpenEditor();
    if (m_grid && m_grid->undoStack())
        m_grid->undoStack()->redo();
}

bool GridView::handleEditKey(QKeyEvent *event)
{
    // The same keys as the actions, for key events that reach the grid
    // without passing the window's shortcuts.
    const QKeyCombination key = event->keyCombination();
    // Returns false for every other key, so keyPressEvent goes on with its own handling.
    if (event->matches(QKeySequence::Copy))
        copySelection();
    else if (event->matches(QKeySequence::Paste))
        pasteClipboard();
    else if (key == QKeyCombination(Qt::ControlModifier, Qt::Key_Z))
        undo();
    else if (key == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
             key == QKeyCombination(Qt::ControlModifier, Qt::Key_Y))
        redo();
    else
        return false;
    event->accept();
    return true;
}

bool GridView::atLastCell() const
{
    if (!m_grid)
        return false;
    const QModelIndex i = currentIndex();
    int last = m_grid->dataColumnCount();
    // Finds the last shown data column; if every data column is hidden, this reaches 0.
    while (last > 0 && isColumnHidden(last))
        --last;
    // At or right of the last shown column on the model's last row; from here, Tab leaves the
    // grid.
    return i.isValid() && i.row() == m_grid->rowCount() - 1 && i.column() >= last;
}

bool GridView::atFirstCell() const
{
    if (!m_grid)
        return false;
    const QModelIndex i = currentIndex();
    // Model row 0 at or left of the first shown data column, which is taken as 1 or more.
    return i.isValid() && i.row() == 0 && i.column() <= qMax(1, firstShownDataColumn(*m_grid));
}

bool GridView::openDropDown()
{
    const QModelIndex i = currentIndex();
    // Only editable cells of List or Combo columns have a drop-down to open.
    if (!m_grid || !i.isValid() || i.column() == 0 || !(m_grid->flags(i) & Qt::ItemIsEditable))
        return false;
    const ColumnKind kind = m_grid->column(i.column()).kind;
    if (kind != ColumnKind::List && kind != ColumnKind::Combo)
        return false;
    // EditKeyPressed is one of the view's edit triggers, so edit opens the editor just as F2
    // would.
    if (!edit(i, QAbstractItemView::EditKeyPressed, nullptr))
        return false;
    // The editor is recognised as the visible combo box whose geometry is exactly the cell's
    // rectangle. If none matches, the editor is still open, so the function returns true.
    for (QComboBox *box : viewport()->findChildren<QComboBox *>()) {
        if (!box->isHidden() && box->geometry() == visualRect(i)) {
            box->setFocus();
            box->showPopup();
            return true;
        }
    }
    return true;
}

void GridView::showContextMenuAtCurrentCell()
{
    const QRect cell = visualRect(currentIndex());
    const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
    // A keyboard context-menu event at the cell's centre, or at the viewport's top left when there
    // is no cell, lets the ActionsContextMenu policy show the same menu as a right click.
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport(), &menu);
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    // Outside editing, the copy, paste, undo and redo keys are tried first; inside an editor they
    // belong to the editor.
    if (state() != QAbstractItemView::EditingState && handleEditKey(event))
        return;
    // Shift+F10 opens the context menu, as the Menu key does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        commitOpenEditor();
        showContextMenuAtCurrentCell();
        event->accept();
        return;
    }
    // Alt+Down, Alt+Up and F4 open a list cell's drop-down, as on a combo
    // box, instead of moving the current cell.
    const QKeyCombination combo = event->keyCombination();
    if (state() != QAbstractItemView::EditingState &&
        (combo == QKeyCombination(Qt::AltModifier, Qt::Key_Down) ||
         combo == QKeyCombination(Qt::AltModifier, Qt::Key_Up) || combo == QKeyCombination(Qt::Key_F4)) &&
        openDropDown()) {
        event->accept();
        return;
    }
    // Tab from the last cell (Shift+Tab from the first) leaves the grid for
    // the next (previous) control instead of going round.
    if (state() != QAbstractItemView::EditingState &&
        ((event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier && atLastCell()) ||
         (event->key() == Qt::Key_Backtab && atFirstCell()))) {
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab); // the view's own would move the cell
        event->accept();
        return;
    }
    // During editing, Enter reaches closeEditor as SubmitModelCache instead, which handles the
    // jump there.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_enterJumps && state() != QAbstractItemView::EditingState) {
        moveToNextCell();
        event->accept();
        return;
    }
    // Only outside editing, so Delete inside an editor still deletes characters.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier &&
        state() != QAbstractItemView::EditingState && m_grid) {
        clearSelectedCells();
        event->accept();
        return;
    }
    // All other keys go to the base class, including typing, which opens an editor through
    // AnyKeyPressed.
    QTableView::keyPressEvent(event);
}

int GridView::clearSelectedCells()
{
    if (!m_grid)
        return 0;
    QModelIndexList cells = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (cells.isEmpty() && currentIndex().isValid())
        cells.append(currentIndex());
    // Check boxes and the row number are not emptied; every other selected
    // cell is, as one undo step.
    const GridStep step(*m_grid);
    int cleared = 0;
    for (const QModelIndex &i : std::as_const(cells)) {
        // Cells without ItemIsEditable and cells that are already empty are skipped, so the return
        // counts only cells that changed. Example: four selected cells, one empty and one not
        // editable, give 2.
        if (!(m_grid->flags(i) & Qt::ItemIsEditable) || i.data(Qt::EditRole).toString().isEmpty())
            continue;
        m_grid->setData(i, QString(), Qt::EditRole);
        ++cleared;
    }
    return cleared;
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab out of the last cell's editor leaves the grid too.
    if ((hint == QAbstractItemDelegate::EditNextItem && atLastCell()) ||
        (hint == QAbstractItemDelegate::EditPreviousItem && atFirstCell())) {
        // Closes with NoHint so the base view does not move to another cell, then hands focus to
        // the next or previous widget.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        QWidget::focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
        return;
    }
    // The delegate ends an edit with SubmitModelCache when Enter is pressed.
    const bool byEnter = hint == QAbstractItemDelegate::SubmitModelCache;
    // SubmitModelCache is replaced by NoHint so the base view stays on the cell; the jump, if any,
    // follows.
    QTableView::closeEditor(editor, byEnter ? QAbstractItemDelegate::NoHint : hint);
    if (byEnter && m_enterJumps)
        moveToNextCell();
}

void Grid_Header_Auto_Size(QTableView &view, bool optionOn, int row, int column)
{
    // Acts only with the option on, on the header row, and when a model is set.
    if (!optionOn || row != 0 || !view.model())
        return;
    QAbstractItemModel *model = view.model();
    if (column < 0 || column >= model->columnCount())
        return;
    const QFontMetrics cellMetrics(view.font());
    const QFontMetrics headerMetrics(view.horizontalHeader()->font());
    // The header text is measured with the header's font and each row's display text with the
    // view's font, with no margin added. Example: a 30-pixel header and an 80-pixel longest cell
    // give a width of 80; qMax keeps the width at 1 or more for empty columns.
    int widest = headerMetrics.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString());
    for (int r = 0; r < model->rowCount(); ++r)
        widest = qMax(widest, cellMetrics.horizontalAdvance(model->index(r, column).data(Qt::DisplayRole).toString()));
    view.setColumnWidth(column, qMax(widest, 1));
}
