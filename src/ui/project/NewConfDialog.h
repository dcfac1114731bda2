#pragma once

#include "core/project/Projects.h"
#include "ui/widgets/BaseDialog.h"

#include <QStringList>

#include <functional>

class Prompter;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class StringTable;

// New Configuration: creates a project folder and makes it the active project,
// empty or from a pair of bank images.
class TFNewConf : public BaseDialog
{
    Q_OBJECT
public:
    // What OK does with the typed name: create the project and make it the
    // active one.
    using Create = std::function<projects::CreateResult(const QString &name)>;

    // What "from bank images..." does with the typed name and the two bank
    // files: create the project from them and make it the active one;
    // `notes` receives what could not come back, `error` why the images were
    // refused.
    using CreateFromBanks = std::function<projects::CreateResult(
        const QString &name, const QString &bank1, const QString &bank2, QStringList *notes, QString *error)>;
    // Whether a name may name a new project (Created when it may), asked
    // before the bank images are chosen.
    using CheckName = std::function<projects::CreateResult(const QString &name)>;
    struct Actions
    {
        Create create;
        CheckName checkName;
        CreateFromBanks createFromBanks;
    };
    // Where the bank images come from: with `folder` false the two files
    // (bank 1 first), with `folder` true one folder holding bank1.bin and
    // bank2.bin. An empty list when the user cancelled. Tests put a chooser of
    // their own here.
    using BankChooser = std::function<QStringList(bool folder)>;

    TFNewConf(Actions actions, const StringTable &strings, Prompter &prompter, QWidget *parent = nullptr);
    void Set_Lang() override;

    void setBankChooser(BankChooser chooser) { m_chooseBanks = std::move(chooser); }

    QLineEdit *nameField() const { return m_name; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *fromBanksButton() const { return m_fromBanks; }
    QMenu *fromBanksMenu() const { return m_banksMenu; }

    // OK and Enter in the name field.
    void createProject();
    // The entries of "from bank images...": the two files or their folder.
    void createFromBanks(bool folder);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList defaultBankChoice(bool folder);

    Actions m_actions;
    BankChooser m_chooseBanks;
    const StringTable &m_strings;
    Prompter &m_prompter;
    QLabel *m_label;
    QLineEdit *m_name;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_fromBanks;
    QMenu *m_banksMenu;
    QAction *m_bankFiles;
    QAction *m_bankFolder;
};
