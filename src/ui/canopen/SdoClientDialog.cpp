/*
 * Builds the SDO client access editor on the shared CANopen table editor, with its schema and EDS
 * import of objects for the SDO client's lists.
 */
#include "ui/canopen/SdoClientDialog.h"

#include "core/canopen/CanopenTables.h"

TFSet_SDO_Client_Access::TFSet_SDO_Client_Access(TextSource tablePath, const StringTable &strings, Prompter &prompter,
                                                 QWidget *parent)
    : CanopenEditor(canopen::sdoClientSchema(), EdsImportMode::SdoClient, std::move(tablePath), strings, prompter, parent)
{
    setObjectName(QStringLiteral("FSet_SDO_Client_Access"));
}
