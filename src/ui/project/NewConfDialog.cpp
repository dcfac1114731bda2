#include "ui/project/NewConfDialog.h"

#include "core/project/Projects.h"
#include "core/lang/StringTable.h"
#include "core/base/Prompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFNewConf::TFNewConf(Create create, const StringTable &strings, Prompter &prompter, QWidget *parent)
    : BaseDialog(parent)
    , m_create(std::move(create))
    , m_strings(strings)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("FNewConf"));
    setFixedClientSize(331, 162);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("L_Name"));
    m_label->move(16, 70);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("E_Name"));
    m_name->setGeometry(16, 94, 297, 21);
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
}

void TFNewConf::showEvent(QShowEvent *event)
{
    BaseDialog::showEvent(event);
    m_name->clear();
    m_name->setFocus();
}

void TFNewConf::createProject()
{
    const projects::CreateResult result = m_create(m_name->text());
    if (result != projects::CreateResult::Created) {
        m_prompter.error(m_strings.text(projects::messageIndex(result)));
        return;
    }
    accept();
}
