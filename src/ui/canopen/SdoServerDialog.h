#pragma once

#include "ui/tables/TableEditorDialog.h"

// SDO server access editor (step 3): objects of the gateway's dictionary that a master reaches by SDO, in SDO_Server_CANopen.xml.
class TFSet_SDO_Server_Access : public TableEditorDialog
{
    Q_OBJECT
public:
    TFSet_SDO_Server_Access(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();
    QString tablePath() const override;
};
