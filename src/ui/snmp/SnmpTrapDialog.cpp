/*
 * Extends the shared table editor with SNMP-specific behaviour: Copy Row and Paste Row buttons,
 * and upkeep of the running numbers of enabled rows. The numbers are rebuilt for every grid after
 * each load (afterLoad). After that, they are rebuilt for a single grid whenever a change in that
 * grid touches its Enable column. The row clipboard and the grid it came from are members, so they
 * survive between openings of the dialog.
 */
#include "ui/snmp/SnmpTrapDialog.h"

#include "core/lang/StringTable.h"
#include "core/tables/GridModel.h"
#include "core/tables/GridOps.h"
#include "ui/widgets/GridView.h"
#include "core/snmp/SnmpTable.h"

#include <QPushButton>

TFSNMP_Trap_Access::TFSNMP_Trap_Access(TextSource tablePath, const StringTable &strings, Prompter &prompter,
                                       QWidget *parent)
    : TableEditorDialog(snmp::schema(), std::move(tablePath), strings, prompter, parent)
{
    setObjectName(QStringLiteral("FSNMP_Trap_Access"));
    m_copyRow = footerButton(QStringLiteral("Btn_CopyRow"));
    m_pasteRow = footerButton(QStringLiteral("Btn_PasteRow"));
    connect(m_copyRow, &QPushButton::clicked, this, &TFSNMP_Trap_Access::Btn_CopyRowClick);
    connect(m_pasteRow, &QPushButton::clicked, this, &TFSNMP_Trap_Access::Btn_PasteRowClick);

    // The running numbers follow the Enable column of each grid: a click on
    // a check box, and rows moved by Insert, Delete or Paste Row.
    for (int list = 0; list < table().gridCount(); ++list) {
        GridModel &grid = table().grid(list);
        connect(&grid, &GridModel::dataChanged, this,
                [this, list](const QModelIndex &from, const QModelIndex &to) {
                    // Only changes whose column range includes Enable trigger renumbering; edits
                    // to other columns leave the numbers alone.
                    if (from.column() <= snmp::rd::Enable && to.column() >= snmp::rd::Enable)
                        Index_Row_Build(list);
                });
    }
    Set_Lang();
}

void TFSNMP_Trap_Access::Set_Lang()
{
    applyTexts();
    m_copyRow->setText(m_strings.text(Str::SnmpCopyRow));
    m_pasteRow->setText(m_strings.text(Str::SnmpPasteRow));
    okButton()->setToolTip(m_strings.text(Str::SnmpOkHint));
    cancelButton()->setToolTip(m_strings.text(Str::SnmpCancelHint));
    deleteRowButton()->setToolTip(m_strings.text(Str::SnmpDeleteRowHint));
    insertRowButton()->setToolTip(m_strings.text(Str::SnmpInsertRowHint));
    m_copyRow->setToolTip(m_strings.text(Str::SnmpCopyRowHint));
    m_pasteRow->setToolTip(m_strings.text(Str::SnmpPasteRowHint));
}

void TFSNMP_Trap_Access::afterLoad()
{
    for (int list = 0; list < table().gridCount(); ++list)
        Index_Row_Build(list);
}

void TFSNMP_Trap_Access::Index_Row_Build(int list)
{
    // Renumbering writes to the grid. If those writes raise dataChanged over the Enable column,
    // the signal comes back here, and the flag ignores that nested call.
    if (m_renumbering)
        return;
    m_renumbering = true;
    snmp::Index_Row_Build(table().grid(list));
    m_renumbering = false;
}

void TFSNMP_Trap_Access::Btn_CopyRowClick()
{
    const int list = currentList();
    GridView *v = view(list);
    // The open editor is committed first, so the copied row includes text that is still being
    // typed.
    v->commitOpenEditor();
    Grid_Copy_Row(table().grid(list), v->currentDataRow(), m_rowClipboard);
    m_copiedFrom = list;
    v->setFocus();
}

void TFSNMP_Trap_Access::Btn_PasteRowClick()
{
    const int list = currentList();
    GridView *v = view(list);
    v->commitOpenEditor();
    // Whether the clipboard came from this same grid is passed on. When nothing has been copied,
    // m_copiedFrom is -1, so this is false.
    Grid_Paste_Row(table().grid(list), v->currentDataRow(), m_copiedFrom == list, m_rowClipboard, m_prompter,
                   m_strings);
    v->setFocus();
}
