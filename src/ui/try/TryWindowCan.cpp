// The Try window's CANopen page: the gateway's NMT state, the nodes the
// project names and the simulated devices with what was last heard of
// them, the frame log and its filter, devices added from EDS files; and the
// offer to restart when an editor saves the project.
#include "ui/try/TryWindow.h"

#include "core/base/Prompter.h"
#include "core/base/WholeNumber.h"
#include "core/project/ProjectFiles.h"
#include "core/base/StringIds.h"
#include "core/lang/StringTable.h"
#include "ui/params/ParGenDialog.h"
#include "ui/tables/TableEditorDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTime>

namespace {

constexpr quint32 kErrorControl = 0x700;

// Time of day to the second; it stamps each frame-log line and fills the heard column.
QString timeNow()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

// The simulator's name of an NMT state byte (heartbeat or guarding answer).
QString stateWord(quint8 state)
{
    // The top bit is masked off before the state is named, so 0x85 and 0x05 both give
    // "operational".
    switch (state & 0x7F) {
    case 0x00: return QStringLiteral("boot-up");
    case 0x04: return QStringLiteral("stopped");
    case 0x05: return QStringLiteral("operational");
    case 0x7F: return QStringLiteral("pre-operational");
    default: break;
    }
    // A state without a name shows as hex digits of its low seven bits; for example, 0x83 gives
    // "3".
    return QString::number(state & 0x7F, 16);
}

} // namespace

// The map's operator[] creates a default entry for an ID not seen yet, so callers never test for
// presence; once created, an entry stays in the table.
TryWindow::Node &TryWindow::node(int id)
{
    return m_nodeMap[id];
}

QString TryWindow::stateText(const QString &word) const
{
    // Turns the simulator's state words into translated texts; "initialising" also shows as
    // boot-up, and any other word passes through unchanged.
    if (word == QLatin1String("boot-up") || word == QLatin1String("initialising"))
        return m_strings.text(Str::TryStateBootUp);
    if (word == QLatin1String("pre-operational"))
        return m_strings.text(Str::TryStatePreOperational);
    if (word == QLatin1String("operational"))
        return m_strings.text(Str::TryStateOperational);
    if (word == QLatin1String("stopped"))
        return m_strings.text(Str::TryStateStopped);
    if (word == QLatin1String("lost"))
        return m_strings.text(Str::TryStateLost);
    return word;
}

void TryWindow::showNodes()
{
    // Every call rebuilds the whole table from the map, so row order is the map's iteration order.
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
        // The cells are the node ID, its roles joined by commas (one node can be guarded, polled
        // and a device at once), its state (or "not heard" while empty) and when it was last
        // heard.
        const QString cells[NodeColumns] = {
            QString::number(it.key()), roles.join(QStringLiteral(", ")),
            n.state.isEmpty() ? m_strings.text(Str::TryStateNotHeard) : stateText(n.state), n.heard};
        for (int c = 0; c < NodeColumns; ++c) {
            QTableWidgetItem *item = m_nodes->item(row, c);
            // Items are created only for new cells, and text is set only where it differs, so
            // cells that did not change are left alone.
            if (!item) {
                item = new QTableWidgetItem;
                m_nodes->setItem(row, c, item);
            }
            if (item->text() != cells[c])
                item->setText(cells[c]);
        }
    }
}

// nmt lines, lost and found nodes.
bool TryWindow::handleCanLine(const QString &line)
{
    // Returns true for any of the three kinds so the caller stops looking. An nmt line is consumed
    // even when its node is neither the gateway nor a device.
    static const QRegularExpression nmt(QStringLiteral("^nmt (\\S+) node=(\\d+)( \\(device\\))?"));
    static const QRegularExpression lost(QStringLiteral("^node (\\d+) lost$"));
    static const QRegularExpression back(QStringLiteral("^node (\\d+) back \\((\\S+)\\)"));
    if (const auto m = nmt.match(line); m.hasMatch()) {
        const int id = m.captured(2).toInt();
        // Without "(device)", only the gateway's own node counts, and "reset" is shown as boot-up.
        // With "(device)", the node is marked a device whatever its ID; for example, "nmt
        // operational node=3 (device)" makes node 3 operational.
        if (m.captured(3).isEmpty() && id == m_gatewayNode) {
            m_gatewayState = m.captured(1) == QLatin1String("reset") ? QStringLiteral("boot-up") : m.captured(1);
            updateTexts();
        } else if (!m.captured(3).isEmpty()) {
            Node &n = node(id);
            n.device = true;
            n.state = m.captured(1);
            showNodes();
        }
        return true;
    }
    if (const auto m = lost.match(line); m.hasMatch()) {
        // "node 5 lost" sets node 5 to "lost", and "node 5 back (operational)" takes the word
        // inside the parentheses as its state.
        node(m.captured(1).toInt()).state = QStringLiteral("lost");
        showNodes();
        return true;
    }
    if (const auto m = back.match(line); m.hasMatch()) {
        node(m.captured(1).toInt()).state = m.captured(2);
        showNodes();
        return true;
    }
    return false;
}

// "can 705 [1] 05" (received) or "can 701 [1] 00 (sent)".
void TryWindow::handleFrame(const QString &line)
{
    // mid(4) drops the "can " prefix, so "can 705 [1] 05" is kept as "12:00:01 705 [1] 05".
    const QString stamped = timeNow() + QLatin1Char(' ') + line.mid(4);
    m_frameLines.append(stamped);
    // The kept list is capped at kLongestFrameLog, oldest first out, so refilterFrames rebuilds
    // from a bounded list; the view only receives lines that match the filter.
    if (m_frameLines.size() > kLongestFrameLog)
        m_frameLines.removeFirst();
    const QString filter = m_frameFilter->text().trimmed();
    if (filter.isEmpty() || stamped.contains(filter, Qt::CaseInsensitive))
        m_frames->appendPlainText(stamped);

    // Only one-byte frames on IDs 0x700-0x77F match, and the low seven bits of the ID give the
    // node. A line ending in "(sent)" fails the $ anchor, so the gateway's own frames are skipped.
    static const QRegularExpression errorControl(QStringLiteral("^can 7([0-7][0-9a-f]) \\[1\\] ([0-9a-f]{2})$"));
    const auto m = errorControl.match(line);
    if (!m.hasMatch())
        return;
    const int id = m.captured(1).toInt(nullptr, 16);
    // 0x700 names no node, and the gateway's state comes from its nmt lines instead.
    if (id < 1 || id == m_gatewayNode)
        return;
    Node &n = node(id);
    // For example, "can 705 [1] 05" makes node 5 operational, while "can 703 [1] 00" is node 3's
    // boot-up.
    const quint8 state = quint8(m.captured(2).toInt(nullptr, 16));
    // A boot-up message: the node has started and is pre-operational now.
    const bool bootUp = state == 0;
    n.state = bootUp ? QStringLiteral("pre-operational") : stateWord(state);
    // The heard text names the source: boot-up, a guarding answer for a guarded node, otherwise a
    // heartbeat, with the time as its argument.
    n.heard = m_strings.text(bootUp ? Str::TryHeardBootUp : n.guarded ? Str::TryHeardGuarding : Str::TryHeardHeartbeat)
                  .arg(timeNow());
    showNodes();
}

void TryWindow::refilterFrames()
{
    // Applies the same trimmed, case-insensitive substring test as handleFrame to every kept line,
    // then scrolls to the end.
    const QString filter = m_frameFilter->text().trimmed();
    QStringList shown;
    for (const QString &l : std::as_const(m_frameLines))
        if (filter.isEmpty() || l.contains(filter, Qt::CaseInsensitive))
            shown << l;
    m_frames->setPlainText(shown.join(QLatin1Char('\n')));
    m_frames->moveCursor(QTextCursor::End);
}

bool TryWindow::addDevice(const QString &edsFile, int id)
{
    // The gateway's ID is read from the project's parameter file on each call, so this works with
    // no run. If the file cannot be read, 0 is used, which no accepted ID equals.
    int gateway = 0;
    try {
        gateway = readWholeNumberOr(params::load(ProjectFiles::inFolder(m_projectFolder()).parGen).deviceId, 0);
    } catch (const std::exception &) {
        // A project that cannot be read does not start; its node does not matter.
    }
    if (id < 1 || id > 127 || id == gateway)
        return false;
    // An ID that an added device already holds is refused; the same EDS file may still be added
    // under another ID.
    for (const auto &d : std::as_const(m_devices))
        if (d.second == id)
            return false;
    // The path is stored absolute and cleaned, so it does not depend on any working folder.
    m_devices.append({QDir::cleanPath(QFileInfo(edsFile).absoluteFilePath()), id});
    node(id).device = true;
    showNodes();
    updateTexts();
    // A running or starting simulation starts again so that the new device is part of it.
    if (m_state == State::Running || m_state == State::Starting)
        start();
    return true;
}

void TryWindow::addDeviceFromEds()
{
    // A device needs a bus; with "none" or an empty setting, nothing is asked.
    if (canSetting() == QLatin1String("none") || canSetting().isEmpty()) {
        if (m_prompter)
            m_prompter->error(m_strings.text(Str::TryDeviceNeedsBus));
        return;
    }
    const QString file = QFileDialog::getOpenFileName(this, m_strings.text(Str::TryAddDevice), QString(),
                                                      m_strings.text(Str::TryEdsFiles));
    if (file.isEmpty())
        return;
    bool ok = false;
    // The suggested ID is 2 for the first device, otherwise one past the ID of the device added
    // last. The dialog limits input to 1-127.
    const int id = QInputDialog::getInt(this, m_strings.text(Str::TryAddDevice), m_strings.text(Str::TryDeviceNode),
                                        m_devices.isEmpty() ? 2 : m_devices.last().second + 1, 1, 127, 1, &ok);
    if (!ok)
        return;
    // Any refusal is reported as a taken node ID.
    if (!addDevice(file, id) && m_prompter)
        m_prompter->error(m_strings.text(Str::TryDeviceNodeTaken).arg(id));
}

// The editors' saves: connected at each start, so that editors made since
// are heard too.
void TryWindow::connectEditors()
{
    // UniqueConnection lets this run at every start without connecting an editor twice, so one
    // save asks only once.
    if (!m_editors)
        return;
    for (TableEditorDialog *d : m_editors->findChildren<TableEditorDialog *>())
        connect(d, &TableEditorDialog::saved, this, &TryWindow::onProjectSaved, Qt::UniqueConnection);
    for (TFParGen *d : m_editors->findChildren<TFParGen *>())
        connect(d, &TFParGen::saved, this, &TryWindow::onProjectSaved, Qt::UniqueConnection);
}

void TryWindow::onProjectSaved()
{
    // A save only matters while a run is going; with no prompter, the run keeps the project it
    // started with.
    if (m_state != State::Running || !m_prompter)
        return;
    if (m_prompter->askYesNo(m_strings.text(Str::TryRestartQuestion)))
        start();
}
