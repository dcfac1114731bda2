#pragma once

#include "core/devfiles/EdsReader.h"
#include "sim/CanopenNode.h"
#include "sim/Event.h"

#include <QMap>
#include <QObject>
#include <QTimer>
#include <memory>

class QCanBusDevice;

namespace sim {

// A simulated CANopen device from its EDS: its object dictionary with the
// default values, an SDO server (expedited and segmented), boot-up, NMT and
// heartbeat (1017), and its default PDOs: transmit PDOs on their event timer
// (18xx sub 5) or every N SYNC (transmission type 1 ... 240), receive PDOs
// into the mapped objects. It joins the bus with a CAN device of its own.
class SimDevice : public QObject
{
    Q_OBJECT
public:
    SimDevice(const devfiles::EdsDevice &eds, int node, QObject *parent = nullptr);
    ~SimDevice() override;

    bool start(const QString &can, QString *error);
    int node() const { return m_node; }
    NmtState state() const { return m_state; }

    // The object's bytes; empty when it does not exist.
    QByteArray value(quint16 index, quint8 sub) const;
    // Stores a number (little-endian, the object's size) or, for a string
    // object, the text. False with `error` set when the object does not exist.
    bool set(quint16 index, quint8 sub, const QString &text, QString *error);

signals:
    void event(const sim::Event &event);

private:
    struct Object
    {
        devfiles::EdsVariable var;
        QByteArray value;
    };
    struct Pdo
    {
        quint32 cobId = 0;
        int type = 255;
        QList<quint32> mapping; // index << 16 | sub << 8 | bits
        int syncs = 0;
        QTimer *timer = nullptr;
    };

    void send(quint32 id, const QByteArray &payload);
    void receive();
    void bootUp();
    void setState(NmtState state);
    void sdo(const QByteArray &p);
    void abort(quint16 index, quint8 sub, quint32 code);
    void buildPdos();
    quint32 number(quint16 index, quint8 sub) const;
    void transmit(const Pdo &pdo);

    QMap<quint32, Object> m_objects; // index << 8 | sub
    int m_node = 0;
    std::unique_ptr<QCanBusDevice> m_device;
    NmtState m_state = NmtState::Initialising;
    QTimer m_heartbeat;
    QList<Pdo> m_tpdos, m_rpdos;
    // A segmented transfer in progress.
    bool m_upload = false, m_download = false, m_toggle = false;
    quint16 m_index = 0;
    quint8 m_sub = 0;
    QByteArray m_data;
};

} // namespace sim
