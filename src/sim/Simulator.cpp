#include "sim/Simulator.h"

#include "core/devfiles/MibOids.h"
#include "sim/CanopenNode.h"
#include "sim/Notifications.h"
#include "sim/SimDevice.h"
#include "sim/SnmpAgent.h"

#include <QJsonArray>

namespace sim {

namespace {

QString versionName(int version)
{
    return version == 1 ? QStringLiteral("v1") : version == 2 ? QStringLiteral("v2c") : QStringLiteral("v3");
}

QString levelName(params::SecurityLevel level)
{
    switch (level) {
    case params::SecurityLevel::NoAuthNoPriv: return QStringLiteral("noAuthNoPriv");
    case params::SecurityLevel::AuthNoPriv: return QStringLiteral("authNoPriv");
    case params::SecurityLevel::AuthPriv: return QStringLiteral("authPriv");
    }
    return {};
}

QString ipText(quint32 a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg(a >> 16 & 0xFF).arg(a >> 8 & 0xFF).arg(a & 0xFF);
}

Event agentLine(const GatewayConfig &config, int version, const QString &engineId)
{
    const params::CommParams &c = config.comm;
    QString text = QStringLiteral("snmp %1").arg(versionName(version));
    QJsonObject f{{QStringLiteral("version"), versionName(version)},
                  {QStringLiteral("settings"), config.commDefaults ? QStringLiteral("defaults") : QStringLiteral("project")},
                  {QStringLiteral("station"), config.stationName()},
                  {QStringLiteral("engine"), engineId},
                  {QStringLiteral("gatewayPort"), c.snmpPort},
                  {QStringLiteral("gatewayTrapPort"), c.trapPort}};
    if (version == 3) {
        const QString level = levelName(c.securityLevel);
        text += QStringLiteral(" user=%1 level=%2").arg(c.user, level);
        f.insert(QStringLiteral("user"), c.user);
        f.insert(QStringLiteral("level"), level);
        if (c.securityLevel != params::SecurityLevel::NoAuthNoPriv) {
            text += QStringLiteral(" auth=") + params::authModeText(c.authMode);
            f.insert(QStringLiteral("auth"), params::authModeText(c.authMode));
        }
        if (c.securityLevel == params::SecurityLevel::AuthPriv) {
            text += QStringLiteral(" priv=") + params::privacyModeText(c.privacyMode);
            f.insert(QStringLiteral("priv"), params::privacyModeText(c.privacyMode));
        }
    }
    text += QStringLiteral(" engine=%1 station=%2 settings=%3 gateway-ports=%4/%5 (shown, not used)")
                .arg(engineId, config.stationName(),
                     config.commDefaults ? QStringLiteral("defaults") : QStringLiteral("project"), c.snmpPort,
                     c.trapPort);
    return makeEvent(QStringLiteral("snmp"), text, f);
}

Event objectLine(const SnmpObject &o)
{
    miboid::Oid oid = miboid::object(o.write, o.number);
    oid.append(0);
    const QString where = QStringLiteral("%1 %2.%3/%4")
                              .arg(areaName(o.area()))
                              .arg(o.field.position)
                              .arg(o.isInt ? o.field.bit : 0)
                              .arg(o.isInt ? o.field.lengthBits : o.byteCount() * 8);
    QString text = QStringLiteral("object %1 %2 %3 %4 community=%5 %6 %7 %8")
                       .arg(o.write ? QStringLiteral("write") : QStringLiteral("read"))
                       .arg(o.number)
                       .arg(o.mibName(), miboid::dotted(oid), QString::fromLatin1(o.community),
                            o.isInt ? QStringLiteral("int") : QStringLiteral("string"), where,
                            conversionName(o.conversion));
    QJsonObject f{{QStringLiteral("kind"), o.write ? QStringLiteral("write") : QStringLiteral("read")},
                  {QStringLiteral("k"), o.number},
                  {QStringLiteral("name"), o.mibName()},
                  {QStringLiteral("oid"), miboid::dotted(oid)},
                  {QStringLiteral("community"), QString::fromLatin1(o.community)},
                  {QStringLiteral("type"), o.isInt ? QStringLiteral("int") : QStringLiteral("string")},
                  {QStringLiteral("area"), areaName(o.area())},
                  {QStringLiteral("position"), o.field.position},
                  {QStringLiteral("bit"), o.field.bit},
                  {QStringLiteral("bits"), o.field.lengthBits},
                  {QStringLiteral("conversion"), conversionName(o.conversion)}};
    if (!o.write) {
        QStringList on;
        if (o.onChange)
            on << QStringLiteral("change");
        if (o.onTimer)
            on << QStringLiteral("timer");
        if (o.onCommand)
            on << QStringLiteral("command");
        text += QStringLiteral(" traps=%1").arg(on.isEmpty() ? QStringLiteral("none") : on.join(QLatin1Char(',')));
        if (o.onTimer)
            text += QStringLiteral(" period=%1ms").arg(o.periodMs);
        text += QStringLiteral(" trap-address=%1 (shown, not used)").arg(ipText(o.trapAddress));
        f.insert(QStringLiteral("traps"), QJsonArray::fromStringList(on));
        f.insert(QStringLiteral("periodMs"), qint64(o.periodMs));
        f.insert(QStringLiteral("trapAddress"), ipText(o.trapAddress));
    }
    return makeEvent(QStringLiteral("object"), text, f);
}

} // namespace

QList<Event> describeConfig(const GatewayConfig &config, int version, const QString &engineId)
{
    QList<Event> out{agentLine(config, version, engineId)};
    if (config.commDefaults)
        out.append(makeWarning(QStringLiteral("bank images carry no SNMP agent settings: the editors' defaults are used "
                                              "(SNMP v3, user empty, noAuthNoPriv)")));
    DataAreas sizes(config.inputSize(), config.outputSize());
    for (const auto *list : {&config.readObjects, &config.writeObjects}) {
        for (const SnmpObject &o : *list) {
            out.append(objectLine(o));
            const QString which = QStringLiteral("%1 object %2").arg(o.write ? QStringLiteral("write") : QStringLiteral("read")).arg(o.number);
            if (!o.fitsIn(sizes))
                out.append(makeWarning(QStringLiteral("%1 does not fit in the %2 area (%3 bytes): it reads as zero and "
                                                      "takes no writes")
                                           .arg(which, areaName(o.area()))
                                           .arg(sizes.size(o.area()))));
            if (o.conversion > kConvIntTimes10)
                out.append(makeWarning(QStringLiteral("%1 has the unknown conversion code %2: served without conversion")
                                           .arg(which)
                                           .arg(o.conversion)));
            if (o.onTimer && o.periodMs == 0)
                out.append(makeWarning(QStringLiteral("%1 is cyclic with period 0: no cyclic notification").arg(which)));
        }
    }
    return out;
}

Simulator::Simulator(GatewayConfig config, RunOptions options, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_options(std::move(options))
{
    m_areas = std::make_unique<DataAreas>(m_config.inputSize(), m_config.outputSize());
    m_agent = std::make_unique<SnmpAgent>(m_config, *m_areas);
    m_notifications = std::make_unique<Notifications>(m_config, *m_areas, *m_agent);
    m_control = std::make_unique<Control>(*m_areas, [this](int k, QString *error) {
        return m_notifications->command(k, error);
    });
    connect(m_agent.get(), &SnmpAgent::event, this, &Simulator::say);
}

Simulator::~Simulator()
{
    // The CAN node, the notifications and the agent go before the areas they watch.
    m_devices.clear();
    m_can.reset();
    m_notifications.reset();
    m_agent.reset();
}

bool Simulator::start(QString *error)
{
    if (!m_agent->start(m_options.snmp, m_options.traps, error)) {
        m_held.clear();
        return false;
    }
    if (m_options.can != QLatin1String("none")) {
        m_can = std::make_unique<CanopenNode>(m_config, *m_areas);
        m_can->setTrace(m_options.trace);
        connect(m_can.get(), &CanopenNode::event, this, &Simulator::say);
        if (!m_can->start(m_options.can, error)) {
            m_can.reset();
            m_held.clear();
            return false;
        }
        for (const auto &[file, node] : std::as_const(m_options.devices)) {
            try {
                auto device = std::make_unique<SimDevice>(devfiles::readEdsFile(file), node);
                connect(device.get(), &SimDevice::event, this, &Simulator::say);
                if (!device->start(m_options.can, error)) {
                    m_held.clear();
                    return false;
                }
                m_devices.push_back(std::move(device));
            } catch (const std::exception &e) {
                *error = QStringLiteral("--device %1@%2: %3").arg(file).arg(node).arg(QString::fromLocal8Bit(e.what()));
                m_held.clear();
                return false;
            }
        }
        m_can->startNetwork();
    }
    m_notifications->start();
    m_ready = true;
    emit line(readyLine());
    for (const Event &e : describeConfig(m_config, m_agent->version(), m_agent->engineIdHex()))
        emit line(e);
    for (const Event &e : std::as_const(m_held))
        emit line(e);
    m_held.clear();
    return true;
}

Event Simulator::readyLine() const
{
    const QString text = QStringLiteral("ready snmp=%1 traps=%2 can=%3 node=%4")
                             .arg(m_options.snmp.text(), m_options.traps.text(), m_options.can)
                             .arg(m_config.nodeId());
    return makeEvent(QStringLiteral("ready"), text,
                     {{QStringLiteral("snmp"), m_options.snmp.text()},
                      {QStringLiteral("traps"), m_options.traps.text()},
                      {QStringLiteral("can"), m_options.can},
                      {QStringLiteral("node"), m_config.nodeId()}});
}

// device NODE set INDEX SUB VALUE -> ok; device NODE get INDEX SUB -> "device 7 2000sub0: f4 01 (500)".
bool Simulator::deviceLine(const QString &text)
{
    const QStringList w = text.simplified().split(QLatin1Char(' '));
    if (w.isEmpty() || w.first() != QLatin1String("device"))
        return false;
    const auto num = [](const QString &t) { return devfiles::edsNumber(t); };
    SimDevice *device = nullptr;
    for (const auto &d : m_devices)
        if (w.size() >= 2 && num(w[1]) && d->node() == int(*num(w[1])))
            device = d.get();
    if (!device && w.size() >= 2 && num(w[1])) {
        say(errorAnswer(QStringLiteral("no device %1").arg(*num(w[1]))));
        return true;
    }
    const bool get = w.size() == 5 && w[2] == QLatin1String("get");
    const bool set = w.size() >= 6 && w[2] == QLatin1String("set");
    if (!device || (!get && !set) || !num(w[3]) || !num(w[4])) {
        say(errorAnswer(QStringLiteral("give device NODE get INDEX SUB or device NODE set INDEX SUB VALUE for a "
                                       "simulated device")));
        return true;
    }
    const quint16 index = quint16(*num(w[3]));
    const quint8 sub = quint8(*num(w[4]));
    if (set) {
        QString error;
        say(device->set(index, sub, w.mid(5).join(QLatin1Char(' ')), &error) ? okAnswer() : errorAnswer(error));
        return true;
    }
    const std::optional<QString> shown = device->shownValue(index, sub);
    if (!shown) {
        say(errorAnswer(QStringLiteral("device %1 has no object %2sub%3").arg(device->node()).arg(index, 4, 16, QLatin1Char('0')).arg(sub)));
        return true;
    }
    const QString line = QStringLiteral("device %1 %2sub%3: %4")
                             .arg(device->node())
                             .arg(index, 4, 16, QLatin1Char('0'))
                             .arg(sub)
                             .arg(*shown);
    say(Event{line, QJsonObject{{QStringLiteral("answer"), line}}});
    return true;
}

void Simulator::control(const QString &text)
{
    if (deviceLine(text))
        return;
    const Control::Result r = m_control->execute(text);
    for (const Event &e : r.lines)
        say(e);
    if (r.quit)
        emit quitRequested();
}

void Simulator::say(const Event &event)
{
    if (!m_ready)
        m_held.append(event);
    else
        emit line(event);
}

} // namespace sim
