#pragma once

#include "common/BaseDialog.h"

class Prompter;
struct Workspace;

// Node guarding editor (step 6).
// Placeholder until the editor is built: it only knows its texts.
class TFNodeGuard : public BaseDialog
{
    Q_OBJECT
public:
    TFNodeGuard(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();

private:
    Workspace &m_ws;
    Prompter &m_prompter;
};
