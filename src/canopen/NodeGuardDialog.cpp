#include "canopen/NodeGuardDialog.h"

#include "app/Workspace.h"

TFNodeGuard::TFNodeGuard(Workspace &ws, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_ws(ws)
    , m_prompter(prompter)
{
    setFixedClientSize(400, 200);
    Set_Lang();
}

void TFNodeGuard::Set_Lang()
{
}
