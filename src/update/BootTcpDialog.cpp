/*
 * Constructs the update dialog with a fixed 400 by 200 client size; Set_Lang has an empty body.
 */
#include "update/BootTcpDialog.h"

#include "app/Workspace.h"

TFBootTCP::TFBootTCP(Workspace &ws, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_ws(ws)
    , m_prompter(prompter)
{
    setFixedClientSize(400, 200);
    Set_Lang();
}

void TFBootTCP::Set_Lang()
{
}
