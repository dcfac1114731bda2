/*
 * Edits a table file whose layout comes from a TableSchema. Each list in the schema gets one
 * GridView on its own GridModel, and the views are placed in tabs when there are several lists or
 * the single list has a caption. On every non-spontaneous showing, FormShow resets the table,
 * reads the data-size bounds and the file, lets subclasses adjust the data through afterLoad, and
 * snapshots the cell texts as the unsaved-changes baseline. OK commits any open editors, runs the
 * schema check, asks about rows after the end of a table and about replacing an unreadable file,
 * then saves and emits saved. Row edits, Select/Clear All and EDS imports are grouped into undo
 * steps on a shared GridUndoStack.
 */
#include "ui/tables/TableEditorDialog.h"
#include "core/lang/ErrorText.h"

#include "core/lang/StringTable.h"
#include "core/base/Paths.h"
#include "core/base/FileNames.h"
#include "core/tables/GridOps.h"
#include "core/tables/GridUndo.h"
#include "core/tables/TableCsv.h"
#include "core/base/AtomicFile.h"
#include "core/base/StringIds.h"
#include "ui/widgets/GridView.h"
#include "core/base/Prompter.h"
#include "core/base/Xml.h"
#include "core/devfiles/EdsImport.h"

#include <QShowEvent>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Asked before OK replaces a table file that could not be read.
} // namespace

TableEditorDialog::TableEditorDialog(const TableSchema &schema, TextSource tablePath, const StringTable &strings,
                                     Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_strings(strings)
    , m_prompter(prompter)
    , m_tablePath(std::move(tablePath))
    , m_table(schema)
    , m_undo(new GridUndoStack(this))
{
    // Every grid is attached to the one stack, so undo covers all lists, and restored can report
    // which grid a restored cell belongs to.
    for (int i = 0; i < m_table.gridCount(); ++i)
        m_undo->attach(m_table.grid(i));
    connect(m_undo, &GridUndoStack::restored, this, &TableEditorDialog::showRestored);
    setFixedClientSize(schema.clientWidth, schema.clientHeight);

    const QRect area(kMargin, kHeaderHeight + kMargin, schema.clientWidth - 2 * kMargin,
                     schema.clientHeight - kHeaderHeight - kFooterHeight - 2 * kMargin);
    // A single list without a caption is laid out directly in the area without a tab bar.
    const bool tabbed = schema.lists.size() > 1 || schema.lists.value(0).caption != 0;
    if (tabbed) {
        m_tabs = new QTabWidget(this);
        m_tabs->setObjectName(QStringLiteral("PageControl"));
        m_tabs->setGeometry(area);
    }
    for (int i = 0; i < m_table.gridCount(); ++i) {
        auto *view = new GridView;
        // Only the first view is named "sga"; every later view is named "sgb".
        view->setObjectName(i == 0 ? QStringLiteral("sga") : QStringLiteral("sgb"));
        view->setGrid(&m_table.grid(i));
        addCsvActions(i, view);
        connect(view, &GridView::pasteLeftCells, this, [this](int count) {
            m_prompter.information(m_strings.text(Str::GridPasteLeftOut) + QString::number(count));
        });
        if (m_tabs) {
            auto *page = new QWidget;
            auto *layout = new QVBoxLayout(page);
            layout->setContentsMargins(2, 2, 2, 2);
            layout->addWidget(view);
            m_tabs->addTab(page, QString());
        } else {
            view->setParent(this);
            view->setGeometry(area);
        }
        m_views.append(view);
    }

    m_ok = footerButton(QStringLiteral("Btn_OK"));
    m_cancel = footerButton(QStringLiteral("Btn_Cancel"));
    connect(m_ok, &QPushButton::clicked, this, &TableEditorDialog::Btn_OKClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (schema.deleteRow) {
        m_delRow = footerButton(QStringLiteral("Btn_DelRow"));
        connect(m_delRow, &QPushButton::clicked, this, &TableEditorDialog::Btn_DelRowClick);
    }
    if (schema.insertRow) {
        m_insRow = footerButton(QStringLiteral("Btn_InsRow"));
        connect(m_insRow, &QPushButton::clicked, this, &TableEditorDialog::Btn_InsRowClick);
    }
    if (schema.selectAll) {
        m_selectAll = footerButton(QStringLiteral("Btn_SelectAll"));
        m_clearAll = footerButton(QStringLiteral("Btn_ClearAll"));
        connect(m_selectAll, &QPushButton::clicked, this, &TableEditorDialog::Select_Clear_All_Click);
        connect(m_clearAll, &QPushButton::clicked, this, &TableEditorDialog::Select_Clear_All_Click);
    }
    applyTexts();
}

QPushButton *TableEditorDialog::footerButton(const QString &objectName)
{
    QPushButton *b = addFooterButton(objectName, m_nextFooterLeft);
    // Enter belongs to the grid: no button of the editor is a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    // Each footer button is placed one button width plus a gap to the right of the previous one,
    // in the order they are created.
    m_nextFooterLeft += kButtonWidth + kButtonGap;
    return b;
}

QPushButton *TableEditorDialog::addEditorAction(const QString &buttonName, const QString &entryName, Str text,
                                                const std::function<void()> &run)
{
    // One action means one footer button plus one context-menu entry in every grid, all running
    // the same function.
    EditorAction action{text, footerButton(buttonName), {}};
    connect(action.button, &QPushButton::clicked, this, run);
    // The grids' own context menu offers it beside the CSV entries.
    for (GridView *view : m_views) {
        auto *entry = new QAction(view);
        entry->setObjectName(entryName);
        connect(entry, &QAction::triggered, this, run);
        view->addContextAction(entry);
        action.entries.append(entry);
    }
    // Kept so that applyTexts can translate the button and its entries again after a language
    // change.
    m_editorActions.append(action);
    const QString caption = m_strings.text(text);
    action.button->setText(caption);
    for (QAction *entry : action.entries)
        entry->setText(caption);
    return action.button;
}

void TableEditorDialog::applyTexts()
{
    const TableSchema &s = m_table.schema();
    setWindowTitle(m_strings.text(s.caption));
    setDescription(m_strings.text(s.description));
    m_ok->setText(m_strings.text(s.ok));
    m_cancel->setText(m_strings.text(s.cancel));
    if (m_delRow)
        m_delRow->setText(m_strings.text(s.deleteRow));
    if (m_insRow)
        m_insRow->setText(m_strings.text(s.insertRow));
    for (const EditorAction &action : m_editorActions) {
        action.button->setText(m_strings.text(action.text));
        for (QAction *entry : action.entries)
            entry->setText(m_strings.text(action.text));
    }
    if (m_selectAll) {
        m_selectAll->setText(m_strings.text(s.selectAll));
        m_clearAll->setText(m_strings.text(s.clearAll));
    }
    // Schema list index li is also used for m_views, m_exportActions and m_importActions, which
    // the constructor fills with one entry per grid in the same order.
    for (int li = 0; li < s.lists.size(); ++li) {
        m_views.at(li)->setActionTexts(m_strings.text(Str::GridUndo), m_strings.text(Str::GridRedo),
                                       m_strings.text(Str::GridCopyCells), m_strings.text(Str::GridPasteCells));
        m_exportActions.at(li)->setText(m_strings.text(Str::GridExportCsv));
        m_importActions.at(li)->setText(m_strings.text(Str::GridImportCsv));
        const ListSpec &list = s.lists.at(li);
        if (m_tabs)
            m_tabs->setTabText(li, m_strings.text(list.caption));
        GridModel &g = m_table.grid(li);
        for (int c = 0; c < list.columns.size(); ++c) {
            g.setHeader(c, m_strings.text(list.columns.at(c).header));
            if (list.columns.at(c).hint)
                g.setHint(c, m_strings.text(list.columns.at(c).hint));
        }
    }
}

QString TableEditorDialog::projectFolder() const
{
    // The project folder is the folder that contains the table file.
    return QFileInfo(tablePath()).path();
}

int TableEditorDialog::currentList() const
{
    // An empty tab widget reports -1, so the index is raised to 0.
    return m_tabs ? qMax(0, m_tabs->currentIndex()) : 0;
}

void TableEditorDialog::setCurrentList(int list)
{
    if (m_tabs)
        m_tabs->setCurrentIndex(list);
}

void TableEditorDialog::showEvent(QShowEvent *event)
{
    BaseDialog::showEvent(event);
    // A spontaneous show, such as restoring the window from minimized, does not reload the table,
    // so edits are not lost.
    if (!event->spontaneous())
        FormShow();
}

void TableEditorDialog::FormShow()
{
    m_fileUnreadable = false;
    // The table is reset before the load, so a failed or partial read never shows data left over
    // from the previous opening.
    m_table.reset();
    setCurrentList(0);
    for (GridView *v : m_views) {
        v->setEnterJumpsToNextField(m_gridOptions.enterJumpsToNextField);
        v->setAutoSizeOnDoubleClick(m_gridOptions.autoSizeOnDoubleClick);
    }

    m_sizes = DataSizes{};
    if (m_table.schema().readsDataSizes) {
        try {
            m_sizes = readDataSizes(joinPath(projectFolder(), QLatin1StringView(projectfile::kParGen)));
        } catch (const XmlError &e) {
            // The bounds fall back to their defaults; say why.
            m_prompter.warning(errorText(e, m_strings));
        }
    }

    try {
        m_table.load(tablePath());
    } catch (const XmlError &e) {
        // The grids stay empty; OK asks before it replaces the file.
        m_fileUnreadable = true;
        m_table.reset();
        m_prompter.error(errorText(e, m_strings));
    }
    afterLoad();
    // The baseline is taken after afterLoad, so changes a subclass makes while loading (such as
    // renumbering) do not count as unsaved.
    m_loadedCells = cellTexts();
    // Undo reaches back to this opening only.
    m_undo->clear();
    for (GridView *v : m_views) {
        v->applyColumnLayout();
        v->selectCell(1, qMax(1, firstShownDataColumn(*v->grid())));
        v->scrollToTop();
    }
    if (!m_views.isEmpty())
        m_views.first()->setFocus();
    reportRowsNotLoaded();
    if (m_pendingSelection && m_pendingSelection->list >= 0 && m_pendingSelection->list < m_views.size()) {
        const Cell c = *m_pendingSelection;
        setCurrentList(c.list);
        GridView *v = m_views.at(c.list);
        // The row is clamped to the grid's data rows. For example, a pending row 50 in a grid of
        // 20 rows selects row 20.
        v->selectCell(qBound(1, c.row, v->grid()->dataRowCount()), qMax(1, c.column));
        v->setFocus();
    }
    // The pending selection applies to one opening only.
    m_pendingSelection.reset();
}

QList<QStringList> TableEditorDialog::cellTexts() const
{
    QList<QStringList> cells;
    for (int li = 0; li < m_table.gridCount(); ++li) {
        const GridModel &g = m_table.grid(li);
        // Data rows start at 1. The snapshot is the rows of all grids joined in order, so a change
        // in any cell of any grid makes the lists differ.
        for (int r = 1; r <= g.dataRowCount(); ++r)
            cells.append(g.rowTexts(r));
    }
    return cells;
}

bool TableEditorDialog::hasUnsavedChanges() const
{
    return cellTexts() != m_loadedCells;
}

// The name of each grid in the editor's notes: its tab, else the window.
QStringList TableEditorDialog::listNames() const
{
    QStringList names;
    for (const ListSpec &list : m_table.schema().lists)
        names << m_strings.text(list.caption ? list.caption : m_table.schema().caption);
    return names;
}

void TableEditorDialog::reportRowsNotLoaded()
{
    const QString lines = rowsNotLoadedLines(m_table, m_strings, listNames());
    if (!lines.isEmpty())
        m_prompter.warning(m_strings.text(Str::RowsNotShownNote) + QStringLiteral("\n") + lines);
}

// Rows after a table's end are not saved: the user says whether that is
// meant before the file is written.
bool TableEditorDialog::confirmRowsAfterEnd()
{
    const QStringList names = listNames();
    QStringList lines;
    int firstList = -1;
    int firstRow = 0;
    for (int li = 0; li < m_table.gridCount(); ++li) {
        const QList<int> rows = m_table.rowsAfterEnd(li);
        if (rows.isEmpty())
            continue;
        if (firstList < 0) {
            firstList = li;
            firstRow = rows.first();
        }
        QStringList numbers;
        // Each list shows at most 10 row numbers. For example, 12 rows list the first 10 followed
        // by "...".
        for (int r : rows.mid(0, 10))
            numbers << QString::number(r);
        if (rows.size() > 10)
            numbers << QStringLiteral("...");
        lines << names.value(li) + QStringLiteral(": ") + numbers.join(QStringLiteral(", "));
    }
    // With no such rows, saving goes on without a question.
    if (firstList < 0)
        return true;
    // The first of those rows is in view while the question is read.
    setCurrentList(firstList);
    GridView *v = m_views.at(firstList);
    v->selectCell(firstRow, v->currentColumn());
    const bool yes = m_prompter.askYesNo(m_strings.text(Str::RowsAfterEndNotSaved) + QStringLiteral("\n") +
                                         lines.join(u'\n') + QStringLiteral("\n") +
                                         m_strings.text(Str::SaveWithoutThoseRows));
    v->setFocus();
    return yes;
}

void TableEditorDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Open editors are committed first, so text still being typed counts as a change.
        for (GridView *v : m_views)
            v->commitOpenEditor();
        if (hasUnsavedChanges() && !m_prompter.askYesNo(m_strings.text(Str::ExitWithoutSaving))) {
            // Answering no consumes the key, so the base class never rejects the dialog. Without
            // unsaved changes, or after yes, Escape goes on to the base handling.
            event->accept();
            if (GridView *v = m_views.value(currentList()))
                v->setFocus();
            return;
        }
    }
    BaseDialog::keyPressEvent(event);
}

void TableEditorDialog::selectAfterLoad(int list, int row, int column)
{
    m_pendingSelection = Cell{list, row, column};
}

bool TableEditorDialog::Controllo_dati()
{
    const std::optional<CheckFailure> failure = m_table.check(m_strings, m_sizes);
    if (!failure)
        return true;
    // The failing cell is made current first, so that it is in view while
    // the message is read.
    if (failure->row > 0 && failure->list >= 0 && failure->list < m_views.size()) {
        setCurrentList(failure->list);
        GridView *v = m_views.at(failure->list);
        v->selectCell(failure->row, failure->column > 0 ? failure->column : 1);
        v->setFocus();
    }
    m_prompter.error(failure->message);
    return false;
}

void TableEditorDialog::Btn_OKClick()
{
    // An open cell editor holds text the model has not seen yet.
    for (GridView *v : m_views)
        v->commitOpenEditor();
    if (!Controllo_dati())
        return;
    if (!confirmRowsAfterEnd())
        return;
    const QString path = tablePath();
    // The question is asked only while the file exists. If it has gone, there is nothing to
    // replace.
    if (m_fileUnreadable && QFileInfo::exists(path)) {
        if (!m_prompter.askYesNo(m_strings.text(Str::ReplaceUnreadableTable) + QStringLiteral("\n") + path))
            return;
    }
    QString error;
    if (!m_table.save(path, &error)) {
        m_prompter.error(error);
        return;
    }
    // The flag is cleared and saved is emitted before accept, while the dialog is still open.
    m_fileUnreadable = false;
    emit saved();
    accept();
}

void TableEditorDialog::Btn_InsRowClick()
{
    const int list = currentList();
    GridView *v = m_views.at(list);
    const int row = v->currentDataRow();
    // The same row number is selected again only when the insert went ahead.
    if (Grid_Insert_Row(row, m_table.grid(list), m_prompter, m_strings))
        v->selectCell(row, v->currentColumn());
    v->setFocus();
}

void TableEditorDialog::Btn_DelRowClick()
{
    const int list = currentList();
    GridView *v = m_views.at(list);
    GridModel &grid = m_table.grid(list);
    // The rows of the selection (the current row when nothing is selected),
    // asked for once and deleted as one undo step.
    const QRect block = v->selectedBlock();
    // The selection is clamped to the data rows. For example, a selection over rows 3 to 5 gives
    // first 3 and last 5.
    const int first = qBound(1, block.top(), grid.dataRowCount());
    const int last = qBound(first, block.bottom(), grid.dataRowCount());
    const QString question =
        first == last ? m_strings.text(m_table.schema().deleteQuestion) + QString::number(first)
                      : TableText{Str::DeleteRowsQuestion, {QString::number(first), QString::number(last)}}.in(m_strings);
    // Whatever the answer, the keys go back to the grid.
    if (m_prompter.askYesNo(question)) {
        const GridStep step(grid);
        for (int r = first; r <= last; ++r)
            Grid_Delete_Row(first, grid);
        v->selectCell(first, v->currentColumn());
    }
    v->setFocus();
}

void TableEditorDialog::Select_Clear_All_Click()
{
    // Select All and Clear All share this slot; the sender tells them apart, giving "Y" for Select
    // All and "N" for Clear All.
    const QString value = sender() == m_selectAll ? QStringLiteral("Y") : QStringLiteral("N");
    // All grids change between beginStep and endStep, so the whole operation is undone as a single
    // step.
    m_undo->beginStep();
    for (int li = 0; li < m_table.gridCount(); ++li) {
        GridModel &g = m_table.grid(li);
        // The check-box column of the table (column 1 of the restart grid).
        for (int c = 1; c <= g.dataColumnCount(); ++c) {
            if (!g.isCheckBox(c))
                continue;
            for (int r = 1; r <= g.dataRowCount(); ++r)
                g.setText(r, c, value);
            // Only the first check-box column of each grid is set.
            break;
        }
    }
    m_undo->endStep();
}

void TableEditorDialog::addCsvActions(int list, GridView *view)
{
    auto *exportAction = new QAction(view);
    auto *importAction = new QAction(view);
    connect(exportAction, &QAction::triggered, this, [this, list] {
        // Export starts from a comma, and the chosen file type can change it.
        QChar separator = u',';
        const QString path = m_choosePath(true, suggestedCsvPath(list), &separator);
        if (!path.isEmpty())
            exportCsv(list, path, separator);
    });
    connect(importAction, &QAction::triggered, this, [this, list] {
        // Import asks no separator (nullptr). importCsv reports the separator the reader found.
        const QString path = m_choosePath(false, suggestedCsvPath(list), nullptr);
        if (!path.isEmpty())
            importCsv(list, path);
    });
    view->addContextAction(exportAction);
    view->addContextAction(importAction);
    m_exportActions.append(exportAction);
    m_importActions.append(importAction);
    // The default chooser is installed only while none is set, so the first grid's call sets it
    // and later calls keep it.
    if (!m_choosePath) {
        m_choosePath = [this](bool save, const QString &suggested, QChar *separator) {
            // One file type per separator; the comma comes first.
            const QList<QPair<QString, QChar>> types = {{m_strings.text(Str::CsvFilterComma), u','},
                                                        {m_strings.text(Str::CsvFilterSemicolon), u';'},
                                                        {m_strings.text(Str::CsvFilterTab), u'\t'}};
            QStringList filters;
            for (const auto &t : types)
                filters << t.first;
            QString chosen = filters.first();
            const QString path =
                save ? QFileDialog::getSaveFileName(this, QString(), suggested, filters.join(QStringLiteral(";;")), &chosen)
                     : QFileDialog::getOpenFileName(this, QString(), suggested,
                                                    QStringLiteral("CSV (*.csv *.tsv *.txt)"));
            // The chosen filter text is matched back to its separator; the open dialog has a
            // single filter and leaves the separator untouched.
            if (separator)
                for (const auto &t : types)
                    if (t.first == chosen)
                        *separator = t.second;
            return path;
        };
    }
}

QString TableEditorDialog::suggestedCsvPath(int list) const
{
    const TableSchema &s = m_table.schema();
    // completeBaseName drops only the last suffix. For example, a file named "Table.xml" whose
    // list has the element "Item" in a multi-list schema gives "Table_Item.csv" in the project
    // folder, and a single-list schema gives "Table.csv".
    QString name = QFileInfo(s.fileName).completeBaseName();
    if (s.lists.size() > 1 && s.lists.at(list).element)
        name += QLatin1Char('_') + QString::fromLatin1(s.lists.at(list).element);
    return QDir(projectFolder()).filePath(name + QStringLiteral(".csv"));
}

bool TableEditorDialog::exportCsv(int list, const QString &path, QChar separator)
{
    m_views.at(list)->commitOpenEditor();
    QString error;
    // The file goes through writeFileAtomically, and a failure shows its error text and returns
    // false.
    if (!writeFileAtomically(path, exportListCsv(m_table, list, separator), &error, OutputPath::UserChosen)) {
        m_prompter.error(error);
        return false;
    }
    return true;
}

bool TableEditorDialog::importCsv(int list, const QString &path)
{
    GridView *view = m_views.at(list);
    view->commitOpenEditor();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_prompter.error(TableText{Str::FileCannotBeRead, {path, file.errorString()}}.in(m_strings));
        return false;
    }
    QChar separator;
    try {
        // One byte more than the limit is read, so readListCsv can tell that a file is longer than
        // allowed.
        const ListCsv rows = readListCsv(m_table.schema(), list, file.read(csv::kMaxInputBytes + 1));
        // The grid is changed only after the whole file has been read without error; a csv::Error
        // leaves it as it was.
        applyListCsv(m_table.grid(list), rows);
        separator = rows.separator;
    } catch (const csv::Error &e) {
        m_prompter.error(path + QStringLiteral("\n") + describeCsvError(e, m_strings));
        return false;
    }
    setCurrentList(list);
    view->selectCell(1, qMax(1, firstShownDataColumn(m_table.grid(list))));
    view->scrollToTop();
    view->setFocus();
    // A successful import reports which separator the file was read with.
    m_prompter.information(
        TableText{Str::CsvReadWith, {QFileInfo(path).fileName(), separatorName(separator, m_strings)}}.in(
            m_strings));
    return true;
}

void TableEditorDialog::showRestored(GridModel *grid, int row, int column)
{
    for (int li = 0; li < m_views.size(); ++li) {
        // The grid whose step was undone or redone is brought into view, and the restored cell is
        // selected.
        if (&m_table.grid(li) != grid)
            continue;
        setCurrentList(li);
        m_views.at(li)->selectCell(row, column);
        m_views.at(li)->setFocus();
    }
}

void TableEditorDialog::appendImportedRows(const QList<devfiles::ImportRow> &rows, QStringList &refused)
{
    const TableSchema &schema = m_table.schema();
    // Every row taken from the EDS, in whichever list, is one undo step.
    const GridStep step(m_table.grid(0));
    QList<int> next; // per list: the row the next imported row goes to
    for (int li = 0; li < m_table.gridCount(); ++li) {
        const GridModel &g = m_table.grid(li);
        int last = 0;
        // Imports go after the last row that holds data, not into earlier gaps. For example, data
        // in rows 1, 2 and 5 makes row 6 the next target.
        for (int r = 1; r <= g.dataRowCount(); ++r)
            if (g.rowHoldsData(r))
                last = r;
        next.append(last + 1);
    }
    int firstList = -1;
    int firstRow = 0;
    for (const devfiles::ImportRow &row : rows) {
        // Rows for a list that does not exist are skipped without a note.
        if (row.list < 0 || row.list >= m_table.gridCount())
            continue;
        GridModel &g = m_table.grid(row.list);
        const int target = next[row.list];
        // When a list has no free data row left, the row is refused and its label is noted with
        // the list's caption.
        if (target > g.dataRowCount()) {
            refused << row.label + QStringLiteral(": ") + m_strings.text(schema.lists.at(row.list).caption);
            continue;
        }
        const QList<ColumnSpec> &columns = schema.lists.at(row.list).columns;
        for (const auto &[attribute, text] : row.cells) {
            // Cells are matched to columns by attribute name, starting at column 1. Every column
            // with that attribute receives the text, and cells with no matching column are
            // dropped.
            for (int c = 1; c < columns.size(); ++c)
                if (columns.at(c).attribute && attribute == QLatin1String(columns.at(c).attribute))
                    g.setText(target, c, text);
        }
        if (firstList < 0) {
            firstList = row.list;
            firstRow = target;
        }
        next[row.list] = target + 1;
    }
    // The first imported row is brought into view in its list.
    if (firstList >= 0) {
        setCurrentList(firstList);
        m_views.at(firstList)->selectCell(firstRow, 1);
    }
}
