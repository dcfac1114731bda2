#pragma once

#include "ui/canopen/CanopenEditor.h"

// SDO server access editor (step 3): objects of the gateway's dictionary that a master reaches by SDO, in SDO_Server_CANopen.xml.
class TFSet_SDO_Server_Access : public CanopenEditor
{
    Q_OBJECT
public:
    TFSet_SDO_Server_Access(TextSource tablePath, const StringTable &strings, Prompter &prompter, QWidget *parent = nullptr);
};
