#pragma once

#include "core/simlink/Defaults.h"
#include "sim/Control.h"
#include "sim/DataAreas.h"
#include "sim/Endpoint.h"
#include "sim/Event.h"
#include "sim/GatewayConfig.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace sim {

class SnmpAgent;
class Notifications;
class CanopenNode;
class SimDevice;

// How a simulation runs: where it listens, where notifications go, the CAN
// side.
struct RunOptions
{
    Endpoint snmp{QString(simlink::kLocalHost), simlink::kDefaultSnmpPort};
    Endpoint traps{QString(simlink::kLocalHost), simlink::kDefaultTrapPort};
    QString can = QString(simlink::kNoCanBus); // or PLUGIN:INTERFACE (tessel-sim's default: simlink::kDefaultCanBus)
    bool trace = false;                   // every CAN frame as a line
    QList<QPair<QString, int>> devices;   // simulated devices: EDS file, node ID
};

// The simulated gateway: the data areas, the SNMP agent and its
// notifications, driven by control lines. Every line it has to say comes out
// through line(), the first being the ready line once everything listens.
class Simulator : public QObject
{
    Q_OBJECT
public:
    Simulator(GatewayConfig config, RunOptions options, QObject *parent = nullptr);
    ~Simulator() override;

    // Opens every socket. On success emits the ready line, then what the
    // start had to say (settings, objects, warnings). False with `error` set
    // when something cannot start (a port taken, ...); nothing is emitted then.
    bool start(QString *error);

    // One control line; its answer comes out through line().
    void control(const QString &line);

    const GatewayConfig &config() const { return m_config; }
    DataAreas &areas() { return *m_areas; }

signals:
    void line(const sim::Event &event);
    void quitRequested();

private:
    void say(const Event &event);
    Event readyLine() const;
    QList<Event> startLines() const;

    GatewayConfig m_config;
    RunOptions m_options;
    std::unique_ptr<DataAreas> m_areas;
    std::unique_ptr<SnmpAgent> m_agent;
    std::unique_ptr<Notifications> m_notifications;
    std::unique_ptr<Control> m_control;
    std::unique_ptr<CanopenNode> m_can;
    std::vector<std::unique_ptr<SimDevice>> m_devices;
    bool deviceLine(const QString &line);
    bool nmtLine(const QString &line);
    bool m_ready = false;
    QList<Event> m_held; // lines said before the ready line
};

// The settings line of the agent, the objects' lines and the warnings about
// the configuration, as the simulator says them after the ready line.
QList<Event> describeConfig(const GatewayConfig &config, int version, const QString &engineId);

} // namespace sim
