/*
 * Builds the PDO access editor on the shared CANopen table editor, with the PDO schema and the PDO
 * kind of EDS import.
 */
#include "ui/canopen/PdoDialog.h"

#include "core/canopen/CanopenTables.h"

TFSet_PDO_Access::TFSet_PDO_Access(TextSource tablePath, const StringTable &strings, Prompter &prompter,
                                   QWidget *parent)
    : CanopenEditor(canopen::pdoSchema(), EdsImportMode::Pdo, std::move(tablePath), strings, prompter, parent)
{
    setObjectName(QStringLiteral("FSet_PDO_Access"));
}
