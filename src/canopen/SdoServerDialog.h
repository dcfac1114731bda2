#pragma once

#include "common/BaseDialog.h"

class Prompter;
struct Workspace;

// SDO server access editor (step 3).
// Placeholder until the editor is built: it only knows its texts.
class TFSet_SDO_Server_Access : public BaseDialog
{
    Q_OBJECT
public:
    TFSet_SDO_Server_Access(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();

private:
    Workspace &m_ws;
    Prompter &m_prompter;
};
