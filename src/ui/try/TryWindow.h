#pragma once

#include "core/check/ProjectCheck.h"
#include "core/params/CommParams.h"
#include "ui/try/SnmpClient.h"
#include "ui/widgets/BaseDialog.h"
#include "ui/widgets/TextSource.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QTimer>

class Prompter;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class StringTable;

// Try Configuration (not modal): runs the active project on this machine in
// the simulated gateway, tessel-sim, started as a child process and driven
// by its control lines (a child, not the simulator in this process: the
// agent library keeps process-wide state, and a simulation that stops or
// fails leaves nothing behind in the configurator).
//
// The SNMP agent listens where the window says (remembered in the settings
// file); notifications go to a free port of 127.0.0.1, the CAN bus is the
// one chosen ("none": no CANopen side). The pages: the two data areas with
// their live bytes (read with "get" every kPollInterval ms; a byte typed in
// goes out as "set"; each byte's tooltip names the table rows that use it),
// the SNMP objects with the values a manager gets (an SNMP GET every
// kObjectPollInterval ms) and a value typed in sent as an SNMP SET, the
// CANopen side (the gateway's NMT state, the nodes, the frames, simulated
// devices), and the simulator's event lines. Hiding the window (Close,
// Escape, the main window closing) stops the child: "quit", then a kill
// after kQuitWait ms.
class TryWindow : public BaseDialog
{
    Q_OBJECT
public:
    static constexpr int kPollInterval = 250;
    static constexpr int kObjectPollInterval = 1000;
    static constexpr int kQuitWait = 3000;
    static constexpr int kColumns = 16;
    static constexpr int kLongestFrameLog = 2000; // frames kept

    enum class State { Stopped, Starting, Running, Failed };
    enum Page { DataPage, ObjectsPage, CanPage, EventsPage };
    // Columns of the objects table.
    enum ObjectColumn { ObjNumber, ObjDescription, ObjCommunity, ObjOid, ObjValue, ObjNotification, ObjColumns };
    // Columns of the nodes table.
    enum NodeColumn { NodeId, NodeRole, NodeState, NodeHeard, NodeColumns };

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
    // problems) and the window that holds the editors whose saves offer a
    // restart. Both optional. Editors made later (the main window makes its
    // dialogs on first use) are heard from the first time they show.
    void setPrompter(Prompter *prompter) { m_prompter = prompter; }
    void setEditors(QWidget *editors);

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
    QTableWidget *objectsTable() const { return m_objects; }
    QTableWidget *nodesTable() const { return m_nodes; }
    QPlainTextEdit *eventLog() const { return m_log; }
    QPlainTextEdit *frameLog() const { return m_frames; }
    QLineEdit *frameFilter() const { return m_frameFilter; }
    QTabWidget *pages() const { return m_tabs; }
    QSpinBox *trapNumber() const { return m_trapNumber; }
    QString gatewayNmtState() const { return m_gatewayState; }
    QString lastSetAnswer() const;
    void setProgram(const QString &program) { m_program = program; }
    qint64 processId() const { return m_process ? m_process->processId() : 0; }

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

signals:
    void stateChanged(TryWindow::State state);
    void areasRead();
    void objectsRead();
    // The fields of the addresses were changed and a simulation started with them.
    void addressesUsed(const QString &snmp, const QString &canBus);

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Object
    {
        bool write = false;
        int number = 0;
        QString name;
        QString oid;
        QByteArray community;
        bool integer = true;
    };
    struct Node
    {
        bool guarded = false;
        bool polled = false;
        bool device = false;
        QString state;   // a string table text, or empty: not heard yet
        QString heard;   // what was last heard, and when
    };

    void buildTopRow(int top);
    QWidget *buildDataPage();
    QWidget *buildObjectsPage();
    QWidget *buildCanPage();
    void send(const QString &line);
    void readOutput();
    void handleLine(const QString &line);
    bool handleObjectLine(const QString &line);
    bool handleCanLine(const QString &line);
    void handleFrame(const QString &line);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void fail(const QString &reason);
    void setState(State state);
    void poll();
    void pollObjects();
    void onReply(const SnmpReply &reply);
    void showArea(QTableWidget *table, QByteArray &shown, const QByteArray &bytes);
    void setUpTable(QTableWidget *table, int size);
    void setByteTooltips(QTableWidget *table, int size, projectcheck::Area area);
    void onItemChanged(QTableWidget *table, QTableWidgetItem *item);
    void onObjectEdited(QTableWidgetItem *item);
    void readProject(const QString &folder);
    void showNodes();
    Node &node(int id);
    QString stateText(const QString &simulatorWord) const;
    void refilterFrames();
    void connectEditors();
    void onProjectSaved();
    void updateTexts();
    QStringList simulatorArguments(const QString &folder, quint16 trapPort) const;

    TextSource m_projectFolder;
    QString m_program;
    const StringTable &m_strings;
    Prompter *m_prompter = nullptr;
    QPointer<QWidget> m_editors;
    QProcess *m_process = nullptr;
    QTimer m_poll;
    QTimer m_objectPoll;
    QByteArray m_stdoutPending;
    QString m_stderr;
    State m_state = State::Stopped;
    QString m_failure;
    QString m_snmp;
    QString m_traps;
    QString m_canBus;
    int m_gatewayNode = 0;
    QString m_gatewayState; // the simulator's word; empty: no CAN bus or not heard
    int m_inputSize = 0;
    int m_outputSize = 0;
    QByteArray m_input;
    QByteArray m_output;
    int m_pendingGets = 0;
    bool m_filling = false;
    projectcheck::Report m_report;
    params::CommParams m_comm;
    QList<Object> m_objectList;
    QMap<int, Node> m_nodeMap;
    QList<QPair<QString, int>> m_devices; // EDS file, node ID
    QStringList m_frameLines;
    static constexpr int kTagsPerRun = 100000; // a request's tag: run * kTagsPerRun + row
    int m_generation = 0;
    int m_lastSetRow = -1;
    bool m_lastSetOk = false;
    QString m_lastSetValue;
    QString m_lastSetReason;
    SnmpClient m_client;

    QLabel *m_snmpLabel = nullptr;
    QLineEdit *m_snmpEdit = nullptr;
    QLabel *m_canLabel = nullptr;
    QComboBox *m_canEdit = nullptr;
    QLabel *m_status = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_inputLabel = nullptr;
    QLabel *m_outputLabel = nullptr;
    QLabel *m_trapLabel = nullptr;
    QTableWidget *m_inputTable = nullptr;
    QTableWidget *m_outputTable = nullptr;
    QSpinBox *m_trapNumber = nullptr;
    QPushButton *m_trapButton = nullptr;
    QTableWidget *m_objects = nullptr;
    QLabel *m_objectsHint = nullptr;
    QLabel *m_setAnswer = nullptr;
    QLabel *m_nmtLabel = nullptr;
    QTableWidget *m_nodes = nullptr;
    QLabel *m_filterLabel = nullptr;
    QLineEdit *m_frameFilter = nullptr;
    QPlainTextEdit *m_frames = nullptr;
    QPushButton *m_addDevice = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
