#pragma once

#include "sim/DataAreas.h"
#include "sim/Event.h"
#include "sim/GatewayConfig.h"

#include <QObject>

namespace sim {

class NmtSlave;
class SdoClient;
struct SdoJob;

// Triggered SDO: one SDO client transfer of the manager's choosing, steered
// through two blocks of the data areas. The request block (10 bytes in the
// input area): the trigger, the remote node ID, the SDO request frame as it
// goes on the bus. The answer block (5 bytes in the output area): the status
// (the trigger's low seven bits, bit 7 set when the transfer failed), then the
// uploaded bytes or the abort code, written in one piece. A change of the
// trigger byte starts a transfer; only expedited uploads and downloads to
// nodes 1-127 are sent, and only when the node is operational. Off unless the
// option is on and both blocks fit in their areas.
class TriggeredSdo : public QObject
{
    Q_OBJECT
public:
    TriggeredSdo(const GatewayConfig &config, DataAreas &areas, SdoClient &client, const NmtSlave &nmt,
                 QObject *parent = nullptr);

    bool isOn() const { return m_requestAt >= 0; }
    // A warning when the option is on but a block does not fit.
    void sayWhetherOff();
    // Bytes of the input area changed: the trigger may have.
    void inputChanged(int offset, int count);

signals:
    // "tsdo trigger=02 node=7 2000sub1 upload ok data=f4 01 00 00", ...
    void said(const sim::Event &event);

private:
    void triggerChanged();
    void answer(const SdoJob &job, bool ok, const QByteArray &bytes);

    const GatewayConfig &m_config;
    DataAreas &m_areas;
    SdoClient &m_client;
    const NmtSlave &m_nmt;
    int m_requestAt = -1; // request block in the input area; -1: off
    int m_answerAt = -1;  // answer block in the output area
    quint8 m_lastTrigger = 0;
};

} // namespace sim
