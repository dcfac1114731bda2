/*
 * Runs the simulator program on the open project and shows it through four pages, as a non-modal
 * window. start() checks the project, resets the pages and launches the process with arguments
 * from the address fields and the added devices; every line it writes comes back through onLine,
 * which logs it and hands it to the objects or CAN page. The ready line moves the state from
 * Starting to Running, and the process's end to Failed with a message. setState refreshes the
 * status text and the pages' running flags after each change. stop() runs before each start, when
 * the window hides and when it is destroyed.
 */
#include "ui/try/TryWindow.h"

#include "core/base/Prompter.h"
#include "core/base/StringIds.h"
#include "core/base/WholeNumber.h"
#include "core/canopen/Protocol.h"
#include "core/check/ProjectCheck.h"
#include "core/lang/StringTable.h"
#include "core/params/SnmpCredentials.h"
#include "core/project/ProjectFiles.h"
#include "core/simlink/Defaults.h"
#include "ui/try/TryDataPage.h"
#include "ui/try/TryEventsPage.h"
#include "ui/try/TryLayout.h"
#include "ui/try/TryObjectsPage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QUdpSocket>

using namespace trylayout;

namespace {

// A UDP port of 127.0.0.1 that nothing uses right now.
quint16 freeUdpPort()
{
    QUdpSocket s;
    // Port 0 lets the system choose one; 0 is returned if the bind fails.
    if (!s.bind(QHostAddress::LocalHost, 0))
        return 0;
    // The socket closes on return, so the port was free only when asked.
    return s.localPort();
}

} // namespace

TryWindow::TryWindow(TextSource projectFolder, QString program, const StringTable &strings, QWidget *parent)
    : BaseDialog(parent)
    , m_projectFolder(std::move(projectFolder))
    , m_program(std::move(program))
    , m_strings(strings)
{
    setObjectName(QStringLiteral("FTry"));
    setModal(false);
    setWindowFlag(Qt::Window);
    setFixedClientSize(kClientWidth, kClientHeight);

    int top = kHeaderHeight + kMargin;
    buildTopRow(top);
    top += 32;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_Try_Status"));
    m_status->setGeometry(kMargin, top, kPageWidth, 34);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top += 38;

    // The pages are made as children of this window, so that they take its
    // font, then go into the tabs.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tabs_Try"));
    m_tabs->setGeometry(kMargin, top, kPageWidth, kClientHeight - kFooterHeight - kMargin - top);
    // The data page gets the simulator process, since it sends its own reads and writes through
    // it.
    m_data = new TryDataPage(m_strings, m_simulator, this);
    m_objects = new TryObjectsPage(m_strings, this);
    m_can = new TryCanPage(m_strings, this);
    m_events = new TryEventsPage(this);
    m_tabs->addTab(m_data, QString());
    m_tabs->addTab(m_objects, QString());
    m_tabs->addTab(m_can, QString());
    m_tabs->addTab(m_events, QString());
    // The answers to SETs made on the objects page also go into the events log.
    connect(m_objects, &TryObjectsPage::setAnswered, m_events, &TryEventsPage::addText);
    connect(m_can, &TryCanPage::addDeviceClicked, this, &TryWindow::addDeviceFromEds);

    m_startButton = addFooterButton(QStringLiteral("Btn_Try_Start"), kClientWidth - 3 * (kButtonWidth + 8));
    m_stopButton = addFooterButton(QStringLiteral("Btn_Try_Stop"), kClientWidth - 2 * (kButtonWidth + 8));
    m_closeButton = addFooterButton(QStringLiteral("Btn_Try_Close"), kClientWidth - (kButtonWidth + 8));
    connect(m_startButton, &QPushButton::clicked, this, &TryWindow::start);
    connect(m_stopButton, &QPushButton::clicked, this, &TryWindow::stop);
    connect(m_closeButton, &QPushButton::clicked, this, &TryWindow::close);

    connect(&m_simulator, &online::SimulatorProcess::lineRead, this, &TryWindow::onLine);
    connect(&m_simulator, &online::SimulatorProcess::ended, this, &TryWindow::onEnded);

    setUpKeyboard();
    // The fields start with the simulator's default agent address and bus.
    setAddresses(simlink::defaultSnmpAddress(), QString(simlink::kDefaultCanBus));
    // Runs last, as it sets the texts of every widget built above.
    Set_Lang();
}

void TryWindow::buildTopRow(int top)
{
    m_snmpLabel = new QLabel(this);
    m_snmpLabel->setGeometry(kMargin, top + 4, 120, 18);
    m_snmpEdit = new QLineEdit(this);
    m_snmpEdit->setObjectName(QStringLiteral("E_Try_Snmp"));
    m_snmpEdit->setGeometry(kMargin + 124, top, 200, 26);
    m_snmpLabel->setBuddy(m_snmpEdit);
    m_canLabel = new QLabel(this);
    m_canLabel->setGeometry(kMargin + 350, top + 4, 120, 18);
    m_canEdit = new QComboBox(this);
    m_canEdit->setObjectName(QStringLiteral("CB_Try_Can"));
    m_canEdit->setEditable(true);
    // A bus typed into the field is used as typed and is not added to the list.
    m_canEdit->setInsertPolicy(QComboBox::NoInsert);
    m_canEdit->addItems({QString(simlink::kDefaultCanBus), QStringLiteral("socketcan:can0"), QString(simlink::kNoCanBus)});
    m_canEdit->setGeometry(kMargin + 474, top, 300, 26);
    m_canLabel->setBuddy(m_canEdit);
    // Enter in a field starts the simulation with what it says.
    connect(m_snmpEdit, &QLineEdit::returnPressed, this, &TryWindow::start);
    // The combo box is editable, so it has a line edit whose Enter can start the simulation.
    connect(m_canEdit->lineEdit(), &QLineEdit::returnPressed, this, &TryWindow::start);
}

void TryWindow::setUpKeyboard()
{
    // Tab follows the pages' order; Ctrl+Tab turns the pages.
    const QList<QWidget *> order{m_snmpEdit,
                                 m_canEdit,
                                 m_tabs,
                                 m_data->inputTable(),
                                 m_data->outputTable(),
                                 m_data->trapNumber(),
                                 m_data->trapButton(),
                                 m_objects->table(),
                                 m_can->nodesTable(),
                                 m_can->frameFilter(),
                                 m_can->frameLog(),
                                 m_can->addDeviceButton(),
                                 m_events,
                                 m_startButton,
                                 m_stopButton,
                                 m_closeButton};
    // Each widget is chained to the one after it, from the SNMP field to the Close button.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // No default button: Enter in a grid or a list must not start the
    // simulation again. Enter presses the button that has the focus, as
    // Space does; in an address field it starts with what the field says.
    for (QPushButton *b : {m_data->trapButton(), m_can->addDeviceButton(), m_startButton, m_stopButton, m_closeButton}) {
        b->setAutoDefault(false);
        // The filter lets eventFilter turn Return or Enter on these buttons into a click.
        b->installEventFilter(this);
    }
}

QString TryWindow::programBesideApplication()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tessel-sim");
}

TryWindow::~TryWindow()
{
    // Ends the simulator process so that it does not outlive the window.
    stop();
}

void TryWindow::Set_Lang()
{
    setWindowTitle(m_strings.text(Str::TryConfiguration));
    setDescription(m_strings.text(Str::TryDescription));
    m_snmpLabel->setText(m_strings.text(Str::TrySnmpAgent));
    m_canLabel->setText(m_strings.text(Str::TryCanBus));
    m_snmpEdit->setToolTip(m_strings.text(Str::TrySnmpHint));
    m_canEdit->setToolTip(m_strings.text(Str::TryCanHint));
    m_tabs->setTabText(DataPage, m_strings.text(Str::TryPageData));
    m_tabs->setTabText(ObjectsPage, m_strings.text(Str::TryPageObjects));
    m_tabs->setTabText(CanPage, m_strings.text(Str::TryPageCan));
    m_tabs->setTabText(EventsPage, m_strings.text(Str::TryPageEvents));
    m_startButton->setText(m_strings.text(Str::TryStart));
    m_stopButton->setText(m_strings.text(Str::TryStop));
    m_closeButton->setText(m_strings.text(Str::TryClose));
    m_data->Set_Lang();
    m_objects->Set_Lang();
    m_can->Set_Lang();
    // Refreshes the status line in the new language as well as the pages' running flags.
    updateTexts();
}

void TryWindow::setAddresses(const QString &snmp, const QString &canBus)
{
    m_snmpEdit->setText(snmp);
    m_canEdit->setCurrentText(canBus);
}

QString TryWindow::snmpSetting() const
{
    // Surrounding spaces are dropped before the address is passed to the simulator.
    return m_snmpEdit->text().trimmed();
}

QString TryWindow::canSetting() const
{
    return m_canEdit->currentText().trimmed();
}

QByteArray TryWindow::areaBytes(bool input) const { return m_data->areaBytes(input); }
QTableWidget *TryWindow::inputTable() const { return m_data->inputTable(); }
QTableWidget *TryWindow::outputTable() const { return m_data->outputTable(); }
QSpinBox *TryWindow::trapNumber() const { return m_data->trapNumber(); }
QTableWidget *TryWindow::objectsTable() const { return m_objects->table(); }
QString TryWindow::lastSetAnswer() const { return m_objects->lastSetAnswer(); }
QTableWidget *TryWindow::nodesTable() const { return m_can->nodesTable(); }
QPlainTextEdit *TryWindow::frameLog() const { return m_can->frameLog(); }
QLineEdit *TryWindow::frameFilter() const { return m_can->frameFilter(); }
QString TryWindow::gatewayNmtState() const { return m_can->gatewayNmtState(); }
QPlainTextEdit *TryWindow::eventLog() const { return m_events; }
void TryWindow::setBytes(bool input, int offset, const QByteArray &bytes) { m_data->setBytes(input, offset, bytes); }
void TryWindow::sendTrap(int k) { m_data->sendTrap(k); }
void TryWindow::setObjectValue(int row, const QString &value) { m_objects->setObjectValue(row, value); }

void TryWindow::updateTexts()
{
    m_status->setText(statusText());
    const bool running = m_state == State::Running;
    // Stop is enabled while Starting too, so a launch that never says ready can be ended.
    m_stopButton->setEnabled(running || m_state == State::Starting);
    m_data->setRunning(running);
    // m_run.snmp is empty until the ready line arrives; it is the address the objects page sends
    // to.
    m_objects->setRunning(running, m_run.snmp);
    m_can->setRunning(running);
}

QString TryWindow::statusText() const
{
    switch (m_state) {
    case State::Starting: return m_strings.text(Str::TryStarting);
    case State::Running: return m_strings.text(Str::TryRunning).arg(m_run.snmp, m_run.traps);
    // Failed shows the message onEnded wrote.
    case State::Failed: return m_failure;
    case State::Stopped: break;
    }
    return m_strings.text(Str::TryStopped);
}

void TryWindow::setState(State state)
{
    m_state = state;
    updateTexts();
    emit stateChanged(state);
}

QStringList TryWindow::simulatorArguments(const QString &folder, quint16 trapPort) const
{
    QStringList args{QStringLiteral("--snmp"), snmpSetting(), QStringLiteral("--traps"),
                     QStringLiteral("%1:%2").arg(simlink::kLocalHost).arg(trapPort), QStringLiteral("--can"), m_canBus};
    // Only with a bus: frames are traced, and each added device is passed as its EDS path, "@" and
    // its node, e.g. "/p/x.eds@3".
    if (m_canBus != simlink::kNoCanBus) {
        args << QStringLiteral("--trace");
        for (const auto &d : m_devices)
            args << QStringLiteral("--device") << QStringLiteral("%1@%2").arg(d.first).arg(d.second);
    }
    // The project folder is the last argument.
    args << QDir::toNativeSeparators(folder);
    return args;
}

void TryWindow::start()
{
    stop();
    const QString folder = m_projectFolder();
    m_events->clear();
    m_run = TryRun();
    // An empty bus field means no bus.
    m_canBus = canSetting().isEmpty() ? QString(simlink::kNoCanBus) : canSetting();
    // The project check gives each byte's rows; ParGen.xml, read once by
    // it, the pass phrases, which the simulator never says.
    const projectcheck::Report report = projectcheck::checkProject(folder, m_strings);
    m_data->reset(report);
    // A project without parameters gives default-constructed credentials to the objects page.
    m_objects->reset(report.params ? params::SnmpCredentials::fromParams(*report.params) : params::SnmpCredentials());
    m_can->reset(m_canBus, m_devices);
    emit addressesUsed(snmpSetting(), m_canBus);
    setState(State::Starting);
    m_simulator.start(m_program, simulatorArguments(folder, freeUdpPort()));
}

void TryWindow::stop()
{
    // The state is read before stopping; only a process that was running and a state of Starting
    // or Running become Stopped, so a Failed message stays shown.
    const bool running = m_simulator.isRunning();
    m_simulator.stop();
    if (running && (m_state == State::Running || m_state == State::Starting))
        setState(State::Stopped);
}

void TryWindow::onLine(const simlink::Line &line)
{
    if (line.type == simlink::Line::Type::Answer) {
        // The window's own reads and writes say nothing worth a line.
        const QString answer = line.json.value(simlink::key::kAnswer).toString();
        // Answers to the window's own reads and plain OK answers are not logged; other answers
        // are.
        if (answer == simlink::value::kOk || answer == simlink::value::kGet)
            return;
    }
    if (line.kind == simlink::EventKind::Frame && line.type == simlink::Line::Type::Event) {
        // Frames go to the CAN page only, not to the events log.
        m_can->handleEvent(line); // frames are not events
        return;
    }
    m_events->addLine(line);
    // Lines that are not events are only logged.
    if (line.type != simlink::Line::Type::Event)
        return;
    // A ready line counts only while Starting; any other event goes to the objects page, and what
    // it does not take goes to the CAN page.
    if (line.kind == simlink::EventKind::Ready && m_state == State::Starting)
        onReady(line.json);
    else if (!m_objects->handleEvent(line))
        m_can->handleEvent(line);
}

void TryWindow::onReady(const QJsonObject &ready)
{
    // m_run is set before setState, since setState passes its SNMP address to the objects page.
    m_run = TryRun::fromReady(ready);
    m_data->begin(m_run.inputSize, m_run.outputSize);
    m_can->begin(m_run);
    setState(State::Running);
}

void TryWindow::onEnded(const online::SimulatorEnd &end)
{
    // A program that could not start names its path and the error; otherwise the end's reason, as
    // a failure to start if no ready line had come yet.
    if (end.how == online::SimulatorEnd::How::FailedToStart)
        m_failure = m_strings.text(Str::TryCannotStart)
                        .arg(m_strings.text(Str::TryProgramMissing).arg(m_program, end.error));
    else
        m_failure = m_strings.text(m_state == State::Starting ? Str::TryCannotStart : Str::TryEnded).arg(end.reason());
    setState(State::Failed);
}

bool TryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *button = qobject_cast<QPushButton *>(watched);
        // Return or Enter clicks the button and is consumed, so it does not reach the dialog.
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

void TryWindow::hideEvent(QHideEvent *event)
{
    // Hiding the window ends the simulation.
    stop();
    BaseDialog::hideEvent(event);
}

// The gateway's node: the running simulator's, else the project's.
int TryWindow::gatewayNode() const
{
    if (m_state == State::Running)
        return m_run.node;
    try {
        return readWholeNumberOr(params::load(ProjectFiles::inFolder(m_projectFolder()).parGen).deviceId, 0);
    } catch (const std::exception &) {
        // A project that cannot be read does not start; its node does not matter.
    }
    return 0;
}

bool TryWindow::addDevice(const QString &edsFile, int id)
{
    // A node outside the CANopen range or equal to the gateway's is refused.
    if (!canopen::validNode(id) || id == gatewayNode())
        return false;
    // A node already used by an added device is refused.
    for (const auto &d : std::as_const(m_devices))
        if (d.second == id)
            return false;
    // The path is stored absolute and cleaned, as the simulator gets it.
    m_devices.append({QDir::cleanPath(QFileInfo(edsFile).absoluteFilePath()), id});
    m_can->setDevices(m_devices);
    // A simulation under way is started again so that its arguments include the new device.
    if (m_state == State::Running || m_state == State::Starting)
        start();
    return true;
}

void TryWindow::addDeviceFromEds()
{
    // Devices live on a bus, so with none nothing is asked.
    if (canSetting() == simlink::kNoCanBus || canSetting().isEmpty()) {
        if (m_prompter)
            m_prompter->error(m_strings.text(Str::TryDeviceNeedsBus));
        return;
    }
    const QString file = QFileDialog::getOpenFileName(this, m_strings.text(Str::TryAddDevice), QString(),
                                                      m_strings.text(Str::TryEdsFiles));
    if (file.isEmpty())
        return;
    bool ok = false;
    // Suggests node 2 for the first device, else the last device's node plus one (after 5, 6),
    // within 1 to 127.
    const int id = QInputDialog::getInt(this, m_strings.text(Str::TryAddDevice), m_strings.text(Str::TryDeviceNode),
                                        m_devices.isEmpty() ? 2 : m_devices.last().second + 1, 1, 127, 1, &ok);
    if (!ok)
        return;
    // Any refusal from addDevice is shown with the node-taken message.
    if (!addDevice(file, id) && m_prompter)
        m_prompter->error(m_strings.text(Str::TryDeviceNodeTaken).arg(id));
}

void TryWindow::projectSaved()
{
    // Only a running simulation asks whether to restart after a save.
    if (m_state != State::Running || !m_prompter)
        return;
    if (m_prompter->askYesNo(m_strings.text(Str::TryRestartQuestion)))
        start();
}
