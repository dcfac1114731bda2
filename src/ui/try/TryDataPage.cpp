/*
 * Shows the simulator's input and output data areas as grids of hex bytes and lets the user change
 * them. While running, a timer sends one "get" per area and waits for both answers before the
 * next. Bytes that changed since the last read are highlighted. A byte the user types is sent as a
 * "set" command, and the spin box and button send a "trap". m_input and m_output hold the bytes
 * last read and so also fix each area's size. m_filling is raised around the page's own writes to
 * the grids so onItemChanged ignores them. Call reset, then begin with the sizes, then
 * setRunning(true).
 */
#include "ui/try/TryDataPage.h"

#include "core/base/StringIds.h"
#include "core/lang/StringTable.h"
#include "core/simlink/Events.h"
#include "online/simulator/SimulatorProcess.h"
#include "ui/overview/ProjectOverviewWindow.h"
#include "ui/try/TryLayout.h"

#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>

using namespace trylayout;

namespace {

constexpr int kCell = 27;
// Two equal tables side by side, with a margin on each side and one between them.
constexpr int kTableWidth = (kPageWidth - 3 * kInner - 4) / 2;
constexpr int kTableHeight = 400;

QString areaWord(bool input)
{
    return input ? QStringLiteral("input") : QStringLiteral("output");
}

} // namespace

TryDataPage::TryDataPage(const StringTable &strings, online::SimulatorProcess &simulator, QWidget *parent)
    : QWidget(parent), m_strings(strings), m_simulator(simulator)
{
    setObjectName(QStringLiteral("Page_Try_Data"));
    int top = kInner;
    m_inputLabel = new QLabel(this);
    m_inputLabel->setGeometry(kInner, top, kTableWidth, 18);
    m_outputLabel = new QLabel(this);
    m_outputLabel->setGeometry(2 * kInner + kTableWidth, top, kTableWidth, 18);
    top += 20;
    m_inputTable = new QTableWidget(this);
    m_inputTable->setObjectName(QStringLiteral("Grid_Try_Input"));
    m_inputTable->setGeometry(kInner, top, kTableWidth, kTableHeight);
    m_outputTable = new QTableWidget(this);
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
        // Typing on a cell starts editing it, so a byte can be overwritten directly.
        t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
        t->setTabKeyNavigation(false); // Tab leaves the grid; arrows move in it
        // Every cell change reaches onItemChanged, so the page's own writes must set m_filling.
        connect(t, &QTableWidget::itemChanged, this, &TryDataPage::onItemChanged);
    }
    top += kTableHeight + 10;

    m_trapLabel = new QLabel(this);
    m_trapLabel->setGeometry(kInner, top + 4, 110, 18);
    m_trapNumber = new QSpinBox(this);
    m_trapNumber->setObjectName(QStringLiteral("SE_Try_Trap"));
    m_trapNumber->setRange(1, 9999);
    m_trapNumber->setGeometry(kInner + 114, top, 80, 26);
    m_trapLabel->setBuddy(m_trapNumber);
    m_trapButton = new QPushButton(this);
    m_trapButton->setObjectName(QStringLiteral("Btn_Try_Trap"));
    m_trapButton->setGeometry(kInner + 200, top, 200, 26);
    connect(m_trapButton, &QPushButton::clicked, this, [this] { sendTrap(m_trapNumber->value()); });

    // The timer is only started by setRunning.
    m_poll.setInterval(kPollInterval);
    connect(&m_poll, &QTimer::timeout, this, &TryDataPage::poll);
    setUpTable(m_inputTable, 0);
    setUpTable(m_outputTable, 0);
}

void TryDataPage::Set_Lang()
{
    m_trapLabel->setText(m_strings.text(Str::TryReadObject));
    m_trapButton->setText(m_strings.text(Str::TrySendNotification));
    updateTexts();
}

void TryDataPage::updateTexts()
{
    // The labels give each area's size in bytes.
    m_inputLabel->setText(m_strings.text(Str::TryInputArea).arg(m_input.size()));
    m_outputLabel->setText(m_strings.text(Str::TryOutputArea).arg(m_output.size()));
}

void TryDataPage::reset(const projectcheck::Report &report)
{
    m_report = report;
    m_poll.stop();
    // Reads still outstanding are forgotten. A late answer cannot push the count below zero, and
    // it writes nothing because the cleared area has no bytes to compare.
    m_pendingGets = 0;
    m_input.clear();
    m_output.clear();
    setUpTable(m_inputTable, 0);
    setUpTable(m_outputTable, 0);
    updateTexts();
}

void TryDataPage::begin(int inputSize, int outputSize)
{
    // Both areas start as zeros, matching the "00" that setUpTable writes.
    m_input = QByteArray(inputSize, '\0');
    m_output = QByteArray(outputSize, '\0');
    m_pendingGets = 0;
    setUpTable(m_inputTable, inputSize);
    setUpTable(m_outputTable, outputSize);
    setByteTooltips(m_inputTable, inputSize, projectcheck::Area::Input);
    setByteTooltips(m_outputTable, outputSize, projectcheck::Area::Output);
    updateTexts();
}

void TryDataPage::setRunning(bool running)
{
    // Only a change from stopped to running polls at once and starts the timer.
    const bool starts = running && !m_running;
    m_running = running;
    m_trapButton->setEnabled(running);
    m_trapNumber->setEnabled(running);
    for (QTableWidget *t : {m_inputTable, m_outputTable})
        t->setEnabled(running);
    if (!running) {
        m_poll.stop();
        // Clearing the count lets the next start poll at once instead of waiting for answers that
        // may not come.
        m_pendingGets = 0;
    } else if (starts) {
        poll();
        m_poll.start();
    }
}

void TryDataPage::setBytes(bool input, int offset, const QByteArray &bytes)
{
    if (m_running)
        m_simulator.send(
            QStringLiteral("set %1 %2 %3").arg(areaWord(input)).arg(offset).arg(QString::fromLatin1(bytes.toHex(' '))));
}

void TryDataPage::sendTrap(int k)
{
    if (m_running)
        m_simulator.send(QStringLiteral("trap %1").arg(k));
}

void TryDataPage::poll()
{
    // One read of each area at a time: a slow child is not flooded.
    if (m_pendingGets > 0 || !m_running)
        return;
    for (const bool input : {true, false}) {
        const qsizetype size = (input ? m_input : m_output).size();
        if (size == 0)
            continue;
        // Reads the whole area from offset 0, e.g. "get output 0 8" for an 8-byte area.
        const bool sent = m_simulator.send(QStringLiteral("get %1 0 %2").arg(areaWord(input)).arg(size),
                                           [this, input](const simlink::Line &answer) {
            m_pendingGets = qMax(0, m_pendingGets - 1);
            if (answer.type == simlink::Line::Type::Answer) {
                const QByteArray bytes
                    = QByteArray::fromHex(answer.json.value(simlink::key::kBytes).toString().toLatin1());
                showArea(input ? m_inputTable : m_outputTable, input ? m_input : m_output, bytes);
            }
            // Every answer, failed ones too, lowers the count, so areasRead comes once the last
            // outstanding read has answered.
            if (m_pendingGets == 0)
                emit areasRead();
        });
        // Only sends that were accepted are counted; if none were, the next tick tries again.
        m_pendingGets += sent ? 1 : 0;
    }
}

void TryDataPage::showArea(QTableWidget *table, QByteArray &shown, const QByteArray &bytes)
{
    m_filling = true;
    // Compares up to the shorter of the read and the shown area.
    for (int i = 0; i < bytes.size() && i < shown.size(); ++i) {
        QTableWidgetItem *item = table->item(i / kColumns, i % kColumns);
        if (!item)
            continue;
        const bool changed = bytes.at(i) != shown.at(i);
        if (changed)
            item->setText(QString::fromLatin1(bytes.mid(i, 1).toHex()));
        // A changed byte stands out until a read finds it unchanged.
        item->setBackground(changed ? QBrush(changedColour()) : QBrush());
    }
    // shown takes the bytes read, cut to its length, as the base for the next comparison.
    shown = bytes.left(shown.size());
    m_filling = false;
}

void TryDataPage::onItemChanged(QTableWidgetItem *item)
{
    if (m_filling)
        return;
    const bool input = item->tableWidget() == m_inputTable;
    const QByteArray &shown = input ? m_input : m_output;
    // Cells hold kColumns bytes per row, so row 2, column 3 is offset 2 * kColumns + 3.
    const int offset = item->row() * kColumns + item->column();
    if (offset >= shown.size())
        return;
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,2}$"));
    const QString text = item->text().trimmed();
    // One or two hex digits make a byte: "a" sends 0x0A. shown still holds the old value, so the
    // next read finds the byte changed, rewrites it as "0a" and highlights it.
    if (hex.match(text).hasMatch()) {
        setBytes(input, offset, QByteArray(1, char(text.toInt(nullptr, 16))));
        return;
    }
    // Not a byte: the cell shows the last value read.
    m_filling = true;
    item->setText(QString::fromLatin1(shown.mid(offset, 1).toHex()));
    m_filling = false;
}

void TryDataPage::setUpTable(QTableWidget *table, int size)
{
    m_filling = true;
    table->clearContents();
    // Rows round up, so an area that does not fill its last row still gets that row.
    const int rows = (size + kColumns - 1) / kColumns;
    table->setRowCount(rows);
    QStringList offsets;
    // Each row's header is the decimal offset of its first byte.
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

void TryDataPage::setByteTooltips(QTableWidget *table, int size, projectcheck::Area area)
{
    const projectcheck::AreaMap &map = m_report.map(area);
    for (int i = 0; i < size; ++i) {
        QTableWidgetItem *item = table->item(i / kColumns, i % kColumns);
        if (!item)
            continue;
        // The hint is HTML-escaped because the tooltip joins it to byteTooltip's text with a line
        // break tag.
        const QString hint = m_strings.text(Str::TryByteHint).arg(i).toHtmlEscaped();
        // Bytes within the check report's map get its description before the hint; the rest get
        // the hint alone.
        item->setToolTip(i < map.size ? byteTooltip(m_strings, map, i) + QStringLiteral("<br>") + hint : hint);
    }
}
