#pragma once

#include "sim/DataAreas.h"
#include "sim/GatewayConfig.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

namespace sim {

class SnmpAgent;

// When the read objects' notifications go out:
// - on change: each time the output area changes, every read object with the
//   flag whose value now differs from its value before is sent, at once;
// - cyclically: every period of the object, the first one period after start;
// - on command: when asked (the control line "trap K"), for any read object.
class Notifications : public QObject
{
    Q_OBJECT
public:
    Notifications(const GatewayConfig &config, DataAreas &areas, SnmpAgent &agent, QObject *parent = nullptr);

    // Starts the cyclic timers.
    void start();
    // The on-command notification of read object k. False with `error` set
    // when there is no such object or it could not be sent.
    bool command(int k, QString *error);

private:
    void areaChanged(Area area);

    const GatewayConfig &m_config;
    DataAreas &m_areas;
    SnmpAgent &m_agent;
    QList<SnmpValue> m_last; // per read object
    std::vector<std::unique_ptr<QTimer>> m_timers;
};

} // namespace sim
