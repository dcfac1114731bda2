/*
 * A simulated CANopen device with its own bus connection. The constructor builds an object
 * dictionary from an EDS for the node ID, then an NMT slave that starts pre-operational, an SDO
 * server over the dictionary and a PDO service. start() opens the bus and boots up. Each bootingUp
 * signal rebuilds the PDOs from the dictionary's 1400 and 1800 records. set() changes an object
 * from a control line and immediately sends every event-driven, timerless transmit PDO that maps
 * it.
 */
#include "sim/SimDevice.h"

#include "sim/canopen/Bus.h"
#include "sim/canopen/NmtSlave.h"
#include "sim/canopen/Pdo.h"
#include "sim/canopen/SdoServer.h"

namespace sim {

namespace {

// The PDO parameters: communication records 1400 ... 14FF (receive) and
// 1800 ... 18FF (transmit), each with its mapping record 0x200 above it.
constexpr quint16 kReceiveComm = 0x1400;
constexpr quint16 kTransmitComm = 0x1800;
constexpr quint16 kMappingOffset = 0x200;
constexpr int kPdosOfAKind = 256;
constexpr int kMostMapped = 64;
constexpr quint32 kCobIdInvalid = 0x80000000u; // bit 31 of sub 1: the PDO is not used
constexpr quint8 kCobIdSub = 1;
constexpr quint8 kTypeSub = 2;
constexpr quint8 kEventTimerSub = 5;
constexpr int kLastSyncType = 240;   // types 1 ... 240: every N-th SYNC
constexpr int kFirstEventType = 254; // 254, 255: event-driven
constexpr int kFrameBytes = 8;
constexpr quint16 kVisibleString = 0x0009;

// Reads up to the first eight bytes as little-endian, byte 0 lowest: 34 12 gives 0x1234. Further
// bytes are ignored and an empty array gives 0.
quint64 littleEndianNumber64(const QByteArray &bytes)
{
    quint64 n = 0;
    for (int i = 0; i < qMin<int>(8, int(bytes.size())); ++i)
        n |= quint64(quint8(bytes[i])) << (8 * i);
    return n;
}

} // namespace

SimDevice::SimDevice(const devfiles::EdsDevice &eds, int node, QObject *parent)
    : QObject(parent), m_node(node), m_objects(ObjectDictionary::fromEds(eds, node))
{
    m_bus = std::make_unique<Bus>();
    // The construction order matters: the NMT slave needs the bus and the objects, and the SDO
    // server and the PDO service both need the NMT slave.
    m_nmt = std::make_unique<NmtSlave>(*m_bus, m_objects, m_node, NmtSlave::Voice::Device, canopen::NmtState::PreOperational);
    m_server = std::make_unique<SdoServer>(*m_bus, *m_nmt, m_objects);
    m_pdos = std::make_unique<PdoService>(*m_bus, *m_nmt);
    // The SDO server's aborts make no event lines for a device.
    connect(m_nmt.get(), &NmtSlave::said, this, &SimDevice::event);
    // Tying buildPdos to boot-up makes PDO records written over SDO take effect at the next
    // boot-up.
    connect(m_nmt.get(), &NmtSlave::bootingUp, this, &SimDevice::buildPdos);
    connect(m_server.get(), &SdoServer::written, m_nmt.get(), &NmtSlave::objectWritten);
}

SimDevice::~SimDevice() = default;

bool SimDevice::start(const QString &can, QString *error)
{
    const Bus::Opened opened = m_bus->open(can, std::nullopt);
    // A bus that never connects gets its own message; any other failure passes on the bus's
    // reason.
    if (opened.failure == Bus::Failure::NotConnected) {
        *error = QStringLiteral("device %1: cannot connect to %2").arg(m_node).arg(can);
        return false;
    }
    if (!opened.ok()) {
        *error = QStringLiteral("device %1: cannot open %2 %3").arg(m_node).arg(can, opened.reason);
        return false;
    }
    // Boot-up happens only after the bus is open; its bootingUp signal builds the PDOs.
    m_nmt->bootUp();
    return true;
}

canopen::NmtState SimDevice::state() const
{
    return m_nmt->state();
}

QByteArray SimDevice::value(quint16 index, quint8 sub) const
{
    return m_objects.value(index, sub);
}

// Shows the hex bytes followed by a reading in parentheses. Strings (type 0x0009) appear as text;
// sized numbers appear in unsigned or signed decimal. A signed two-byte value ff ff shows "ff ff
// (-1)". No object gives nothing.
std::optional<QString> SimDevice::shownValue(quint16 index, quint8 sub) const
{
    const ObjectDictionary::Object *object = m_objects.find(index, sub);
    if (!object)
        return std::nullopt;
    const QByteArray v = object->value;
    const QString hex = QString::fromLatin1(v.toHex(' '));
    // An empty value that is not a string shows as empty text. An empty string skips the hex and
    // its space and shows ("").
    if (v.isEmpty() && object->dataType != kVisibleString)
        return hex;
    const auto then = [&](const QString &shown) { return (hex.isEmpty() ? QString() : hex + QLatin1Char(' ')) + shown; };
    if (object->dataType == kVisibleString) {
        QString text;
        for (char c : v)
            text += quint8(c) >= 0x20 && quint8(c) != 0x7F ? QString(QChar(quint8(c)))
                                                           : QStringLiteral("\\x%1").arg(quint8(c), 2, 16, QLatin1Char('0'));
        return then(QStringLiteral("(\"%1\")").arg(text));
    }
    // An object without a fixed byte size gets no number reading.
    if (object->bytes == 0)
        return hex;
    const quint64 n = littleEndianNumber64(v);
    if (!object->isSigned())
        return then(QStringLiteral("(%1)").arg(n));
    // Sign-extends from the value's length. For ff fe, n is 0xfeff, bits is 16 and bit 15 is set,
    // so it shows 0xfeff - 0x10000 = -257. At 64 bits the qint64 cast alone gives the sign.
    const int bits = 8 * int(qMin<qsizetype>(v.size(), 8));
    const bool negative = bits < 64 && (n >> (bits - 1) & 1);
    return then(QStringLiteral("(%1)").arg(negative ? qint64(n) - (qint64(1) << bits) : qint64(n)));
}

bool SimDevice::set(quint16 index, quint8 sub, const QString &text, QString *error)
{
    const ObjectDictionary::Object *object = m_objects.find(index, sub);
    // Index 0x6000 with sub 1 gives "6000sub1"; the sub is written in decimal.
    const QString name = QStringLiteral("%1sub%2").arg(index, 4, 16, QLatin1Char('0')).arg(sub);
    if (!object) {
        *error = QStringLiteral("device %1 has no object %2").arg(m_node).arg(name);
        return false;
    }
    QString why;
    const std::optional<QByteArray> value = ObjectDictionary::valueFromText(*object, text, &why);
    if (!value) {
        *error = QStringLiteral("device %1 %2: %3").arg(m_node).arg(name, why);
        return false;
    }
    m_objects.setValue(index, sub, *value);
    // An object without a fixed size triggers no PDO.
    if (object->bytes == 0)
        return true;
    // Mapping entries are index << 16 | sub << 8 | length in bits, so m >> 8 is compared with
    // index << 8 | sub. For example 0x60000108 maps 6000sub1 with 8 bits.
    const quint32 mapped = quint32(index) << 8 | sub;
    // m_sentOnSet has one entry for each transmit PDO, in the order they are handed to setPdos, so
    // k is that PDO's position. A PDO that maps the object twice is sent twice.
    for (int k = 0; k < m_sentOnSet.size(); ++k)
        if (m_sentOnSet[k].second)
            for (quint32 m : std::as_const(m_sentOnSet[k].first))
                if (m >> 8 == mapped)
                    m_pdos->transmit(k); // event-driven PDO without timer: on change
    return true;
}

// The PDOs as the device's objects describe them now.
void SimDevice::buildPdos()
{
    const auto number = [this](quint16 index, quint8 sub) { return littleEndianNumber(m_objects.value(index, sub)); };
    QList<TransmitPdo> transmit;
    QList<ReceivePdo> receive;
    m_sentOnSet.clear();
    // n from 0 to 255 gives receive records 1400 + n, and n from 256 to 511 gives transmit records
    // 1800 + (n - 256). n = 257 gives 1801, whose mapping is 1A01.
    for (int n = 0; n < 2 * kPdosOfAKind; ++n) {
        const bool isTransmit = n >= kPdosOfAKind;
        const quint16 comm = quint16((isTransmit ? kTransmitComm : kReceiveComm) + n % kPdosOfAKind);
        const quint16 map = quint16(comm + kMappingOffset);
        if (!m_objects.contains(comm, kCobIdSub))
            continue;
        const quint32 cobId = number(comm, kCobIdSub);
        if (cobId & kCobIdInvalid)
            continue;
        // A record without a type sub-index counts as type 255, which is event-driven.
        const int type = m_objects.contains(comm, kTypeSub) ? int(number(comm, kTypeSub)) : 255;
        Mapping mapping;
        // Reads the number of mapped objects from the mapping record's sub 0 and uses at most 64
        // entries.
        for (quint32 k = 1; k <= number(map, 0) && k <= quint32(kMostMapped); ++k)
            mapping.append(number(map, quint8(k)));
        if (isTransmit) {
            // The event timer is the low 16 bits of sub 5.
            const int timerMs = int(number(comm, kEventTimerSub) & 0xFFFF);
            TransmitPdo pdo;
            pdo.cobId = cobId & canopen::cob::kMaskStandard;
            // Types 1 to 240 send on every N-th SYNC; 254 and 255 use the event timer. Type 254
            // with timer 100 gets periodMs 100. Type 254 with timer 0 goes out on set() instead.
            // Types 0 and 241 to 253 get neither a SYNC count nor a period.
            pdo.syncEvery = type >= 1 && type <= kLastSyncType ? type : 0;
            pdo.periodMs = type >= kFirstEventType ? timerMs : 0;
            // The mapping is captured by value, and pack() reads the objects' current values each
            // time the PDO is sent.
            pdo.bytes = [this, mapping] { return pack(mapping); };
            transmit.append(pdo);
            m_sentOnSet.append({mapping, type >= kFirstEventType && timerMs == 0});
        } else {
            ReceivePdo pdo;
            pdo.cobId = cobId & canopen::cob::kMaskStandard;
            pdo.take = [this, mapping](const QByteArray &p) { unpack(mapping, p); };
            receive.append(pdo);
        }
    }
    m_pdos->setPdos(transmit, receive);
}

QByteArray SimDevice::pack(const Mapping &mapping) const
{
    QByteArray data;
    for (quint32 m : mapping) {
        // The low byte is the length in bits divided by 8, so a length under 8 bits adds no bytes.
        // Each value is cut or zero-padded to its length, and the whole payload is cut to 8 bytes.
        const int bytes = int(m & 0xFF) / 8;
        data += value(quint16(m >> 16), quint8(m >> 8)).left(bytes).leftJustified(bytes, '\0');
    }
    return data.left(kFrameBytes);
}

// A receive PDO's bytes into its mapped objects, in mapping order; an object
// the frame does not reach keeps its value.
void SimDevice::unpack(const Mapping &mapping, const QByteArray &p)
{
    // `at` advances even for an object the frame does not reach, so later objects keep their
    // offsets and are skipped as well.
    int at = 0;
    for (quint32 m : mapping) {
        const int n = int(m & 0xFF) / 8;
        if (at + n <= p.size())
            m_objects.setValue(quint16(m >> 16), quint8(m >> 8), p.mid(at, n));
        at += n;
    }
}

// Returns the first problem found, in list order: a device on the gateway's own node, or a device
// reusing an earlier device's node. With a@5 and b@5 the message is on b and names a. It returns
// empty text when there is no problem.
QString deviceNodesProblem(const QList<QPair<QString, int>> &devices, int gatewayNode)
{
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const auto &[file, node] = devices[i];
        const QString option = QStringLiteral("--device %1@%2").arg(file).arg(node);
        if (node == gatewayNode)
            return QStringLiteral("%1: node %2 is the gateway's own node ID; give the device another one").arg(option).arg(node);
        for (qsizetype j = 0; j < i; ++j)
            if (devices[j].second == node)
                return QStringLiteral("%1: node %2 is taken by --device %3@%2; give each device a node ID of its own")
                    .arg(option)
                    .arg(node)
                    .arg(devices[j].first);
    }
    return {};
}

} // namespace sim
