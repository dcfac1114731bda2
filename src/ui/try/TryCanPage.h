#pragma once

#include "core/simlink/Events.h"
#include "ui/try/TryRun.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class StringTable;

// The Try window's CANopen page: the gateway's node ID and NMT state; the
// nodes it guards or polls by SDO and the simulated devices, with their
// state and what was last heard of them and when; every frame on the bus,
// filtered by any text; the button that adds a device from an EDS file.
// Everything comes from the simulator's events: its NMT states, lost and
// found nodes, and the frames (a heartbeat, a guarding answer, a boot-up
// read from their error-control bytes).
class TryCanPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLongestFrameLog = 2000; // frames kept
    // Columns of the nodes table.
    enum NodeColumn { NodeId, NodeRole, NodeState, NodeHeard, NodeColumns };
    // A node's state as the page shows it.
    enum class State { NotHeard, BootUp, PreOperational, Operational, Stopped, Lost };

    // The simulated devices: EDS file and node ID.
    using Devices = QList<QPair<QString, int>>;

    TryCanPage(const StringTable &strings, QWidget *parent);

    void Set_Lang();

    // A new run on `canBus`: nothing heard, no frames, only the devices known.
    void reset(const QString &canBus, const Devices &devices);
    // The devices to run with (a device added).
    void setDevices(const Devices &devices);
    // The simulator is ready: the gateway's node and the nodes it names.
    void begin(const TryRun &run);
    // The NMT line follows whether the simulation runs.
    void setRunning(bool running);
    // An NMT state, a node lost or back, a frame: false for any other line.
    bool handleEvent(const simlink::Line &line);

    // The gateway's state as shown; empty while not heard or off the bus.
    QString gatewayNmtState() const;
    QTableWidget *nodesTable() const { return m_nodes; }
    QPlainTextEdit *frameLog() const { return m_frames; }
    QLineEdit *frameFilter() const { return m_frameFilter; }
    QPushButton *addDeviceButton() const { return m_addDevice; }

signals:
    void addDeviceClicked();

private:
    struct Node
    {
        bool guarded = false;
        bool polled = false;
        bool device = false;
        State state = State::NotHeard;
        QString heard; // what was last heard, and when
    };

    void onNmt(const QJsonObject &json);
    void onFrame(const QJsonObject &json);
    void heardOnBus(int node, quint8 errorControlByte);
    void showNodes();
    void showNmtLine();
    void refilterFrames();
    QString stateText(State state) const;

    const StringTable &m_strings;
    QString m_canBus;
    bool m_running = false;
    int m_gatewayNode = 0; // 0: not known yet, or off the bus
    State m_gatewayState = State::NotHeard;
    Devices m_devices;
    QMap<int, Node> m_nodeMap;
    QStringList m_frameLines;

    QLabel *m_nmtLabel = nullptr;
    QPushButton *m_addDevice = nullptr;
    QTableWidget *m_nodes = nullptr;
    QLabel *m_filterLabel = nullptr;
    QLineEdit *m_frameFilter = nullptr;
    QPlainTextEdit *m_frames = nullptr;
};
