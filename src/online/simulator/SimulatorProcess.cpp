/*
 * Runs the simulator as a child QProcess and turns its standard output into parsed lines. start()
 * wires up the process's signals, and send() writes a command and queues its answer handler.
 * readLines() cuts the buffered output at line breaks, gives each non-event line to the oldest
 * queued handler and then emits lineRead. m_process is the only mark of a live child: stop() and
 * finish() clear it and disconnect the process, so no signal of an old child reaches this object.
 */
#include "online/simulator/SimulatorProcess.h"

#include <csignal>
#include <cstring>
#include <sys/prctl.h>

namespace online {

QString SimulatorEnd::reason() const
{
    // Text the child wrote on standard error takes precedence over the exit status or signal.
    if (!said.isEmpty())
        return said;
    switch (how) {
    case How::FailedToStart: return error;
    case How::Signalled:
        // The signal number is followed by the C library's description of that signal.
        return QStringLiteral("signal %1 (%2)").arg(code).arg(QString::fromLocal8Bit(::strsignal(code)));
    case How::Exited: break;
    }
    return QStringLiteral("exit status %1").arg(code);
}

SimulatorProcess::SimulatorProcess(QObject *parent) : QObject(parent) {}

SimulatorProcess::~SimulatorProcess()
{
    stop();
}

qint64 SimulatorProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void SimulatorProcess::start(const QString &program, const QStringList &arguments)
{
    // Any earlier child is ended and its buffers and handlers are cleared, so an old answer never
    // goes to a new command's handler.
    stop();
    m_pending.clear();
    m_stderr.clear();
    m_waiting.clear();
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(QStringList{QStringLiteral("--json")} + arguments);
    // Runs in the child before exec: the kernel sends the child SIGTERM when the thread that
    // forked it dies.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &SimulatorProcess::readLines);
    connect(m_process, &QProcess::readyReadStandardError, this,
            [this] { m_stderr += m_process->readAllStandardError(); });
    connect(m_process, &QProcess::finished, this, &SimulatorProcess::onFinished);
    connect(m_process, &QProcess::errorOccurred, this, &SimulatorProcess::onError);
    m_process->start();
}

void SimulatorProcess::stop()
{
    if (!m_process)
        return;
    QProcess *p = m_process;
    // m_process is cleared and the process disconnected before waiting, so readLines and
    // onFinished, which the wait could otherwise reach, ignore this child.
    m_process = nullptr;
    m_waiting.clear();
    p->disconnect(this);
    if (p->state() != QProcess::NotRunning) {
        p->write("quit\n");
        // The child gets kQuitWait ms to obey "quit"; after a kill it is waited for once more, so
        // stop() can block for up to twice that.
        if (!p->waitForFinished(kQuitWait)) {
            p->kill();
            p->waitForFinished(kQuitWait);
        }
    }
    // deleteLater rather than delete, because stop() may run inside a handler called from this
    // process's own readyRead signal.
    p->deleteLater();
}

bool SimulatorProcess::send(const QString &line, AnswerHandler onAnswer)
{
    const QString command = line.trimmed();
    // "quit" would end the child without going through stop(). A line break would turn one call
    // into two commands and shift the answer queue.
    if (!m_process || command.isEmpty() || command.contains(QLatin1Char('\n')) || command == QLatin1String("quit"))
        return false;
    // A handler is queued even when empty, one per line written, so the queue stays aligned with
    // the simulator's answers.
    m_waiting.append(std::move(onAnswer));
    m_process->write(command.toUtf8() + '\n');
    return true;
}

void SimulatorProcess::readLines()
{
    // A handler may stop the child: nothing is read from it after that.
    for (QProcess *p = m_process; p && p == m_process;) {
        m_pending += p->readAllStandardOutput();
        // Each pass reads again, picking up output that arrived while a handler ran; an incomplete
        // tail stays in m_pending until its line end arrives.
        const qsizetype end = m_pending.indexOf('\n');
        if (end < 0)
            return;
        const QByteArray text = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const std::optional<simlink::Line> line = simlink::parseLine(text);
        if (!line)
            continue; // not a line of the vocabulary: nothing to read in it
        // Events never consume a handler; an answer or error line that finds the queue empty only
        // goes to lineRead.
        if (line->type != simlink::Line::Type::Event && !m_waiting.isEmpty()) {
            const AnswerHandler handler = m_waiting.takeFirst();
            if (handler)
                handler(*line);
        }
        // Rechecked because the handler above may have stopped or restarted the child.
        if (p == m_process)
            emit lineRead(*line);
    }
}

QString SimulatorProcess::standardError()
{
    m_stderr += m_process->readAllStandardError();
    // The simulator's own words, without the Qt plugins' chatter.
    QStringList said;
    // For example, the lines "qt.qpa.plugin: ..." and "Error 3" leave only "Error 3".
    for (const QString &l : QString::fromLocal8Bit(m_stderr).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!l.startsWith(QLatin1String("qt.")) && !l.startsWith(QLatin1String("QStandardPaths")))
            said << l.trimmed();
    return said.join(QLatin1Char('\n'));
}

void SimulatorProcess::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_process)
        return;
    // Buffered output is read first so that ended() comes after every line; if a handler stops the
    // child meanwhile, nothing is reported.
    readLines();
    if (!m_process)
        return;
    SimulatorEnd end;
    // A child a signal ended reports the signal's number as its code.
    end.how = status == QProcess::CrashExit ? SimulatorEnd::How::Signalled : SimulatorEnd::How::Exited;
    end.code = exitCode;
    end.said = standardError();
    finish(end);
}

void SimulatorProcess::onError(QProcess::ProcessError error)
{
    // Only a failed start ends the child here; a crash is followed by finished and reported by
    // onFinished.
    if (!m_process || error != QProcess::FailedToStart)
        return;
    SimulatorEnd end;
    end.how = SimulatorEnd::How::FailedToStart;
    end.error = m_process->errorString();
    finish(end);
}

void SimulatorProcess::finish(SimulatorEnd end)
{
    QProcess *p = m_process;
    m_process = nullptr;
    m_waiting.clear();
    p->disconnect(this);
    p->deleteLater();
    // Emitted last, once the process is detached, so a slot may call start() again at once.
    emit ended(end);
}

} // namespace online
