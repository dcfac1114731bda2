/*
 * Builds the restart devices editor on the shared CANopen table editor, with its schema and no EDS
 * import mode at all.
 */
#include "ui/canopen/RestartDialog.h"

#include "core/canopen/CanopenTables.h"

TFReStart_Devices::TFReStart_Devices(TextSource tablePath, const StringTable &strings, Prompter &prompter,
                                     QWidget *parent)
    : CanopenEditor(canopen::restartSchema(), std::nullopt, std::move(tablePath), strings, prompter, parent)
{
    setObjectName(QStringLiteral("FReStart_Devices"));
}
