#include "ui/snmp/SnmpTrapDialog.h"

#include "core/project/Workspace.h"
#include "core/tables/GridModel.h"
#include "core/tables/GridOps.h"
#include "ui/widgets/GridView.h"
#include "core/snmp/SnmpTable.h"

#include <QPushButton>

TFSNMP_Trap_Access::TFSNMP_Trap_Access(Workspace &ws, Prompter &prompter, QWidget *parent)
    : TableEditorDialog(snmp::schema(), ws, prompter, parent)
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
                    if (from.column() <= snmp::rd::Enable && to.column() >= snmp::rd::Enable)
                        Index_Row_Build(list);
                });
    }
    Set_Lang();
}

void TFSNMP_Trap_Access::Set_Lang()
{
    applyTexts();
    m_copyRow->setText(m_ws.str(Str::SnmpCopyRow));
    m_pasteRow->setText(m_ws.str(Str::SnmpPasteRow));
    okButton()->setToolTip(m_ws.str(Str::SnmpOkHint));
    cancelButton()->setToolTip(m_ws.str(Str::SnmpCancelHint));
    deleteRowButton()->setToolTip(m_ws.str(Str::SnmpDeleteRowHint));
    insertRowButton()->setToolTip(m_ws.str(Str::SnmpInsertRowHint));
    m_copyRow->setToolTip(m_ws.str(Str::SnmpCopyRowHint));
    m_pasteRow->setToolTip(m_ws.str(Str::SnmpPasteRowHint));
}

QString TFSNMP_Trap_Access::tablePath() const
{
    return m_ws.files.snmpTrap;
}

void TFSNMP_Trap_Access::afterLoad()
{
    for (int list = 0; list < table().gridCount(); ++list)
        Index_Row_Build(list);
}

void TFSNMP_Trap_Access::Index_Row_Build(int list)
{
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
    v->commitOpenEditor();
    Grid_Copy_Row(table().grid(list), v->currentDataRow(), m_ws.rowClipboard);
    m_copiedFrom = list;
    v->setFocus();
}

void TFSNMP_Trap_Access::Btn_PasteRowClick()
{
    const int list = currentList();
    GridView *v = view(list);
    v->commitOpenEditor();
    Grid_Paste_Row(table().grid(list), v->currentDataRow(), m_copiedFrom == list, m_ws.rowClipboard, m_prompter,
                   m_ws.strings);
    v->setFocus();
}
