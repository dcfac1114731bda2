#pragma once

#include "core/params/SnmpCredentials.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QThread;

namespace online {

// One GET or SET of a single object. A SET's value is a decimal number for
// an integer object, else the text's bytes (Latin-1).
struct SnmpRequest
{
    int tag = 0; // given back with the reply
    QString address; // ADDR:PORT (UDP)
    params::SnmpCredentials who;
    QString oid; // dotted: .1.3.6...
    bool set = false;
    bool integer = true;
    QString value;
    int timeoutMs = 1000;
};

struct SnmpReply
{
    int tag = 0;
    bool set = false;
    QString asked; // a SET's value
    bool ok = false;
    QString value; // what a manager shows: a number, or a text, or hex bytes
    QString error; // the library's or the agent's reason
};

// One request, answered synchronously through Net-SNMP's library (one
// retry). SNMPv3 settings that make no user (see
// params::SnmpCredentials::v3Problem) are refused before anything is sent.
SnmpReply snmpExchange(const SnmpRequest &request);

// Requests answered one after the other on a thread of their own, so that an
// agent that does not answer never holds up the window. Replies come back
// through answered(), on the thread of this object, in the order asked.
class SnmpClient : public QObject
{
    Q_OBJECT
public:
    explicit SnmpClient(QObject *parent = nullptr);
    ~SnmpClient() override; // waits for the request under way

    void request(const SnmpRequest &request);
    // Requests asked and not yet answered.
    int pending() const { return m_pending; }

signals:
    void answered(const SnmpReply &reply);

private:
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;
    int m_pending = 0;
};

} // namespace online
