/*
 * Sets up the PDO access dialog at a fixed 400 by 200 client size and sets its texts.
 */
#include "canopen/PdoDialog.h"

#include "app/Workspace.h"

TFSet_PDO_Access::TFSet_PDO_Access(Workspace &ws, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_ws(ws)
    , m_prompter(prompter)
{
    setFixedClientSize(400, 200);
    Set_Lang();
}

void TFSet_PDO_Access::Set_Lang()
{
}
