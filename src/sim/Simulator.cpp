/*
 * Builds the simulated gateway and runs it from start to control lines. The constructor makes the
 * data areas, then the SNMP agent, notifications and control that hold references to them. start()
 * brings up the agent, then, when a CAN bus is named, the gateway's CANopen node and every
 * simulated device, and starts the network last. Every event said before the ready line waits in
 * m_held and comes out after the ready line and the configuration's description. Control lines go
 * to deviceLine(), then nmtLine(), and only then to Control.
 */
#include "sim/Simulator.h"

#include "core/devfiles/MibOids.h"
#include "core/params/SnmpCredentials.h"
#include "sim/CanopenNode.h"
#include "sim/Notifications.h"
#include "sim/SimDevice.h"
#include "sim/SnmpAgent.h"

#include <QJsonArray>

namespace sim {

namespace {

namespace key = simlink::key;
namespace value = simlink::value;

QString ipText(quint32 a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg(a >> 16 & 0xFF).arg(a >> 8 & 0xFF).arg(a & 0xFF);
}

// The agent's settings: its version and, for SNMPv3, its user, level and
// protocols; never a pass phrase.
Event agentLine(const GatewayConfig &config, int version, const QString &engineId)
{
    const params::CommParams &c = config.comm;
    params::SnmpCredentials agent = params::SnmpCredentials::fromParams(c);
    agent.version = version;
    // commDefaults means the bank images had no agent settings, so the line is marked as the
    // editors' defaults rather than the project's.
    const QString settings(config.commDefaults ? value::kDefaults : value::kProject);
    QString text = QStringLiteral("snmp %1").arg(params::snmpVersionName(version));
    QJsonObject f{{key::kSettings, settings},
                  {key::kStation, config.stationName()},
                  {key::kEngine, engineId},
                  {key::kGatewayPort, c.snmpPort},
                  {key::kGatewayTrapPort, c.trapPort}};
    simlink::putCredentials(f, agent);
    if (version == 3) {
        text += QStringLiteral(" user=%1 level=%2").arg(c.user, params::securityLevelName(agent.level));
        if (agent.authenticates())
            text += QStringLiteral(" auth=") + params::authModeText(agent.auth);
        if (agent.encrypts())
            text += QStringLiteral(" priv=") + params::privacyModeText(agent.privacy);
    }
    // The gateway's own ports are only reported; the agent listens on the RunOptions endpoints
    // passed to SnmpAgent::start().
    text += QStringLiteral(" engine=%1 station=%2 settings=%3 gateway-ports=%4/%5 (shown, not used)")
                .arg(engineId, config.stationName(), settings, c.snmpPort, c.trapPort);
    return makeEvent(simlink::EventKind::Snmp, text, f);
}

Event objectLine(const SnmpObject &o)
{
    miboid::Oid oid = miboid::object(o.write, o.number);
    // The trailing 0 is the scalar's instance, the same OID the agent serves and puts in a trap's
    // value.
    oid.append(0);
    const QString kind(o.write ? value::kWrite : value::kRead);
    const QString type(o.isInt ? value::kInt : value::kString);
    // For a string object the bit is 0 and the length is its bytes times 8, so a 4-byte string at
    // position 10 reads "10.0/32" after the area name.
    const QString where = QStringLiteral("%1 %2.%3/%4")
                              .arg(areaName(o.area()))
                              .arg(o.field.position)
                              .arg(o.isInt ? o.field.bit : 0)
                              .arg(o.isInt ? o.field.lengthBits : o.byteCount() * 8);
    QString text = QStringLiteral("object %1 %2 %3 %4 community=%5 %6 %7 %8")
                       .arg(kind)
                       .arg(o.number)
                       .arg(o.mibName(), miboid::dotted(oid), QString::fromLatin1(o.community), type, where,
                            conversionName(o.conversion));
    QJsonObject f{{key::kKind, kind},
                  {key::kK, o.number},
                  {key::kName, o.mibName()},
                  {key::kOid, miboid::dotted(oid)},
                  {key::kCommunity, QString::fromLatin1(o.community)},
                  {key::kType, type},
                  {key::kArea, areaName(o.area())},
                  {key::kPosition, o.field.position},
                  {key::kBit, o.field.bit},
                  {key::kBits, o.field.lengthBits},
                  {key::kConversion, conversionName(o.conversion)}};
    // Only read objects carry notification settings; write objects get none of these fields.
    if (!o.write) {
        QStringList on;
        if (o.onChange)
            on << QString(value::kChange);
        if (o.onTimer)
            on << QString(value::kTimer);
        if (o.onCommand)
            on << QString(value::kCommand);
        text += QStringLiteral(" traps=%1").arg(on.isEmpty() ? QStringLiteral("none") : on.join(QLatin1Char(',')));
        if (o.onTimer)
            text += QStringLiteral(" period=%1ms").arg(o.periodMs);
        text += QStringLiteral(" trap-address=%1 (shown, not used)").arg(ipText(o.trapAddress));
        f.insert(key::kTraps, QJsonArray::fromStringList(on));
        f.insert(key::kPeriodMs, qint64(o.periodMs));
        f.insert(key::kTrapAddress, ipText(o.trapAddress));
    }
    return makeEvent(simlink::EventKind::Object, text, f);
}

} // namespace

// The order is: the agent line, the defaults warning if any, then each read object followed by
// each write object, each with its own warnings right after its line.
QList<Event> describeConfig(const GatewayConfig &config, int version, const QString &engineId)
{
    QList<Event> out{agentLine(config, version, engineId)};
    if (config.commDefaults)
        out.append(makeWarning(QStringLiteral("bank images carry no SNMP agent settings: the editors' defaults are used "
                                              "(SNMP v3, user empty, noAuthNoPriv)")));
    // Built from the configured sizes only to test with fitsIn() whether each object lies inside
    // its area.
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
            // Conversion codes above kConvIntTimes10 are reported as unknown.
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
    // The areas come first because the agent, the notifications and the control all keep
    // references to them.
    m_areas = std::make_unique<DataAreas>(m_config.inputSize(), m_config.outputSize());
    m_agent = std::make_unique<SnmpAgent>(m_config, *m_areas);
    m_notifications = std::make_unique<Notifications>(m_config, *m_areas, *m_agent);
    // The control's command callback forwards a notification command to m_notifications, which
    // outlives it until the destructor's resets.
    m_control = std::make_unique<Control>(*m_areas, [this](int k, QString *error) {
        return m_notifications->command(k, error);
    });
    // Agent events go through say(), so any that come before the ready line are held.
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

// On every failure m_held is cleared, so a failed start emits nothing, not even lines held so far.
bool Simulator::start(QString *error)
{
    if (!m_agent->start(m_options.snmp, m_options.traps, error)) {
        m_held.clear();
        return false;
    }
    // With --can none there is no CAN node and no simulated devices; nmtLine() then answers with
    // an error.
    if (m_options.can != simlink::kNoCanBus) {
        m_can = std::make_unique<CanopenNode>(m_config, *m_areas);
        m_can->setTrace(m_options.trace);
        connect(m_can.get(), &CanopenNode::event, this, &Simulator::say);
        if (!m_can->start(m_options.can, error)) {
            m_can.reset();
            m_held.clear();
            return false;
        }
        // A device whose EDS cannot be read throws, and the error names it as "--device FILE@NODE:
        // reason"; devices started before it stay in m_devices.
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
        // The network is started only once every simulated device has joined the bus.
        m_can->startNetwork();
    }
    m_notifications->start();
    // m_ready is set before the emits, so from here say() emits directly instead of holding.
    m_ready = true;
    emit line(readyLine());
    for (const Event &e : describeConfig(m_config, m_agent->version(), m_agent->engineIdHex()))
        emit line(e);
    for (const Event &e : std::as_const(m_held))
        emit line(e);
    m_held.clear();
    return true;
}

// Besides the addresses, the run's facts a front end needs and would else
// read from the project: the areas' sizes, the nodes the gateway guards and
// polls, the simulated devices.
Event Simulator::readyLine() const
{
    // The text carries only the addresses and node; sizes, guarded and polled nodes and devices
    // are in the JSON fields alone.
    const QString text = QStringLiteral("ready snmp=%1 traps=%2 can=%3 node=%4")
                             .arg(m_options.snmp.text(), m_options.traps.text(), m_options.can)
                             .arg(m_config.nodeId());
    QJsonArray devices;
    for (const auto &[file, node] : m_options.devices)
        devices.append(QJsonObject{{key::kNode, node}, {key::kFile, file}});
    const auto nodes = [](const QList<int> &ids) {
        QJsonArray out;
        for (int id : ids)
            out.append(id);
        return out;
    };
    return makeEvent(simlink::EventKind::Ready, text,
                     {{key::kSnmp, m_options.snmp.text()},
                      {key::kTraps, m_options.traps.text()},
                      {key::kCan, m_options.can},
                      {key::kNode, m_config.nodeId()},
                      {key::kInputSize, m_config.inputSize()},
                      {key::kOutputSize, m_config.outputSize()},
                      {key::kGuarded, nodes(m_config.guardedNodes())},
                      {key::kPolled, nodes(m_config.polledNodes())},
                      {key::kDevices, devices}});
}

// device NODE set INDEX SUB VALUE -> ok; device NODE get INDEX SUB -> "device 7 2000sub0: f4 01 (500)".
bool Simulator::deviceLine(const QString &text)
{
    // simplified() collapses runs of whitespace, so splitting on single spaces gives the words.
    const QStringList w = text.simplified().split(QLatin1Char(' '));
    // False tells control() the line is not for this handler.
    if (w.isEmpty() || w.first() != QLatin1String("device"))
        return false;
    const auto num = [](const QString &t) { return devfiles::edsNumber(t); };
    SimDevice *device = nullptr;
    // If two devices share a node ID, the one added later is chosen.
    for (const auto &d : m_devices)
        if (w.size() >= 2 && num(w[1]) && d->node() == int(*num(w[1])))
            device = d.get();
    // A numeric node with no device gets "no device N"; a missing or non-numeric node falls
    // through to the usage answer.
    if (!device && w.size() >= 2 && num(w[1])) {
        say(errorAnswer(QStringLiteral("no device %1").arg(*num(w[1]))));
        return true;
    }
    const bool get = w.size() == 5 && w[2] == QLatin1String("get");
    const bool set = w.size() >= 6 && w[2] == QLatin1String("set");
    // The order of the tests means w[3] and w[4] are read only once get or set has shown that
    // there are at least five words.
    if (!device || (!get && !set) || !num(w[3]) || !num(w[4])) {
        say(errorAnswer(QStringLiteral("give device NODE get INDEX SUB or device NODE set INDEX SUB VALUE for a "
                                       "simulated device")));
        return true;
    }
    const quint16 index = quint16(*num(w[3]));
    const quint8 sub = quint8(*num(w[4]));
    if (set) {
        QString error;
        // Every word from the sixth on is joined with single spaces, so a string value may contain
        // spaces.
        say(device->set(index, sub, w.mid(5).join(QLatin1Char(' ')), &error) ? okAnswer() : errorAnswer(error));
        return true;
    }
    const std::optional<QString> shown = device->shownValue(index, sub);
    if (!shown) {
        // The index is shown as four zero-padded hex digits: index 0x2000, sub 0 gives "2000sub0".
        say(errorAnswer(QStringLiteral("device %1 has no object %2sub%3").arg(device->node()).arg(index, 4, 16, QLatin1Char('0')).arg(sub)));
        return true;
    }
    const QString line = QStringLiteral("device %1 %2sub%3: %4")
                             .arg(device->node())
                             .arg(index, 4, 16, QLatin1Char('0'))
                             .arg(sub)
                             .arg(*shown);
    say(Event{line, QJsonObject{{simlink::key::kAnswer, line}}});
    return true;
}

// nmt start|stop|pre-operational|reset|reset-communication NODE -> ok: the
// NMT command sent on the bus to NODE (0: all nodes), the gateway included.
bool Simulator::nmtLine(const QString &text)
{
    const QStringList w = text.simplified().split(QLatin1Char(' '));
    if (w.isEmpty() || w.first() != QLatin1String("nmt"))
        return false;
    static const QList<QPair<QString, canopen::NmtCommand>> commands{
        {QStringLiteral("start"), canopen::NmtCommand::Start},
        {QStringLiteral("stop"), canopen::NmtCommand::Stop},
        {QStringLiteral("pre-operational"), canopen::NmtCommand::EnterPreOperational},
        {QStringLiteral("reset"), canopen::NmtCommand::ResetNode},
        {QStringLiteral("reset-communication"), canopen::NmtCommand::ResetCommunication},
    };
    std::optional<canopen::NmtCommand> command;
    for (const auto &[word, c] : commands)
        if (w.size() == 3 && w[1] == word)
            command = c;
    // Node 0 passes and addresses all nodes; anything above kMaxNode is refused with the usage.
    const auto node = w.size() == 3 ? devfiles::edsNumber(w[2]) : std::nullopt;
    if (!command || !node || *node > quint64(canopen::kMaxNode)) {
        say(errorAnswer(QStringLiteral("usage: nmt start|stop|pre-operational|reset|reset-communication NODE "
                                       "(NODE 0 for all nodes, else 1-127)")));
        return true;
    }
    // Checked after the syntax, so a malformed line gets the usage even without a bus.
    if (!m_can) {
        say(errorAnswer(QStringLiteral("the gateway is not on a CAN bus (--can none)")));
        return true;
    }
    m_can->commandNetwork(*command, int(*node));
    say(okAnswer());
    return true;
}

void Simulator::control(const QString &text)
{
    // Device and NMT lines are handled here; every other line goes to Control.
    if (deviceLine(text) || nmtLine(text))
        return;
    const Control::Result r = m_control->execute(text);
    for (const Event &e : r.lines)
        say(e);
    if (r.quit)
        emit quitRequested();
}

// Before the ready line events are kept in order, to be emitted after it by start().
void Simulator::say(const Event &event)
{
    if (!m_ready)
        m_held.append(event);
    else
        emit line(event);
}

} // namespace sim
