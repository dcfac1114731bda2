/*
 * Sends SNMP notifications for the read objects through the agent. The constructor records each
 * read object's current value and listens to DataAreas::changed. start() creates one repeating
 * timer for each on-timer object with a non-zero period, and command() sends one on request. When
 * a timer or change send fails, the error becomes a warning event emitted on the agent.
 */
#include "sim/Notifications.h"

#include "sim/SnmpAgent.h"

namespace sim {

Notifications::Notifications(const GatewayConfig &config, DataAreas &areas, SnmpAgent &agent, QObject *parent)
    : QObject(parent), m_config(config), m_areas(areas), m_agent(agent)
{
    // m_last is filled in readObjects order before the connection is made, so index i matches
    // object i and the first change compares against the values at construction.
    for (const SnmpObject &o : m_config.readObjects)
        m_last.append(readValue(m_areas, o));
    connect(&m_areas, &DataAreas::changed, this, [this](Area area, int, int) { areaChanged(area); });
}

void Notifications::start()
{
    for (const SnmpObject &o : m_config.readObjects) {
        if (!o.onTimer || o.periodMs == 0)
            continue;
        auto timer = std::make_unique<QTimer>();
        // QTimer takes milliseconds as an int, so longer periods are clamped to INT_MAX.
        timer->setInterval(int(qMin<quint32>(o.periodMs, 0x7FFFFFFF)));
        timer->setTimerType(Qt::PreciseTimer);
        const int k = o.number;
        connect(timer.get(), &QTimer::timeout, this, [this, k] {
            QString error;
            if (!m_agent.sendNotification(k, QString(simlink::value::kTimer), &error))
                emit m_agent.event(makeWarning(error));
        });
        timer->start();
        m_timers.push_back(std::move(timer));
    }
}

bool Notifications::command(int k, QString *error)
{
    return m_agent.sendNotification(k, QString(simlink::value::kCommand), error);
}

void Notifications::areaChanged(Area area)
{
    if (area != Area::Output)
        return;
    // Any output change, even one that misses every object, re-reads every read object. The stored
    // value is updated for objects without the change flag too, and only flagged objects send.
    for (qsizetype i = 0; i < m_config.readObjects.size(); ++i) {
        const SnmpObject &o = m_config.readObjects[i];
        const SnmpValue now = readValue(m_areas, o);
        if (now == m_last[i])
            continue;
        m_last[i] = now;
        if (!o.onChange)
            continue;
        QString error;
        if (!m_agent.sendNotification(o.number, QString(simlink::value::kChange), &error))
            emit m_agent.event(makeWarning(error));
    }
}

} // namespace sim
