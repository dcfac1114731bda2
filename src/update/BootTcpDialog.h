#pragma once

#include "common/BaseDialog.h"

class Prompter;
struct Workspace;

// Update dialog: device address, connection check, update options.
// Placeholder until the editor is built: it only knows its texts.
class TFBootTCP : public BaseDialog
{
    Q_OBJECT
public:
    TFBootTCP(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();

private:
    Workspace &m_ws;
    Prompter &m_prompter;
};
