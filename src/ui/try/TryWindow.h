#pragma once

#include "online/simulator/SimulatorProcess.h"
#include "ui/try/TryCanPage.h"
#include "ui/try/TryRun.h"
#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/TextSource.h"

#include <QByteArray>

class Prompter;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class StringTable;
class TryDataPage;
class TryEventsPage;
class TryObjectsPage;

// Try Configuration (not modal): runs the active project on this machine in
// the simulated gateway, tessel-sim, started as a child process and driven
// by its control lines (a child, not the simulator in this process: the
// agent library keeps process-wide state, and a simulation that stops or
// fails leaves nothing behind in the configurator).
//
// The window holds the addresses (the SNMP agent where the fields say,
// remembered in the settings file; notifications to a free port of
// 127.0.0.1; the CAN bus chosen, "none": no CANopen side), the status line,
// the buttons and four pages: the data areas (TryDataPage), the SNMP
// objects (TryObjectsPage), the CANopen side (TryCanPage) and the
// simulator's lines (TryEventsPage). What they show comes from the
// simulator's JSON lines; of the project the window reads only the check
// (the rows behind each byte) and, with it, the SNMPv3 pass phrases, which
// the simulator never says. Hiding the window (Close, Escape, the main
// window closing) stops the child: "quit", then a kill.
class TryWindow : public BaseDialog
{
    Q_OBJECT
public:
    enum class State { Stopped, Starting, Running, Failed };
    enum Page { DataPage, ObjectsPage, CanPage, EventsPage };

    // `projectFolder` gives the active project; `program` is tessel-sim
    // (the main window passes the one beside its own executable).
    TryWindow(TextSource projectFolder, QString program, const StringTable &strings, QWidget *parent = nullptr);
    ~TryWindow() override;

    void Set_Lang() override;

    // tessel-sim in the folder of the running program.
    static QString programBesideApplication();

    // Where the agent listens (ADDR:PORT) and the CAN bus (PLUGIN:INTERFACE
    // or "none"), as the fields show them.
    void setAddresses(const QString &snmp, const QString &canBus);
    QString snmpSetting() const;
    QString canSetting() const;

    // The prompter for questions (restart after a save, a device's node ID
    // problems); optional.
    void setPrompter(Prompter *prompter) { m_prompter = prompter; }

    // Starts the simulator on the active project (stopping a running one first).
    void start();
    // Stops it: "quit", then a kill. Returns at once when none runs.
    void stop();

    State state() const { return m_state; }
    QString snmpAddress() const { return m_run.snmp; }  // from the ready line
    QString trapAddress() const { return m_run.traps; } // from the ready line
    QString statusText() const;
    QByteArray areaBytes(bool input) const;
    QTableWidget *inputTable() const;
    QTableWidget *outputTable() const;
    QTableWidget *objectsTable() const;
    QTableWidget *nodesTable() const;
    QPlainTextEdit *eventLog() const;
    QPlainTextEdit *frameLog() const;
    QLineEdit *frameFilter() const;
    QTabWidget *pages() const { return m_tabs; }
    QSpinBox *trapNumber() const;
    QString gatewayNmtState() const;
    QString lastSetAnswer() const;
    void setProgram(const QString &program) { m_program = program; }
    qint64 processId() const { return m_simulator.processId(); }

    // Writes `bytes` at `offset` of an area through the simulator.
    void setBytes(bool input, int offset, const QByteArray &bytes);
    void sendTrap(int k);
    // Sends `value` to the object of a row of the objects table as an SNMP
    // SET, as a manager does; the answer shows under the table.
    void setObjectValue(int row, const QString &value);
    // A simulated device from an EDS file on the bus; a running simulation
    // starts again with it. False (nothing added) for a node ID outside
    // 1-127 or one the gateway or another device has.
    bool addDevice(const QString &edsFile, int node);
    // Asks for an EDS file and the node ID, then addDevice().
    void addDeviceFromEds();

public slots:
    // The project was saved (an editor's OK): while it runs, the user is
    // asked whether to restart the simulation with it.
    void projectSaved();

signals:
    void stateChanged(TryWindow::State state);
    // The fields of the addresses were changed and a simulation started with them.
    void addressesUsed(const QString &snmp, const QString &canBus);

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTopRow(int top);
    void setUpKeyboard();
    void onLine(const simlink::Line &line);
    void onReady(const QJsonObject &ready);
    void onEnded(const online::SimulatorEnd &end);
    void setState(State state);
    void updateTexts();
    int gatewayNode() const;
    QStringList simulatorArguments(const QString &folder, quint16 trapPort) const;

    TextSource m_projectFolder;
    QString m_program;
    const StringTable &m_strings;
    Prompter *m_prompter = nullptr;
    online::SimulatorProcess m_simulator;
    State m_state = State::Stopped;
    QString m_failure;
    QString m_canBus; // of the run started last
    TryRun m_run;     // as the simulator said it; empty until it is ready
    TryCanPage::Devices m_devices;

    QLabel *m_snmpLabel = nullptr;
    QLineEdit *m_snmpEdit = nullptr;
    QLabel *m_canLabel = nullptr;
    QComboBox *m_canEdit = nullptr;
    QLabel *m_status = nullptr;
    QTabWidget *m_tabs = nullptr;
    TryDataPage *m_data = nullptr;
    TryObjectsPage *m_objects = nullptr;
    TryCanPage *m_can = nullptr;
    TryEventsPage *m_events = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
