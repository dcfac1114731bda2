/*
 * Sets up the device restart dialog at a fixed 400 by 200 client size and sets its texts.
 */
#include "canopen/RestartDialog.h"

#include "app/Workspace.h"

TFReStart_Devices::TFReStart_Devices(Workspace &ws, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_ws(ws)
    , m_prompter(prompter)
{
    setFixedClientSize(400, 200);
    Set_Lang();
}

void TFReStart_Devices::Set_Lang()
{
}
