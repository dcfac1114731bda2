/*
 * Simulates the gateway as one CANopen node. The constructor builds the bus, the object dictionary
 * over the data areas, the NMT slave and master, the SDO server and client, triggered SDO and the
 * PDO service, and routes each service's said signal to event. start() then opens the bus and
 * boots the NMT slave. After that, frames enter through receiveFrame, and each change of the input
 * area drives triggered SDO and, when operational, transmit PDOs and SDO client writes.
 */
#include "sim/CanopenNode.h"

#include "sim/canopen/Bus.h"
#include "sim/canopen/EntryBytes.h"
#include "sim/canopen/GatewayObjects.h"
#include "sim/canopen/NmtMaster.h"
#include "sim/canopen/NmtSlave.h"
#include "sim/canopen/Pdo.h"
#include "sim/canopen/SdoClient.h"
#include "sim/canopen/SdoServer.h"
#include "sim/canopen/TriggeredSdo.h"

namespace sim {

namespace {

// The longest PDO period in milliseconds (one day); longer entry times are clamped to it.
constexpr quint32 kLongestMs = 86400000;

} // namespace

CanopenNode::CanopenNode(const GatewayConfig &config, DataAreas &areas, QObject *parent)
    : QObject(parent), m_config(config), m_areas(areas), m_node(config.nodeId() & 0x7F)
{
    // The compiled flags choose whether the node starts Operational or waits in Pre-operational
    // for a start command.
    const auto startState = (config.record.canopenFlags & compiler::kFlagSetOperational) ? canopen::NmtState::Operational
                                                                                         : canopen::NmtState::PreOperational;
    // Each service is built on those created before it (bus, dictionary, NMT slave), so this order
    // is required.
    m_bus = std::make_unique<Bus>();
    m_objects = std::make_unique<GatewayObjects>(config, areas);
    m_nmt = std::make_unique<NmtSlave>(*m_bus, *m_objects, m_node, NmtSlave::Voice::Gateway, startState);
    m_server = std::make_unique<SdoServer>(*m_bus, *m_nmt, *m_objects);
    m_client = std::make_unique<SdoClient>(config, areas, *m_bus, *m_nmt);
    m_triggered = std::make_unique<TriggeredSdo>(config, areas, *m_client, *m_nmt);
    m_master = std::make_unique<NmtMaster>(config, *m_bus, *m_nmt);
    m_pdos = std::make_unique<PdoService>(*m_bus, *m_nmt);
    buildPdos();
    if (config.record.canopenFlags & compiler::kFlagSyncEnable)
        m_pdos->setSyncProducer(int(qMax<quint32>(config.record.syncTime / 1000, 1)));

    connect(m_bus.get(), &Bus::said, this, &CanopenNode::event);
    connect(m_nmt.get(), &NmtSlave::said, this, &CanopenNode::event);
    connect(m_server.get(), &SdoServer::said, this, &CanopenNode::event);
    connect(m_client.get(), &SdoClient::said, this, &CanopenNode::event);
    connect(m_triggered.get(), &TriggeredSdo::said, this, &CanopenNode::event);
    connect(m_master.get(), &NmtMaster::said, this, &CanopenNode::event);
    connect(m_pdos.get(), &PdoService::said, this, &CanopenNode::event);
    // A value the SDO server writes into the dictionary is also passed to the NMT slave.
    connect(m_server.get(), &SdoServer::written, m_nmt.get(), &NmtSlave::objectWritten);
    connect(&m_areas, &DataAreas::changed, this, &CanopenNode::areaChanged);
}

CanopenNode::~CanopenNode() = default;

// The PDO tables: a receive PDO's bytes go to its addresses in the output
// area, a transmit PDO's come from its addresses in the input area.
void CanopenNode::buildPdos()
{
    // Uses the compiled access count but never more than the table holds: a count of 5 with 3
    // entries gives 3 PDOs.
    const auto &t = m_config.canopen;
    const auto count = [&](compiler::AccessTableId id, size_t size) {
        return qMin<size_t>(m_config.record.accessCounts[size_t(id)], size);
    };
    QList<TransmitPdo> transmit;
    for (size_t i = 0; i < count(compiler::TransmitPdo, t.transmitPdo.size()); ++i) {
        const compiler::AccessEntry *e = &t.transmitPdo[i];
        TransmitPdo pdo;
        pdo.cobId = pdoCobId(*e, m_node);
        // A sync PDO is sent every syncEvery SYNC messages; otherwise the entry's time is its
        // period, capped at kLongestMs.
        if (e->mode & compiler::kModeSync)
            pdo.syncEvery = int(qMax<quint32>(e->time, 1)); // NumSync 0 counts as 1
        else
            pdo.periodMs = int(qMin(e->time, kLongestMs));
        // The lambdas keep a pointer into m_config's table and read the input area only when the
        // PDO is sent.
        pdo.bytes = [this, e] { return gatherEntry(m_areas, Area::Input, *e, EntryKind::Pdo); };
        transmit.append(pdo);
    }
    QList<ReceivePdo> receive;
    for (size_t i = 0; i < count(compiler::ReceivePdo, t.receivePdo.size()); ++i) {
        const compiler::AccessEntry *e = &t.receivePdo[i];
        ReceivePdo pdo;
        pdo.cobId = pdoCobId(*e, m_node);
        // The entry's byteCount becomes the PDO's minLength, and its time becomes the receive
        // timeout.
        pdo.minLength = e->byteCount;
        pdo.timeoutMs = e->time;
        pdo.take = [this, e](const QByteArray &p) { scatterEntry(m_areas, Area::Output, *e, EntryKind::Pdo, p); };
        receive.append(pdo);
    }
    m_pdos->setPdos(transmit, receive);
}

bool CanopenNode::start(const QString &can, QString *error)
{
    // An ID outside 1-127 is refused here, before the bus is touched, and the message shows the ID
    // as configured.
    if (!canopen::validNode(m_node)) {
        *error = QStringLiteral("the gateway's node ID %1 is not 1-127: no CANopen node (--can none runs it off the bus)")
                     .arg(m_config.nodeId());
        return false;
    }
    // Each open failure gets its own message, and every failure returns false without booting the
    // node.
    const Bus::Opened opened = m_bus->open(can, m_config.record.canBitRate);
    switch (opened.failure) {
    case Bus::Failure::None: break;
    case Bus::Failure::NoSocketCan:
        *error = QStringLiteral("--can %1: this machine's kernel has no SocketCAN (a CAN socket cannot be opened: "
                                "address family not supported); use virtualcan:can0")
                     .arg(can);
        return false;
    case Bus::Failure::NoPlugin:
        *error = QStringLiteral("--can %1: %2").arg(can, opened.reason.isEmpty() ? QStringLiteral("no such plugin") : opened.reason);
        return false;
    case Bus::Failure::NotOpened: *error = QStringLiteral("--can %1: %2").arg(can, opened.reason); return false;
    case Bus::Failure::NotConnected:
        *error = QStringLiteral("--can %1: cannot connect: %2").arg(can, opened.reason);
        return false;
    }
    // Bus failures after a successful start only become warnings; the node keeps running.
    connect(m_bus.get(), &Bus::failed, this, [this](const QString &why) {
        emit event(makeWarning(QStringLiteral("CAN bus: %1").arg(why)));
    });
    // Warnings about triggered SDO and left-out objects go out once the bus is open and before
    // boot-up.
    m_triggered->sayWhetherOff();
    for (const QString &why : m_objects->leftOut())
        emit event(makeWarning(why));
    m_nmt->bootUp();
    return true;
}

void CanopenNode::startNetwork()
{
    m_master->startNetwork();
}

void CanopenNode::setTrace(bool on)
{
    m_bus->setTrace(on);
}

canopen::NmtState CanopenNode::state() const
{
    return m_nmt->state();
}

void CanopenNode::receiveFrame(const QCanBusFrame &frame)
{
    m_bus->dispatch(frame);
}

void CanopenNode::commandNetwork(canopen::NmtCommand command, int node)
{
    // An NMT command frame: byte 0 is the command and byte 1 the target node, where 0 addresses
    // all nodes.
    QByteArray payload(2, '\0');
    payload[0] = char(command);
    payload[1] = char(node);
    m_bus->send(canopen::cob::kNmt, payload);
    // The bus does not bring a frame back to its sender.
    m_bus->dispatch(QCanBusFrame(canopen::cob::kNmt, payload));
}

// A change in the input area: the trigger of triggered SDO, then (when
// operational) transmit PDOs and SDO client writes with On Change.
void CanopenNode::areaChanged(Area area, int offset, int count)
{
    // Only the input area feeds triggered SDO, PDOs and the SDO client; changes to the output area
    // are ignored.
    if (area != Area::Input)
        return;
    // Triggered SDO sees every input change, whatever the NMT state.
    m_triggered->inputChanged(offset, count);
    if (m_nmt->state() != canopen::NmtState::Operational)
        return;
    // Transmit PDO k is entry k of the table (buildPdos).
    const auto &t = m_config.canopen.transmitPdo;
    for (int k = 0; k < m_pdos->transmitCount(); ++k) {
        const compiler::AccessEntry &e = t[size_t(k)];
        // Only On Change PDOs that are not sync-driven and whose mapped bytes overlap the changed
        // range are offered to transmitIfChanged.
        if ((e.mode & compiler::kModeOnChange) && !(e.mode & compiler::kModeSync) && entryTouches(e, EntryKind::Pdo, offset, count))
            m_pdos->transmitIfChanged(k);
    }
    // The SDO client sees the change only after the operational check above.
    m_client->inputChanged(offset, count);
}

} // namespace sim
