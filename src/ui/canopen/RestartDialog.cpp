#include "ui/canopen/RestartDialog.h"

#include "core/project/Workspace.h"
#include "core/canopen/CanopenTables.h"

TFReStart_Devices::TFReStart_Devices(Workspace &ws, Prompter &prompter, QWidget *parent)
    : CanopenEditor(canopen::restartSchema(), std::nullopt, ws, prompter, parent)
{
    setObjectName(QStringLiteral("FReStart_Devices"));
    Set_Lang();
}

QString TFReStart_Devices::tablePath() const
{
    return m_ws.files.restart;
}
