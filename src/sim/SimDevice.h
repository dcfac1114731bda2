#pragma once

#include "core/canopen/Protocol.h"
#include "core/devfiles/EdsReader.h"
#include "sim/Event.h"
#include "sim/canopen/ObjectDictionary.h"

#include <QList>
#include <QObject>
#include <memory>
#include <optional>

namespace sim {

class Bus;
class NmtSlave;
class PdoService;
class SdoServer;

// A simulated CANopen device from its EDS: the services of src/sim/canopen/
// over its object dictionary (the EDS's objects with their default values).
// NMT slave with boot-up, heartbeat (1017) and node guarding, SDO server
// (expedited and segmented), and its default PDOs: transmit PDOs on their
// event timer (18xx sub 5) or every N SYNC (transmission type 1 ... 240), or,
// event-driven without a timer, when a mapped object is set by a control
// line; receive PDOs into the mapped objects. It reads its PDO parameters at
// each boot-up. It joins the bus with a CAN device of its own.
class SimDevice : public QObject
{
    Q_OBJECT
public:
    SimDevice(const devfiles::EdsDevice &eds, int node, QObject *parent = nullptr);
    ~SimDevice() override;

    bool start(const QString &can, QString *error);
    int node() const { return m_node; }
    canopen::NmtState state() const;

    // The object's bytes; empty when it does not exist.
    QByteArray value(quint16 index, quint8 sub) const;
    // The value as a control line shows it: its bytes in hex, then the
    // number ("f4 01 (500)", negative for a signed type) or the text of a
    // visible string ("49 4f ("IO")"); a domain or octet string by its
    // bytes alone. Nothing when the object does not exist.
    std::optional<QString> shownValue(quint16 index, quint8 sub) const;
    // Stores a value as ObjectDictionary::valueFromText takes it, whatever
    // the object's access (a number that fits its type, the text of a
    // string object). False with `error` set, nothing stored, when the
    // object does not exist or the value is not one of it.
    bool set(quint16 index, quint8 sub, const QString &text, QString *error);

signals:
    void event(const sim::Event &event);

private:
    // A mapped object of a PDO: index << 16 | sub << 8 | length in bits.
    using Mapping = QList<quint32>;

    void buildPdos();
    QByteArray pack(const Mapping &mapping) const;
    void unpack(const Mapping &mapping, const QByteArray &payload);

    int m_node = 0;
    ObjectDictionary m_objects;
    std::unique_ptr<Bus> m_bus;
    std::unique_ptr<NmtSlave> m_nmt;
    std::unique_ptr<SdoServer> m_server;
    std::unique_ptr<PdoService> m_pdos;
    // Per transmit PDO: its mapping, and whether a set of a mapped object
    // sends it (event-driven, no event timer).
    QList<QPair<Mapping, bool>> m_sentOnSet;
};

// Why simulated devices (EDS file, node ID) cannot join the bus of a gateway
// with node ID `gatewayNode`: a device on the gateway's own node ID, or two
// on one node ID (two nodes would answer the same COB-IDs). Empty when they
// can.
QString deviceNodesProblem(const QList<QPair<QString, int>> &devices, int gatewayNode);

} // namespace sim
