#pragma once

#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/TextSource.h"

#include <QByteArray>
#include <QProcess>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class StringTable;

// Try Configuration (not modal): runs the active project on this machine in
// the simulated gateway, tessel-sim, started as a child process and driven
// by its control lines. The child listens on free ports of 127.0.0.1 only;
// the window shows the addresses its ready line names, the two data areas
// with their live bytes (read with "get" every kPollInterval ms; a byte
// typed in goes out as "set"), a notification on command ("trap K") and the
// simulator's event lines. Hiding the window (Close, Escape, the main window
// closing) stops the child: "quit", then a kill after kQuitWait ms.
class TryWindow : public BaseDialog
{
    Q_OBJECT
public:
    static constexpr int kPollInterval = 250;
    static constexpr int kQuitWait = 3000;
    static constexpr int kColumns = 16;

    enum class State { Stopped, Starting, Running, Failed };

    // `projectFolder` gives the active project; `program` is tessel-sim
    // (the main window passes the one beside its own executable).
    TryWindow(TextSource projectFolder, QString program, const StringTable &strings, QWidget *parent = nullptr);
    ~TryWindow() override;

    void Set_Lang() override;

    // tessel-sim in the folder of the running program.
    static QString programBesideApplication();

    // Starts the simulator on the active project (stopping a running one first).
    void start();
    // Stops it: "quit", then a kill after kQuitWait ms. Returns at once when none runs.
    void stop();

    State state() const { return m_state; }
    QString snmpAddress() const { return m_snmp; }   // from the ready line
    QString trapAddress() const { return m_traps; }  // from the ready line
    QString statusText() const;
    QByteArray areaBytes(bool input) const { return input ? m_input : m_output; }
    QTableWidget *inputTable() const { return m_inputTable; }
    QTableWidget *outputTable() const { return m_outputTable; }
    QPlainTextEdit *eventLog() const { return m_log; }
    QSpinBox *trapNumber() const { return m_trapNumber; }
    void setProgram(const QString &program) { m_program = program; }
    qint64 processId() const { return m_process ? m_process->processId() : 0; }

    // Writes `bytes` at `offset` of an area through the simulator.
    void setBytes(bool input, int offset, const QByteArray &bytes);
    void sendTrap(int k);

signals:
    void stateChanged(TryWindow::State state);
    void areasRead();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void send(const QString &line);
    void readOutput();
    void handleLine(const QString &line);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void fail(const QString &reason);
    void setState(State state);
    void poll();
    void showArea(QTableWidget *table, QByteArray &shown, const QByteArray &bytes);
    void setUpTable(QTableWidget *table, int size);
    void onItemChanged(QTableWidget *table, QTableWidgetItem *item);
    void updateTexts();

    TextSource m_projectFolder;
    QString m_program;
    const StringTable &m_strings;
    QProcess *m_process = nullptr;
    QTimer m_poll;
    QByteArray m_stdoutPending;
    QString m_stderr;
    State m_state = State::Stopped;
    QString m_failure;
    QString m_snmp;
    QString m_traps;
    int m_inputSize = 0;
    int m_outputSize = 0;
    QByteArray m_input;
    QByteArray m_output;
    int m_pendingGets = 0;
    bool m_filling = false;

    QLabel *m_status = nullptr;
    QLabel *m_inputLabel = nullptr;
    QLabel *m_outputLabel = nullptr;
    QLabel *m_eventsLabel = nullptr;
    QLabel *m_trapLabel = nullptr;
    QTableWidget *m_inputTable = nullptr;
    QTableWidget *m_outputTable = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QSpinBox *m_trapNumber = nullptr;
    QPushButton *m_trapButton = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
