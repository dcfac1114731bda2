#include "ui/tables/TableEditorDialog.h"

#include "core/project/Workspace.h"
#include "core/tables/GridOps.h"
#include "core/tables/GridUndo.h"
#include "core/tables/TableCsv.h"
#include "core/base/AtomicFile.h"
#include "core/lang/StringIds.h"
#include "ui/widgets/GridView.h"
#include "core/base/Prompter.h"
#include "core/base/Xml.h"

#include <QShowEvent>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Asked before OK replaces a table file that could not be read.
constexpr int kReplaceUnreadable = 2007;
} // namespace

TableEditorDialog::TableEditorDialog(const TableSchema &schema, Workspace &ws, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_ws(ws)
    , m_prompter(prompter)
    , m_table(schema)
    , m_undo(new GridUndoStack(this))
{
    for (int i = 0; i < m_table.gridCount(); ++i)
        m_undo->attach(m_table.grid(i));
    connect(m_undo, &GridUndoStack::restored, this, &TableEditorDialog::showRestored);
    setFixedClientSize(schema.clientWidth, schema.clientHeight);

    const QRect area(kMargin, kHeaderHeight + kMargin, schema.clientWidth - 2 * kMargin,
                     schema.clientHeight - kHeaderHeight - kFooterHeight - 2 * kMargin);
    const bool tabbed = schema.lists.size() > 1 || schema.lists.value(0).caption != 0;
    if (tabbed) {
        m_tabs = new QTabWidget(this);
        m_tabs->setObjectName(QStringLiteral("PageControl"));
        m_tabs->setGeometry(area);
    }
    for (int i = 0; i < m_table.gridCount(); ++i) {
        auto *view = new GridView;
        view->setObjectName(i == 0 ? QStringLiteral("sga") : QStringLiteral("sgb"));
        view->setGrid(&m_table.grid(i));
        addCsvActions(i, view);
        connect(view, &GridView::pasteLeftCells, this, [this](int count) {
            m_prompter.information(m_ws.str(Str::GridPasteLeftOut) + QString::number(count));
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
    advanceFooterLeft();
    return b;
}

void TableEditorDialog::applyTexts()
{
    const TableSchema &s = m_table.schema();
    setWindowTitle(m_ws.str(s.caption));
    setDescription(m_ws.str(s.description));
    m_ok->setText(m_ws.str(s.ok));
    m_cancel->setText(m_ws.str(s.cancel));
    if (m_delRow)
        m_delRow->setText(m_ws.str(s.deleteRow));
    if (m_insRow)
        m_insRow->setText(m_ws.str(s.insertRow));
    if (m_selectAll) {
        m_selectAll->setText(m_ws.str(s.selectAll));
        m_clearAll->setText(m_ws.str(s.clearAll));
    }
    for (int li = 0; li < s.lists.size(); ++li) {
        m_views.at(li)->setActionTexts(m_ws.str(Str::GridUndo), m_ws.str(Str::GridRedo),
                                       m_ws.str(Str::GridCopyCells), m_ws.str(Str::GridPasteCells));
        m_exportActions.at(li)->setText(m_ws.str(Str::GridExportCsv));
        m_importActions.at(li)->setText(m_ws.str(Str::GridImportCsv));
        const ListSpec &list = s.lists.at(li);
        if (m_tabs)
            m_tabs->setTabText(li, m_ws.str(list.caption));
        GridModel &g = m_table.grid(li);
        for (int c = 0; c < list.columns.size(); ++c) {
            g.setHeader(c, m_ws.str(list.columns.at(c).header));
            if (list.columns.at(c).hint)
                g.setHint(c, m_ws.str(list.columns.at(c).hint));
        }
    }
}

int TableEditorDialog::currentList() const
{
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
    if (!event->spontaneous())
        FormShow();
}

void TableEditorDialog::FormShow()
{
    m_fileUnreadable = false;
    m_table.reset();
    setCurrentList(0);
    for (GridView *v : m_views) {
        v->setEnterJumpsToNextField(m_ws.enterJumpsToNextField);
        v->setAutoSizeOnDoubleClick(m_ws.autoSizeColumnsOnDoubleClick);
    }

    m_sizes = DataSizes{};
    if (m_table.schema().readsDataSizes) {
        try {
            m_sizes = readDataSizes(m_ws.files.parGen);
        } catch (const XmlError &e) {
            // The bounds fall back to their defaults; say why.
            m_prompter.warning(QString::fromStdString(e.what()));
        }
    }

    try {
        m_table.load(tablePath());
    } catch (const XmlError &e) {
        // The grids stay empty; OK asks before it replaces the file.
        m_fileUnreadable = true;
        m_table.reset();
        m_prompter.error(QString::fromStdString(e.what()));
    }
    afterLoad();
    // Undo reaches back to this opening only.
    m_undo->clear();
    for (GridView *v : m_views) {
        v->applyColumnLayout();
        v->selectCell(1, qMax(1, firstShownDataColumn(*v->grid())));
        v->scrollToTop();
    }
    if (!m_views.isEmpty())
        m_views.first()->setFocus();
}

bool TableEditorDialog::Controllo_dati()
{
    const std::optional<CheckFailure> failure = m_table.check(m_ws.strings, m_sizes);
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
    const QString path = tablePath();
    if (m_fileUnreadable && QFileInfo::exists(path)) {
        if (!m_prompter.askYesNo(m_ws.str(kReplaceUnreadable) + QStringLiteral("\n") + path))
            return;
    }
    QString error;
    if (!m_table.save(path, &error)) {
        m_prompter.error(error);
        return;
    }
    m_fileUnreadable = false;
    accept();
}

void TableEditorDialog::Btn_InsRowClick()
{
    const int list = currentList();
    GridView *v = m_views.at(list);
    const int row = v->currentDataRow();
    if (Grid_Insert_Row(row, m_table.grid(list), m_prompter, m_ws.strings))
        v->selectCell(row, v->currentColumn());
    v->setFocus();
}

void TableEditorDialog::Btn_DelRowClick()
{
    const int list = currentList();
    GridView *v = m_views.at(list);
    const int row = v->currentDataRow();
    if (!m_prompter.askYesNo(m_ws.str(m_table.schema().deleteQuestion) + QString::number(row)))
        return;
    Grid_Delete_Row(row, m_table.grid(list));
    v->setFocus();
}

void TableEditorDialog::Select_Clear_All_Click()
{
    const QString value = sender() == m_selectAll ? QStringLiteral("Y") : QStringLiteral("N");
    m_undo->beginStep();
    for (int li = 0; li < m_table.gridCount(); ++li) {
        GridModel &g = m_table.grid(li);
        // The check-box column of the table (column 1 of the restart grid).
        for (int c = 1; c <= g.dataColumnCount(); ++c) {
            if (!g.isCheckBox(c))
                continue;
            for (int r = 1; r <= g.dataRowCount(); ++r)
                g.setText(r, c, value);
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
        const QString path = m_choosePath(true, suggestedCsvPath(list));
        if (!path.isEmpty())
            exportCsv(list, path);
    });
    connect(importAction, &QAction::triggered, this, [this, list] {
        const QString path = m_choosePath(false, suggestedCsvPath(list));
        if (!path.isEmpty())
            importCsv(list, path);
    });
    view->addContextAction(exportAction);
    view->addContextAction(importAction);
    m_exportActions.append(exportAction);
    m_importActions.append(importAction);
    if (!m_choosePath) {
        m_choosePath = [this](bool save, const QString &suggested) {
            const QString filter = QStringLiteral("CSV (*.csv)");
            return save ? QFileDialog::getSaveFileName(this, QString(), suggested, filter)
                        : QFileDialog::getOpenFileName(this, QString(), suggested, filter);
        };
    }
}

QString TableEditorDialog::suggestedCsvPath(int list) const
{
    const TableSchema &s = m_table.schema();
    QString name = QFileInfo(s.fileName).completeBaseName();
    if (s.lists.size() > 1 && s.lists.at(list).element)
        name += QLatin1Char('_') + QString::fromLatin1(s.lists.at(list).element);
    return QDir(m_ws.projectFolder).filePath(name + QStringLiteral(".csv"));
}

bool TableEditorDialog::exportCsv(int list, const QString &path)
{
    m_views.at(list)->commitOpenEditor();
    QString error;
    if (!writeFileAtomically(path, exportListCsv(m_table, list), &error)) {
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
        m_prompter.error(QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
        return false;
    }
    try {
        const ListCsv rows = readListCsv(m_table.schema(), list, file.read(csv::kMaxInputBytes + 1));
        applyListCsv(m_table.grid(list), rows);
    } catch (const csv::Error &e) {
        m_prompter.error(path + QStringLiteral("\n") + describeCsvError(e));
        return false;
    }
    setCurrentList(list);
    view->selectCell(1, qMax(1, firstShownDataColumn(m_table.grid(list))));
    view->scrollToTop();
    view->setFocus();
    return true;
}

void TableEditorDialog::showRestored(GridModel *grid, int row, int column)
{
    for (int li = 0; li < m_views.size(); ++li) {
        if (&m_table.grid(li) != grid)
            continue;
        setCurrentList(li);
        m_views.at(li)->selectCell(row, column);
        m_views.at(li)->setFocus();
    }
}
