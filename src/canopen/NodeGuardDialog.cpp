/*
 * Builds the node guarding editor as a table editor over the node guard schema, editing the
 * workspace's node guard file.
 */
#include "canopen/NodeGuardDialog.h"

#include "app/Workspace.h"
#include "canopen/CanopenTables.h"

TFNodeGuard::TFNodeGuard(Workspace &ws, Prompter &prompter, QWidget *parent)
    : TableEditorDialog(canopen::nodeGuardSchema(), ws, prompter, parent)
{
    setObjectName(QStringLiteral("FNodeGuard"));
    Set_Lang();
}

void TFNodeGuard::Set_Lang()
{
    applyTexts();
}

QString TFNodeGuard::tablePath() const
{
    return m_ws.files.nodeGuard;
}
