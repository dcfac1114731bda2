/*
 * Serves SDO requests for one node: each frame on the node's receive SDO identifier is routed by
 * its command specifier, expedited requests are answered at once through ObjectAccess, and a
 * segmented upload or download keeps its state (kind, object, expected toggle, buffered bytes)
 * between segment requests. Every answer and every abort leaves through answer() on the node's
 * transmit identifier. An abort also clears the transfer state and emits a said event. A boot-up
 * of the NMT slave resets the transfer, so a segment that arrives after it is refused.
 */
#include "sim/canopen/SdoServer.h"

#include "core/canopen/Protocol.h"
#include "sim/canopen/Bus.h"
#include "sim/canopen/NmtSlave.h"
#include "sim/canopen/ObjectAccess.h"
#include "sim/canopen/SdoFrame.h"

namespace sim {

SdoServer::SdoServer(Bus &bus, const NmtSlave &nmt, ObjectAccess &objects, QObject *parent)
    : QObject(parent), m_bus(bus), m_nmt(nmt), m_objects(objects)
{
    // While the NMT slave does not serve SDO, requests are dropped here and get no answer at all,
    // not even an abort.
    m_bus.subscribe(CobRange::one(canopen::cob::sdoRx(m_nmt.node())), Bus::FrameType::Data, [this](const QCanBusFrame &f) {
        if (m_nmt.servesSdo())
            request(f.payload());
    });
    connect(&m_nmt, &NmtSlave::bootingUp, this, &SdoServer::reset);
}

void SdoServer::reset()
{
    // Only the kind and the buffer are cleared; m_index, m_sub and m_toggle keep their values
    // until the next segmented transfer sets them, which downloadSegment relies on after its own
    // reset.
    m_transfer = Transfer::Idle;
    m_data.clear();
}

void SdoServer::request(const QByteArray &p)
{
    if (p.size() != sdo::kFrameSize)
        return; // not an SDO request: ignored
    const quint8 command = quint8(p[0]);
    const quint16 index = sdo::indexOf(p);
    const quint8 sub = sdo::subOf(p);
    // Segment requests are taken only while a transfer of the matching kind is under way;
    // otherwise, like specifiers 5 to 7, they fall through to the command abort below. The
    // client's abort resets without answering.
    switch (sdo::Request(sdo::specifier(command))) {
    case sdo::Request::Abort: reset(); return;
    case sdo::Request::InitiateDownload: return initiateDownload(command, index, sub, p);
    case sdo::Request::InitiateUpload: return initiateUpload(index, sub);
    case sdo::Request::UploadSegment:
        if (m_transfer == Transfer::Upload)
            return uploadSegment(command);
        break;
    case sdo::Request::DownloadSegment:
        if (m_transfer == Transfer::Download)
            return downloadSegment(command, p);
        break;
    default: break;
    }
    // The index and sub-index come from bytes 1 to 3 of whatever frame arrived.
    abort(index, sub, canopen::sdoabort::kCommand);
}

void SdoServer::initiateDownload(quint8 command, quint16 index, quint8 sub, const QByteArray &p)
{
    // Write access is checked before any data arrives, so a segmented download to an object that
    // refuses writes aborts at the initiate step.
    if (const quint32 code = m_objects.check(index, sub, Want::Write))
        return abort(index, sub, code);
    const QByteArray done = sdo::frame(sdo::command(sdo::Answer::InitiateDownload), index, sub);
    // The byte count comes from the command byte: 0x23 takes 4 bytes, 0x2F (unused count 3) takes
    // 1, and 0x22 (no size indicated) takes all 4.
    if (command & sdo::kExpedited)
        return store(index, sub, p.mid(4, sdo::expeditedSize(command)), done);
    // A segmented download ignores the size in the initiate frame; bytes simply accumulate until
    // the last segment.
    reset();
    m_transfer = Transfer::Download;
    m_index = index;
    m_sub = sub;
    m_toggle = false;
    answer(done);
}

void SdoServer::initiateUpload(quint16 index, quint8 sub)
{
    QByteArray value;
    if (const quint32 code = m_objects.read(index, sub, &value))
        return abort(index, sub, code);
    // A 2-byte value goes out with command 0x4B: unused count 2 in bits 3-2, plus the expedited
    // and size flags.
    if (!value.isEmpty() && value.size() <= sdo::kExpeditedMax)
        return answer(sdo::expedited(quint8(sdo::Answer::InitiateUpload), index, sub, value));
    // Longer, or empty: the size first, then the segments (an empty value in
    // one last segment without data).
    reset();
    m_transfer = Transfer::Upload;
    m_index = index;
    m_sub = sub;
    m_toggle = false;
    m_data = value;
    // The size-indicated flag is set but not the expedited flag, so the four data bytes are the
    // value's length, little-endian.
    answer(sdo::frame(sdo::command(sdo::Answer::InitiateUpload, sdo::kSizeIndicated), index, sub,
                      sdo::number32(quint32(value.size()))));
}

void SdoServer::uploadSegment(quint8 command)
{
    // The first segment must carry toggle 0, and each one after that must carry the opposite bit.
    if (bool(command & sdo::kToggle) != m_toggle)
        return abort(m_index, m_sub, canopen::sdoabort::kToggle);
    // A 10-byte value goes out as 7 bytes with command 0x00, then 3 bytes with command 0x19
    // (toggle, unused 4, last). An empty value goes out as one segment with command 0x0F.
    const QByteArray part = m_data.left(sdo::kSegmentMax);
    m_data.remove(0, part.size());
    const bool last = m_data.isEmpty();
    const QByteArray f = sdo::segment(quint8(sdo::Answer::UploadSegment), m_toggle, part, last);
    m_toggle = !m_toggle;
    if (last)
        reset();
    answer(f);
}

void SdoServer::downloadSegment(quint8 command, const QByteArray &p)
{
    if (bool(command & sdo::kToggle) != m_toggle)
        return abort(m_index, m_sub, canopen::sdoabort::kToggle);
    // The data length comes from the unused count in bits 3-1: command 0x0B carries 2 bytes and is
    // the last segment.
    m_data += p.mid(1, sdo::segmentSize(command));
    const QByteArray done = sdo::downloadSegmentAnswer(m_toggle);
    m_toggle = !m_toggle;
    if (!(command & sdo::kLastSegment))
        return answer(done);
    // The buffer is copied before reset clears it; m_index and m_sub survive the reset, so store
    // still receives the right object.
    const QByteArray value = m_data;
    reset();
    store(m_index, m_sub, value, done);
}

// Writes a whole value and answers `answer`, or aborts with the object's code.
void SdoServer::store(quint16 index, quint8 sub, const QByteArray &value, const QByteArray &answer)
{
    // The confirmation is sent only after a successful write, and written is emitted after it.
    if (const quint32 code = m_objects.write(index, sub, value))
        return abort(index, sub, code);
    this->answer(answer);
    emit written(index, sub);
}

void SdoServer::abort(quint16 index, quint8 sub, quint32 code)
{
    answer(sdo::abort(index, sub, code));
    reset();
    const QString codeText = QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0'));
    emit said(makeEvent(simlink::EventKind::SdoAbort,
                         QStringLiteral("sdo abort server %1sub%2").arg(index, 4, 16, QLatin1Char('0')).arg(sub)
                             + QStringLiteral(" code=") + codeText,
                         {{simlink::key::kSide, QStringLiteral("server")},
                          {simlink::key::kIndex, int(index)},
                          {simlink::key::kSub, int(sub)},
                          {simlink::key::kCode, codeText}}));
}

void SdoServer::answer(const QByteArray &frame)
{
    m_bus.send(canopen::cob::sdoTx(m_nmt.node()), frame);
}

} // namespace sim
