/*
 * Shows the simulator's CAN bus activity on one page: a label with the gateway's NMT state and the
 * device list, a read-only nodes table, and a frame log with a text filter. handleEvent routes
 * each event line by kind. NMT events set the gateway's state or a device's. Frames are stamped
 * and logged, and a received one-byte error-control frame from another node updates that node.
 * m_nodeMap is the shared state: reset clears it, setDevices and begin mark roles, events set
 * states, and showNodes redraws the whole table from it. Call reset for a new run, then begin once
 * the gateway and its nodes are known.
 */
#include "ui/try/TryCanPage.h"

#include "core/base/StringIds.h"
#include "core/canopen/Protocol.h"
#include "core/lang/StringTable.h"
#include "core/simlink/Defaults.h"
#include "ui/try/TryLayout.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <optional>

using namespace trylayout;
namespace key = simlink::key;
namespace value = simlink::value;

namespace {

QString timeNow()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

// Initialising becomes BootUp; a value outside the switch falls through to NotHeard.
TryCanPage::State stateOf(canopen::NmtState state)
{
    switch (state) {
    case canopen::NmtState::Initialising: return TryCanPage::State::BootUp;
    case canopen::NmtState::Stopped: return TryCanPage::State::Stopped;
    case canopen::NmtState::Operational: return TryCanPage::State::Operational;
    case canopen::NmtState::PreOperational: return TryCanPage::State::PreOperational;
    }
    return TryCanPage::State::NotHeard;
}

// The state an nmt event names: an NMT state, or a boot-up or reset.
std::optional<TryCanPage::State> stateOfWord(const QString &word)
{
    // A boot-up and a reset both show as BootUp; a word that is neither they nor an NMT state name
    // gives nullopt, so callers leave the state as it was.
    if (word == value::kBootUp || word == value::kReset)
        return TryCanPage::State::BootUp;
    if (const auto state = canopen::nmtStateFromName(word))
        return stateOf(*state);
    return std::nullopt;
}

// A frame event as the log shows it: "705 [1] 00 (sent)", "707 [1] rtr".
// A remote request is marked so, or written without data: node guarding's,
// of length 1, unless the event gives its length.
QString frameText(const QJsonObject &json)
{
    const bool hasData = json.contains(key::kData);
    const QByteArray data = QByteArray::fromHex(json.value(key::kData).toString().toLatin1());
    // An event without a data field counts as a remote request.
    const bool rtr = json.value(key::kRtr).toBool() || !hasData;
    // The length comes from the event's length if given, else the number of data bytes, else 1.
    // For example, {id 1797, data "00"} has length 1 and prints "705 [1] 00".
    const int length = json.contains(key::kLength) ? json.value(key::kLength).toInt() : hasData ? int(data.size()) : 1;
    // The ID is printed in hex with at least three digits, zero-padded: 7 gives "007".
    QString text = QStringLiteral("%1 [%2]").arg(json.value(key::kId).toInt(), 3, 16, QLatin1Char('0')).arg(length);
    if (rtr)
        text += QStringLiteral(" rtr");
    else
        for (char c : data)
            text += QStringLiteral(" %1").arg(quint8(c), 2, 16, QLatin1Char('0'));
    if (json.value(key::kSent).toBool())
        text += QStringLiteral(" (sent)");
    return text;
}

} // namespace

// Laid out by fixed geometry: the 430-pixel nodes table on the left, the filter and frame log to
// its right, the status label and the add-device button above them.
TryCanPage::TryCanPage(const StringTable &strings, QWidget *parent) : QWidget(parent), m_strings(strings)
{
    setObjectName(QStringLiteral("Page_Try_Can"));
    const int width = kPageWidth - 2 * kInner - 4;
    m_nmtLabel = new QLabel(this);
    m_nmtLabel->setObjectName(QStringLiteral("L_Try_Nmt"));
    m_nmtLabel->setGeometry(kInner, kInner, width - 260, 34);
    m_nmtLabel->setWordWrap(true);
    m_addDevice = new QPushButton(this);
    m_addDevice->setObjectName(QStringLiteral("Btn_Try_AddDevice"));
    m_addDevice->setGeometry(kInner + width - 250, kInner + 2, 250, 28);
    connect(m_addDevice, &QPushButton::clicked, this, &TryCanPage::addDeviceClicked);
    const int tableWidth = 430;
    m_nodes = newGrid(this, QStringLiteral("Grid_Try_Nodes"), NodeColumns);
    m_nodes->setGeometry(kInner, kInner + 40, tableWidth, 412);
    // The table is for viewing only: whole rows are selected and Tab leaves it.
    m_nodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_nodes->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_nodes->setTabKeyNavigation(false);
    m_nodes->setColumnWidth(NodeId, 50);
    m_nodes->setColumnWidth(NodeRole, 130);
    m_nodes->setColumnWidth(NodeState, 100);
    const int left = kInner + tableWidth + kInner;
    m_filterLabel = new QLabel(this);
    m_filterLabel->setGeometry(left, kInner + 44, 190, 18);
    m_frameFilter = new QLineEdit(this);
    m_frameFilter->setObjectName(QStringLiteral("E_Try_FrameFilter"));
    m_frameFilter->setGeometry(left + 194, kInner + 40, width - tableWidth - kInner - 194, 26);
    m_frameFilter->setClearButtonEnabled(true);
    m_filterLabel->setBuddy(m_frameFilter);
    // Each change of the filter rebuilds the visible log from m_frameLines.
    connect(m_frameFilter, &QLineEdit::textChanged, this, &TryCanPage::refilterFrames);
    m_frames = new QPlainTextEdit(this);
    m_frames->setObjectName(QStringLiteral("Memo_Try_Frames"));
    m_frames->setReadOnly(true);
    // The widget keeps as many lines as m_frameLines does, so both drop their oldest lines at the
    // same point.
    m_frames->setMaximumBlockCount(kLongestFrameLog);
    m_frames->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_frames->setFont(QFont(QStringLiteral("monospace"), font().pointSize() - 1));
    m_frames->setGeometry(left, kInner + 72, width - tableWidth - kInner, 380);
}

void TryCanPage::Set_Lang()
{
    // The labels follow the NodeColumn order; the redraws below put role and state texts into the
    // new language.
    m_nodes->setHorizontalHeaderLabels({m_strings.text(Str::TryNodeId), m_strings.text(Str::TryNodeRole),
                                        m_strings.text(Str::TryNodeState), m_strings.text(Str::TryNodeHeard)});
    m_filterLabel->setText(m_strings.text(Str::TryFrameFilter));
    m_addDevice->setText(m_strings.text(Str::TryAddDevice));
    showNodes();
    showNmtLine();
}

QString TryCanPage::stateText(State state) const
{
    switch (state) {
    case State::NotHeard: return m_strings.text(Str::TryStateNotHeard);
    case State::BootUp: return m_strings.text(Str::TryStateBootUp);
    case State::PreOperational: return m_strings.text(Str::TryStatePreOperational);
    case State::Operational: return m_strings.text(Str::TryStateOperational);
    case State::Stopped: return m_strings.text(Str::TryStateStopped);
    case State::Lost: return m_strings.text(Str::TryStateLost);
    }
    return {};
}

QString TryCanPage::gatewayNmtState() const
{
    return m_gatewayState == State::NotHeard ? QString() : stateText(m_gatewayState);
}

// m_nodeMap is cleared before setDevices, so only the devices reappear as nodes. m_running is left
// unchanged.
void TryCanPage::reset(const QString &canBus, const Devices &devices)
{
    m_canBus = canBus;
    m_gatewayNode = 0;
    m_gatewayState = State::NotHeard;
    m_frames->clear();
    m_frameLines.clear();
    m_nodeMap.clear();
    setDevices(devices);
}

void TryCanPage::setDevices(const Devices &devices)
{
    m_devices = devices;
    // Only sets the device mark; nodes already in the map keep their other marks and states.
    for (const auto &d : std::as_const(m_devices))
        m_nodeMap[d.second].device = true;
    showNodes();
    showNmtLine();
}

void TryCanPage::begin(const TryRun &run)
{
    // A run that is not on the bus leaves the gateway at 0, which hides its NMT line.
    m_gatewayNode = run.onBus() ? run.node : 0;
    // Each named node gets an entry, created as NotHeard if new, so it is listed before it is
    // heard.
    for (int id : run.guarded)
        m_nodeMap[id].guarded = true;
    for (int id : run.polled)
        m_nodeMap[id].polled = true;
    for (int id : run.devices)
        m_nodeMap[id].device = true;
    showNodes();
    showNmtLine();
}

void TryCanPage::setRunning(bool running)
{
    m_running = running;
    showNmtLine();
}

void TryCanPage::showNmtLine()
{
    QString nmt;
    // While running with no CAN bus, that notice replaces the gateway's state; otherwise the
    // gateway line appears only once its node is known.
    if (m_running && m_canBus == simlink::kNoCanBus)
        nmt = m_strings.text(Str::TryNoCanBus);
    else if (m_gatewayNode > 0)
        nmt = m_strings.text(Str::TryNmtState).arg(m_gatewayNode).arg(stateText(m_gatewayState));
    QStringList devices;
    for (const auto &d : std::as_const(m_devices))
        devices << QStringLiteral("%1 (%2)").arg(QFileInfo(d.first).fileName()).arg(d.second);
    if (!devices.isEmpty())
        nmt += (nmt.isEmpty() ? QString() : QStringLiteral("\n"))
            + m_strings.text(Str::TryDevicesLine).arg(devices.join(QStringLiteral(", ")));
    m_nmtLabel->setText(nmt);
}

void TryCanPage::showNodes()
{
    // QMap iterates by ascending node ID, so rows are in ID order; extra rows are dropped and new
    // ones get items below.
    m_nodes->setRowCount(int(m_nodeMap.size()));
    int row = 0;
    for (auto it = m_nodeMap.cbegin(); it != m_nodeMap.cend(); ++it, ++row) {
        const Node &n = it.value();
        QStringList roles;
        if (n.guarded)
            roles << m_strings.text(Str::TryRoleGuarded);
        if (n.polled)
            roles << m_strings.text(Str::TryRolePolled);
        if (n.device)
            roles << m_strings.text(Str::TryRoleDevice);
        const QString cells[NodeColumns] = {QString::number(it.key()), roles.join(QStringLiteral(", ")),
                                            stateText(n.state), n.heard};
        for (int c = 0; c < NodeColumns; ++c) {
            QTableWidgetItem *item = m_nodes->item(row, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_nodes->setItem(row, c, item);
            }
            // Only cells whose text differs are written.
            if (item->text() != cells[c])
                item->setText(cells[c]);
        }
    }
}

bool TryCanPage::handleEvent(const simlink::Line &line)
{
    // The node ID is 0 if the event has none; a lost event for an unknown ID creates its entry.
    const int node = line.json.value(key::kNode).toInt();
    switch (line.kind) {
    case simlink::EventKind::Nmt: onNmt(line.json); return true;
    case simlink::EventKind::Frame: onFrame(line.json); return true;
    case simlink::EventKind::NodeLost:
        m_nodeMap[node].state = State::Lost;
        showNodes();
        return true;
    case simlink::EventKind::NodeBack:
        // Its answer came just before as a frame, with its state.
        if (const auto state = stateOfWord(line.json.value(key::kState).toString()))
            m_nodeMap[node].state = *state;
        // Redrawn even when the state word is not recognised.
        showNodes();
        return true;
    default: break;
    }
    // False lets the caller pass the line on to another handler.
    return false;
}

// The gateway's own state, or a simulated device's.
void TryCanPage::onNmt(const QJsonObject &json)
{
    const int id = json.value(key::kNode).toInt();
    const std::optional<State> state = stateOfWord(json.value(key::kState).toString());
    // The event may not say it concerns a device: an ID other than the gateway's that is already
    // marked as a device counts as one.
    const bool device = json.value(key::kDevice).toBool() || (id != m_gatewayNode && m_nodeMap.value(id).device);
    if (!state)
        return;
    // The gateway's own state goes to the NMT line; a device's goes to its row, created and marked
    // if new. Any other event is dropped.
    if (!device && id == m_gatewayNode) {
        m_gatewayState = *state;
        showNmtLine();
    } else if (device) {
        Node &n = m_nodeMap[id];
        n.device = true;
        n.state = *state;
        showNodes();
    }
}

void TryCanPage::onFrame(const QJsonObject &json)
{
    const QString stamped = timeNow() + QLatin1Char(' ') + frameText(json);
    m_frameLines.append(stamped);
    // m_frameLines keeps the newest kLongestFrameLog lines for refiltering.
    if (m_frameLines.size() > kLongestFrameLog)
        m_frameLines.removeFirst();
    const QString filter = m_frameFilter->text().trimmed();
    // The filter is trimmed and matched case-insensitively anywhere in the stamped line, time
    // included.
    if (filter.isEmpty() || stamped.contains(filter, Qt::CaseInsensitive))
        m_frames->appendPlainText(stamped);

    // Another node's boot-up, heartbeat or guarding answer.
    const QByteArray data = QByteArray::fromHex(json.value(key::kData).toString().toLatin1());
    // Error-control frames carry exactly one data byte; frames the gateway sent and remote
    // requests are skipped.
    if (json.value(key::kSent).toBool() || json.value(key::kRtr).toBool() || data.size() != 1)
        return;
    // The node ID is derived from the COB-ID against the error-control base. A result of 0 or
    // less, or the gateway's own ID, is not recorded.
    const int id = canopen::cob::nodeOf(quint32(json.value(key::kId).toInt()), canopen::cob::kErrorControl);
    if (id > 0 && id != m_gatewayNode)
        heardOnBus(id, quint8(data.at(0)));
}

void TryCanPage::heardOnBus(int id, quint8 errorControlByte)
{
    const std::optional<canopen::NmtState> state = canopen::nmtStateFromByte(errorControlByte);
    // A byte that names no NMT state is ignored.
    if (!state)
        return;
    Node &n = m_nodeMap[id];
    // A boot-up message: the node has started and is pre-operational now.
    const bool bootUp = *state == canopen::NmtState::Initialising;
    n.state = bootUp ? State::PreOperational : stateOf(*state);
    // The heard text names a boot-up, else a guarding answer if the node is guarded, else a
    // heartbeat, with the time.
    n.heard = m_strings.text(bootUp ? Str::TryHeardBootUp : n.guarded ? Str::TryHeardGuarding : Str::TryHeardHeartbeat)
                  .arg(timeNow());
    showNodes();
}

void TryCanPage::refilterFrames()
{
    const QString filter = m_frameFilter->text().trimmed();
    QStringList shown;
    for (const QString &l : std::as_const(m_frameLines))
        if (filter.isEmpty() || l.contains(filter, Qt::CaseInsensitive))
            shown << l;
    // Rebuilt from every kept line, so lines hidden by an earlier filter come back; the cursor
    // moves to the end so the newest frames stay in view.
    m_frames->setPlainText(shown.join(QLatin1Char('\n')));
    m_frames->moveCursor(QTextCursor::End);
}
