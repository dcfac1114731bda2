#include "ui/mainwindow/MainWindow.h"

#include "ProductIdentity.h"
#include "ui/project/NewConfDialog.h"
#include "ui/project/OpenConfDialog.h"
#include "core/project/SettingsFile.h"
#include "core/project/WebLinks.h"
#include "ui/canopen/NodeGuardDialog.h"
#include "ui/canopen/PdoDialog.h"
#include "ui/canopen/RestartDialog.h"
#include "ui/canopen/SdoClientDialog.h"
#include "ui/canopen/SdoServerDialog.h"
#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/ClickLabelWidget.h"
#include "core/base/Prompter.h"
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

// The update link: string 16 pointing at the download page.
QString updateLinkText(const Workspace &ws)
{
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(weblinks::downloadPage().toString().toHtmlEscaped(), ws.str(16).toHtmlEscaped());
}

} // namespace

MainWindow::MainWindow(Prompter &prompter, const QString &programFolder, QWidget *parent)
    : QWidget(parent)
    , m_prompter(prompter)
{
    resources::ensureLoaded();
    // 1. The string table exists (built with the workspace). 2. Layout.
    layOut();

    // 3. Folders beside the executable.
    m_ws.setProgramFolder(programFolder);
    m_ws.createFolders();

    // 4-5. Settings.
    m_ws.projectName.clear();
    if (QFile::exists(m_ws.settingsPath()))
        settings::read(m_ws, m_ws.settingsPath());

    // 6. Update timer: first check after a minute.
    m_updateTimer.setInterval(kFirstInterval);
    connect(&m_updateTimer, &QTimer::timeout, this, &MainWindow::onUpdateTimer);
    m_versionCheck = [] { return version::checkVersion(QString::fromLatin1(product::kVersionServiceBase)); };
    applyUpdateTimer();

    // 7. Identity.
    setWindowTitle(QString::fromLatin1(product::kWindowTitle));

    // 8. Language.
    m_ws.strings.loadLanguage(m_ws.languageFolder, m_ws.languageName);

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

    addIconButton(QStringLiteral("Btn_Info"), 516, QStringLiteral(":/icons/info.svg"));
    addIconButton(QStringLiteral("Btn_Opz"), 574, QStringLiteral(":/icons/options.svg"));
    addIconButton(QStringLiteral("Btn_Close"), 632, QStringLiteral(":/icons/close.svg"));

    for (int step = 1; step <= kStepCount; ++step) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("L_Step%1").arg(step));
        l->setFont(boldFont());
        l->setPalette(greyText(l->palette()));
        l->move(16, 128 + 44 * (step - 1));
        m_stepLabels << l;
    }
    m_stepLabels[8]->setText(QStringLiteral("Step 9"));
    m_stepLabels[9]->setText(QStringLiteral("Step 10"));
    m_stepLabels[8]->adjustSize();
    m_stepLabels[9]->adjustSize();

    addStepButton(1, 0, QStringLiteral("Btn_New"), QStringLiteral(":/icons/new.svg"));
    addStepButton(1, 1, QStringLiteral("Btn_Open"), QStringLiteral(":/icons/open.svg"));
    addStepButton(2, 0, QStringLiteral("Btn_Prm_Gen"), QStringLiteral(":/icons/params.svg"));
    addStepButton(3, 0, QStringLiteral("Btn_SDO_Server_CANopen"), QStringLiteral(":/icons/sdoserver.svg"));
    addStepButton(4, 0, QStringLiteral("Btn_SDO_Client_CANopen"), QStringLiteral(":/icons/sdoclient.svg"));
    addStepButton(5, 0, QStringLiteral("Btn_PDO_CANopen"), QStringLiteral(":/icons/pdo.svg"));
    addStepButton(6, 0, QStringLiteral("Btn_NodeGuard_CANopen"), QStringLiteral(":/icons/nodeguard.svg"))
        ->setText(QStringLiteral("Set Node Guarding"));
    addStepButton(7, 0, QStringLiteral("Btn_ReStart_Devices_CANopen"), QStringLiteral(":/icons/restart.svg"))
        ->setText(QStringLiteral("ReStart Devices"));
    addStepButton(8, 0, QStringLiteral("Btn_SNMP_Trap"), QStringLiteral(":/icons/snmp.svg"));
    addStepButton(9, 0, QStringLiteral("Btn_SNMP_MIB"), QStringLiteral(":/icons/mib.svg"));
    addStepButton(9, 1, QStringLiteral("Btn_CANopen_EDS"), QStringLiteral(":/icons/eds.svg"));
    addStepButton(10, 0, QStringLiteral("Btn_CreateBin"), QStringLiteral(":/icons/update.svg"));

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Bevel_Bottom"));
    line->setFrameShape(QFrame::NoFrame);
    line->setStyleSheet(QStringLiteral("background: silver;"));
    line->setGeometry(10, stepButtonTop(kStepCount) + 51, 674, 1);

    // Below the steps: the whole project at a glance.
    auto *overview = new QPushButton(QIcon(QStringLiteral(":/icons/overview.svg")), QString(), this);
    overview->setObjectName(QStringLiteral("Btn_Overview"));
    overview->setGeometry(80, stepButtonTop(kStepCount) + 64, 170, 36);
    overview->setIconSize(QSize(24, 24));
    overview->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 8px; }"));
    connect(overview, &QPushButton::clicked, this, &MainWindow::showProjectOverview);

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

QPushButton *MainWindow::addStepButton(int step, int column, const QString &objectName, const QString &icon)
{
    auto *b = new QPushButton(this);
    b->setObjectName(objectName);
    b->setGeometry(column == 0 ? 80 : 258, stepButtonTop(step), 170, 36);
    b->setIcon(QIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 8px; }"));
    connect(b, &QPushButton::clicked, this, [this, b] { dispatch(b); });
    return b;
}

QToolButton *MainWindow::addIconButton(const QString &objectName, int left, const QString &icon)
{
    auto *b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setGeometry(left, 8, 50, 50);
    b->setIcon(QIcon(icon));
    b->setIconSize(QSize(40, 40));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QToolButton::clicked, this, [this, b] { dispatch(b); });
    return b;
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
    m_begin->setText(ws.str(0));
    m_begin->adjustSize();
    for (int step = 1; step <= 8; ++step) {
        m_stepLabels[step - 1]->setText(ws.str(step));
        m_stepLabels[step - 1]->adjustSize();
    }
    button(QStringLiteral("Btn_Info"))->setToolTip(ws.str(12));
    button(QStringLiteral("Btn_Opz"))->setToolTip(ws.str(13));
    button(QStringLiteral("Btn_Close"))->setToolTip(ws.str(14));
    button(QStringLiteral("Btn_New"))->setText(ws.str(17));
    button(QStringLiteral("Btn_Open"))->setText(ws.str(18));
    button(QStringLiteral("Btn_Prm_Gen"))->setText(ws.str(19));
    button(QStringLiteral("Btn_SDO_Server_CANopen"))->setText(ws.str(33));
    button(QStringLiteral("Btn_SDO_Client_CANopen"))->setText(ws.str(34));
    button(QStringLiteral("Btn_PDO_CANopen"))->setText(ws.str(35));
    button(QStringLiteral("Btn_SNMP_Trap"))->setText(ws.str(961));
    button(QStringLiteral("Btn_SNMP_MIB"))->setText(ws.str(962));
    button(QStringLiteral("Btn_CANopen_EDS"))->setText(ws.str(899));
    button(QStringLiteral("Btn_CreateBin"))->setText(ws.str(20));
    button(QStringLiteral("Btn_Overview"))->setText(ws.str(Str::ProjectOverview));
    showProjectLines();
}

void MainWindow::showProjectLines()
{
    if (!m_ws.projectName.isEmpty()) {
        m_nameConf->setText(m_ws.str(11));
        m_nameConf2->setText(m_ws.projectName);
    } else {
        m_nameConf->setText(m_ws.str(9));
        m_nameConf2->setText(m_ws.str(10));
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
    if (m_versionCheck && m_versionCheck()) {
        m_updateLink->setText(updateLinkText(m_ws));
        m_updateLink->show();
    } else {
        m_updateLink->hide();
    }
    m_updateTimer.setInterval(kLaterInterval);
    m_updateTimer.start();
}

void MainWindow::setVersionCheck(std::function<bool()> check)
{
    m_versionCheck = check;
    if (m_options)
        m_options->setVersionCheck(std::move(check));
}

void MainWindow::runDialog(QDialog *dialog)
{
    dialog->exec();
}

void MainWindow::dispatch(QAbstractButton *b)
{
    // Qt does not carry exceptions through its event loop: every error that
    // an operation lets escape is reported here, with its text.
    try {
        const QString name = b ? b->objectName() : QString();
        if (name == QLatin1String("Btn_New")) {
            Create_New_Project();
        } else if (name == QLatin1String("Btn_Open")) {
            Open_Project();
        } else if (name == QLatin1String("Btn_Close")) {
            close();
        } else if (name == QLatin1String("Btn_Info")) {
            runDialog(m_about);
        } else if (name == QLatin1String("Btn_Opz")) {
            if (m_options->exec() == QDialog::Accepted) {
                saveSettingsOrWarn();
                applyUpdateTimer();
            }
        } else if (!m_ws.hasProject()) {
            m_prompter.error(QStringLiteral("Error! Project not Valid"));
        } else if (name == QLatin1String("Btn_Prm_Gen")) {
            runDialog(m_parGen);
        } else if (name == QLatin1String("Btn_SDO_Server_CANopen")) {
            runDialog(m_sdoServer);
        } else if (name == QLatin1String("Btn_SDO_Client_CANopen")) {
            runDialog(m_sdoClient);
        } else if (name == QLatin1String("Btn_PDO_CANopen")) {
            runDialog(m_pdo);
        } else if (name == QLatin1String("Btn_NodeGuard_CANopen")) {
            runDialog(m_nodeGuard);
        } else if (name == QLatin1String("Btn_ReStart_Devices_CANopen")) {
            runDialog(m_restart);
        } else if (name == QLatin1String("Btn_SNMP_Trap")) {
            runDialog(m_snmp);
        } else if (name == QLatin1String("Btn_SNMP_MIB")) {
            runMibExport();
        } else if (name == QLatin1String("Btn_CANopen_EDS")) {
            Build_EDS_File();
        } else if (name == QLatin1String("Btn_CreateBin")) {
            Update_Device();
        }
    } catch (const std::exception &e) {
        m_prompter.error(QString::fromStdString(e.what()));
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
    if (!settings::save(m_ws, &error))
        m_prompter.warning(QStringLiteral("The settings were not saved.\n%1").arg(error));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveSettingsOrWarn();
    event->accept();
}
