#include "ui/options/OptionsDialog.h"

#include "ProductIdentity.h"
#include "core/project/WebLinks.h"
#include "core/lang/StringTable.h"
#include "ui/widgets/ClickLabelWidget.h"
#include "ui/widgets/Mnemonics.h"
#include "ui/widgets/QtTranslations.h"
#include "core/base/Paths.h"
#include "core/base/Prompter.h"
#include "core/base/InputFile.h"
#include "net/VersionCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <algorithm>
#include <functional>

namespace {

constexpr int kClientWidth = 509;
constexpr int kClientHeight = 373;
constexpr int kFlagSize = 48;

// Places of the six language slots on the Language tab: picture and name.
constexpr QPoint kFlagPos[TFOptions::kSlotsPerPage] = {{24, 40}, {26, 94}, {24, 148},
                                                       {254, 40}, {254, 94}, {254, 148}};
constexpr QPoint kNamePos[TFOptions::kSlotsPerPage] = {{80, 56}, {80, 110}, {80, 164},
                                                       {310, 56}, {310, 110}, {310, 164}};

// A language slot's picture or name: a click or, once it has the focus,
// Space or Enter chooses the language. Enter on the language already in use
// changes nothing and goes on to the window, whose default button is OK.
class SlotLabel : public ClickLabel
{
public:
    SlotLabel(QWidget *parent, bool takesFocus, std::function<bool()> choose)
        : ClickLabel(parent)
        , m_choose(std::move(choose))
    {
        setCursor(Qt::PointingHandCursor);
        connect(this, &ClickLabel::clicked, this, [this] { m_choose(); });
        if (takesFocus) {
            setFocusPolicy(Qt::StrongFocus);
            setStyleSheet(QStringLiteral("QLabel { border: 1px solid transparent; padding: 0 2px; }"
                                         "QLabel:focus { border: 1px dotted gray; }"));
        }
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->modifiers() & ~Qt::KeypadModifier)
            return ClickLabel::keyPressEvent(event);
        switch (event->key()) {
        case Qt::Key_Space:
            m_choose();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!m_choose())
                event->ignore();
            return;
        default:
            ClickLabel::keyPressEvent(event);
        }
    }

private:
    std::function<bool()> m_choose;
};

// The language name of a list entry: the file name less its extension.
QString languageNameOf(const QString &fileName)
{
    return fileName.left(fileName.size() - 4);
}

// The flag of `name`: <name>.bmp, else DefaultFlag.bmp, each taken from the
// first folder where it can be read; a null picture when none can.
QPixmap flagPicture(const QStringList &folders, const QString &name)
{
    for (const QString &file : {name + QStringLiteral(".bmp"), QStringLiteral("DefaultFlag.bmp")}) {
        for (const QString &folder : folders) {
            // Read like every other input: a regular file below its limit, and
            // nothing that could block (a FIFO named like a flag).
            const std::optional<QByteArray> bytes = input::readFile(joinPath(folder, file), input::kPictureFileLimit);
            QPixmap p;
            if (!bytes || !p.loadFromData(*bytes, "BMP"))
                continue;
            if (p.width() > kFlagSize || p.height() > kFlagSize)
                p = p.scaled(kFlagSize, kFlagSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            return p;
        }
    }
    return {};
}

} // namespace

TFOptions::TFOptions(OptionsSettings settings, QStringList languageFolders, StringTable &strings, Prompter &prompter,
                     QWidget *parent)
    : BaseDialog(parent)
    , m_settings(settings)
    , m_languageFolders(std::move(languageFolders))
    , m_strings(strings)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("FOptions"));
    setFixedClientSize(kClientWidth, kClientHeight);
    m_versionCheck = version::serviceCheck();

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PC_Options"));
    m_tabs->setGeometry(4, kHeaderHeight + 2, kClientWidth - 8, kClientHeight - kHeaderHeight - kFooterHeight - 4);
    m_languageTab = new QWidget;
    m_languageTab->setObjectName(QStringLiteral("TS_Language"));
    m_connectionTab = new QWidget;
    m_connectionTab->setObjectName(QStringLiteral("TS_Connection"));
    m_tabs->addTab(m_languageTab, QString());
    m_tabs->addTab(m_connectionTab, QString());
    layOutLanguageTab(m_languageTab);
    layOutConnectionTab(m_connectionTab);

    m_ok = addFooterButton(QStringLiteral("Btn_OK"), kClientWidth - 2 * kButtonWidth - 26);
    m_cancel = addFooterButton(QStringLiteral("Btn_Cancel"), kClientWidth - kButtonWidth - 18);
    m_ok->setDefault(true);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TFOptions::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    Set_Lang();
}

void TFOptions::layOutLanguageTab(QWidget *page)
{
    m_selected = new QLabel(page);
    m_selected->setObjectName(QStringLiteral("L_Selected_Language"));
    m_selected->move(12, 11);

    for (int k = 0; k < kSlotsPerPage; ++k) {
        const auto choose = [this, k] { return chooseLanguage(k + 1); };
        auto *flag = new SlotLabel(page, false, choose);
        flag->setObjectName(QStringLiteral("Img_Lang%1").arg(k + 1));
        flag->setGeometry(QRect(kFlagPos[k], QSize(kFlagSize, kFlagSize)));
        flag->setAlignment(Qt::AlignCenter);
        auto *name = new SlotLabel(page, true, choose);
        name->setObjectName(QStringLiteral("L_Lang%1").arg(k + 1));
        name->move(kNamePos[k]);
        m_flags[size_t(k)] = flag;
        m_names[size_t(k)] = name;
    }

    m_prev = new QPushButton(page);
    m_prev->setObjectName(QStringLiteral("Btn_Previous"));
    m_prev->setGeometry(12, 204, kButtonWidth, kButtonHeight);
    m_prev->setAutoDefault(false);
    m_next = new QPushButton(page);
    m_next->setObjectName(QStringLiteral("Btn_Next"));
    m_next->setGeometry(379, 205, kButtonWidth, kButtonHeight);
    m_next->setAutoDefault(false);
    connect(m_prev, &QPushButton::clicked, this, [this] {
        if (m_page - 1 >= 1)
            Update_Lang_Page(m_page - 1);
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_page + 1 <= pageCount())
            Update_Lang_Page(m_page + 1);
    });

    m_pageLine = new QLabel(page);
    m_pageLine->setObjectName(QStringLiteral("L_Page"));
    m_pageLine->move(220, 212);
}

void TFOptions::layOutConnectionTab(QWidget *page)
{
    m_internet = new QCheckBox(page);
    m_internet->setObjectName(QStringLiteral("CB_Internet"));
    m_internet->move(12, 16);
    m_update = new QCheckBox(page);
    m_update->setObjectName(QStringLiteral("CB_Update"));
    m_update->move(36, 47);
    connect(m_internet, &QCheckBox::toggled, this, &TFOptions::updateEnabledStates);
    connect(m_update, &QCheckBox::toggled, this, &TFOptions::updateEnabledStates);

    m_check = new QPushButton(page);
    m_check->setObjectName(QStringLiteral("Btn_Check_Update"));
    m_check->setGeometry(36, 78, 204, kButtonHeight);
    m_check->setAutoDefault(false);
    connect(m_check, &QPushButton::clicked, this, &TFOptions::checkAvailableUpdate);

    m_result = new QLabel(page);
    m_result->setObjectName(QStringLiteral("LL_Result"));
    m_result->move(40, 120);
    m_result->setOpenExternalLinks(true); // opens the target in the default browser
    m_result->hide();
}

void TFOptions::Set_Lang()
{
    setWindowTitle(m_strings.text(Str::OptionsTitle));
    setDescription(m_strings.text(Str::OptionsHeader));
    m_tabs->setTabText(0, m_strings.text(Str::OptionsLanguageTab));
    m_tabs->setTabText(1, m_strings.text(Str::OptionsConnectionTab));
    m_prev->setText(m_strings.text(Str::OptionsPrevious));
    m_next->setText(m_strings.text(Str::OptionsNext));
    m_internet->setText(m_strings.text(Str::OptionsEnableInternet));
    m_internet->adjustSize();
    m_update->setText(m_strings.text(Str::OptionsCheckAtStart));
    m_update->adjustSize();
    m_check->setText(m_strings.text(Str::OptionsCheckNow));
    m_ok->setText(m_strings.text(Str::OptionsOk));
    m_cancel->setText(m_strings.text(Str::OptionsCancel));
    // Alt+letter presses OK and Cancel wherever the focus is.
    giveMnemonics({m_ok, m_cancel});
    showSelectedLanguage();
    showPageLine();
    showResultLink();
}

void TFOptions::showEvent(QShowEvent *event)
{
    BaseDialog::showEvent(event);
    if (event->spontaneous())
        return; // the window came back from the task bar: keep what is on screen
    setFixedClientSize(kClientWidth, kClientHeight);
    m_languageInUse = m_settings.languageName;
    m_internet->setChecked(m_settings.internetEnabled);
    m_update->setChecked(m_settings.updateCheckEnabled);
    Create_Lang_List();
    updateEnabledStates();
    m_newerVersion = false;
    m_result->hide();
    m_tabs->setCurrentWidget(m_languageTab);
    m_ok->setFocus();
}

int TFOptions::pageCount() const
{
    return (int(m_languages.size()) + kSlotsPerPage - 1) / kSlotsPerPage;
}

void TFOptions::Create_Lang_List()
{
    m_languages.clear();
    // Regular files (or links to them) named *.lng; folders, hidden files and
    // read-only files (no write permission for their owner) are not listed. The pattern keeps the file system's case rule, so that
    // every name listed is one that loading <name>.lng finds.
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    const QDir::Filters filters = QDir::Files;
#else
    const QDir::Filters filters = QDir::Files | QDir::CaseSensitive;
#endif
    // The user's folder comes first: a file of the same name there hides the
    // shipped one. Files that cannot be written (read-only) are left out.
    for (const QString &folder : m_languageFolders) {
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.lng")}, filters, QDir::NoSort);
        for (const QFileInfo &f : files)
            if ((f.permissions() & QFileDevice::WriteOwner) && !m_languages.contains(f.fileName()))
                m_languages << f.fileName();
    }
    std::sort(m_languages.begin(), m_languages.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    Update_Lang_Page(1);
}

void TFOptions::Update_Lang_Page(int page)
{
    m_page = page;
    showSelectedLanguage();
    showPageLine();
    m_prev->setVisible(page != 1);
    // Hidden on the last page, and when there is no page at all.
    m_next->setVisible(page < pageCount());

    const int first = (page - 1) * kSlotsPerPage;
    const int shown = std::clamp(int(m_languages.size()) - first, 0, kSlotsPerPage);
    for (int k = 0; k < kSlotsPerPage; ++k) {
        ClickLabel *flag = m_flags[size_t(k)];
        ClickLabel *name = m_names[size_t(k)];
        if (k >= shown) {
            flag->hide();
            name->hide();
            continue;
        }
        const QString language = languageNameOf(m_languages[first + k]);
        name->setText(language);
        name->adjustSize();
        name->show();
        const QPixmap picture = flagPicture(m_languageFolders, language);
        flag->setPixmap(picture);
        flag->setVisible(!picture.isNull());
    }
}

void TFOptions::showSelectedLanguage()
{
    m_selected->setText(m_strings.text(Str::OptionsSelectedLanguage) + m_languageInUse);
    m_selected->adjustSize();
}

void TFOptions::showPageLine()
{
    m_pageLine->setText(m_strings.text(Str::OptionsPage) + QString::number(m_page) + m_strings.text(Str::OptionsPageOf) + QString::number(pageCount()));
    m_pageLine->adjustSize();
}

bool TFOptions::chooseLanguage(int slot)
{
    const int index = (m_page - 1) * kSlotsPerPage + (slot - 1);
    if (slot < 1 || slot > kSlotsPerPage || index < 0 || index >= m_languages.size())
        return false;
    const QString name = languageNameOf(m_languages[index]);
    // The language in use is chosen already: nothing to ask.
    if (name == m_languageInUse)
        return false;
    if (!m_prompter.askYesNo(m_strings.text(Str::ChangeLanguageFrom) + m_languageInUse + m_strings.text(Str::ChangeLanguageTo) + name + m_strings.text(Str::ChangeLanguageEnd)))
        return true;
    m_languageInUse = name;
    // The workspace keeps its language name until OK, whatever the fallback
    // to English does here.
    QString loaded = name;
    const QString problem = m_strings.loadLanguage(m_languageFolders, loaded);
    installQtTranslations(loaded, &m_strings);
    if (!problem.isEmpty())
        m_prompter.warning(m_strings.text(Str::LanguageFileNotRead) + QLatin1Char('\n') + problem);
    if (m_changeLanguage)
        m_changeLanguage();
    else
        Set_Lang();
    showSelectedLanguage();
    showPageLine();
    return true;
}

void TFOptions::updateEnabledStates()
{
    m_update->setEnabled(m_internet->isChecked());
    m_check->setEnabled(m_update->isEnabled() && m_update->isChecked() && !m_checking);
}

void TFOptions::checkAvailableUpdate()
{
    if (m_checking || !m_versionCheck)
        return;
    // The window stays responsive while the service answers: the button
    // waits, with a busy cursor over the dialog, and the result comes later.
    m_checking = true;
    updateEnabledStates();
    setCursor(Qt::BusyCursor);
    m_versionCheck(this, [this](bool newer) {
        m_checking = false;
        unsetCursor();
        updateEnabledStates();
        m_newerVersion = newer;
        showResultLink();
        m_result->show();
    });
}

void TFOptions::showResultLink()
{
    if (m_newerVersion) {
        m_result->setTextFormat(Qt::RichText);
        m_result->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                              .arg(weblinks::downloadPage().toString().toHtmlEscaped(), m_strings.text(Str::OptionsNewVersion).toHtmlEscaped()));
        m_result->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        m_result->setCursor(Qt::PointingHandCursor);
    } else {
        m_result->setTextFormat(Qt::PlainText);
        m_result->setText(m_strings.text(Str::OptionsNoUpdate));
        m_result->setTextInteractionFlags(Qt::NoTextInteraction);
        m_result->unsetCursor();
    }
    m_result->adjustSize();
}

void TFOptions::confirm()
{
    m_settings.languageName = m_languageInUse;
    m_settings.internetEnabled = m_internet->isChecked();
    // The tick counts even while the box is disabled.
    m_settings.updateCheckEnabled = m_update->isChecked();
    accept();
}
