#include "ui/widgets/GridView.h"

#include "ui/widgets/GridDelegate.h"
#include "core/tables/GridModel.h"
#include "core/tables/GridOps.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>

GridView::GridView(QWidget *parent)
    : QTableView(parent)
    , m_delegate(new GridDelegate(this))
{
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false); // a header click must not select a column
    horizontalHeader()->setMinimumSectionSize(16);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { Grid_Header_Auto_Size(*this, m_autoSize, 0, column); });
}

void GridView::setGrid(GridModel *grid)
{
    m_grid = grid;
    setModel(grid);
    applyColumnLayout();
    if (grid && grid->dataRowCount() > 0)
        setCurrentIndex(grid->cellIndex(1, qMax(1, firstShownDataColumn(*grid))));
}

void GridView::applyColumnLayout()
{
    if (!m_grid)
        return;
    int lastShown = -1;
    for (int c = 0; c <= m_grid->dataColumnCount(); ++c) {
        const GridColumn &col = m_grid->column(c);
        setColumnHidden(c, col.hidden);
        if (!col.hidden)
            lastShown = c;
        if (col.width > 0)
            setColumnWidth(c, col.width);
    }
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
    const QModelIndex i = m_grid->cellIndex(row, qBound(0, column, m_grid->dataColumnCount()));
    setCurrentIndex(i);
    selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i, scroll);
}

void GridView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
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
    if (Grid_Enter_Next_Cell(*m_grid, true, key, row, column))
        selectCell(row, column, EnsureVisible);
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    if (!m_grid || !to.isValid() || to.column() != 0)
        return to;
    const int first = firstShownDataColumn(*m_grid);
    if (first <= 0)
        return to;
    // Shift+Tab from the first data column goes on to the previous row's last
    // shown column, as Tab from the last one goes to the next row.
    const QModelIndex from = currentIndex();
    if (action == MovePrevious && from.isValid() && from.column() == first && from.row() > 0) {
        int last = m_grid->dataColumnCount();
        while (last > first && isColumnHidden(last))
            --last;
        return m_grid->index(from.row() - 1, last);
    }
    return m_grid->index(to.row(), first);
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_enterJumps && state() != QAbstractItemView::EditingState) {
        moveToNextCell();
        event->accept();
        return;
    }
    // Delete empties the current cell (check boxes and the row number excepted).
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier &&
        state() != QAbstractItemView::EditingState && m_grid) {
        const QModelIndex i = currentIndex();
        if (i.isValid() && (m_grid->flags(i) & Qt::ItemIsEditable)) {
            m_grid->setData(i, QString(), Qt::EditRole);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The delegate ends an edit with SubmitModelCache when Enter is pressed.
    const bool byEnter = hint == QAbstractItemDelegate::SubmitModelCache;
    QTableView::closeEditor(editor, byEnter ? QAbstractItemDelegate::NoHint : hint);
    if (byEnter && m_enterJumps)
        moveToNextCell();
}

void Grid_Header_Auto_Size(QTableView &view, bool optionOn, int row, int column)
{
    if (!optionOn || row != 0 || !view.model())
        return;
    QAbstractItemModel *model = view.model();
    if (column < 0 || column >= model->columnCount())
        return;
    const QFontMetrics cellMetrics(view.font());
    const QFontMetrics headerMetrics(view.horizontalHeader()->font());
    int widest = headerMetrics.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString());
    for (int r = 0; r < model->rowCount(); ++r)
        widest = qMax(widest, cellMetrics.horizontalAdvance(model->index(r, column).data(Qt::DisplayRole).toString()));
    view.setColumnWidth(column, qMax(widest, 1));
}
