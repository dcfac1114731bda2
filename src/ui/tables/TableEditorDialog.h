#pragma once

#include "core/base/StringIds.h"
#include "core/tables/TableFile.h"
#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/TextSource.h"

#include <QList>
#include <functional>

namespace devfiles {
struct ImportRow;
}

class GridUndoStack;
class GridView;
class Prompter;
class QAction;
class QPushButton;
class QTabWidget;
class StringTable;

// The one grid editor behind every table step: a table schema gives the
// grids (one per tab when there are two), the file, the texts and the check.
// It loads the table file when shown, and on OK checks, writes the file whole
// and closes; Cancel writes nothing. Subclasses name the file (tablePath)
// and may add what their table needs (buttons, renumbering, a custom check).
class TableEditorDialog : public BaseDialog
{
    Q_OBJECT
public:
    // `tablePath` gives the table file in the active project; the data-area
    // sizes come from ParGen.xml beside it.
    TableEditorDialog(const TableSchema &schema, TextSource tablePath, const StringTable &strings, Prompter &prompter,
                      QWidget *parent = nullptr);

    // Captions, headers, hints and tab titles from the string table.
    void applyTexts();
    void Set_Lang() override { applyTexts(); }

    // How the grids take Enter and a double click on a column border; applied
    // at each showing.
    void setGridOptions(const GridOptions &options) { m_gridOptions = options; }

    // What showing the dialog does (called by showEvent): reset the grids,
    // show the first tab, read the data-area sizes, load the table file.
    void FormShow();

    // The check on OK: true when the table passes; otherwise shows the
    // message, makes the failing cell current and returns false.
    bool Controllo_dati();

    TableFile &table() { return m_table; }
    const TableFile &table() const { return m_table; }
    GridView *view(int list) const { return m_views.at(list); }
    int currentList() const;
    void setCurrentList(int list);
    const DataSizes &dataSizes() const { return m_sizes; }
    QTabWidget *tabs() const { return m_tabs; }

    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *insertRowButton() const { return m_insRow; }
    QPushButton *deleteRowButton() const { return m_delRow; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *clearAllButton() const { return m_clearAll; }

    // Appends rows taken from elsewhere (a device's EDS) after the last row
    // that holds data in their list, each cell by its attribute through the
    // grid's setText. Rows that find no free row are added to `refused`. This
    // is the one place such rows enter the grids.
    void appendImportedRows(const QList<devfiles::ImportRow> &rows, QStringList &refused);

    // Undo and redo within one opening: typing, paste, import and the row
    // buttons of every grid of the editor (cleared at each opening).
    GridUndoStack &undoStack() const { return *m_undo; }

    // CSV of one list (the grid's context menu). Export writes the list's
    // content as it stands in the grid; import replaces the grid's rows (one
    // undo step; OK writes the file as usual). A fault is shown and false
    // returned; an import that fails leaves the grid as it was.
    // Import reads the separator from the file's header line and says which
    // one it was; export separates by `separator`.
    bool exportCsv(int list, const QString &path, QChar separator = u',');
    bool importCsv(int list, const QString &path);
    // Asks for the file of an export (save) or an import; empty: cancelled.
    // A save also picks the separator (a comma unless the user picks
    // another file type). Tests put a chooser of their own here.
    using CsvPathChooser = std::function<QString(bool save, const QString &suggested, QChar *separator)>;
    void setCsvPathChooser(CsvPathChooser chooser) { m_choosePath = std::move(chooser); }
    QString suggestedCsvPath(int list) const;

    // Full path of the table file in the active project.
    QString tablePath() const { return m_tablePath(); }
    // The folder of the table file: the active project's.
    QString projectFolder() const;

    // Makes a cell current at the next showing, after the file is loaded
    // (row and column as the grid counts them, from 1).
    void selectAfterLoad(int list, int row, int column);

signals:
    // The table file was written.
    void saved();

public slots:
    void Btn_OKClick();
    void Btn_InsRowClick();
    void Btn_DelRowClick();
    void Select_Clear_All_Click();

    // True when a cell differs from what showing the dialog loaded.
    bool hasUnsavedChanges() const;

protected:
    void showEvent(QShowEvent *event) override;
    // Escape asks before it discards edits (Cancel does not).
    void keyPressEvent(QKeyEvent *event) override;

    // After every load (also after a failed one), before the dialog is seen.
    virtual void afterLoad() {}

    // A further action of the editor: a footer button `buttonName` after the
    // ones added so far and an entry `entryName` in every grid's context
    // menu, both showing string `text` (set again by applyTexts).
    QPushButton *addEditorAction(const QString &buttonName, const QString &entryName, Str text,
                                 const std::function<void()> &run);

    // A further footer button after the ones added so far (no default button:
    // Enter belongs to the grid).
    QPushButton *footerButton(const QString &objectName);

    const StringTable &m_strings;
    Prompter &m_prompter;

private:
    static constexpr int kMargin = 8;
    static constexpr int kButtonGap = 8;

    QList<QStringList> cellTexts() const;
    QStringList listNames() const;
    void reportRowsNotLoaded();
    bool confirmRowsAfterEnd();
    void addCsvActions(int list, GridView *view);
    void showRestored(GridModel *grid, int row, int column);

    TextSource m_tablePath;
    GridOptions m_gridOptions;
    TableFile m_table;
    GridUndoStack *m_undo;
    CsvPathChooser m_choosePath;
    QList<QAction *> m_exportActions;
    QList<QAction *> m_importActions;
    QTabWidget *m_tabs = nullptr;
    QList<GridView *> m_views;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_delRow = nullptr;
    QPushButton *m_insRow = nullptr;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_clearAll = nullptr;
    struct EditorAction
    {
        Str text;
        QPushButton *button;
        QList<QAction *> entries; // one in each grid's context menu
    };
    QList<EditorAction> m_editorActions;
    int m_nextFooterLeft = kMargin;
    DataSizes m_sizes;
    bool m_fileUnreadable = false; // the table file was there but could not be read
    QList<QStringList> m_loadedCells; // every row of every grid as loaded
    struct Cell
    {
        int list, row, column;
    };
    std::optional<Cell> m_pendingSelection;
};
