#pragma once

#include "sim/Endpoint.h"
#include "sim/Event.h"
#include "sim/GatewayConfig.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>

class QSocketNotifier;

namespace sim {

class DataAreas;

// The gateway's SNMP agent: Net-SNMP's agent library in this process, run
// from Qt's event loop. It serves the MIB's tree over the data areas, with
// each object's community (SNMP v1 or v2c) or the one SNMPv3 user of the
// communication parameters, and sends the notifications to one address.
//
// Net-SNMP keeps its state in the process: one agent per process, started
// once.
class SnmpAgent : public QObject
{
    Q_OBJECT
public:
    SnmpAgent(const GatewayConfig &config, DataAreas &areas, QObject *parent = nullptr);
    ~SnmpAgent() override;

    // Listens on `listen` (UDP) and sends notifications to `traps`. False
    // with `error` set when the port cannot be opened or the settings cannot
    // be served.
    bool start(const Endpoint &listen, const Endpoint &traps, QString *error);

    // The SNMP version served: 1, 2 (v2c) or 3.
    int version() const;
    // The agent's SNMPv3 engine ID (hex), which a receiver of v3
    // notifications needs for the user.
    QString engineIdHex() const;

    // Sends notification trapval<k> of read object k (from 1) with the
    // object's value. `reason` ("change", "timer", "command") goes into the
    // event line. False with `error` set when it could not be sent.
    bool sendNotification(int k, const QString &reason, QString *error = nullptr);

    struct Private;

signals:
    void event(const sim::Event &event);

private:
    void pump();
    void readSocket(int fd);
    void onTimeout();

    const GatewayConfig &m_config;
    DataAreas &m_areas;
    std::unique_ptr<Private> d;
    QHash<int, QSocketNotifier *> m_notifiers;
    QTimer m_timer;
};

} // namespace sim
