/*
 * A fixed 400 by 200 dialog holding the workspace and prompter; texts applied at construction.
 */
#include "params/ParGenDialog.h"

#include "app/Workspace.h"

TFParGen::TFParGen(Workspace &ws, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_ws(ws)
    , m_prompter(prompter)
{
    setFixedClientSize(400, 200);
    Set_Lang();
}

void TFParGen::Set_Lang()
{
}
