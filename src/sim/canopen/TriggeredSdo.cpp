/*
 * Turns the request block in the input area into SDO client jobs and writes their results to the
 * answer block in the output area. The constructor places both blocks only when the option flag is
 * set and each block fits. inputChanged watches for writes that touch the trigger byte, and
 * triggerChanged checks the request, then either queues it on the SdoClient or answers at once.
 * The client's triggeredDone signal is routed to answer(). m_lastTrigger is the shared state: only
 * a value different from the last one starts a transfer.
 */
#include "sim/canopen/TriggeredSdo.h"

#include "sim/canopen/NmtSlave.h"
#include "sim/canopen/SdoClient.h"
#include "sim/canopen/SdoFrame.h"

namespace sim {

namespace {

// The request block: trigger, node ID, the SDO request frame's eight bytes.
constexpr int kRequestSize = 10;
// The answer block: status, four data bytes.
constexpr int kAnswerSize = 5;
constexpr quint8 kFailed = 0x80;

QString hex(quint32 v, int width)
{
    return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0'));
}

} // namespace

TriggeredSdo::TriggeredSdo(const GatewayConfig &config, DataAreas &areas, SdoClient &client, const NmtSlave &nmt,
                           QObject *parent)
    : QObject(parent), m_config(config), m_areas(areas), m_client(client), m_nmt(nmt)
{
    if (config.record.canopenFlags & compiler::kFlagTriggeredSdo) {
        const quint32 in = config.record.triggeredSdoInput;
        const quint32 out = config.record.triggeredSdoOutput;
        // Each offset is bounded by its area size first, then the room left after it is compared
        // with the block size. With a 16-byte input area, input offset 6 leaves 10 bytes and fits;
        // offset 7 leaves 9 and keeps the option off.
        if (in <= quint32(m_areas.size(Area::Input)) && m_areas.size(Area::Input) - int(in) >= kRequestSize
            && out <= quint32(m_areas.size(Area::Output)) && m_areas.size(Area::Output) - int(out) >= kAnswerSize) {
            m_requestAt = int(in);
            m_answerAt = int(out);
            // The trigger byte present at start-up counts as already seen, so only a later change
            // starts a transfer.
            m_lastTrigger = quint8(m_areas.read(Area::Input, m_requestAt, 1).at(0));
        }
    }
    connect(&m_client, &SdoClient::triggeredDone, this, &TriggeredSdo::answer);
}

void TriggeredSdo::sayWhetherOff()
{
    if (!(m_config.record.canopenFlags & compiler::kFlagTriggeredSdo) || isOn())
        return;
    emit said(makeWarning(QStringLiteral("triggered SDO: the request block at input address %1 (10 bytes) or the "
                                          "answer block at output address %2 (5 bytes) does not fit in its data "
                                          "area; triggered SDO is off")
                               .arg(m_config.record.triggeredSdoInput)
                               .arg(m_config.record.triggeredSdoOutput)));
}

void TriggeredSdo::inputChanged(int offset, int count)
{
    // Only a write whose range [offset, offset + count) covers the trigger byte is examined;
    // changing the node or frame bytes alone starts nothing.
    if (isOn() && m_requestAt >= offset && m_requestAt < offset + count)
        triggerChanged();
}

// The request block becomes one transfer of the SDO client, or is answered as
// failed at once when it cannot be one.
void TriggeredSdo::triggerChanged()
{
    const QByteArray block = m_areas.read(Area::Input, m_requestAt, kRequestSize);
    const quint8 trigger = quint8(block[0]);
    if (trigger == m_lastTrigger)
        return;
    // The trigger is recorded even when the request is refused below, so a retry needs yet another
    // trigger value.
    m_lastTrigger = trigger;
    SdoJob job;
    job.triggered = true;
    job.trigger = trigger;
    job.node = quint8(block[1]);
    job.request = block.mid(2, sdo::kFrameSize);
    const quint8 command = quint8(job.request[0]);
    job.index = sdo::indexOf(job.request);
    job.sub = sdo::subOf(job.request);
    // An upload must have the command byte exactly 0x40. A download needs specifier 1, the
    // expedited bit set and bit 4 clear: 0x23 and 0x2F pass, while 0x21 (segmented) is refused.
    const bool upload = command == sdo::command(sdo::Request::InitiateUpload);
    const bool download = sdo::specifier(command) == quint8(sdo::Request::InitiateDownload) && (command & sdo::kExpedited)
                          && !(command & sdo::kToggle);
    job.write = download;
    quint32 refused = 0;
    // The NMT state is checked first, so a request made outside operational gets the device-state
    // code even when it is also malformed.
    if (m_nmt.state() != canopen::NmtState::Operational)
        refused = canopen::sdoabort::kDeviceState;
    else if (!canopen::validNode(job.node) || (!upload && !download))
        refused = canopen::sdoabort::kCommand;
    // A refusal is answered at once and never reaches the client; the code goes into the data
    // bytes, little-endian.
    if (refused)
        return answer(job, false, sdo::number32(refused));
    m_client.queue(job);
}

// The answer block, written in one piece.
void TriggeredSdo::answer(const SdoJob &job, bool ok, const QByteArray &bytes)
{
    QByteArray block(kAnswerSize, '\0');
    // Trigger 0x82 gives status 0x02 on success and 0x82 on failure, so the trigger's own bit 7 is
    // not carried back.
    block[0] = char((job.trigger & 0x7F) | (ok ? 0 : kFailed));
    // Fewer than four bytes leave the rest zero, so a download's empty result gives four zero data
    // bytes.
    for (int i = 0; i < qMin<int>(4, int(bytes.size())); ++i)
        block[1 + i] = bytes[i];
    m_areas.write(Area::Output, m_answerAt, block);
    const QString object = QStringLiteral("%1sub%2").arg(hex(job.index, 4)).arg(job.sub);
    const QString data = QString::fromLatin1(block.mid(1).toHex(' '));
    QString text = QStringLiteral("tsdo trigger=%1 node=%2 %3 %4 ")
                       .arg(hex(job.trigger, 2))
                       .arg(job.node)
                       .arg(object, job.write ? QStringLiteral("download") : QStringLiteral("upload"));
    if (!ok)
        text += QStringLiteral("failed code=%1").arg(hex(qFromLittleEndian<quint32>(block.constData() + 1), 8));
    else if (job.write)
        text += QStringLiteral("ok");
    else
        text += QStringLiteral("ok data=%1").arg(data);
    emit said(makeEvent(simlink::EventKind::Tsdo, text,
                         {{simlink::key::kTrigger, int(job.trigger)},
                          {simlink::key::kNode, int(job.node)},
                          {simlink::key::kIndex, int(job.index)},
                          {simlink::key::kSub, int(job.sub)},
                          {simlink::key::kWrite, job.write},
                          {simlink::key::kOk, ok},
                          {simlink::key::kData, data}}));
}

} // namespace sim
