#include "ui/try/TryWindow.h"

#include "core/lang/StringIds.h"
#include "core/lang/StringTable.h"
#include "core/project/ProjectFiles.h"
#include "core/tables/TableFile.h"

#include <QBrush>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QUdpSocket>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int kClientWidth = 1010;
constexpr int kClientHeight = 660;
constexpr int kMargin = 8;
constexpr int kCell = 27;
constexpr int kTableWidth = (kClientWidth - 3 * kMargin) / 2;
constexpr int kTableHeight = 290;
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
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_Try_Status"));
    m_status->setGeometry(kMargin, top, kClientWidth - 2 * kMargin, 34);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top += 38;

    m_inputLabel = new QLabel(this);
    m_inputLabel->setGeometry(kMargin, top, kTableWidth, 18);
    m_outputLabel = new QLabel(this);
    m_outputLabel->setGeometry(2 * kMargin + kTableWidth, top, kTableWidth, 18);
    top += 20;
    m_inputTable = new QTableWidget(this);
    m_inputTable->setObjectName(QStringLiteral("Grid_Try_Input"));
    m_inputTable->setGeometry(kMargin, top, kTableWidth, kTableHeight);
    m_outputTable = new QTableWidget(this);
    m_outputTable->setObjectName(QStringLiteral("Grid_Try_Output"));
    m_outputTable->setGeometry(2 * kMargin + kTableWidth, top, kTableWidth, kTableHeight);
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
        connect(t, &QTableWidget::itemChanged, this, [this, t](QTableWidgetItem *item) { onItemChanged(t, item); });
    }
    top += kTableHeight + 10;

    m_trapLabel = new QLabel(this);
    m_trapLabel->setGeometry(kMargin, top + 4, 110, 18);
    m_trapNumber = new QSpinBox(this);
    m_trapNumber->setObjectName(QStringLiteral("SE_Try_Trap"));
    m_trapNumber->setRange(1, 9999);
    m_trapNumber->setGeometry(kMargin + 114, top, 80, 26);
    m_trapButton = new QPushButton(this);
    m_trapButton->setObjectName(QStringLiteral("Btn_Try_Trap"));
    m_trapButton->setGeometry(kMargin + 200, top, 170, 26);
    connect(m_trapButton, &QPushButton::clicked, this, [this] { sendTrap(m_trapNumber->value()); });
    top += 32;

    m_eventsLabel = new QLabel(this);
    m_eventsLabel->setGeometry(kMargin, top, kClientWidth - 2 * kMargin, 18);
    top += 20;
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("Memo_Try_Events"));
    m_log->setReadOnly(true);
    m_log->setMaximumBlockCount(kLongestLog);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setFont(QFont(QStringLiteral("monospace"), font().pointSize() - 1));
    m_log->setGeometry(kMargin, top, kClientWidth - 2 * kMargin, kClientHeight - kFooterHeight - kMargin - top);

    m_startButton = addFooterButton(QStringLiteral("Btn_Try_Start"), kClientWidth - 3 * (kButtonWidth + 8));
    m_stopButton = addFooterButton(QStringLiteral("Btn_Try_Stop"), kClientWidth - 2 * (kButtonWidth + 8));
    m_closeButton = addFooterButton(QStringLiteral("Btn_Try_Close"), kClientWidth - (kButtonWidth + 8));
    connect(m_startButton, &QPushButton::clicked, this, &TryWindow::start);
    connect(m_stopButton, &QPushButton::clicked, this, &TryWindow::stop);
    connect(m_closeButton, &QPushButton::clicked, this, &TryWindow::close);

    m_poll.setInterval(kPollInterval);
    connect(&m_poll, &QTimer::timeout, this, &TryWindow::poll);

    setTabOrder(m_inputTable, m_outputTable);
    setTabOrder(m_outputTable, m_trapNumber);
    setTabOrder(m_trapNumber, m_trapButton);
    setTabOrder(m_trapButton, m_log);
    setTabOrder(m_log, m_startButton);
    setTabOrder(m_startButton, m_stopButton);
    setTabOrder(m_stopButton, m_closeButton);

    setUpTable(m_inputTable, 0);
    setUpTable(m_outputTable, 0);
    Set_Lang();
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
    m_startButton->setText(m_strings.text(Str::TryStart));
    m_stopButton->setText(m_strings.text(Str::TryStop));
    m_closeButton->setText(m_strings.text(Str::TryClose));
    m_trapLabel->setText(m_strings.text(Str::TryReadObject));
    m_trapButton->setText(m_strings.text(Str::TrySendNotification));
    m_eventsLabel->setText(m_strings.text(Str::TryEvents));
    updateTexts();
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
        if (i < size) {
            item->setText(QStringLiteral("00"));
            item->setToolTip(m_strings.text(Str::TryByteHint).arg(i));
        } else {
            item->setFlags(Qt::NoItemFlags);
        }
        table->setItem(i / kColumns, i % kColumns, item);
    }
    m_filling = false;
}

void TryWindow::start()
{
    stop();
    const QString folder = m_projectFolder();
    m_log->clear();
    m_snmp.clear();
    m_traps.clear();
    m_stderr.clear();
    m_stdoutPending.clear();
    m_pendingGets = 0;
    DataSizes sizes;
    try {
        sizes = readDataSizes(ProjectFiles::inFolder(folder).parGen);
    } catch (const std::exception &) {
        // The simulator reads the project itself and says what is wrong.
    }
    m_inputSize = qMax(0, sizes.input);
    m_outputSize = qMax(0, sizes.output);
    m_input = QByteArray(m_inputSize, '\0');
    m_output = QByteArray(m_outputSize, '\0');
    setUpTable(m_inputTable, m_inputSize);
    setUpTable(m_outputTable, m_outputSize);

    const quint16 snmpPort = freeUdpPort();
    quint16 trapPort = freeUdpPort();
    while (trapPort == snmpPort && snmpPort != 0)
        trapPort = freeUdpPort();
    m_process = new QProcess(this);
    m_process->setProgram(m_program);
    m_process->setArguments({QStringLiteral("--snmp"), QStringLiteral("127.0.0.1:%1").arg(snmpPort),
                             QStringLiteral("--traps"), QStringLiteral("127.0.0.1:%1").arg(trapPort),
                             QDir::toNativeSeparators(folder)});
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
    static const QRegularExpression ready(QStringLiteral("^ready snmp=(\\S+) traps=(\\S+)"));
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
    if (line.startsWith(QLatin1String("error: ")) && line.contains(QLatin1String("get ")))
        m_pendingGets = qMax(0, m_pendingGets - 1);
    m_log->appendPlainText(line);
    if (m_state == State::Starting) {
        if (const auto m = ready.match(line); m.hasMatch()) {
            m_snmp = m.captured(1);
            m_traps = m.captured(2);
            setState(State::Running);
            poll();
            m_poll.start();
        }
    }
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

void TryWindow::fail(const QString &reason)
{
    m_poll.stop();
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
    QString reason = m_stderr.trimmed();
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
