#include "ui/canopen/NodeGuardDialog.h"

#include "core/project/Workspace.h"
#include "core/canopen/CanopenTables.h"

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
