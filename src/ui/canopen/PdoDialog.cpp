#include "ui/canopen/PdoDialog.h"

#include "core/project/Workspace.h"
#include "core/canopen/CanopenTables.h"

TFSet_PDO_Access::TFSet_PDO_Access(Workspace &ws, Prompter &prompter, QWidget *parent)
    : CanopenEditor(canopen::pdoSchema(), EdsImportMode::Pdo, ws, prompter, parent)
{
    setObjectName(QStringLiteral("FSet_PDO_Access"));
    Set_Lang();
}

QString TFSet_PDO_Access::tablePath() const
{
    return m_ws.files.pdo;
}
