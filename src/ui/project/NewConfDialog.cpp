/*
 * Holds the dialog that creates a new project, either empty from a typed name or from a pair of
 * bank images. OK and Enter in the name field go through createProject. The two entries of the
 * "from bank images..." menu go through createFromBanks. That method first checks the name, then
 * asks for the images (with a test chooser when one is set, otherwise file dialogs), and then
 * passes both paths to the createFromBanks action. The dialog closes with accept only when an
 * action reports Created. On any other result it shows a message and stays open.
 */
#include "ui/project/NewConfDialog.h"

#include "core/project/Projects.h"
#include "core/lang/StringTable.h"
#include "core/base/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace {

// The row of "from bank images..." below the name field.
constexpr int kBanksTop = 124;
constexpr int kBanksHeight = 28;

} // namespace

TFNewConf::TFNewConf(Actions actions, const StringTable &strings, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_actions(std::move(actions))
    , m_strings(strings)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("FNewConf"));
    // The height is the bank button's row plus a 6-pixel gap plus 40 for the footer: 124 + 28 + 6
    // + 40 = 198.
    setFixedClientSize(331, kBanksTop + kBanksHeight + 6 + 40);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("L_Name"));
    m_label->move(16, 70);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("E_Name"));
    m_name->setGeometry(16, 94, 297, 21);
    m_fromBanks = new QPushButton(this);
    m_fromBanks->setObjectName(QStringLiteral("Btn_From_Banks"));
    // No button here is auto-default, so Enter in the name field runs createProject only through
    // returnPressed and never also presses a button.
    m_fromBanks->setAutoDefault(false);
    // The menu is parented to the button, so it lives as long as the button does; each entry calls
    // createFromBanks with the mode it stands for.
    m_banksMenu = new QMenu(m_fromBanks);
    m_bankFiles = m_banksMenu->addAction(QString(), this, [this] { createFromBanks(false); });
    m_bankFolder = m_banksMenu->addAction(QString(), this, [this] { createFromBanks(true); });
    m_fromBanks->setMenu(m_banksMenu);
    m_ok = addFooterButton(QStringLiteral("Btn_OK"), 85);
    m_cancel = addFooterButton(QStringLiteral("Btn_Cancel"), 203);
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TFNewConf::createProject);
    connect(m_name, &QLineEdit::returnPressed, this, &TFNewConf::createProject);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFNewConf::Set_Lang()
{
    setWindowTitle(m_strings.text(Str::NewConfTitle));
    setDescription(m_strings.text(Str::NewConfHeader));
    m_label->setText(m_strings.text(Str::NewConfNameLabel));
    m_label->adjustSize();
    m_ok->setText(m_strings.text(Str::NewConfOk));
    m_cancel->setText(m_strings.text(Str::NewConfCancel));
    m_fromBanks->setText(m_strings.text(Str::NewConfFromBanks));
    // The button is as wide as its translated text needs, but never narrower than 110 and never
    // wider than the name field's 297. For example, a hint of 80 gives 110 and a hint of 400 gives
    // 297.
    const int width = std::clamp(m_fromBanks->sizeHint().width(), 110, 297);
    m_fromBanks->setGeometry(16, kBanksTop, width, kBanksHeight);
    m_bankFiles->setText(m_strings.text(Str::NewConfBankFiles));
    m_bankFolder->setText(m_strings.text(Str::NewConfBankFolder));
}

void TFNewConf::showEvent(QShowEvent *event)
{
    BaseDialog::showEvent(event);
    // The dialog may be shown again after a previous use, so the name from the last time is
    // cleared on every showing.
    m_name->clear();
    m_name->setFocus();
}

void TFNewConf::createProject()
{
    const projects::CreateResult result = m_actions.create(m_name->text());
    // Any result other than Created keeps the dialog open and maps the result to its message text.
    if (result != projects::CreateResult::Created) {
        m_prompter.error(m_strings.text(projects::messageIndex(result)));
        return;
    }
    accept();
}

QStringList TFNewConf::defaultBankChoice(bool folder)
{
    if (folder) {
        // The folder mode returns a single entry; the caller appends the two file names to it.
        const QString dir = QFileDialog::getExistingDirectory(this, m_strings.text(Str::NewConfBankFolder));
        return dir.isEmpty() ? QStringList() : QStringList{dir};
    }
    QStringList files;
    QString start;
    for (const QString &name : {QStringLiteral("bank1.bin"), QStringLiteral("bank2.bin")}) {
        // Bank 1 is asked first, then bank 2. The second dialog starts in the folder of the first
        // file, with the expected file name already filled in.
        const QString path = QFileDialog::getOpenFileName(this, name, start.isEmpty() ? QString() : start + u'/' + name,
                                                          QStringLiteral("%1 (*.bin);;* (*)").arg(name));
        // Cancelling either dialog discards the whole choice, so a single bank is never returned.
        if (path.isEmpty())
            return {};
        files << path;
        start = QFileInfo(path).absolutePath();
    }
    return files;
}

void TFNewConf::createFromBanks(bool folder)
{
    const QString name = m_name->text();
    // The name first, so that nobody looks for images for a name that will
    // be refused.
    const projects::CreateResult check = m_actions.checkName ? m_actions.checkName(name) : projects::CreateResult::Created;
    if (check != projects::CreateResult::Created) {
        m_prompter.error(m_strings.text(projects::messageIndex(check)));
        return;
    }
    const QStringList chosen = m_chooseBanks ? m_chooseBanks(folder) : defaultBankChoice(folder);
    QString bank1, bank2;
    // Only a complete choice goes on: exactly one folder, or exactly two files. Any other list,
    // including the empty list a cancel gives, ends here without a message.
    if (folder && chosen.size() == 1) {
        bank1 = QDir(chosen[0]).filePath(QStringLiteral("bank1.bin"));
        bank2 = QDir(chosen[0]).filePath(QStringLiteral("bank2.bin"));
    } else if (!folder && chosen.size() == 2) {
        bank1 = chosen[0];
        bank2 = chosen[1];
    } else {
        return; // cancelled
    }
    QStringList notes;
    QString error;
    const projects::CreateResult result = m_actions.createFromBanks(name, bank1, bank2, &notes, &error);
    // For refused images, the action's own error text is shown rather than a string-table message.
    if (result == projects::CreateResult::ImagesRefused) {
        m_prompter.error(error);
        return;
    }
    if (result != projects::CreateResult::Created) {
        m_prompter.error(m_strings.text(projects::messageIndex(result)));
        return;
    }
    if (!notes.isEmpty())
        m_prompter.information(m_strings.text(Str::NewConfBankNotes) + u'\n' + notes.join(u'\n'));
    accept();
}
