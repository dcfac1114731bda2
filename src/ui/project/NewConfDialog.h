#pragma once

#include "core/project/Projects.h"
#include "ui/widgets/BaseDialog.h"

#include <functional>

class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;
class StringTable;

// New Configuration: creates a project folder and makes it the active project.
class TFNewConf : public BaseDialog
{
    Q_OBJECT
public:
    // What OK does with the typed name: create the project and make it the
    // active one.
    using Create = std::function<projects::CreateResult(const QString &name)>;

    TFNewConf(Create create, const StringTable &strings, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang() override;

    QLineEdit *nameField() const { return m_name; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // OK and Enter in the name field.
    void createProject();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Create m_create;
    const StringTable &m_strings;
    Prompter &m_prompter;
    QLabel *m_label;
    QLineEdit *m_name;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
