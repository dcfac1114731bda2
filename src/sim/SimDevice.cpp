#include "sim/SimDevice.h"

#include "sim/SdoFrame.h"

#include "core/base/WholeNumber.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QEventLoop>
#include <QtEndian>

namespace sim {

namespace {

quint32 key(quint16 index, quint8 sub)
{
    return quint32(index) << 8 | sub;
}

QByteArray numberBytes(quint64 v, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes && i < 8; ++i)
        out[i] = char(v >> (8 * i));
    return out;
}

} // namespace

SimDevice::SimDevice(const devfiles::EdsDevice &eds, int node, QObject *parent) : QObject(parent), m_node(node)
{
    for (const devfiles::EdsVariable &v : eds.variables) {
        Object o{v, {}};
        if (v.bytes > 0)
            o.value = numberBytes(devfiles::resolveEdsValue(v.defaultValue, node).value_or(0), v.bytes);
        else
            o.value = v.defaultValue.toLatin1();
        m_objects.insert(key(v.index, v.sub), o);
    }
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { send(0x700 + quint32(m_node), QByteArray(1, char(m_state))); });
}

SimDevice::~SimDevice()
{
    if (m_device)
        m_device->disconnectDevice();
}

bool SimDevice::start(const QString &can, QString *error)
{
    const int colon = int(can.indexOf(QLatin1Char(':')));
    QString why;
    m_device.reset(QCanBus::instance()->createDevice(can.left(colon), can.mid(colon + 1), &why));
    if (!m_device || !m_device->connectDevice()) {
        *error = QStringLiteral("device %1: cannot open %2 %3").arg(m_node).arg(can, why);
        return false;
    }
    if (m_device->state() != QCanBusDevice::ConnectedState) {
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        connect(m_device.get(), &QCanBusDevice::stateChanged, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (m_device->state() != QCanBusDevice::ConnectedState) {
        *error = QStringLiteral("device %1: cannot connect to %2").arg(m_node).arg(can);
        return false;
    }
    connect(m_device.get(), &QCanBusDevice::framesReceived, this, &SimDevice::receive);
    bootUp();
    return true;
}

QByteArray SimDevice::value(quint16 index, quint8 sub) const
{
    return m_objects.value(key(index, sub)).value;
}

bool SimDevice::set(quint16 index, quint8 sub, const QString &text, QString *error)
{
    auto it = m_objects.find(key(index, sub));
    if (it == m_objects.end()) {
        *error = QStringLiteral("device %1 has no object %2sub%3").arg(m_node).arg(index, 4, 16, QLatin1Char('0')).arg(sub);
        return false;
    }
    if (it->var.bytes == 0) {
        it->value = text.toLatin1();
        return true;
    }
    const auto v = devfiles::edsNumber(text);
    if (!v) {
        *error = QStringLiteral("not a number: %1").arg(text);
        return false;
    }
    it->value = numberBytes(*v, it->var.bytes);
    for (const Pdo &p : std::as_const(m_tpdos))
        if (p.type >= 254 && p.timer->interval() == 0)
            for (quint32 m : p.mapping)
                if (m >> 8 == key(index, sub))
                    transmit(p); // event-driven PDO without timer: on change
    return true;
}

void SimDevice::send(quint32 id, const QByteArray &payload)
{
    if (m_device)
        m_device->writeFrame(QCanBusFrame(id, payload));
}

quint32 SimDevice::number(quint16 index, quint8 sub) const
{
    const QByteArray v = value(index, sub);
    quint32 n = 0;
    for (int i = 0; i < qMin<int>(4, int(v.size())); ++i)
        n |= quint32(quint8(v[i])) << (8 * i);
    return n;
}

void SimDevice::bootUp()
{
    m_state = NmtState::Initialising;
    send(0x700 + quint32(m_node), QByteArray(1, '\0'));
    emit event(makeEvent(QStringLiteral("nmt"), QStringLiteral("nmt boot-up node=%1 (device)").arg(m_node),
                         {{QStringLiteral("state"), QStringLiteral("boot-up")}, {QStringLiteral("node"), m_node}}));
    const quint32 hb = number(0x1017, 0);
    if (hb > 0)
        m_heartbeat.start(int(hb));
    else
        m_heartbeat.stop();
    buildPdos();
    setState(NmtState::PreOperational);
}

void SimDevice::setState(NmtState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit event(makeEvent(QStringLiteral("nmt"), QStringLiteral("nmt %1 node=%2 (device)").arg(nmtStateName(state)).arg(m_node),
                         {{QStringLiteral("state"), nmtStateName(state)}, {QStringLiteral("node"), m_node}}));
    for (Pdo &p : m_tpdos) {
        p.syncs = 0;
        if (state == NmtState::Operational && p.timer->interval() > 0 && p.type >= 254)
            p.timer->start();
        else
            p.timer->stop();
    }
}

void SimDevice::buildPdos()
{
    for (Pdo &p : m_tpdos)
        delete p.timer;
    m_tpdos.clear();
    m_rpdos.clear();
    for (int n = 0; n < 512; ++n) {
        const bool isTransmit = n >= 256;
        const quint16 comm = quint16((isTransmit ? 0x1800 : 0x1400) + n % 256);
        const quint16 map = quint16(comm + 0x200);
        if (!m_objects.contains(key(comm, 1)))
            continue;
        Pdo p;
        p.cobId = number(comm, 1);
        if (p.cobId & 0x80000000u)
            continue; // not valid
        p.cobId &= 0x7FF;
        p.type = m_objects.contains(key(comm, 2)) ? int(number(comm, 2)) : 255;
        for (quint32 k = 1; k <= number(map, 0) && k < 65; ++k)
            p.mapping.append(number(map, quint8(k)));
        if (isTransmit) {
            p.timer = new QTimer(this);
            p.timer->setInterval(int(number(comm, 5) & 0xFFFF));
            const int i = int(m_tpdos.size());
            connect(p.timer, &QTimer::timeout, this, [this, i] { transmit(m_tpdos[i]); });
            m_tpdos.append(p);
        } else {
            m_rpdos.append(p);
        }
    }
}

void SimDevice::transmit(const Pdo &pdo)
{
    if (m_state != NmtState::Operational)
        return;
    QByteArray data;
    for (quint32 m : pdo.mapping)
        data += value(quint16(m >> 16), quint8(m >> 8)).left(int(m & 0xFF) / 8).leftJustified(int(m & 0xFF) / 8, '\0');
    send(pdo.cobId, data.left(8));
}

void SimDevice::receive()
{
    while (m_device && m_device->framesAvailable()) {
        const QCanBusFrame f = m_device->readFrame();
        if (!f.isValid() || f.hasExtendedFrameFormat() || f.frameType() != QCanBusFrame::DataFrame) {
            if (f.frameType() == QCanBusFrame::RemoteRequestFrame && f.frameId() == 0x700 + quint32(m_node))
                send(f.frameId(), QByteArray(1, char(m_state)));
            continue;
        }
        const QByteArray p = f.payload();
        const quint32 id = f.frameId();
        if (id == 0 && p.size() == 2 && (quint8(p[1]) == 0 || quint8(p[1]) == m_node)) {
            switch (quint8(p[0])) {
            case 0x01: setState(NmtState::Operational); break;
            case 0x02: setState(NmtState::Stopped); break;
            case 0x80: setState(NmtState::PreOperational); break;
            case 0x81:
            case 0x82: bootUp(); break;
            default: break;
            }
        } else if (id == 0x600 + quint32(m_node) && m_state != NmtState::Stopped) {
            sdo(p);
        } else if (id == 0x080 && m_state == NmtState::Operational) {
            for (Pdo &t : m_tpdos)
                if (t.type >= 1 && t.type <= 240 && ++t.syncs >= t.type) {
                    t.syncs = 0;
                    transmit(t);
                }
        } else if (m_state == NmtState::Operational) {
            for (const Pdo &r : std::as_const(m_rpdos)) {
                if (r.cobId != id)
                    continue;
                int at = 0;
                for (quint32 m : r.mapping) {
                    const int n = int(m & 0xFF) / 8;
                    auto it = m_objects.find(key(quint16(m >> 16), quint8(m >> 8)));
                    if (it != m_objects.end() && at + n <= p.size())
                        it->value = p.mid(at, n);
                    at += n;
                }
            }
        }
    }
}

void SimDevice::abort(quint16 index, quint8 sub, quint32 code)
{
    QByteArray c(4, '\0');
    qToLittleEndian<quint32>(code, c.data());
    send(0x580 + quint32(m_node), sdoFrame(0x80, index, sub, c));
    m_upload = m_download = false;
}

void SimDevice::sdo(const QByteArray &p)
{
    if (p.size() != 8)
        return;
    const quint8 cmd = quint8(p[0]);
    const quint16 index = qFromLittleEndian<quint16>(p.constData() + 1);
    const quint8 sub = quint8(p[3]);
    const quint32 tx = 0x580 + quint32(m_node);
    const auto it = m_objects.find(key(index, sub));
    const auto missing = [&] {
        for (auto i = m_objects.constBegin(); i != m_objects.constEnd(); ++i)
            if (i.key() >> 8 == index)
                return sdoabort::kNoSubIndex;
        return sdoabort::kNoObject;
    };
    switch (cmd >> 5) {
    case 2: { // initiate upload
        if (it == m_objects.end())
            return abort(index, sub, missing());
        if (!it->var.readable())
            return abort(index, sub, sdoabort::kReadOfWriteOnly);
        const QByteArray v = it->value;
        if (v.size() <= 4 && !v.isEmpty())
            return send(tx, sdoFrame(quint8(0x43 | ((4 - v.size()) << 2)), index, sub, v));
        send(tx, sdoFrame(0x41, index, sub, numberBytes(quint32(v.size()), 4)));
        m_upload = true;
        m_toggle = false;
        m_data = v;
        m_index = index;
        m_sub = sub;
        return;
    }
    case 3: { // upload segment
        if (!m_upload || bool(cmd & 0x10) != m_toggle)
            return abort(m_index, m_sub, sdoabort::kToggle);
        const QByteArray part = m_data.left(7);
        m_data.remove(0, part.size());
        const bool last = m_data.isEmpty();
        QByteArray f(8, '\0');
        f[0] = char((m_toggle ? 0x10 : 0) | ((7 - part.size()) << 1) | (last ? 1 : 0));
        for (int i = 0; i < part.size(); ++i)
            f[1 + i] = part[i];
        m_toggle = !m_toggle;
        m_upload = !last;
        return send(tx, f);
    }
    case 1: { // initiate download
        if (it == m_objects.end())
            return abort(index, sub, missing());
        if (!it->var.writable())
            return abort(index, sub, sdoabort::kWriteToReadOnly);
        if (cmd & 0x02) {
            const QByteArray data = p.mid(4, (cmd & 0x01) ? 4 - ((cmd >> 2) & 3) : 4);
            if (it->var.bytes > 0 && data.size() != it->var.bytes)
                return abort(index, sub, sdoabort::kLength);
            it->value = data;
            if (index == 0x1017) {
                const quint32 hb = number(0x1017, 0);
                if (hb > 0)
                    m_heartbeat.start(int(hb));
                else
                    m_heartbeat.stop();
            }
        } else {
            m_download = true;
            m_toggle = false;
            m_data.clear();
            m_index = index;
            m_sub = sub;
        }
        return send(tx, sdoFrame(0x60, index, sub));
    }
    case 0: { // download segment
        if (!m_download || bool(cmd & 0x10) != m_toggle)
            return abort(m_index, m_sub, sdoabort::kToggle);
        m_data += p.mid(1, 7 - ((cmd >> 1) & 7));
        const bool toggle = m_toggle;
        m_toggle = !m_toggle;
        if (cmd & 0x01) {
            m_download = false;
            auto target = m_objects.find(key(m_index, m_sub));
            if (target->var.bytes > 0 && m_data.size() != target->var.bytes)
                return abort(m_index, m_sub, sdoabort::kLength);
            target->value = m_data;
        }
        return send(tx, QByteArray(1, char(0x20 | (toggle ? 0x10 : 0))) + QByteArray(7, '\0'));
    }
    case 4: m_upload = m_download = false; return;
    default: return abort(index, sub, sdoabort::kCommand);
    }
}

} // namespace sim
