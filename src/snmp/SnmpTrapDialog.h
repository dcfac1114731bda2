#pragma once

#include "common/BaseDialog.h"

class Prompter;
struct Workspace;

// SNMP access editor (step 8).
// Placeholder until the editor is built: it only knows its texts.
class TFSNMP_Trap_Access : public BaseDialog
{
    Q_OBJECT
public:
    TFSNMP_Trap_Access(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();

private:
    Workspace &m_ws;
    Prompter &m_prompter;
};
