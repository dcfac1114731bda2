#include "ui/canopen/SdoServerDialog.h"

#include "core/project/Workspace.h"
#include "core/canopen/CanopenTables.h"

TFSet_SDO_Server_Access::TFSet_SDO_Server_Access(Workspace &ws, Prompter &prompter, QWidget *parent)
    : CanopenEditor(canopen::sdoServerSchema(), std::nullopt, ws, prompter, parent)
{
    setObjectName(QStringLiteral("FSet_SDO_Server_Access"));
    Set_Lang();
}

QString TFSet_SDO_Server_Access::tablePath() const
{
    return m_ws.files.sdoServer;
}
