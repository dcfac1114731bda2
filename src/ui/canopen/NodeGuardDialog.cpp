#include "ui/canopen/NodeGuardDialog.h"

#include "core/project/Workspace.h"
#include "core/canopen/CanopenTables.h"

TFNodeGuard::TFNodeGuard(Workspace &ws, Prompter &prompter, QWidget *parent)
    : CanopenEditor(canopen::nodeGuardSchema(), std::nullopt, ws, prompter, parent)
{
    setObjectName(QStringLiteral("FNodeGuard"));
    Set_Lang();
}

QString TFNodeGuard::tablePath() const
{
    return m_ws.files.nodeGuard;
}
