/*
 * Runs an external program with posix_spawn and polls waitpid every 10 ms until it ends or the
 * timeout passes. A program still running at the timeout is recorded in a list shared under a
 * mutex, and each later runProgram() call first reaps those of them that have ended.
 * startProgram() is runProgram() with everything but the outcome dropped.
 */
#include "core/project/ProgramRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QThread>

#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

// Programs left running when their wait ended: reaped once they end, so
// that none lingers as a zombie.
std::vector<pid_t> s_running;
std::mutex s_runningLock;

void reapEndedChildren()
{
    const std::lock_guard<std::mutex> lock(s_runningLock);
    std::erase_if(s_running, [](pid_t pid) {
        int status = 0;
        // WNOHANG gives 0 while the child still runs, its pid once it is reaped, and -1 on an
        // error such as ECHILD; any nonzero value drops the entry.
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

} // namespace

ProgramOutcome startProgram(const QString &program, const QStringList &arguments, bool hidden,
                            int timeoutMs, const QString &workingFolder)
{
    Q_UNUSED(hidden);
    return runProgram(program, arguments, timeoutMs, workingFolder).outcome;
}

ProgramResult runProgram(const QString &program, const QStringList &arguments, int timeoutMs,
                         const QString &workingFolder)
{
    reapEndedChildren();
    QList<QByteArray> args;
    args << QFile::encodeName(program);
    for (const QString &a : arguments)
        args << a.toLocal8Bit();
    // argv points into the buffers of `args`, so `args` must stay alive and unchanged until
    // posix_spawn has returned.
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    ProgramResult result;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    const QByteArray folder = QFile::encodeName(workingFolder);
    // The folder change happens in the child only; the caller's current folder is untouched.
    if (!workingFolder.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    pid_t pid = 0;
    // Started directly, never through a shell; a failed exec is reported here.
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // posix_spawn does not search PATH, so `program` must be a path; a bare name fails here, and
    // the result keeps its default StartFailed.
    if (spawned != 0)
        return result;

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.outcome = ProgramOutcome::Finished;
            result.crashed = WIFSIGNALED(status);
            // For example, a child killed by SIGKILL gives crashed true and exitCode 9; exit(3)
            // gives crashed false and exitCode 3.
            result.exitCode = result.crashed ? WTERMSIG(status) : WEXITSTATUS(status);
            return result;
        }
        // EINTR just polls again.
        if (done < 0 && errno != EINTR) {
            result.outcome = ProgramOutcome::Finished; // reaped elsewhere: its status is lost
            return result;
        }
        // A timeout of 0 or less still allows one poll before TimedOut. The pid is queued for
        // reaping by later calls.
        if (clock.elapsed() >= timeoutMs) {
            const std::lock_guard<std::mutex> lock(s_runningLock);
            s_running.push_back(pid);
            result.outcome = ProgramOutcome::TimedOut;
            return result;
        }
        QThread::msleep(10);
    }
}
