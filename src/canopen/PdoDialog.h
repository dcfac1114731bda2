#pragma once

#include "common/BaseDialog.h"

class Prompter;
struct Workspace;

// PDO access editor (step 5).
// Placeholder until the editor is built: it only knows its texts.
class TFSet_PDO_Access : public BaseDialog
{
    Q_OBJECT
public:
    TFSet_PDO_Access(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();

private:
    Workspace &m_ws;
    Prompter &m_prompter;
};
