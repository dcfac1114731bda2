/*
 * Builds the SDO server access editor on the shared CANopen table editor, with its schema and no
 * EDS import mode; only the object name follows.
 */
#include "ui/canopen/SdoServerDialog.h"

#include "core/canopen/CanopenTables.h"

TFSet_SDO_Server_Access::TFSet_SDO_Server_Access(TextSource tablePath, const StringTable &strings, Prompter &prompter,
                                                 QWidget *parent)
    : CanopenEditor(canopen::sdoServerSchema(), std::nullopt, std::move(tablePath), strings, prompter, parent)
{
    setObjectName(QStringLiteral("FSet_SDO_Server_Access"));
}
