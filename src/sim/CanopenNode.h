#pragma once

#include "core/canopen/Protocol.h"
#include "sim/DataAreas.h"
#include "sim/Event.h"
#include "sim/GatewayConfig.h"

#include <QCanBusFrame>
#include <QObject>
#include <memory>

namespace sim {

class Bus;
class GatewayObjects;
class NmtMaster;
class NmtSlave;
class PdoService;
class SdoClient;
class SdoServer;
class TriggeredSdo;

// The gateway's CANopen node: the services of src/sim/canopen/ over the
// gateway's objects (GatewayObjects: the SDO server tables in the data areas
// and its communication objects). NMT slave with boot-up and heartbeat, SDO
// server, receive and transmit PDOs over the PDO tables with SYNC, SDO client
// over the SDO client tables with triggered SDO, node guarding of the guarded
// nodes and the restart of devices. Every reading of behaviour the tables
// leave open is stated once in the README section "Trying a configuration".
class CanopenNode : public QObject
{
    Q_OBJECT
public:
    CanopenNode(const GatewayConfig &config, DataAreas &areas, QObject *parent = nullptr);
    ~CanopenNode() override;

    // Opens PLUGIN:INTERFACE and waits (up to 5 s) until the device is
    // connected; then sends the boot-up and starts its timers. False with
    // `error` set when the bus cannot be opened.
    bool start(const QString &can, QString *error);

    // With Network Start on: after the start-up delay, NMT reset of the
    // devices to restart (when that option is on), then NMT start of all
    // nodes, this one included. Call once every device on the bus is up.
    void startNetwork();

    void setTrace(bool on);
    canopen::NmtState state() const;

    // Takes one frame as if it came from the bus; the bus's frames come this
    // way. Without start() there is no bus: what the node answers is dropped
    // (the fuzz target drives the node so).
    void receiveFrame(const QCanBusFrame &frame);

    // Sends an NMT command to `node` (0: all nodes) as a master on the bus
    // would, and takes it itself when it names this node or all.
    void commandNetwork(canopen::NmtCommand command, int node);

signals:
    void event(const sim::Event &event);

private:
    void buildPdos();
    void areaChanged(Area area, int offset, int count);

    const GatewayConfig &m_config;
    DataAreas &m_areas;
    int m_node = 0;
    // In the order their COB-IDs are looked up: the first service that takes a
    // COB-ID gets its frames.
    std::unique_ptr<Bus> m_bus;
    std::unique_ptr<GatewayObjects> m_objects;
    std::unique_ptr<NmtSlave> m_nmt;
    std::unique_ptr<SdoServer> m_server;
    std::unique_ptr<SdoClient> m_client;
    std::unique_ptr<TriggeredSdo> m_triggered;
    std::unique_ptr<NmtMaster> m_master;
    std::unique_ptr<PdoService> m_pdos;
};

} // namespace sim
