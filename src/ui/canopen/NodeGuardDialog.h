#pragma once

#include "ui/tables/TableEditorDialog.h"

// Node guarding editor (step 6): guarded nodes with guard time and life time factor, in NodeGuard.xml.
class TFNodeGuard : public TableEditorDialog
{
    Q_OBJECT
public:
    TFNodeGuard(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();
    QString tablePath() const override;
};
