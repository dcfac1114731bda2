#pragma once

#include "ui/widgets/BaseDialog.h"

class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;
struct Workspace;

// New Configuration: creates a project folder and makes it the active project.
class TFNewConf : public BaseDialog
{
    Q_OBJECT
public:
    TFNewConf(Workspace &ws, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang();

    QLineEdit *nameField() const { return m_name; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // OK and Enter in the name field.
    void createProject();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Workspace &m_ws;
    Prompter &m_prompter;
    QLabel *m_label;
    QLineEdit *m_name;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
