#pragma once

#include "common/BaseDialog.h"

class Prompter;
struct Workspace;

// About box.
// Placeholder until the editor is built: it only knows its texts.
class TFAbout : public BaseDialog
{
    Q_OBJECT
public:
    TFAbout(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();

private:
    Workspace &m_ws;
    Prompter &m_prompter;
};
