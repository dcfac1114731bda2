#pragma once

#include "common/BaseDialog.h"

class Prompter;
struct Workspace;

// Restart devices editor (step 7).
// Placeholder until the editor is built: it only knows its texts.
class TFReStart_Devices : public BaseDialog
{
    Q_OBJECT
public:
    TFReStart_Devices(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();

private:
    Workspace &m_ws;
    Prompter &m_prompter;
};
