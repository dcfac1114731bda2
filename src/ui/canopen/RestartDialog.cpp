#include "ui/canopen/RestartDialog.h"

#include "core/project/Workspace.h"
#include "core/canopen/CanopenTables.h"

TFReStart_Devices::TFReStart_Devices(Workspace &ws, Prompter &prompter, QWidget *parent)
    : TableEditorDialog(canopen::restartSchema(), ws, prompter, parent)
{
    setObjectName(QStringLiteral("FReStart_Devices"));
    Set_Lang();
}

void TFReStart_Devices::Set_Lang()
{
    applyTexts();
}

QString TFReStart_Devices::tablePath() const
{
    return m_ws.files.restart;
}
