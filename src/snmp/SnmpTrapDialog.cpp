/*
 * Builds a dialog of fixed 400 by 200 client size that keeps the workspace and prompter and calls
 * Set_Lang.
 */
#include "snmp/SnmpTrapDialog.h"

#include "app/Workspace.h"

TFSNMP_Trap_Access::TFSNMP_Trap_Access(Workspace &ws, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_ws(ws)
    , m_prompter(prompter)
{
    setFixedClientSize(400, 200);
    Set_Lang();
}

void TFSNMP_Trap_Access::Set_Lang()
{
}
