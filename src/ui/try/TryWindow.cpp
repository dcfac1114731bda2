#include "ui/try/TryWindow.h"

#include "core/base/StringIds.h"
#include "core/lang/StringTable.h"
#include "core/project/ProjectFiles.h"
#include "core/project/Workspace.h" // the default addresses
#include "core/tables/TableFile.h"
#include "ui/overview/ProjectOverviewWindow.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QUdpSocket>
#include <QXmlStreamReader>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int kClientWidth = 1010;
constexpr int kClientHeight = 700;
constexpr int kMargin = 8;
constexpr int kCell = 27;
constexpr int kPageWidth = kClientWidth - 2 * kMargin;
constexpr int kInner = 6; // margin inside a page
constexpr int kTableWidth = (kPageWidth - 3 * kInner - 4) / 2;
constexpr int kTableHeight = 400;
constexpr int kLongestLog = 2000; // lines kept in the event list

const QColor kChanged(255, 214, 102);

// A UDP port of 127.0.0.1 that nothing uses right now.
quint16 freeUdpPort()
{
    QUdpSocket s;
    if (!s.bind(QHostAddress::LocalHost, 0))
        return 0;
    return s.localPort();
}

QString timeNow()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

// The node IDs named by attribute `attribute` of the rows of a table file.
QList<int> nodesOf(const QString &path, const QString &attribute)
{
    QList<int> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row"))
            continue;
        bool ok = false;
        const int id = xml.attributes().value(attribute).toString().trimmed().toInt(&ok);
        if (ok && id >= 1 && id <= 127 && !out.contains(id))
            out.append(id);
    }
    return out;
}

QTableWidget *newGrid(QWidget *parent, const QString &name, int columns)
{
    auto *t = new QTableWidget(0, columns, parent);
    t->setObjectName(name);
    t->verticalHeader()->hide();
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(22);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setWordWrap(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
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

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tabs_Try"));
    m_tabs->setGeometry(kMargin, top, kPageWidth, kClientHeight - kFooterHeight - kMargin - top);
    m_tabs->addTab(buildDataPage(), QString());
    m_tabs->addTab(buildObjectsPage(), QString());
    m_tabs->addTab(buildCanPage(), QString());
    m_log = new QPlainTextEdit;
    m_log->setObjectName(QStringLiteral("Memo_Try_Events"));
    m_log->setReadOnly(true);
    m_log->setMaximumBlockCount(kLongestLog);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setFont(QFont(QStringLiteral("monospace"), font().pointSize() - 1));
    m_tabs->addTab(m_log, QString());

    m_startButton = addFooterButton(QStringLiteral("Btn_Try_Start"), kClientWidth - 3 * (kButtonWidth + 8));
    m_stopButton = addFooterButton(QStringLiteral("Btn_Try_Stop"), kClientWidth - 2 * (kButtonWidth + 8));
    m_closeButton = addFooterButton(QStringLiteral("Btn_Try_Close"), kClientWidth - (kButtonWidth + 8));
    connect(m_startButton, &QPushButton::clicked, this, &TryWindow::start);
    connect(m_stopButton, &QPushButton::clicked, this, &TryWindow::stop);
    connect(m_closeButton, &QPushButton::clicked, this, &TryWindow::close);

    m_poll.setInterval(kPollInterval);
    connect(&m_poll, &QTimer::timeout, this, &TryWindow::poll);
    m_objectPoll.setInterval(kObjectPollInterval);
    connect(&m_objectPoll, &QTimer::timeout, this, &TryWindow::pollObjects);
    connect(&m_client, &SnmpClient::answered, this, &TryWindow::onReply);

    // Tab follows the pages' order; Ctrl+Tab turns the pages.
    setTabOrder(m_snmpEdit, m_canEdit);
    setTabOrder(m_canEdit, m_tabs);
    setTabOrder(m_tabs, m_inputTable);
    setTabOrder(m_inputTable, m_outputTable);
    setTabOrder(m_outputTable, m_trapNumber);
    setTabOrder(m_trapNumber, m_trapButton);
    setTabOrder(m_trapButton, m_objects);
    setTabOrder(m_objects, m_nodes);
    setTabOrder(m_nodes, m_frameFilter);
    setTabOrder(m_frameFilter, m_frames);
    setTabOrder(m_frames, m_addDevice);
    setTabOrder(m_addDevice, m_log);
    setTabOrder(m_log, m_startButton);
    setTabOrder(m_startButton, m_stopButton);
    setTabOrder(m_stopButton, m_closeButton);

    // No default button: Enter in a grid or a list must not start the
    // simulation again. Enter presses the button that has the focus, as
    // Space does; in an address field it starts with what the field says.
    for (QPushButton *b : {m_trapButton, m_addDevice, m_startButton, m_stopButton, m_closeButton}) {
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }

    setAddresses(QString::fromLatin1(kDefaultTrySnmpAddress), QString::fromLatin1(kDefaultTryCanBus));
    setUpTable(m_inputTable, 0);
    setUpTable(m_outputTable, 0);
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
    m_canEdit->setInsertPolicy(QComboBox::NoInsert);
    m_canEdit->addItems({QStringLiteral("virtualcan:can0"), QStringLiteral("socketcan:can0"), QStringLiteral("none")});
    m_canEdit->setGeometry(kMargin + 474, top, 300, 26);
    m_canLabel->setBuddy(m_canEdit);
    // Enter in a field starts the simulation with what it says.
    connect(m_snmpEdit, &QLineEdit::returnPressed, this, &TryWindow::start);
    connect(m_canEdit->lineEdit(), &QLineEdit::returnPressed, this, &TryWindow::start);
}

QWidget *TryWindow::buildDataPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Page_Try_Data"));
    int top = kInner;
    m_inputLabel = new QLabel(page);
    m_inputLabel->setGeometry(kInner, top, kTableWidth, 18);
    m_outputLabel = new QLabel(page);
    m_outputLabel->setGeometry(2 * kInner + kTableWidth, top, kTableWidth, 18);
    top += 20;
    m_inputTable = new QTableWidget(page);
    m_inputTable->setObjectName(QStringLiteral("Grid_Try_Input"));
    m_inputTable->setGeometry(kInner, top, kTableWidth, kTableHeight);
    m_outputTable = new QTableWidget(page);
    m_outputTable->setObjectName(QStringLiteral("Grid_Try_Output"));
    m_outputTable->setGeometry(2 * kInner + kTableWidth, top, kTableWidth, kTableHeight);
    for (QTableWidget *t : {m_inputTable, m_outputTable}) {
        t->setColumnCount(kColumns);
        QStringList heads;
        for (int c = 0; c < kColumns; ++c)
            heads << QString::number(c, 16).toUpper();
        t->setHorizontalHeaderLabels(heads);
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        t->horizontalHeader()->setDefaultSectionSize(kCell);
        t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        t->verticalHeader()->setDefaultSectionSize(20);
        t->setFont(QFont(QStringLiteral("monospace"), font().pointSize()));
        t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
        t->setTabKeyNavigation(false); // Tab leaves the grid; arrows move in it
        connect(t, &QTableWidget::itemChanged, this, [this, t](QTableWidgetItem *item) { onItemChanged(t, item); });
    }
    top += kTableHeight + 10;

    m_trapLabel = new QLabel(page);
    m_trapLabel->setGeometry(kInner, top + 4, 110, 18);
    m_trapNumber = new QSpinBox(page);
    m_trapNumber->setObjectName(QStringLiteral("SE_Try_Trap"));
    m_trapNumber->setRange(1, 9999);
    m_trapNumber->setGeometry(kInner + 114, top, 80, 26);
    m_trapLabel->setBuddy(m_trapNumber);
    m_trapButton = new QPushButton(page);
    m_trapButton->setObjectName(QStringLiteral("Btn_Try_Trap"));
    m_trapButton->setGeometry(kInner + 200, top, 200, 26);
    connect(m_trapButton, &QPushButton::clicked, this, [this] { sendTrap(m_trapNumber->value()); });
    return page;
}

QWidget *TryWindow::buildObjectsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Page_Try_Objects"));
    m_objectsHint = new QLabel(page);
    m_objectsHint->setGeometry(kInner, kInner, kPageWidth - 2 * kInner - 4, 34);
    m_objectsHint->setWordWrap(true);
    m_objects = newGrid(page, QStringLiteral("Grid_Try_Objects"), ObjColumns);
    m_objects->setGeometry(kInner, kInner + 38, kPageWidth - 2 * kInner - 4, 372);
    m_objects->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_objects->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    m_objects->setTabKeyNavigation(false);
    m_objects->setColumnWidth(ObjNumber, 90);
    m_objects->setColumnWidth(ObjDescription, 150);
    m_objects->setColumnWidth(ObjCommunity, 100);
    m_objects->setColumnWidth(ObjOid, 250);
    m_objects->setColumnWidth(ObjValue, 160);
    connect(m_objects, &QTableWidget::itemChanged, this, &TryWindow::onObjectEdited);
    m_setAnswer = new QLabel(page);
    m_setAnswer->setObjectName(QStringLiteral("L_Try_SetAnswer"));
    m_setAnswer->setGeometry(kInner, kInner + 416, kPageWidth - 2 * kInner - 4, 36);
    m_setAnswer->setWordWrap(true);
    m_setAnswer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return page;
}

QWidget *TryWindow::buildCanPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Page_Try_Can"));
    const int width = kPageWidth - 2 * kInner - 4;
    m_nmtLabel = new QLabel(page);
    m_nmtLabel->setObjectName(QStringLiteral("L_Try_Nmt"));
    m_nmtLabel->setGeometry(kInner, kInner, width - 260, 34);
    m_nmtLabel->setWordWrap(true);
    m_addDevice = new QPushButton(page);
    m_addDevice->setObjectName(QStringLiteral("Btn_Try_AddDevice"));
    m_addDevice->setGeometry(kInner + width - 250, kInner + 2, 250, 28);
    connect(m_addDevice, &QPushButton::clicked, this, &TryWindow::addDeviceFromEds);
    const int tableWidth = 430;
    m_nodes = newGrid(page, QStringLiteral("Grid_Try_Nodes"), NodeColumns);
    m_nodes->setGeometry(kInner, kInner + 40, tableWidth, 412);
    m_nodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_nodes->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_nodes->setTabKeyNavigation(false);
    m_nodes->setColumnWidth(NodeId, 50);
    m_nodes->setColumnWidth(NodeRole, 130);
    m_nodes->setColumnWidth(NodeState, 100);
    const int left = kInner + tableWidth + kInner;
    m_filterLabel = new QLabel(page);
    m_filterLabel->setGeometry(left, kInner + 44, 190, 18);
    m_frameFilter = new QLineEdit(page);
    m_frameFilter->setObjectName(QStringLiteral("E_Try_FrameFilter"));
    m_frameFilter->setGeometry(left + 194, kInner + 40, width - tableWidth - kInner - 194, 26);
    m_frameFilter->setClearButtonEnabled(true);
    m_filterLabel->setBuddy(m_frameFilter);
    connect(m_frameFilter, &QLineEdit::textChanged, this, &TryWindow::refilterFrames);
    m_frames = new QPlainTextEdit(page);
    m_frames->setObjectName(QStringLiteral("Memo_Try_Frames"));
    m_frames->setReadOnly(true);
    m_frames->setMaximumBlockCount(kLongestFrameLog);
    m_frames->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_frames->setFont(QFont(QStringLiteral("monospace"), font().pointSize() - 1));
    m_frames->setGeometry(left, kInner + 72, width - tableWidth - kInner, 380);
    return page;
}

QString TryWindow::programBesideApplication()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tessel-sim");
}

TryWindow::~TryWindow()
{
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
    m_trapLabel->setText(m_strings.text(Str::TryReadObject));
    m_trapButton->setText(m_strings.text(Str::TrySendNotification));
    m_objectsHint->setText(m_strings.text(Str::TryObjectsHint));
    m_objects->setHorizontalHeaderLabels({m_strings.text(Str::TryObjNumber), m_strings.text(Str::TryObjDescription),
                                          m_strings.text(Str::TryObjCommunity), m_strings.text(Str::TryObjOid),
                                          m_strings.text(Str::TryObjValue), m_strings.text(Str::TryObjNotification)});
    m_nodes->setHorizontalHeaderLabels({m_strings.text(Str::TryNodeId), m_strings.text(Str::TryNodeRole),
                                        m_strings.text(Str::TryNodeState), m_strings.text(Str::TryNodeHeard)});
    m_filterLabel->setText(m_strings.text(Str::TryFrameFilter));
    m_addDevice->setText(m_strings.text(Str::TryAddDevice));
    for (int r = 0; r < m_objectList.size() && r < m_objects->rowCount(); ++r)
        if (QTableWidgetItem *item = m_objects->item(r, ObjNumber))
            item->setText(m_strings.text(m_objectList[r].write ? Str::TryObjWrite : Str::TryObjRead)
                              .arg(m_objectList[r].number));
    showNodes();
    updateTexts();
}

void TryWindow::setAddresses(const QString &snmp, const QString &canBus)
{
    m_snmpEdit->setText(snmp);
    m_canEdit->setCurrentText(canBus);
}

QString TryWindow::snmpSetting() const
{
    return m_snmpEdit->text().trimmed();
}

QString TryWindow::canSetting() const
{
    return m_canEdit->currentText().trimmed();
}

void TryWindow::updateTexts()
{
    m_inputLabel->setText(m_strings.text(Str::TryInputArea).arg(m_inputSize));
    m_outputLabel->setText(m_strings.text(Str::TryOutputArea).arg(m_outputSize));
    m_status->setText(statusText());
    const bool running = m_state == State::Running;
    m_trapButton->setEnabled(running);
    m_trapNumber->setEnabled(running);
    m_stopButton->setEnabled(m_state == State::Running || m_state == State::Starting);
    for (QTableWidget *t : {m_inputTable, m_outputTable})
        t->setEnabled(running);
    QString nmt;
    if (m_state == State::Running && m_canBus == QLatin1String("none"))
        nmt = m_strings.text(Str::TryNoCanBus);
    else if (m_gatewayNode > 0)
        nmt = m_strings.text(Str::TryNmtState)
                  .arg(m_gatewayNode)
                  .arg(m_gatewayState.isEmpty() ? m_strings.text(Str::TryStateNotHeard) : stateText(m_gatewayState));
    QStringList devices;
    for (const auto &d : std::as_const(m_devices))
        devices << QStringLiteral("%1 (%2)").arg(QFileInfo(d.first).fileName()).arg(d.second);
    if (!devices.isEmpty())
        nmt += (nmt.isEmpty() ? QString() : QStringLiteral("\n"))
            + m_strings.text(Str::TryDevicesLine).arg(devices.join(QStringLiteral(", ")));
    m_nmtLabel->setText(nmt);
    m_setAnswer->setText(lastSetAnswer());
}

QString TryWindow::statusText() const
{
    switch (m_state) {
    case State::Starting: return m_strings.text(Str::TryStarting);
    case State::Running: return m_strings.text(Str::TryRunning).arg(m_snmp, m_traps);
    case State::Failed: return m_failure;
    case State::Stopped: break;
    }
    return m_strings.text(Str::TryStopped);
}

QString TryWindow::lastSetAnswer() const
{
    if (m_lastSetRow < 0 || m_lastSetRow >= m_objectList.size())
        return {};
    const QString which = m_strings.text(m_objectList[m_lastSetRow].write ? Str::TryObjWrite : Str::TryObjRead)
                              .arg(m_objectList[m_lastSetRow].number);
    return m_lastSetOk ? m_strings.text(Str::TrySetDone).arg(which, m_lastSetValue)
                       : m_strings.text(Str::TrySetRefused).arg(which, m_lastSetValue, m_lastSetReason);
}

void TryWindow::setState(State state)
{
    m_state = state;
    updateTexts();
    emit stateChanged(state);
}

void TryWindow::setUpTable(QTableWidget *table, int size)
{
    m_filling = true;
    table->clearContents();
    const int rows = (size + kColumns - 1) / kColumns;
    table->setRowCount(rows);
    QStringList offsets;
    for (int r = 0; r < rows; ++r)
        offsets << QString::number(r * kColumns);
    table->setVerticalHeaderLabels(offsets);
    for (int i = 0; i < rows * kColumns; ++i) {
        auto *item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        if (i < size)
            item->setText(QStringLiteral("00"));
        else
            item->setFlags(Qt::NoItemFlags);
        table->setItem(i / kColumns, i % kColumns, item);
    }
    m_filling = false;
}

void TryWindow::setByteTooltips(QTableWidget *table, int size, projectcheck::Area area)
{
    const projectcheck::AreaMap &map = m_report.map(area);
    for (int i = 0; i < size; ++i) {
        QTableWidgetItem *item = table->item(i / kColumns, i % kColumns);
        if (!item)
            continue;
        const QString hint = m_strings.text(Str::TryByteHint).arg(i).toHtmlEscaped();
        item->setToolTip(i < map.size ? byteTooltip(m_strings, map, i) + QStringLiteral("<br>") + hint : hint);
    }
}

void TryWindow::readProject(const QString &folder)
{
    const ProjectFiles files = ProjectFiles::inFolder(folder);
    DataSizes sizes;
    m_comm = params::CommParams();
    try {
        sizes = readDataSizes(files.parGen);
        m_comm = params::load(files.parGen);
    } catch (const std::exception &) {
        // The simulator reads the project itself and says what is wrong.
    }
    m_inputSize = qMax(0, sizes.input);
    m_outputSize = qMax(0, sizes.output);
    m_report = projectcheck::checkProject(folder, m_strings);
    m_nodeMap.clear();
    for (int id : nodesOf(files.nodeGuard, QStringLiteral("NodeID")))
        node(id).guarded = true;
    for (int id : nodesOf(files.sdoClient, QStringLiteral("Device_ID")))
        node(id).polled = true;
    for (const auto &d : std::as_const(m_devices))
        node(d.second).device = true;
}

QStringList TryWindow::simulatorArguments(const QString &folder, quint16 trapPort) const
{
    QStringList args{QStringLiteral("--snmp"), snmpSetting(), QStringLiteral("--traps"),
                     QStringLiteral("127.0.0.1:%1").arg(trapPort), QStringLiteral("--can"), m_canBus};
    if (m_canBus != QLatin1String("none")) {
        args << QStringLiteral("--trace");
        for (const auto &d : m_devices)
            args << QStringLiteral("--device") << QStringLiteral("%1@%2").arg(d.first).arg(d.second);
    }
    args << QDir::toNativeSeparators(folder);
    return args;
}

void TryWindow::start()
{
    stop();
    const QString folder = m_projectFolder();
    m_log->clear();
    m_frames->clear();
    m_frameLines.clear();
    m_snmp.clear();
    m_traps.clear();
    m_stderr.clear();
    m_stdoutPending.clear();
    m_pendingGets = 0;
    m_gatewayNode = 0;
    m_gatewayState.clear();
    m_objectList.clear();
    m_objects->setRowCount(0);
    ++m_generation;
    m_lastSetRow = -1;
    m_canBus = canSetting().isEmpty() ? QStringLiteral("none") : canSetting();
    readProject(folder);
    m_input = QByteArray(m_inputSize, '\0');
    m_output = QByteArray(m_outputSize, '\0');
    setUpTable(m_inputTable, m_inputSize);
    setUpTable(m_outputTable, m_outputSize);
    setByteTooltips(m_inputTable, m_inputSize, projectcheck::Area::Input);
    setByteTooltips(m_outputTable, m_outputSize, projectcheck::Area::Output);
    showNodes();
    connectEditors();
    emit addressesUsed(snmpSetting(), m_canBus);

    m_process = new QProcess(this);
    m_process->setProgram(m_program);
    m_process->setArguments(simulatorArguments(folder, freeUdpPort()));
    // The simulator ends with this program, however this one ends: its
    // ports are never left taken by an orphan.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &TryWindow::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, [this] {
        m_stderr += QString::fromLocal8Bit(m_process->readAllStandardError());
    });
    connect(m_process, &QProcess::finished, this, &TryWindow::onFinished);
    connect(m_process, &QProcess::errorOccurred, this, &TryWindow::onError);
    setState(State::Starting);
    m_process->start();
}

void TryWindow::stop()
{
    m_poll.stop();
    m_objectPoll.stop();
    if (!m_process)
        return;
    QProcess *p = m_process;
    m_process = nullptr;
    p->disconnect(this);
    if (p->state() != QProcess::NotRunning) {
        p->write("quit\n");
        if (!p->waitForFinished(kQuitWait)) {
            p->kill();
            p->waitForFinished(kQuitWait);
        }
    }
    p->deleteLater();
    if (m_state == State::Running || m_state == State::Starting)
        setState(State::Stopped);
}

void TryWindow::setEditors(QWidget *editors)
{
    if (m_editors)
        m_editors->removeEventFilter(this);
    m_editors = editors;
    if (m_editors)
        m_editors->installEventFilter(this);
    connectEditors();
}

bool TryWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A dialog of the editors' window is polished when it first shows: by then
    // it is whole, and its saves can be connected.
    if (watched == m_editors && event->type() == QEvent::ChildPolished)
        connectEditors();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

void TryWindow::hideEvent(QHideEvent *event)
{
    stop();
    BaseDialog::hideEvent(event);
}

void TryWindow::send(const QString &line)
{
    if (m_process && m_state == State::Running)
        m_process->write(line.toUtf8() + '\n');
}

void TryWindow::setBytes(bool input, int offset, const QByteArray &bytes)
{
    send(QStringLiteral("set %1 %2 %3")
             .arg(input ? QStringLiteral("input") : QStringLiteral("output"))
             .arg(offset)
             .arg(QString::fromLatin1(bytes.toHex(' '))));
}

void TryWindow::sendTrap(int k)
{
    send(QStringLiteral("trap %1").arg(k));
}

void TryWindow::poll()
{
    // One read of each area at a time: a slow child is not flooded.
    if (m_pendingGets > 0)
        return;
    if (m_inputSize > 0) {
        send(QStringLiteral("get input 0 %1").arg(m_inputSize));
        ++m_pendingGets;
    }
    if (m_outputSize > 0) {
        send(QStringLiteral("get output 0 %1").arg(m_outputSize));
        ++m_pendingGets;
    }
}

void TryWindow::readOutput()
{
    if (!m_process)
        return;
    m_stdoutPending += m_process->readAllStandardOutput();
    qsizetype end;
    while ((end = m_stdoutPending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_stdoutPending.left(end)).trimmed();
        m_stdoutPending.remove(0, end + 1);
        handleLine(line);
    }
}

void TryWindow::handleLine(const QString &line)
{
    static const QRegularExpression ready(QStringLiteral("^ready snmp=(\\S+) traps=(\\S+) can=\\S+ node=(\\d+)"));
    static const QRegularExpression bytes(QStringLiteral("^(input|output) 0: ([0-9a-f ]*)$"));
    if (line.isEmpty())
        return;
    if (const auto m = bytes.match(line); m.hasMatch()) {
        const bool input = m.captured(1) == QLatin1String("input");
        const QByteArray value = QByteArray::fromHex(m.captured(2).toLatin1());
        m_pendingGets = qMax(0, m_pendingGets - 1);
        showArea(input ? m_inputTable : m_outputTable, input ? m_input : m_output, value);
        if (m_pendingGets == 0)
            emit areasRead();
        return;
    }
    if (line == QLatin1String("ok"))
        return;
    if (line.startsWith(QLatin1String("can "))) {
        handleFrame(line);
        return;
    }
    if (line.startsWith(QLatin1String("error: ")) && line.contains(QLatin1String("get ")))
        m_pendingGets = qMax(0, m_pendingGets - 1);
    m_log->appendPlainText(line);
    if (handleObjectLine(line) || handleCanLine(line))
        return;
    if (m_state == State::Starting) {
        if (const auto m = ready.match(line); m.hasMatch()) {
            m_snmp = m.captured(1);
            m_traps = m.captured(2);
            m_gatewayNode = m_canBus == QLatin1String("none") ? 0 : m.captured(3).toInt();
            setState(State::Running);
            poll();
            m_poll.start();
            m_objectPoll.start();
        }
    }
}

// "object read 1 temp .1.3.6... community=public int output 0.0/16 none ..."
// adds a row to the objects table; "trap 1 sent on change value 4660" fills
// the row's last notification.
bool TryWindow::handleObjectLine(const QString &line)
{
    static const QRegularExpression object(
        QStringLiteral("^object (read|write) (\\d+) (\\S+) (\\S+) community=(\\S*) (int|string) "));
    static const QRegularExpression trap(QStringLiteral("^trap (\\d+) sent on (change|timer|command) value (.*)$"));
    if (const auto m = object.match(line); m.hasMatch()) {
        Object o;
        o.write = m.captured(1) == QLatin1String("write");
        o.number = m.captured(2).toInt();
        o.name = m.captured(3);
        o.oid = m.captured(4);
        o.community = m.captured(5).toUtf8();
        o.integer = m.captured(6) == QLatin1String("int");
        m_objectList.append(o);
        const int row = m_objects->rowCount();
        m_filling = true;
        m_objects->setRowCount(row + 1);
        const QString cells[ObjColumns] = {
            m_strings.text(o.write ? Str::TryObjWrite : Str::TryObjRead).arg(o.number),
            o.name, m_comm.snmpVersion == 3 ? QString::fromUtf8(m_comm.user.toUtf8()) : m.captured(5), o.oid, {}, {}};
        for (int c = 0; c < ObjColumns; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c != ObjValue || !o.write)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_objects->setItem(row, c, item);
        }
        m_filling = false;
        return true;
    }
    if (const auto m = trap.match(line); m.hasMatch()) {
        const Str reason = m.captured(2) == QLatin1String("change")  ? Str::TryOnChange
                           : m.captured(2) == QLatin1String("timer") ? Str::TryOnTimer
                                                                     : Str::TryOnCommand;
        for (int r = 0; r < m_objectList.size(); ++r)
            if (!m_objectList[r].write && m_objectList[r].number == m.captured(1).toInt())
                m_objects->item(r, ObjNotification)
                    ->setText(m_strings.text(Str::TryNotificationText).arg(m_strings.text(reason), timeNow(), m.captured(3)));
        return true;
    }
    return false;
}

void TryWindow::showArea(QTableWidget *table, QByteArray &shown, const QByteArray &bytes)
{
    m_filling = true;
    for (int i = 0; i < bytes.size() && i < shown.size(); ++i) {
        QTableWidgetItem *item = table->item(i / kColumns, i % kColumns);
        if (!item)
            continue;
        const bool changed = bytes.at(i) != shown.at(i);
        if (changed)
            item->setText(QString::fromLatin1(bytes.mid(i, 1).toHex()));
        // A changed byte stands out until a read finds it unchanged.
        item->setBackground(changed ? QBrush(kChanged) : QBrush());
    }
    shown = bytes.left(shown.size());
    m_filling = false;
}

void TryWindow::onItemChanged(QTableWidget *table, QTableWidgetItem *item)
{
    if (m_filling)
        return;
    const bool input = table == m_inputTable;
    const QByteArray &shown = input ? m_input : m_output;
    const int offset = item->row() * kColumns + item->column();
    if (offset >= shown.size())
        return;
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,2}$"));
    const QString text = item->text().trimmed();
    if (hex.match(text).hasMatch()) {
        setBytes(input, offset, QByteArray(1, char(text.toInt(nullptr, 16))));
        return;
    }
    // Not a byte: the cell shows the last value read.
    m_filling = true;
    item->setText(QString::fromLatin1(shown.mid(offset, 1).toHex()));
    m_filling = false;
}

void TryWindow::pollObjects()
{
    // One round at a time: an agent that does not answer is not flooded.
    if (m_client.pending() > 0 || m_state != State::Running)
        return;
    for (int r = 0; r < m_objectList.size(); ++r) {
        SnmpRequest q;
        q.tag = m_generation * kTagsPerRun + r;
        q.address = m_snmp;
        q.who = SnmpCredentials::fromProject(m_comm, m_objectList[r].community);
        q.oid = m_objectList[r].oid;
        m_client.request(q);
    }
}

void TryWindow::setObjectValue(int row, const QString &value)
{
    if (row < 0 || row >= m_objectList.size() || m_state != State::Running)
        return;
    SnmpRequest q;
    q.tag = m_generation * kTagsPerRun + row;
    q.set = true;
    q.address = m_snmp;
    q.who = SnmpCredentials::fromProject(m_comm, m_objectList[row].community);
    q.oid = m_objectList[row].oid;
    q.integer = m_objectList[row].integer;
    q.value = value;
    m_client.request(q);
}

void TryWindow::onObjectEdited(QTableWidgetItem *item)
{
    if (m_filling || item->column() != ObjValue)
        return;
    setObjectValue(item->row(), item->text());
}

void TryWindow::onReply(const SnmpReply &answer)
{
    // Answers to an earlier run of the simulator are dropped.
    if (answer.tag / kTagsPerRun != m_generation)
        return;
    SnmpReply reply = answer;
    reply.tag %= kTagsPerRun;
    if (reply.tag < 0 || reply.tag >= m_objectList.size())
        return;
    if (reply.set) {
        m_lastSetRow = reply.tag;
        m_lastSetOk = reply.ok;
        m_lastSetReason = reply.error;
        m_lastSetValue = reply.ok ? reply.value : reply.asked;
        m_setAnswer->setText(lastSetAnswer());
        m_log->appendPlainText(lastSetAnswer());
        return;
    }
    QTableWidgetItem *item = m_objects->item(reply.tag, ObjValue);
    // A value being typed in is left alone.
    const QWidget *focus = QApplication::focusWidget();
    const bool editing = focus && m_objects->viewport()->isAncestorOf(focus) && m_objects->currentRow() == reply.tag
                         && m_objects->currentColumn() == ObjValue;
    if (item && !editing) {
        const QString text = reply.ok ? reply.value : QStringLiteral("(%1)").arg(reply.error);
        m_filling = true;
        item->setBackground(item->text() != text && !item->text().isEmpty() ? QBrush(kChanged) : QBrush());
        item->setText(text);
        m_filling = false;
    }
    if (m_client.pending() == 0)
        emit objectsRead();
}

void TryWindow::fail(const QString &reason)
{
    m_poll.stop();
    m_objectPoll.stop();
    m_failure = reason;
    if (m_process) {
        QProcess *p = m_process;
        m_process = nullptr;
        p->disconnect(this);
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(kQuitWait);
        }
        p->deleteLater();
    }
    setState(State::Failed);
}

void TryWindow::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_process)
        return;
    m_stderr += QString::fromLocal8Bit(m_process->readAllStandardError());
    readOutput();
    // The simulator's own words, without the Qt plugins' chatter.
    QStringList said;
    for (const QString &l : m_stderr.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!l.startsWith(QLatin1String("qt.")) && !l.startsWith(QLatin1String("QStandardPaths")))
            said << l.trimmed();
    QString reason = said.join(QLatin1Char('\n'));
    if (reason.isEmpty())
        reason = status == QProcess::CrashExit ? m_process->errorString()
                                               : QStringLiteral("exit status %1").arg(exitCode);
    fail(m_strings.text(m_state == State::Starting ? Str::TryCannotStart : Str::TryEnded).arg(reason));
}

void TryWindow::onError(QProcess::ProcessError error)
{
    if (!m_process || error != QProcess::FailedToStart)
        return;
    fail(m_strings.text(Str::TryCannotStart).arg(m_strings.text(Str::TryProgramMissing).arg(m_program, m_process->errorString())));
}
