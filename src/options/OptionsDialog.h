#pragma once

#include "common/BaseDialog.h"

#include <functional>

class Prompter;
struct Workspace;

// Software Options dialog.
// Placeholder until the editor is built: it only knows its texts.
class TFOptions : public BaseDialog
{
    Q_OBJECT
public:
    TFOptions(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();

    // Change_Language of the main window: re-applies the texts of every window.
    void setChangeLanguage(std::function<void()> changeLanguage) { m_changeLanguage = std::move(changeLanguage); }

private:
    Workspace &m_ws;
    Prompter &m_prompter;
    std::function<void()> m_changeLanguage;
};
