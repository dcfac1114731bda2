#pragma once

#include "core/simlink/Events.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace online {

// How a simulator ended that nobody asked to stop.
struct SimulatorEnd
{
    enum class How { FailedToStart, Exited, Signalled };
    How how = How::Exited;
    int code = 0;  // the exit status, or the number of the signal that ended it
    QString said;  // what it wrote on standard error, without Qt's own messages
    QString error; // FailedToStart: the system's reason

    // What it said; else "exit status N", "signal N (Name)" or the system's
    // reason.
    QString reason() const;
};

// tessel-sim as a child process: started with the caller's arguments and
// --json, its lines read as simlink::Line, control lines written to it. The
// child ends with this program however this one ends (it is sent SIGTERM
// when its parent dies), so its ports are never left taken by an orphan.
class SimulatorProcess : public QObject
{
    Q_OBJECT
public:
    static constexpr int kQuitWait = 3000; // ms from "quit" to a kill
    using AnswerHandler = std::function<void(const simlink::Line &answer)>;

    explicit SimulatorProcess(QObject *parent = nullptr);
    ~SimulatorProcess() override; // stop()

    // Starts `program` with `arguments` (options and the project or banks;
    // --json is added). One that runs is stopped first.
    void start(const QString &program, const QStringList &arguments);
    // Sends "quit", then kills the child if it has not ended after
    // kQuitWait ms; returns once it has ended. Nothing more is emitted for
    // that child. Returns at once when none runs.
    void stop();

    bool isRunning() const { return m_process != nullptr; }
    qint64 processId() const;

    // Writes one control line. The simulator answers each line it takes
    // with one answer or error line, in order; `onAnswer` gets that line
    // before lineRead() does. False, nothing sent, when no child runs or the
    // line is empty, holds a line break, or is "quit" (see stop()).
    bool send(const QString &line, AnswerHandler onAnswer = {});

signals:
    // Every line the simulator writes (a JSON line of its vocabulary).
    void lineRead(const simlink::Line &line);
    // The child ended by itself, or could not be started; the lines it
    // wrote before have all been read.
    void ended(const online::SimulatorEnd &end);

private:
    void readLines();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void finish(SimulatorEnd end);
    QString standardError();

    QProcess *m_process = nullptr;
    QByteArray m_pending; // standard output after the last line end
    QByteArray m_stderr;
    QList<AnswerHandler> m_waiting; // one per line sent, oldest first
};

} // namespace online

Q_DECLARE_METATYPE(online::SimulatorEnd)
