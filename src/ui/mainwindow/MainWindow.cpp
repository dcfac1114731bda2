#include "ui/mainwindow/MainWindow.h"

#include "ProductIdentity.h"
#include "ui/project/NewConfDialog.h"
#include "ui/project/OpenConfDialog.h"
#include "core/project/SettingsFile.h"
#include "core/base/InputFile.h"
#include "core/base/Xml.h"
#include "core/project/WebLinks.h"
#include "ui/canopen/NodeGuardDialog.h"
#include "ui/canopen/PdoDialog.h"
#include "ui/canopen/RestartDialog.h"
#include "ui/canopen/SdoClientDialog.h"
#include "ui/canopen/SdoServerDialog.h"
#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/ClickLabelWidget.h"
#include "core/base/Prompter.h"
#include "ui/widgets/QtTranslations.h"
#include "ui/widgets/Resources.h"
#include "ui/options/AboutDialog.h"
#include "ui/options/OptionsDialog.h"
#include "core/options/VersionCheck.h"
#include "ui/params/ParGenDialog.h"
#include "ui/overview/ProjectOverviewWindow.h"
#include "ui/snmp/SnmpTrapDialog.h"
#include "ui/update/BootTcpDialog.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <exception>
#include <optional>

namespace {

constexpr int kStepCount = 10;

int stepButtonTop(int step)
{
    return 112 + 44 * (step - 1);
}

QPalette greyText(QPalette p)
{
    p.setColor(QPalette::WindowText, BaseDialog::captionGrey());
    return p;
}

QFont boldFont()
{
    QFont f = BaseDialog::defaultFont();
    f.setBold(true);
    return f;
}

// A text from the string table, or a fixed text the program keeps in English.
struct Caption
{
    std::optional<Str> string; // none: use `fixed`
    const char *fixed = nullptr;

    QString in(const Workspace &ws) const
    {
        return string ? ws.str(*string) : QString::fromLatin1(fixed);
    }
};

constexpr Caption text(Str string) { return Caption{string, nullptr}; }
constexpr Caption fixedText(const char *fixed) { return Caption{std::nullopt, fixed}; }

// The label in front of each step's row.
constexpr Caption kStepLabels[kStepCount] = {
    text(Str::Step1Label), text(Str::Step2Label), text(Str::Step3Label), text(Str::Step4Label), text(Str::Step5Label), text(Str::Step6Label), text(Str::Step7Label), text(Str::Step8Label),
    fixedText("Step 9"), fixedText("Step 10"),
};

} // namespace

// Every button of the window: where it sits, what it says and what it does.
// Layout, texts and dispatch all come from this one table.
struct MainWindow::Action
{
    enum class Kind { Step, Icon, Band }; // Band: the free band below the steps
    Kind kind;
    int step;   // Step: row 1..kStepCount
    int column; // Step, Band: 0 or 1; Icon: left edge
    const char *objectName;
    const char *icon;
    Caption caption; // Step, Band: button text; Icon: hint
    bool needsProject;
    void (*run)(MainWindow &);
};

namespace {

using Kind = MainWindow::Action::Kind;

const MainWindow::Action kActions[] = {
    {Kind::Icon, 0, 516, "Btn_Info", ":/icons/info.svg", text(Str::InfoHint), false,
     [](MainWindow &w) { w.runDialog(w.aboutDialog()); }},
    {Kind::Icon, 0, 574, "Btn_Opz", ":/icons/options.svg", text(Str::OptionsHint), false,
     [](MainWindow &w) { w.runOptions(); }},
    {Kind::Icon, 0, 632, "Btn_Close", ":/icons/close.svg", text(Str::CloseHint), false, [](MainWindow &w) { w.close(); }},
    {Kind::Step, 1, 0, "Btn_New", ":/icons/new.svg", text(Str::NewConfButton), false,
     [](MainWindow &w) { w.Create_New_Project(); }},
    {Kind::Step, 1, 1, "Btn_Open", ":/icons/open.svg", text(Str::OpenConfButton), false, [](MainWindow &w) { w.Open_Project(); }},
    {Kind::Step, 2, 0, "Btn_Prm_Gen", ":/icons/params.svg", text(Str::SetCommunicationButton), true,
     [](MainWindow &w) { w.runDialog(w.parGenDialog()); }},
    {Kind::Step, 3, 0, "Btn_SDO_Server_CANopen", ":/icons/sdoserver.svg", text(Str::SdoServerButton), true,
     [](MainWindow &w) { w.runDialog(w.sdoServerDialog()); }},
    {Kind::Step, 4, 0, "Btn_SDO_Client_CANopen", ":/icons/sdoclient.svg", text(Str::SdoClientButton), true,
     [](MainWindow &w) { w.runDialog(w.sdoClientDialog()); }},
    {Kind::Step, 5, 0, "Btn_PDO_CANopen", ":/icons/pdo.svg", text(Str::PdoButton), true,
     [](MainWindow &w) { w.runDialog(w.pdoDialog()); }},
    {Kind::Step, 6, 0, "Btn_NodeGuard_CANopen", ":/icons/nodeguard.svg", fixedText("Set Node Guarding"), true,
     [](MainWindow &w) { w.runDialog(w.nodeGuardDialog()); }},
    {Kind::Step, 7, 0, "Btn_ReStart_Devices_CANopen", ":/icons/restart.svg", fixedText("ReStart Devices"), true,
     [](MainWindow &w) { w.runDialog(w.restartDialog()); }},
    {Kind::Step, 8, 0, "Btn_SNMP_Trap", ":/icons/snmp.svg", text(Str::SnmpButton), true,
     [](MainWindow &w) { w.runDialog(w.snmpDialog()); }},
    {Kind::Step, 9, 0, "Btn_SNMP_MIB", ":/icons/mib.svg", text(Str::MibButton), true, [](MainWindow &w) { w.runMibExport(); }},
    {Kind::Step, 9, 1, "Btn_CANopen_EDS", ":/icons/eds.svg", text(Str::EdsButton), true,
     [](MainWindow &w) { w.Build_EDS_File(); }},
    {Kind::Step, 10, 0, "Btn_CreateBin", ":/icons/update.svg", text(Str::UpdateDeviceButton), true,
     [](MainWindow &w) { w.Update_Device(); }},
    // Below the steps: the whole project at a glance.
    {Kind::Band, 0, 0, "Btn_Overview", ":/icons/overview.svg", text(Str::ProjectOverview), true,
     [](MainWindow &w) { w.showProjectOverview(); }},
};

// The update link: string 16 pointing at the download page.
QString updateLinkText(const Workspace &ws)
{
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(weblinks::downloadPage().toString().toHtmlEscaped(), ws.str(Str::NewVersionLink).toHtmlEscaped());
}

} // namespace

MainWindow::MainWindow(Prompter &prompter, const QString &programFolder, const QString &shippedLanguageFolder,
                       QWidget *parent)
    : QWidget(parent)
    , m_prompter(prompter)
{
    resources::ensureLoaded();
    // 1. The string table exists (built with the workspace). 2. Layout.
    layOut();

    // 3. The program folder and its working folders.
    m_ws.setProgramFolder(programFolder);
    m_ws.shippedLanguageFolder = shippedLanguageFolder;
    m_ws.createFolders();

    // 4-5. Settings.
    m_ws.projectName.clear();
    // A file that cannot be read is put aside at the first save (see
    // saveSettingsOrWarn), so that a hand edit with a mistake is not lost.
    if (input::entryExists(m_ws.settingsPath()))
        settings::read(m_ws, m_ws.settingsPath(), &m_settingsProblem);

    // 6. Update timer: first check after a minute.
    m_updateTimer.setInterval(kFirstInterval);
    connect(&m_updateTimer, &QTimer::timeout, this, &MainWindow::onUpdateTimer);
    m_versionCheck = version::serviceCheck();
    applyUpdateTimer();

    // 7. Identity.
    setWindowTitle(QString::fromLatin1(product::kWindowTitle));

    // 8. Language.
    const QString languageProblem = m_ws.strings.loadLanguage(m_ws.languageFolders(), m_ws.languageName);
    installQtTranslations(m_ws.languageName);

    // 9. Last project.
    const QString name = m_ws.projectName;
    if (!name.isEmpty() && QFileInfo(m_ws.projectsFolder + QDir::separator() + name).isDir())
        m_ws.setActiveProject(name);
    else
        m_ws.setActiveProject(QString());

    // 10-11.
    Set_Lang();
    Set_Files();
    m_ws.rowClipboard.clear();

    createDialogs();
    if (!languageProblem.isEmpty())
        m_prompter.warning(m_ws.str(Str::LanguageFileNotRead) + QStringLiteral("\n") + languageProblem);
}

MainWindow::~MainWindow() = default;

void MainWindow::layOut()
{
    BaseDialog::applyLook(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const int clientHeight = stepButtonTop(kStepCount) + 152;
    setFixedSize(kClientWidth, clientHeight);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("Pnl_Header"));
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, Qt::white);
    header->setPalette(hp);
    header->setGeometry(0, 0, kClientWidth, 66);
    auto *headerLine = new QFrame(this);
    headerLine->setObjectName(QStringLiteral("Bevel_Header"));
    headerLine->setStyleSheet(QStringLiteral("background: #d8d6c8;"));
    headerLine->setGeometry(0, 65, kClientWidth, 1);

    auto *code = new QLabel(QString::fromLatin1(product::kSoftwareCode), this);
    code->setObjectName(QStringLiteral("L_SW_Code"));
    code->setFont(BaseDialog::codeFont());
    code->setPalette(greyText(code->palette()));
    code->move(16, 8);
    code->adjustSize();

    auto *desc = new QLabel(QString::fromLatin1(product::kSoftwareDescription), this);
    desc->setObjectName(QStringLiteral("L_SW_Desc"));
    desc->setFont(boldFont());
    desc->setPalette(greyText(desc->palette()));
    desc->move(16, 42);
    desc->adjustSize();

    m_begin = new QLabel(this);
    m_begin->setObjectName(QStringLiteral("L_Begin"));
    m_begin->setFont(boldFont());
    m_begin->setPalette(greyText(m_begin->palette()));
    m_begin->move(16, 84);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("Shape_Project"));
    box->setFrameShape(QFrame::Box);
    box->setStyleSheet(QStringLiteral("QFrame#Shape_Project { border: 1px solid silver; background: transparent; }"));
    box->setGeometry(80, 70, 348, 36);

    m_nameConf = new QLabel(this);
    m_nameConf->setObjectName(QStringLiteral("L_Name_Conf"));
    m_nameConf->setPalette(greyText(m_nameConf->palette()));
    m_nameConf->move(87, 75);
    m_nameConf2 = new QLabel(this);
    m_nameConf2->setObjectName(QStringLiteral("L_Name_Conf_L2"));
    m_nameConf2->setPalette(greyText(m_nameConf2->palette()));
    m_nameConf2->move(87, 88);

    m_updateLink = new QLabel(this);
    m_updateLink->setObjectName(QStringLiteral("LL_Update"));
    m_updateLink->setGeometry(208, 19, 294, 17);
    m_updateLink->setTextFormat(Qt::RichText);
    m_updateLink->setOpenExternalLinks(true);
    m_updateLink->hide();

    for (int step = 1; step <= kStepCount; ++step) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("L_Step%1").arg(step));
        l->setFont(boldFont());
        l->setPalette(greyText(l->palette()));
        l->move(16, 128 + 44 * (step - 1));
        m_stepLabels << l;
    }
    for (const Action &action : kActions)
        addButton(action);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Bevel_Bottom"));
    line->setFrameShape(QFrame::NoFrame);
    line->setStyleSheet(QStringLiteral("background: silver;"));
    line->setGeometry(10, stepButtonTop(kStepCount) + 51, 674, 1);

    auto *web = new ClickLabel(QString::fromLatin1(product::kMakerWebAddress), this);
    web->setObjectName(QStringLiteral("L_Varnholt"));
    web->setFont(boldFont());
    web->setPalette(greyText(web->palette()));
    web->setCursor(Qt::PointingHandCursor);
    web->move(565, 128 + 44 * 9);
    web->adjustSize();
    connect(web, &ClickLabel::clicked, this, [] { QDesktopServices::openUrl(weblinks::homePage()); });
    m_webLink = web;
}

void MainWindow::addButton(const Action &action)
{
    QAbstractButton *b = nullptr;
    if (action.kind != Action::Kind::Icon) {
        auto *push = new QPushButton(this);
        const int top = action.kind == Action::Kind::Step ? stepButtonTop(action.step) : stepButtonTop(kStepCount) + 64;
        push->setGeometry(action.column == 0 ? 80 : 258, top, 170, 36);
        push->setIconSize(QSize(24, 24));
        push->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 8px; }"));
        b = push;
    } else {
        auto *tool = new QToolButton(this);
        tool->setGeometry(action.column, 8, 50, 50);
        tool->setIconSize(QSize(40, 40));
        tool->setAutoRaise(true);
        tool->setCursor(Qt::PointingHandCursor);
        b = tool;
    }
    b->setObjectName(QString::fromLatin1(action.objectName));
    b->setIcon(QIcon(QString::fromLatin1(action.icon)));
    m_actions.insert(b, &action);
    connect(b, &QAbstractButton::clicked, this, [this, b] { dispatch(b); });
}

void MainWindow::createDialogs()
{
    m_newConf = new TFNewConf(m_ws, m_prompter, this);
    m_openConf = new TFOpenConf(m_ws, m_prompter, this);
    m_about = new TFAbout(m_ws, m_prompter, this);
    m_parGen = new TFParGen(m_ws, m_prompter, this);
    m_bootTcp = new TFBootTCP(m_ws, m_prompter, this);
    m_pdo = new TFSet_PDO_Access(m_ws, m_prompter, this);
    m_sdoClient = new TFSet_SDO_Client_Access(m_ws, m_prompter, this);
    m_sdoServer = new TFSet_SDO_Server_Access(m_ws, m_prompter, this);
    m_options = new TFOptions(m_ws, m_prompter, this);
    m_options->setChangeLanguage([this] { Change_Language(); });
    m_snmp = new TFSNMP_Trap_Access(m_ws, m_prompter, this);
    m_restart = new TFReStart_Devices(m_ws, m_prompter, this);
    m_nodeGuard = new TFNodeGuard(m_ws, m_prompter, this);
}

QAbstractButton *MainWindow::button(const QString &objectName) const
{
    return findChild<QAbstractButton *>(objectName);
}

QLabel *MainWindow::label(const QString &objectName) const
{
    return findChild<QLabel *>(objectName);
}

void MainWindow::Set_Lang()
{
    const Workspace &ws = m_ws;
    if (!m_updateLink->isHidden())
        m_updateLink->setText(updateLinkText(ws));
    m_begin->setText(ws.str(Str::Begin));
    m_begin->adjustSize();
    for (int step = 1; step <= kStepCount; ++step) {
        m_stepLabels[step - 1]->setText(kStepLabels[step - 1].in(ws));
        m_stepLabels[step - 1]->adjustSize();
    }
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const QString caption = it.value()->caption.in(ws);
        if (it.value()->kind != Action::Kind::Icon)
            it.key()->setText(caption);
        else
            it.key()->setToolTip(caption);
    }
    showProjectLines();
}

void MainWindow::showProjectLines()
{
    if (!m_ws.projectName.isEmpty()) {
        m_nameConf->setText(m_ws.str(Str::ProjectOpened));
        m_nameConf2->setText(m_ws.projectName);
    } else {
        m_nameConf->setText(m_ws.str(Str::NoProjectOpened));
        m_nameConf2->setText(m_ws.str(Str::NoProjectHint));
    }
    m_nameConf->adjustSize();
    m_nameConf2->adjustSize();
}

void MainWindow::Change_Language()
{
    Set_Lang();
    m_bootTcp->Set_Lang();
    m_newConf->Set_Lang();
    m_openConf->Set_Lang();
    m_parGen->Set_Lang();
    m_options->Set_Lang();
    m_pdo->Set_Lang();
    m_sdoClient->Set_Lang();
    m_sdoServer->Set_Lang();
    m_restart->Set_Lang();
    m_nodeGuard->Set_Lang();
    m_snmp->Set_Lang();
}

void MainWindow::applyUpdateTimer()
{
    if (m_ws.updateTimerWanted())
        m_updateTimer.start();
    else
        m_updateTimer.stop();
}

void MainWindow::onUpdateTimer()
{
    m_updateTimer.stop();
    if (m_checkingVersion || !m_versionCheck)
        return;
    m_checkingVersion = true;
    m_versionCheck(this, [this](bool newer) {
        m_checkingVersion = false;
        if (newer) {
            m_updateLink->setText(updateLinkText(m_ws));
            m_updateLink->show();
        } else {
            m_updateLink->hide();
        }
        m_updateTimer.setInterval(kLaterInterval);
        // The options may have turned the check off meanwhile.
        if (m_ws.updateTimerWanted())
            m_updateTimer.start();
    });
}

void MainWindow::setVersionCheck(std::function<bool()> check)
{
    setVersionCheck(version::immediateCheck(std::move(check)));
}

void MainWindow::setVersionCheck(version::AsyncCheck check)
{
    m_versionCheck = check;
    if (m_options)
        m_options->setVersionCheck(std::move(check));
}

void MainWindow::runDialog(QDialog *dialog)
{
    dialog->exec();
}

void MainWindow::runOptions()
{
    if (m_options->exec() == QDialog::Accepted) {
        saveSettingsOrWarn();
        applyUpdateTimer();
    }
}

void MainWindow::dispatch(QAbstractButton *b)
{
    const Action *action = m_actions.value(b);
    if (!action)
        return;
    // Qt does not carry exceptions through its event loop: every error that
    // an operation lets escape is reported here, with its text.
    try {
        if (action->needsProject && !m_ws.hasProject())
            m_prompter.error(QStringLiteral("Error! Project not Valid"));
        else
            action->run(*this);
    } catch (const std::exception &e) {
        m_prompter.error(errorText(e, m_ws.strings));
    }
}

void MainWindow::Create_New_Project()
{
    if (m_newConf->exec() == QDialog::Accepted)
        showProjectLines();
}

void MainWindow::Open_Project()
{
    if (m_openConf->exec() != QDialog::Accepted)
        return;
    m_ws.setActiveProject(m_openConf->chosenName());
    showProjectLines();
    Set_Files();
}

void MainWindow::showProjectOverview()
{
    if (!m_ws.hasProject()) {
        m_prompter.error(QStringLiteral("Error! Project not Valid"));
        return;
    }
    if (!m_overview)
        m_overview = new ProjectOverview(m_ws, m_prompter, this, this);
    else
        m_overview->Set_Lang(); // texts of the current language, checked again
    m_overview->show();
    m_overview->raise();
    m_overview->activateWindow();
}

void MainWindow::saveSettingsOrWarn()
{
    QString error;
    QString keptNote;
    if (!m_settingsProblem.isEmpty()) {
        const QString path = m_ws.settingsPath();
        if (!settings::keepBadCopy(path, &error)) {
            m_prompter.warning(QStringLiteral("The settings were not saved.\n%1").arg(error));
            return;
        }
        keptNote = m_ws.str(Str::SettingsKeptAsBad) + QStringLiteral("\n") + settings::badCopyPath(path)
            + QStringLiteral("\n(") + m_settingsProblem + QStringLiteral(")\n\n");
        m_settingsProblem.clear();
    }
    if (!settings::save(m_ws, &error))
        m_prompter.warning(keptNote + QStringLiteral("The settings were not saved.\n%1").arg(error));
    else if (!keptNote.isEmpty())
        m_prompter.warning(keptNote + m_ws.str(Str::SettingsWrittenAnew));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveSettingsOrWarn();
    event->accept();
}
