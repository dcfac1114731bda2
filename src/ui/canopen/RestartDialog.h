#pragma once

#include "ui/canopen/CanopenEditor.h"

// Restart devices editor (step 7): which node IDs 1..127 the gateway may restart, in ReStart_CANopen.xml. Select All / Clear All in place of the row buttons; no check.
class TFReStart_Devices : public CanopenEditor
{
    Q_OBJECT
public:
    TFReStart_Devices(TextSource tablePath, const StringTable &strings, Prompter &prompter, QWidget *parent = nullptr);
};
