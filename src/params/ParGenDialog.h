#pragma once

#include "common/BaseDialog.h"

class Prompter;
struct Workspace;

// Set Communication dialog (step 2).
// Placeholder until the editor is built: it only knows its texts.
class TFParGen : public BaseDialog
{
    Q_OBJECT
public:
    TFParGen(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();

private:
    Workspace &m_ws;
    Prompter &m_prompter;
};
