#pragma once

#include "ui/canopen/CanopenEditor.h"

// SDO client access editor (step 4): objects the gateway reads from and writes to other nodes, in SDO_Client_CANopen.xml.
class TFSet_SDO_Client_Access : public CanopenEditor
{
    Q_OBJECT
public:
    TFSet_SDO_Client_Access(TextSource tablePath, const StringTable &strings, Prompter &prompter, QWidget *parent = nullptr);
};
