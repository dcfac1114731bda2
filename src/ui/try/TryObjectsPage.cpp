/*
 * Shows the objects a running simulator serves and reads their values over SNMP. The window passes
 * settings, object and notification lines to handleEvent; each object line appends to m_list and
 * adds a table row at the same index, so one row number indexes both. While running, a timer sends
 * one GET per row through m_client, and each reply carries a tag of m_generation times kTagsPerRun
 * plus the row, so onReply finds its row and drops replies sent before the last reset(). Typing
 * into a write object's Value cell sends a SET, whose answer fills the line under the table.
 */
#include "ui/try/TryObjectsPage.h"

#include "core/base/StringIds.h"
#include "core/lang/StringTable.h"
#include "ui/try/TryLayout.h"

#include <QApplication>
#include <QBrush>
#include <QLabel>
#include <QTableWidget>
#include <QTime>

using namespace trylayout;
namespace key = simlink::key;
namespace value = simlink::value;

TryObjectsPage::TryObjectsPage(const StringTable &strings, QWidget *parent) : QWidget(parent), m_strings(strings)
{
    setObjectName(QStringLiteral("Page_Try_Objects"));
    m_hint = new QLabel(this);
    m_hint->setGeometry(kInner, kInner, kPageWidth - 2 * kInner - 4, 34);
    m_hint->setWordWrap(true);
    m_objects = newGrid(this, QStringLiteral("Grid_Try_Objects"), ObjColumns);
    m_objects->setGeometry(kInner, kInner + 38, kPageWidth - 2 * kInner - 4, 372);
    m_objects->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key starts an edit, but only the Value cell of a write object stays editable (addObject
    // clears the flag on all other cells).
    m_objects->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid instead of walking its cells, so the window's tab order holds.
    m_objects->setTabKeyNavigation(false);
    m_objects->setColumnWidth(ObjNumber, 90);
    m_objects->setColumnWidth(ObjDescription, 150);
    m_objects->setColumnWidth(ObjCommunity, 100);
    m_objects->setColumnWidth(ObjOid, 250);
    m_objects->setColumnWidth(ObjValue, 160);
    connect(m_objects, &QTableWidget::itemChanged, this, &TryObjectsPage::onEdited);
    m_setAnswer = new QLabel(this);
    m_setAnswer->setObjectName(QStringLiteral("L_Try_SetAnswer"));
    m_setAnswer->setGeometry(kInner, kInner + 416, kPageWidth - 2 * kInner - 4, 36);
    m_setAnswer->setWordWrap(true);
    m_setAnswer->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_poll.setInterval(kPollInterval);
    connect(&m_poll, &QTimer::timeout, this, &TryObjectsPage::poll);
    connect(&m_client, &online::SnmpClient::answered, this, &TryObjectsPage::onReply);
}

void TryObjectsPage::Set_Lang()
{
    m_hint->setText(m_strings.text(Str::TryObjectsHint));
    m_objects->setHorizontalHeaderLabels({m_strings.text(Str::TryObjNumber), m_strings.text(Str::TryObjDescription),
                                          m_strings.text(Str::TryObjCommunity), m_strings.text(Str::TryObjOid),
                                          m_strings.text(Str::TryObjValue), m_strings.text(Str::TryObjNotification)});
    // Only the Number column holds translated text; both bounds keep r inside the list and the
    // table, which grow together in addObject.
    for (int r = 0; r < m_list.size() && r < m_objects->rowCount(); ++r)
        if (QTableWidgetItem *item = m_objects->item(r, ObjNumber))
            item->setText(rowName(r));
    m_setAnswer->setText(lastSetAnswer());
}

QString TryObjectsPage::rowName(int row) const
{
    // A write object numbered 2 gives the TryObjWrite pattern with 2 in its placeholder.
    return m_strings.text(m_list[row].write ? Str::TryObjWrite : Str::TryObjRead).arg(m_list[row].number);
}

// m_agent stays empty until the new run's settings line arrives.
void TryObjectsPage::reset(const params::SnmpCredentials &project)
{
    m_project = project;
    m_agent = {};
    m_address.clear();
    m_list.clear();
    m_objects->setRowCount(0);
    // Any GET or SET still in flight now divides to the old generation in onReply and is dropped.
    ++m_generation;
    // With no row, lastSetAnswer() is empty, so the answer line is cleared.
    m_lastSetRow = -1;
    m_setAnswer->setText(lastSetAnswer());
}

bool TryObjectsPage::handleEvent(const simlink::Line &line)
{
    switch (line.kind) {
    // These credentials are read by addObject and request(); an object line that comes before the
    // settings line shows its community even under SNMPv3.
    case simlink::EventKind::Snmp: m_agent = simlink::credentialsOf(line.json); return true;
    case simlink::EventKind::Object: addObject(line.json); return true;
    case simlink::EventKind::Trap: showNotification(line.json); return true;
    default: break;
    }
    return false;
}

// A row of the objects table for an object line.
void TryObjectsPage::addObject(const QJsonObject &json)
{
    Object o;
    // A missing kind counts as a read object, a missing type as not integer, a missing number as
    // 0.
    o.write = json.value(key::kKind).toString() == value::kWrite;
    o.number = json.value(key::kK).toInt();
    o.oid = json.value(key::kOid).toString();
    o.community = json.value(key::kCommunity).toString().toUtf8();
    o.integer = json.value(key::kType).toString() == value::kInt;
    m_list.append(o);
    const int row = m_objects->rowCount();
    // Filling cells emits itemChanged; the flag keeps onEdited from sending these as SETs.
    m_filling = true;
    m_objects->setRowCount(row + 1);
    // In SNMPv3 every object answers to the one user.
    const QString who = m_agent.version == 3 ? QString::fromUtf8(m_agent.user) : QString::fromUtf8(o.community);
    // The Value and Notification cells start empty and are filled by replies and notifications.
    const QString cells[ObjColumns] = {rowName(row), json.value(key::kName).toString(), who, o.oid, {}, {}};
    for (int c = 0; c < ObjColumns; ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        if (c != ObjValue || !o.write)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_objects->setItem(row, c, item);
    }
    m_filling = false;
}

// A notification sent: why, when and the value, on its read object's row.
void TryObjectsPage::showNotification(const QJsonObject &json)
{
    const QString why = json.value(key::kReason).toString();
    // Any reason other than change or timer is shown as sent on command.
    const Str reason = why == value::kChange ? Str::TryOnChange : why == value::kTimer ? Str::TryOnTimer
                                                                                       : Str::TryOnCommand;
    const QString text = m_strings.text(Str::TryNotificationText)
                             .arg(m_strings.text(reason), QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                                  json.value(key::kValue).toString());
    const int k = json.value(key::kK).toInt();
    // Every read row with this number gets the text; write rows with the same number are skipped.
    for (int r = 0; r < m_list.size(); ++r)
        if (!m_list[r].write && m_list[r].number == k)
            m_objects->item(r, ObjNotification)->setText(text);
}

void TryObjectsPage::setRunning(bool running, const QString &agent)
{
    m_running = running;
    if (running) {
        m_address = agent;
        // QTimer::start restarts a running timer, and updateTexts calls this on every state
        // change, so the check keeps the interval from being pushed back.
        if (!m_poll.isActive())
            m_poll.start();
    } else {
        m_poll.stop();
    }
}

online::SnmpRequest TryObjectsPage::request(int row) const
{
    online::SnmpRequest q;
    // For generation 3 and row 7 the tag is 300007; onReply gets 300007 / 100000 = 3 and 300007 %
    // 100000 = 7.
    q.tag = m_generation * kTagsPerRun + row;
    q.address = m_address;
    q.who = m_agent;
    // Version, user and protocols come from the agent's settings, the community from the object,
    // the pass phrases from the project.
    q.who.community = m_list[row].community;
    q.who.authPhrase = m_project.authPhrase;
    q.who.privPhrase = m_project.privPhrase;
    q.oid = m_list[row].oid;
    return q;
}

void TryObjectsPage::poll()
{
    // One round at a time: an agent that does not answer is not flooded.
    if (m_client.pending() > 0 || !m_running)
        return;
    // One GET per row; the next round waits until all of these are answered.
    for (int r = 0; r < m_list.size(); ++r)
        m_client.request(request(r));
}

void TryObjectsPage::setObjectValue(int row, const QString &value)
{
    // Out-of-range rows and a stopped simulation send nothing.
    if (row < 0 || row >= m_list.size() || !m_running)
        return;
    online::SnmpRequest q = request(row);
    q.set = true;
    q.integer = m_list[row].integer;
    q.value = value;
    m_client.request(q);
}

void TryObjectsPage::onEdited(QTableWidgetItem *item)
{
    if (m_filling || item->column() != ObjValue)
        return;
    // The text goes out as typed; the agent's answer comes back through onReply.
    setObjectValue(item->row(), item->text());
}

void TryObjectsPage::onReply(const online::SnmpReply &answer)
{
    // Answers to an earlier run of the simulator are dropped.
    if (answer.tag / kTagsPerRun != m_generation)
        return;
    const int row = answer.tag % kTagsPerRun;
    if (row < 0 || row >= m_list.size())
        return;
    if (answer.set) {
        // A SET answer only updates the line under the table; the Value cell follows at the next
        // poll.
        m_lastSetRow = row;
        m_lastSetOk = answer.ok;
        m_lastSetReason = answer.error;
        // On success the value the agent gives back, on refusal the value that was asked for.
        m_lastSetValue = answer.ok ? answer.value : answer.asked;
        m_setAnswer->setText(lastSetAnswer());
        emit setAnswered(lastSetAnswer());
        return;
    }
    QTableWidgetItem *item = m_objects->item(row, ObjValue);
    // A value being typed in is left alone.
    const QWidget *focus = QApplication::focusWidget();
    // The cell editor is a child of the viewport, so focus inside it on this row's Value cell
    // means the user is typing there.
    const bool editing = focus && m_objects->viewport()->isAncestorOf(focus) && m_objects->currentRow() == row
                         && m_objects->currentColumn() == ObjValue;
    if (item && !editing) {
        const QString text = answer.ok ? answer.value : QStringLiteral("(%1)").arg(answer.error);
        m_filling = true;
        // Only a change from a non-empty value is coloured: "5" then "6" is marked, "6" again
        // clears the mark, and the first read is never marked.
        item->setBackground(item->text() != text && !item->text().isEmpty() ? QBrush(changedColour()) : QBrush());
        item->setText(text);
        m_filling = false;
    }
    // Emitted when the last answer of a round is in, once pending() reaches zero.
    if (m_client.pending() == 0)
        emit objectsRead();
}

QString TryObjectsPage::lastSetAnswer() const
{
    // The row is checked against the list, which can be shorter than it was when the SET was
    // answered.
    if (m_lastSetRow < 0 || m_lastSetRow >= m_list.size())
        return {};
    const QString which = rowName(m_lastSetRow);
    return m_lastSetOk ? m_strings.text(Str::TrySetDone).arg(which, m_lastSetValue)
                       : m_strings.text(Str::TrySetRefused).arg(which, m_lastSetValue, m_lastSetReason);
}
