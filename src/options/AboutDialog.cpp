/*
 * A fixed 400 by 200 dialog holding the workspace and prompter; texts applied at construction.
 */
#include "options/AboutDialog.h"

#include "app/Workspace.h"

TFAbout::TFAbout(Workspace &ws, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_ws(ws)
    , m_prompter(prompter)
{
    setFixedClientSize(400, 200);
    Set_Lang();
}

void TFAbout::Set_Lang()
{
}
