#pragma once

#include "ui/canopen/CanopenEditor.h"

// PDO access editor (step 5): receive and transmit PDOs, in PDO_CANopen.xml.
class TFSet_PDO_Access : public CanopenEditor
{
    Q_OBJECT
public:
    TFSet_PDO_Access(TextSource tablePath, const StringTable &strings, Prompter &prompter, QWidget *parent = nullptr);
};
