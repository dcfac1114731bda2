#include "core/project/ProgramRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>

namespace {

// True while a process with this id exists. The program is started detached
// (it is not our child), so it never lingers as our zombie.
bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // An ended program whose new parent has not reaped it yet is a zombie:
    // it counts as ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X'))
            return false;
    }
    return true;
}

} // namespace

ProgramOutcome startProgram(const QString &program, const QStringList &arguments, bool hidden,
                            int timeoutMs, const QString &workingFolder)
{
    Q_UNUSED(hidden);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    qint64 pid = 0;
    // Detached, so that a program still running when the wait ends is left
    // running instead of being killed with the QProcess object.
    if (!process.startDetached(&pid))
        return ProgramOutcome::StartFailed;

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!processAlive(pid)) {
            QThread::msleep(10);
            return ProgramOutcome::Finished;
        }
        if (clock.elapsed() >= timeoutMs)
            return ProgramOutcome::TimedOut;
        QThread::msleep(10);
    }
}
