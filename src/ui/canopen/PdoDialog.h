#pragma once

#include "ui/tables/TableEditorDialog.h"

// PDO access editor (step 5): receive and transmit PDOs, in PDO_CANopen.xml.
class TFSet_PDO_Access : public TableEditorDialog
{
    Q_OBJECT
public:
    TFSet_PDO_Access(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();
    QString tablePath() const override;
};
