#include "ui/canopen/SdoClientDialog.h"

#include "core/project/Workspace.h"
#include "core/canopen/CanopenTables.h"

TFSet_SDO_Client_Access::TFSet_SDO_Client_Access(Workspace &ws, Prompter &prompter, QWidget *parent)
    : CanopenEditor(canopen::sdoClientSchema(), EdsImportMode::SdoClient, ws, prompter, parent)
{
    setObjectName(QStringLiteral("FSet_SDO_Client_Access"));
    Set_Lang();
}

QString TFSet_SDO_Client_Access::tablePath() const
{
    return m_ws.files.sdoClient;
}
