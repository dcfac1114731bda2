/*
 * Sets up the SDO client access dialog at a fixed 400 by 200 client size and sets its texts.
 */
#include "canopen/SdoClientDialog.h"

#include "app/Workspace.h"

TFSet_SDO_Client_Access::TFSet_SDO_Client_Access(Workspace &ws, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_ws(ws)
    , m_prompter(prompter)
{
    setFixedClientSize(400, 200);
    Set_Lang();
}

void TFSet_SDO_Client_Access::Set_Lang()
{
}
