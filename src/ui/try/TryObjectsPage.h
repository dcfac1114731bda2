#pragma once

#include "core/params/SnmpCredentials.h"
#include "core/simlink/Events.h"
#include "online/snmp/SnmpClient.h"

#include <QByteArray>
#include <QList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QTableWidget;
class QTableWidgetItem;
class StringTable;

// The Try window's SNMP page: each object the simulator serves (its object
// lines), the value a manager gets (an SNMP GET through Net-SNMP's library
// every kPollInterval ms, with the agent's credentials) and its last
// notification. A value typed into a write object's Value cell goes out as
// an SNMP SET; the line under the table says how the agent took it.
//
// The agent's version, SNMPv3 user, level and protocols come from the
// simulator's settings line; it never says a pass phrase, so those come from
// the project (reset()).
class TryObjectsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPollInterval = 1000;
    // Columns of the objects table.
    enum Column { ObjNumber, ObjDescription, ObjCommunity, ObjOid, ObjValue, ObjNotification, ObjColumns };

    TryObjectsPage(const StringTable &strings, QWidget *parent);

    void Set_Lang();

    // A new run: no objects; `project` gives the SNMPv3 pass phrases.
    void reset(const params::SnmpCredentials &project);
    // The agent's settings, an object, a notification sent: false for any
    // other line.
    bool handleEvent(const simlink::Line &line);
    // The simulation runs with its agent at `agent` (ADDR:PORT): the values
    // are read from now on, and SETs go there. Off: reading stops.
    void setRunning(bool running, const QString &agent = {});

    QTableWidget *table() const { return m_objects; }
    QString lastSetAnswer() const;
    // Sends `value` to the object of a row as an SNMP SET, as a manager does.
    void setObjectValue(int row, const QString &value);

signals:
    void objectsRead();
    // A SET was answered: the text under the table.
    void setAnswered(const QString &text);

private:
    struct Object
    {
        bool write = false;
        int number = 0;
        QString oid;
        QByteArray community;
        bool integer = true;
    };

    void addObject(const QJsonObject &json);
    void showNotification(const QJsonObject &json);
    online::SnmpRequest request(int row) const;
    void poll();
    void onEdited(QTableWidgetItem *item);
    void onReply(const online::SnmpReply &reply);
    QString rowName(int row) const; // "Read 1", "Write 2"

    const StringTable &m_strings;
    params::SnmpCredentials m_project; // the pass phrases
    params::SnmpCredentials m_agent;   // as the simulator says
    QString m_address;
    QList<Object> m_list;
    QTimer m_poll;
    bool m_running = false;
    bool m_filling = false;
    static constexpr int kTagsPerRun = 100000; // a request's tag: run * kTagsPerRun + row
    int m_generation = 0;
    int m_lastSetRow = -1;
    bool m_lastSetOk = false;
    QString m_lastSetValue;
    QString m_lastSetReason;
    online::SnmpClient m_client;

    QLabel *m_hint = nullptr;
    QTableWidget *m_objects = nullptr;
    QLabel *m_setAnswer = nullptr;
};
