/*
 * Builds the node guarding editor on the shared CANopen table editor, with its schema and no EDS
 * import mode.
 */
#include "ui/canopen/NodeGuardDialog.h"

#include "core/canopen/CanopenTables.h"

TFNodeGuard::TFNodeGuard(TextSource tablePath, const StringTable &strings, Prompter &prompter,
                         QWidget *parent)
    : CanopenEditor(canopen::nodeGuardSchema(), std::nullopt, std::move(tablePath), strings, prompter, parent)
{
    setObjectName(QStringLiteral("FNodeGuard"));
}
