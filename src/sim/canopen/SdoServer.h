#pragma once

#include "sim/Event.h"

#include <QByteArray>
#include <QObject>

namespace sim {

class Bus;
class NmtSlave;
class ObjectAccess;

// A node's SDO server (requests on 600 + node, answers on 580 + node), one
// transfer at a time, over an object access: it reaches the node's data only
// through `objects` and passes their abort codes on as they are. Values of 1 to
// 4 bytes are uploaded expedited, every other (longer or empty) in segments
// after an initiate answer that gives the size; downloads are taken expedited
// or segmented, and a value is written once it is whole. Its own aborts: a
// toggle bit that is not the one due (05030000), a request that is no valid
// next step of the transfer (05040001). An abort from the client ends the
// transfer without an answer; a request of another length than 8 is ignored.
// Served in pre-operational and operational.
class SdoServer : public QObject
{
    Q_OBJECT
public:
    SdoServer(Bus &bus, const NmtSlave &nmt, ObjectAccess &objects, QObject *parent = nullptr);

    // Ends a transfer in progress without a word (a boot-up).
    void reset();

signals:
    // "sdo abort server 2200sub0 code=06020000" for each abort it sends.
    void said(const sim::Event &event);
    // A download wrote the object.
    void written(quint16 index, quint8 sub);

private:
    enum class Transfer { Idle, Upload, Download };

    void request(const QByteArray &payload);
    void initiateDownload(quint8 command, quint16 index, quint8 sub, const QByteArray &payload);
    void initiateUpload(quint16 index, quint8 sub);
    void uploadSegment(quint8 command);
    void downloadSegment(quint8 command, const QByteArray &payload);
    void store(quint16 index, quint8 sub, const QByteArray &value, const QByteArray &answer);
    void abort(quint16 index, quint8 sub, quint32 code);
    void answer(const QByteArray &frame);

    Bus &m_bus;
    const NmtSlave &m_nmt;
    ObjectAccess &m_objects;

    Transfer m_transfer = Transfer::Idle;
    quint16 m_index = 0;
    quint8 m_sub = 0;
    bool m_toggle = false; // the toggle bit the next segment must carry
    QByteArray m_data;     // what is left to send, or what came so far
};

} // namespace sim
