/*
 * Runs the program's main window, a fixed-size panel whose step labels, buttons, dialogs and
 * button behaviour all come from the one table kActions. The constructor lays the window out,
 * reads the settings and the language, and reopens the last project if its folder still exists. A
 * click or an Enter key on a button goes through dispatch, which refuses entries that need a
 * project while none is active, makes the entry's dialog once through dialogOf, and runs the
 * entry's function, reporting any exception that escapes. Set_Lang re-texts the window from the
 * string table, and Change_Language also re-texts every dialog made so far. Settings are written
 * after accepted options, after changed try addresses and on close, and a timer drives the version
 * check that shows the update link.
 */
#include "ui/mainwindow/MainWindow.h"
#include "core/lang/ErrorText.h"

#include "ProductIdentity.h"
#include "ui/project/NewConfDialog.h"
#include "ui/project/OpenConfDialog.h"
#include "core/project/Projects.h"
#include "core/compiler/ProjectFromBanks.h"
#include "core/project/SettingsFile.h"
#include "core/base/InputFile.h"
#include "core/base/Paths.h"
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
#include "net/VersionCheck.h"
#include "ui/params/ParGenDialog.h"
#include "ui/overview/ProjectOverviewWindow.h"
#include "ui/try/TryWindow.h"
#include "ui/snmp/SnmpTrapDialog.h"
#include "ui/tables/TableEditorDialog.h"
#include "ui/update/BootTcpDialog.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <exception>
#include <optional>

namespace {

// Step rows are 44 px apart from 112 down, so step 3's buttons sit at 112 + 88 = 200.
int stepButtonTop(int step)
{
    return 112 + 44 * (step - 1);
}

// A label sits 16 px below its row's button top, so step 1's label is at 128 and step 3's at 216.
int stepLabelTop(int step)
{
    return 128 + 44 * (step - 1);
}

// Works on a copy of the palette and returns it; the caller applies the result to its widget.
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

    // Looks the string up when one is set; otherwise it converts `fixed` from Latin-1. In
    // kActions, kNoCaption only fills labels of entries that get no step label, so this is not
    // called with both members empty.
    QString in(const Workspace &ws) const
    {
        return string ? ws.str(*string) : QString::fromLatin1(fixed);
    }
};

// These helpers each fill exactly one of the two members, which keeps the rows of kActions short.
constexpr Caption text(Str string) { return Caption{string, nullptr}; }
constexpr Caption fixedText(const char *fixed) { return Caption{std::nullopt, fixed}; }
constexpr Caption kNoCaption{std::nullopt, nullptr};

// What every table editor gets: its file in the active project, the texts,
// the grid options of the settings.
template <class Editor>
BaseDialog *makeEditor(MainWindow &w, QString ProjectFiles::*file)
{
    Workspace &ws = w.workspace();
    // The lambda reads the workspace member when it is called, so the editor gets the active
    // project's file at that moment, not the one current at creation.
    auto *editor = new Editor([&ws, file] { return ws.files.*file; }, ws.strings, w.prompter(), &w);
    // The grid options are taken from the settings as they stand when the editor is first made.
    editor->setGridOptions({ws.enterJumpsToNextField, ws.autoSizeColumnsOnDoubleClick});
    return editor;
}

} // namespace

// Every button of the window: where it sits, what it says, the dialog it
// brings and what it does. Layout, texts, the dialogs and dispatch all come
// from this one table; the steps are as many as its rows.
struct MainWindow::Action
{
    enum class Kind { Step, Icon, Band }; // Band: the free band below the steps
    Kind kind;
    int step;   // Step: row from 1
    int column; // Step: 0, 1 or 2; Band: 0 or 1; Icon: left edge
    Caption label; // Step, column 0: the label in front of the row
    const char *objectName;
    const char *icon;
    Caption caption; // Step, Band: button text; Icon: hint
    // When set, dispatch refuses the click with an error while no project is active.
    bool needsProject;
    // The entry's dialog, made hidden on its first use (nullptr: none), and
    // the class it makes.
    BaseDialog *(*create)(MainWindow &);
    // Lets actionOfClass find an entry, and so its one dialog, by class; it is null exactly where
    // `create` is null.
    const QMetaObject *dialogClass;
    // What the button does; `dialog` is the entry's own.
    void (*run)(MainWindow &, BaseDialog *dialog);
};

namespace {

using Kind = MainWindow::Action::Kind;

// The run function of each entry whose button only shows its own dialog modally.
void runOwnDialog(MainWindow &w, BaseDialog *dialog)
{
    w.runDialog(dialog);
}

// Icon entries give their left edge in `column`: 516, 574 and 632, 58 px apart for 50 px buttons.
// Row order matters, because actionOfClass returns the first match and layOut makes the buttons in
// this order.
constexpr MainWindow::Action kActions[] = {
    {Kind::Icon, 0, 516, kNoCaption, "Btn_Info", ":/icons/info.png", text(Str::InfoHint), false,
     [](MainWindow &w) -> BaseDialog * { return new TFAbout(&w); }, &TFAbout::staticMetaObject, runOwnDialog},
    {Kind::Icon, 0, 574, kNoCaption, "Btn_Opz", ":/icons/options.png", text(Str::OptionsHint), false,
     [](MainWindow &w) -> BaseDialog * {
         Workspace &ws = w.workspace();
         // The options dialog starts from the workspace's language, internet and update-check
         // values; setChangeLanguage lets it re-text the whole window, and it gets the version
         // check that setVersionCheck later replaces.
         auto *options = new TFOptions({ws.languageName, ws.internetEnabled, ws.updateCheckEnabled},
                                       ws.languageFolders(), ws.strings, w.prompter(), &w);
         options->setChangeLanguage([&w] { w.Change_Language(); });
         options->setVersionCheck(w.versionCheck());
         return options;
     }, &TFOptions::staticMetaObject,
     [](MainWindow &w, BaseDialog *) { w.runOptions(); }},
    {Kind::Icon, 0, 632, kNoCaption, "Btn_Close", ":/icons/close.png", text(Str::CloseHint), false, nullptr, nullptr,
     [](MainWindow &w, BaseDialog *) { w.close(); }},
    {Kind::Step, 1, 0, text(Str::Step1Label), "Btn_New", ":/icons/new.png", text(Str::NewConfButton), false,
     [](MainWindow &w) -> BaseDialog * {
         Workspace &ws = w.workspace();
         TFNewConf::Actions actions;
         // Each callback captures the workspace by reference, so it acts on the project state of
         // the moment it is called.
         actions.create = [&ws](const QString &name) { return projects::create(ws, name); };
         actions.checkName = [&ws](const QString &name) { return projects::checkNewName(ws, name); };
         actions.createFromBanks = [&ws](const QString &name, const QString &bank1, const QString &bank2,
                                         QStringList *notes, QString *error) {
             return compiler::createProjectFromBankImages(ws, name, bank1, bank2, notes, error);
         };
         return new TFNewConf(std::move(actions), ws.strings, w.prompter(), &w);
     }, &TFNewConf::staticMetaObject,
     [](MainWindow &w, BaseDialog *) { w.Create_New_Project(); }},
    {Kind::Step, 1, 1, kNoCaption, "Btn_Open", ":/icons/open.png", text(Str::OpenConfButton), false,
     [](MainWindow &w) -> BaseDialog * {
         Workspace &ws = w.workspace();
         // The current project name is a callable, so the dialog sees the name when it asks for it
         // rather than at creation.
         return new TFOpenConf(ws.projectsFolder, [&ws] { return ws.projectName; }, ws.strings, w.prompter(), &w);
     }, &TFOpenConf::staticMetaObject,
     [](MainWindow &w, BaseDialog *) { w.Open_Project(); }},
    {Kind::Step, 2, 0, text(Str::Step2Label), "Btn_Prm_Gen", ":/icons/params.png", text(Str::SetCommunicationButton), true,
     [](MainWindow &w) -> BaseDialog * {
         Workspace &ws = w.workspace();
         // As with the table editors, the file path is read at call time and so follows the active
         // project.
         return new TFParGen([&ws] { return ws.files.parGen; }, ws.strings, w.prompter(), &w);
     }, &TFParGen::staticMetaObject,
     runOwnDialog},
    {Kind::Step, 3, 0, text(Str::Step3Label), "Btn_SDO_Server_CANopen", ":/icons/sdoserver.png", text(Str::SdoServerButton), true,
     [](MainWindow &w) { return makeEditor<TFSet_SDO_Server_Access>(w, &ProjectFiles::sdoServer); }, &TFSet_SDO_Server_Access::staticMetaObject, runOwnDialog},
    {Kind::Step, 4, 0, text(Str::Step4Label), "Btn_SDO_Client_CANopen", ":/icons/sdoclient.png", text(Str::SdoClientButton), true,
     [](MainWindow &w) { return makeEditor<TFSet_SDO_Client_Access>(w, &ProjectFiles::sdoClient); }, &TFSet_SDO_Client_Access::staticMetaObject, runOwnDialog},
    {Kind::Step, 5, 0, text(Str::Step5Label), "Btn_PDO_CANopen", ":/icons/pdo.png", text(Str::PdoButton), true,
     [](MainWindow &w) { return makeEditor<TFSet_PDO_Access>(w, &ProjectFiles::pdo); }, &TFSet_PDO_Access::staticMetaObject, runOwnDialog},
    {Kind::Step, 6, 0, text(Str::Step6Label), "Btn_NodeGuard_CANopen", ":/icons/nodeguard.png", fixedText("Set Node Guarding"), true,
     [](MainWindow &w) { return makeEditor<TFNodeGuard>(w, &ProjectFiles::nodeGuard); }, &TFNodeGuard::staticMetaObject, runOwnDialog},
    {Kind::Step, 7, 0, text(Str::Step7Label), "Btn_ReStart_Devices_CANopen", ":/icons/restart.png", fixedText("ReStart Devices"), true,
     [](MainWindow &w) { return makeEditor<TFReStart_Devices>(w, &ProjectFiles::restart); }, &TFReStart_Devices::staticMetaObject, runOwnDialog},
    {Kind::Step, 8, 0, text(Str::Step8Label), "Btn_SNMP_Trap", ":/icons/snmp.png", text(Str::SnmpButton), true,
     [](MainWindow &w) { return makeEditor<TFSNMP_Trap_Access>(w, &ProjectFiles::snmpTrap); }, &TFSNMP_Trap_Access::staticMetaObject, runOwnDialog},
    {Kind::Step, 9, 0, fixedText("Step 9"), "Btn_SNMP_MIB", ":/icons/mib.png", text(Str::MibButton), true, nullptr, nullptr,
     [](MainWindow &w, BaseDialog *) { w.runMibExport(); }},
    {Kind::Step, 9, 1, kNoCaption, "Btn_CANopen_EDS", ":/icons/eds.png", text(Str::EdsButton), true, nullptr, nullptr,
     [](MainWindow &w, BaseDialog *) { w.Build_EDS_File(); }},
    {Kind::Step, 9, 2, kNoCaption, "Btn_Prometheus", ":/icons/monitor.png", text(Str::PrometheusButton), true, nullptr,
     nullptr, [](MainWindow &w, BaseDialog *) { w.runPrometheusExport(); }},
    {Kind::Step, 10, 0, fixedText("Step 10"), "Btn_CreateBin", ":/icons/update.png", text(Str::UpdateDeviceButton), true,
     [](MainWindow &w) -> BaseDialog * {
         Workspace &ws = w.workspace();
         // The program and master folders are passed as values; the project folder comes through a
         // callable because it changes with the active project.
         return new TFBootTCP({ws.programFolder, ws.masterFolder, [&ws] { return ws.projectFolder; }}, ws.lastIpAddress,
                              ws.strings, w.prompter(), &w);
     }, &TFBootTCP::staticMetaObject,
     [](MainWindow &w, BaseDialog *) { w.Update_Device(); }},
    // Below the steps: the whole project at a glance.
    {Kind::Band, 0, 0, kNoCaption, "Btn_Overview", ":/icons/overview.png", text(Str::ProjectOverview), true, nullptr, nullptr,
     [](MainWindow &w, BaseDialog *) { w.showProjectOverview(); }},
    // The project run on this machine by the simulated gateway.
    {Kind::Band, 0, 1, kNoCaption, "Btn_Try", ":/icons/try.png", text(Str::TryConfiguration), true,
     [](MainWindow &w) -> BaseDialog * {
         Workspace &ws = w.workspace();
         // The try window follows the active project folder through the callable and starts from
         // the addresses kept in the settings.
         auto *t = new TryWindow([&ws] { return ws.projectFolder; }, TryWindow::programBesideApplication(), ws.strings,
                                 &w);
         t->setAddresses(ws.trySnmpAddress, ws.tryCanBus);
         t->setPrompter(&w.prompter());
         // Each save of a project file announced by the window is passed on to the try window.
         QObject::connect(&w, &MainWindow::projectSaved, t, &TryWindow::projectSaved);
         // Addresses that were changed are kept in the settings file at once.
         QObject::connect(t, &TryWindow::addressesUsed, &w, [&w](const QString &snmp, const QString &can) {
             Workspace &ws = w.workspace();
             // Unchanged addresses skip the write, so running again with the same addresses does
             // not rewrite the settings file.
             if (ws.trySnmpAddress == snmp && ws.tryCanBus == can)
                 return;
             ws.trySnmpAddress = snmp;
             ws.tryCanBus = can;
             // This also sets aside an unreadable settings file on the first save, as
             // saveSettingsOrWarn does everywhere.
             w.saveSettingsOrWarn();
         });
         return t;
     }, &TryWindow::staticMetaObject,
     [](MainWindow &w, BaseDialog *dialog) { w.showTry(static_cast<TryWindow *>(dialog)); }},
};

// The rows of steps: as many as the table's last step.
constexpr int stepCount()
{
    // Takes the highest step number instead of counting rows, since one step can hold up to three
    // buttons; with this table, step 10 gives 10.
    int count = 0;
    for (const MainWindow::Action &action : kActions)
        if (action.kind == Kind::Step && action.step > count)
            count = action.step;
    return count;
}
// Worked out at compile time; it sets the window height and places the bottom line, the band
// buttons and the web link.
constexpr int kStepCount = stepCount();

// The update link: string 16 pointing at the download page.
QString updateLinkText(const Workspace &ws)
{
    // Both the URL and the text are HTML-escaped because the label shows rich text; layOut lets
    // the link open externally.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(weblinks::downloadPage().toString().toHtmlEscaped(), ws.str(Str::NewVersionLink).toHtmlEscaped());
}

} // namespace

MainWindow::MainWindow(Prompter &prompter, const QString &programFolder, const QString &shippedLanguageFolder,
                       QWidget *parent)
    : QWidget(parent)
    , m_prompter(prompter)
{
    // Resources are loaded before layOut, which fetches the button icons from them.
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
    // The timer runs only when applyUpdateTimer finds the settings want it, which is why this step
    // comes after the settings are read.
    m_versionCheck = version::serviceCheck();
    applyUpdateTimer();

    // 7. Identity.
    setWindowTitle(QString::fromLatin1(product::kWindowTitle));

    // 8. Language.
    const QString languageProblem = m_ws.strings.loadLanguage(m_ws.languageFolders(), m_ws.languageName);
    installQtTranslations(m_ws.languageName, &m_ws.strings);

    // 9. Last project.
    const QString name = m_ws.projectName;
    // The saved project is reopened only if its folder still exists under the projects folder;
    // otherwise the workspace gets no active project.
    if (!name.isEmpty() && QFileInfo(m_ws.projectsFolder + QDir::separator() + name).isDir())
        m_ws.setActiveProject(name);
    else
        m_ws.setActiveProject(QString());

    // 10-11.
    Set_Lang();
    Set_Files();

    // The warning comes last, so it appears over a window that already shows its texts.
    if (!languageProblem.isEmpty())
        m_prompter.warning(m_ws.str(Str::LanguageFileNotRead) + QStringLiteral("\n") + languageProblem);
}

MainWindow::~MainWindow()
{
    // Deletes the overview window if one was made; deleting a null pointer does nothing.
    delete m_overview;
}

void MainWindow::layOut()
{
    BaseDialog::applyLook(this);
    // A title and a close button only, with no minimise or maximise, to match the fixed size set
    // next.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The height follows the step count: with 10 steps the last row's top is 112 + 396 = 508, so
    // the client area is 660 px high.
    const int clientHeight = stepButtonTop(kStepCount) + 152;
    setFixedSize(kClientWidth, clientHeight);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("Pnl_Header"));
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, Qt::white);
    header->setPalette(hp);
    // A white band of 66 px, with a 1 px line drawn on its last row at y 65.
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
    // This box frames the two project name lines placed at y 75 and 88.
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
    // Hidden until the version check reports a newer version.
    m_updateLink->hide();

    // Only column-0 step entries get a label, one per step row; the map from label to entry lets
    // Set_Lang re-text them.
    for (const Action &action : kActions) {
        if (action.kind != Action::Kind::Step || action.column != 0)
            continue;
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("L_Step%1").arg(action.step));
        l->setFont(boldFont());
        l->setPalette(greyText(l->palette()));
        l->move(16, stepLabelTop(action.step));
        m_stepLabels.insert(l, &action);
    }
    // Every entry gets a button, whether Icon, Step or Band.
    for (const Action &action : kActions)
        addButton(action);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Bevel_Bottom"));
    line->setFrameShape(QFrame::NoFrame);
    line->setStyleSheet(QStringLiteral("background: silver;"));
    // The line lies 51 px below the last step's button top, 15 px under its 36 px buttons and 13
    // px above the band buttons.
    line->setGeometry(10, stepButtonTop(kStepCount) + 51, 674, 1);

    auto *web = new ClickLabel(QString::fromLatin1(product::kMakerWebAddress), this);
    web->setObjectName(QStringLiteral("L_Varnholt"));
    web->setFont(boldFont());
    web->setPalette(greyText(web->palette()));
    web->setCursor(Qt::PointingHandCursor);
    web->move(565, stepLabelTop(kStepCount)); // on the last step's row
    web->adjustSize();
    // A click on the maker's address opens the home page in the system browser.
    connect(web, &ClickLabel::clicked, this, [] { QDesktopServices::openUrl(weblinks::homePage()); });
    m_webLink = web;
}

void MainWindow::addButton(const Action &action)
{
    QAbstractButton *b = nullptr;
    if (action.kind != Action::Kind::Icon) {
        auto *push = new QPushButton(this);
        // Band buttons sit 64 px below the last step's button top, e.g. 508 + 64 = 572 with 10
        // steps.
        const int top = action.kind == Action::Kind::Step ? stepButtonTop(action.step) : stepButtonTop(kStepCount) + 64;
        // Columns are 178 px apart and 170 px wide, leaving 8 px gaps, so column 2 starts at 80 +
        // 356 = 436.
        push->setGeometry(80 + 178 * action.column, top, 170, 36);
        push->setIconSize(QSize(24, 24));
        push->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 8px; }"));
        b = push;
    } else {
        auto *tool = new QToolButton(this);
        // For icons, `column` is the x position; all three sit at y 8 in the header.
        tool->setGeometry(action.column, 8, 50, 50);
        tool->setIconSize(QSize(40, 40));
        tool->setAutoRaise(true);
        tool->setCursor(Qt::PointingHandCursor);
        b = tool;
    }
    b->setObjectName(QString::fromLatin1(action.objectName));
    b->setIcon(resources::icon(QString::fromLatin1(action.icon)));
    // The pointer stays valid for the program's life because kActions is a static table; dispatch
    // and Set_Lang find entries through this map.
    m_actions.insert(b, &action);
    // The filter turns Enter on a focused button into a click (see eventFilter).
    b->installEventFilter(this);
    connect(b, &QAbstractButton::clicked, this, [this, b] { dispatch(b); });
}

namespace {

// A dialog that saves a file of the project says so through the window's
// projectSaved().
void announceSaves(MainWindow &w, BaseDialog *dialog)
{
    // Only table editors and the communication parameters dialog have a saved signal; any other
    // dialog stays unconnected.
    if (auto *editor = qobject_cast<TableEditorDialog *>(dialog))
        QObject::connect(editor, &TableEditorDialog::saved, &w, &MainWindow::projectSaved);
    else if (auto *params = qobject_cast<TFParGen *>(dialog))
        QObject::connect(params, &TFParGen::saved, &w, &MainWindow::projectSaved);
}

} // namespace

BaseDialog *MainWindow::dialogOf(const Action &action)
{
    // Entries without `create` get no dialog, and their run function receives null.
    if (!action.create)
        return nullptr;
    // One dialog per entry is cached here: made on first use and kept for reuse after it closes.
    BaseDialog *dialog = m_dialogOf.value(&action);
    if (!dialog) {
        dialog = action.create(*this);
        // Connected once, at creation, so each save is announced only once.
        announceSaves(*this, dialog);
        m_dialogOf.insert(&action, dialog);
        // m_dialogs is the list that Change_Language and setVersionCheck walk.
        m_dialogs.append(dialog);
    }
    return dialog;
}

const MainWindow::Action *MainWindow::actionOfClass(const QMetaObject &type) const
{
    // Matches by inheritance, so asking for a base class returns the first entry in table order
    // whose dialog derives from it; null when none does.
    for (const Action &action : kActions)
        if (action.dialogClass && action.dialogClass->inherits(&type))
            return &action;
    return nullptr;
}

BaseDialog *MainWindow::dialogOfClass(const QMetaObject &type)
{
    const Action *action = actionOfClass(type);
    return action ? dialogOf(*action) : nullptr;
}

void MainWindow::makeAllDialogs()
{
    // Makes every dialog the table can make, without showing any of them.
    for (const Action &action : kActions)
        dialogOf(action);
}

QAbstractButton *MainWindow::button(const QString &objectName) const
{
    // findChild searches all descendants by object name and returns null when no match exists.
    return findChild<QAbstractButton *>(objectName);
}

QLabel *MainWindow::label(const QString &objectName) const
{
    return findChild<QLabel *>(objectName);
}

void MainWindow::Set_Lang()
{
    const Workspace &ws = m_ws;
    // The link is re-texted only while it is shown; a hidden link gets its text when the version
    // check shows it.
    if (!m_updateLink->isHidden())
        m_updateLink->setText(updateLinkText(ws));
    m_begin->setText(ws.str(Str::Begin));
    m_begin->adjustSize();
    for (auto it = m_stepLabels.cbegin(); it != m_stepLabels.cend(); ++it) {
        it.key()->setText(it.value()->label.in(ws));
        it.key()->adjustSize();
    }
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const QString caption = it.value()->caption.in(ws);
        // Step and Band buttons show their caption as text; icon buttons have only an icon, so
        // their caption becomes the tooltip.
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
    // Both labels are resized because the length of their text changes with the language and the
    // project.
    m_nameConf->adjustSize();
    m_nameConf2->adjustSize();
}

void MainWindow::Change_Language()
{
    Set_Lang();
    // Only dialogs made so far are re-texted; the overview is not among them, and
    // showProjectOverview re-texts it when it is shown again.
    for (BaseDialog *dialog : std::as_const(m_dialogs))
        dialog->Set_Lang();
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
    // Stopped first so no second timeout fires while a check runs; the callback restarts it.
    m_updateTimer.stop();
    // The flag keeps a second check from starting while one is pending; with no check set, the
    // timer just stays stopped.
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
        // The first check waits kFirstInterval; every later one waits kLaterInterval.
        m_updateTimer.setInterval(kLaterInterval);
        // The options may have turned the check off meanwhile.
        if (m_ws.updateTimerWanted())
            m_updateTimer.start();
    });
}

void MainWindow::setVersionCheck(std::function<bool()> check)
{
    // Wraps a plain yes/no function into the asynchronous form that the timer uses.
    setVersionCheck(version::immediateCheck(std::move(check)));
}

void MainWindow::setVersionCheck(version::AsyncCheck check)
{
    m_versionCheck = check;
    // An options dialog that is already made receives the new check as well.
    for (BaseDialog *d : std::as_const(m_dialogs))
        if (auto *options = qobject_cast<TFOptions *>(d))
            options->setVersionCheck(check);
}

void MainWindow::runDialog(QDialog *dialog)
{
    dialog->exec();
}

void MainWindow::runOptions()
{
    // Settings are written and the timer re-evaluated only when the options are accepted; Cancel
    // writes nothing.
    if (dialog<TFOptions>()->exec() == QDialog::Accepted) {
        saveSettingsOrWarn();
        applyUpdateTimer();
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad modifier is masked out, so Enter on the numeric keypad counts as unmodified.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (button && m_actions.contains(button) && mods == Qt::NoModifier
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Auto-repeat is ignored so that holding Enter does not click again and again, and a
            // disabled button is not clicked.
            if (!key->isAutoRepeat() && button->isEnabled())
                button->click();
            // The key is consumed even when no click follows, so it never reaches the button's own
            // key handling.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::dispatch(QAbstractButton *b)
{
    // A button that is not in the map does nothing.
    if (const Action *action = m_actions.value(b))
        dispatch(*action);
}

void MainWindow::dispatch(const Action &action)
{
    // Qt does not carry exceptions through its event loop: every error that
    // an operation lets escape is reported here, with its text.
    try {
        // Entries that need a project stop here while none is active, and their dialog is then not
        // made either.
        if (action.needsProject && !m_ws.hasProject())
            m_prompter.error(QStringLiteral("Error! Project not Valid"));
        else
            action.run(*this, dialogOf(action));
    } catch (const std::exception &e) {
        // errorText turns the exception into a message in the current language.
        m_prompter.error(errorText(e, m_ws.strings));
    }
}

void MainWindow::Create_New_Project()
{
    // On acceptance the project lines are redrawn; unlike Open_Project, Set_Files is not called
    // here.
    if (dialog<TFNewConf>()->exec() == QDialog::Accepted)
        showProjectLines();
}

void MainWindow::Open_Project()
{
    TFOpenConf *openConf = dialog<TFOpenConf>();
    if (openConf->exec() != QDialog::Accepted)
        return;
    // The chosen name becomes the active project before the lines and the file views are updated.
    m_ws.setActiveProject(openConf->chosenName());
    showProjectLines();
    Set_Files();
}

bool MainWindow::openProjectNamed(const QString &name)
{
    // Returns false, with the active project unchanged, when isSingleNameComponent rejects the
    // name or no folder of that name exists under the projects folder.
    if (!isSingleNameComponent(name) || !QFileInfo(joinPath(m_ws.projectsFolder, name)).isDir())
        return false;
    m_ws.setActiveProject(name);
    showProjectLines();
    Set_Files();
    return true;
}

void MainWindow::tryConfiguration()
{
    // Goes through dispatch as the button does, so the project check and the error reporting apply
    // here too.
    dispatch(*actionOfClass(TryWindow::staticMetaObject));
}

void MainWindow::showTry(TryWindow *window)
{
    // The window is shown, raised and activated before it starts, so it comes to the front.
    window->show();
    window->raise();
    window->activateWindow();
    window->start();
}

void MainWindow::showProjectOverview()
{
    // Repeats dispatch's project check, so a direct call is refused in the same way.
    if (!m_ws.hasProject()) {
        m_prompter.error(QStringLiteral("Error! Project not Valid"));
        return;
    }
    // Without a parent: a window of its own, which this one can come in
    // front of. This window deletes it.
    if (!m_overview) {
        m_overview = new ProjectOverview([this] { return m_ws.projectFolder; }, m_ws.strings, m_prompter, this);
        // The overview refreshes itself each time a dialog saves a project file.
        connect(this, &MainWindow::projectSaved, m_overview, &ProjectOverview::refresh);
    } else {
        m_overview->Set_Lang(); // texts of the current language, checked again
    }
    m_overview->showBeside(*this);
}

void MainWindow::saveSettingsOrWarn()
{
    QString error;
    QString keptNote;
    // Only the first save after an unreadable settings file takes this branch: the file is copied
    // aside, then the problem is cleared so later saves skip it.
    if (!m_settingsProblem.isEmpty()) {
        const QString path = m_ws.settingsPath();
        // When the copy fails nothing is written, so the unreadable file stays as it is.
        if (!settings::keepBadCopy(path, &error)) {
            m_prompter.warning(QStringLiteral("The settings were not saved.\n%1").arg(error));
            return;
        }
        keptNote = m_ws.str(Str::SettingsKeptAsBad) + QStringLiteral("\n") + settings::badCopyPath(path)
            + QStringLiteral("\n(") + m_settingsProblem + QStringLiteral(")\n\n");
        m_settingsProblem.clear();
    }
    // The note about the kept copy comes before either outcome; a plain successful save shows no
    // message.
    if (!settings::save(m_ws, &error))
        m_prompter.warning(keptNote + QStringLiteral("The settings were not saved.\n%1").arg(error));
    else if (!keptNote.isEmpty())
        m_prompter.warning(keptNote + m_ws.str(Str::SettingsWrittenAnew));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The overview is closed first; the settings are then saved and the close is always accepted,
    // even when saving failed.
    if (m_overview)
        m_overview->close();
    saveSettingsOrWarn();
    event->accept();
}
