/*
 * Builds the SDO server's object dictionary from the same EDS input the EDS writer uses, then
 * records which objects keep their bytes in the data areas. The constructor fills the dictionary
 * and sets the device name and heartbeat time. Only then does it add the table and PDO data
 * objects, since both keep only objects the dictionary contains. read() and write() look in
 * m_inAreas first and fall back to the dictionary. For area objects the dictionary still decides
 * access and length, while the bytes move through DataAreas.
 */
#include "sim/canopen/GatewayObjects.h"

#include "core/base/WholeNumber.h"
#include "core/canopen/Protocol.h"
#include "core/devfiles/EdsObjects.h"
#include "sim/canopen/EntryBytes.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace sim {

namespace {

constexpr quint16 kDeviceName = 0x1008;
constexpr quint16 kHeartbeatTime = 0x1017;

// The used entries of one of the access tables, at most `most` of them.
std::span<const compiler::AccessEntry> used(const GatewayConfig &config, compiler::AccessTableId id, size_t most = SIZE_MAX)
{
    const std::span<const compiler::AccessEntry> table = config.canopen.table(id);
    // The count is the smallest of the record's access count, the table's size and `most`, so a
    // count larger than the table never reads past it.
    return table.first(std::min({size_t(config.record.accessCounts[size_t(id)]), table.size(), most}));
}

// The PDOs the EDS describes: the first of each direction.
std::span<const compiler::AccessEntry> describedPdos(const GatewayConfig &config, compiler::AccessTableId id)
{
    return used(config, id, devfiles::kPdoListCapacity);
}

QList<devfiles::PdoEntry> edsPdos(const GatewayConfig &config, compiler::AccessTableId id)
{
    QList<devfiles::PdoEntry> out;
    for (const compiler::AccessEntry &e : describedPdos(config, id))
        out.append({qint32(e.cobId), e.byteCount, bool(e.mode & compiler::kModeAddId)});
    return out;
}

// The EDS input of the compiled tables, as the writer reads it from the
// project's files; the SDO server rows it cannot describe go to `leftOut`.
devfiles::EdsInput edsInput(const GatewayConfig &config, QStringList *leftOut)
{
    devfiles::EdsInput input;
    input.pdos.receive = edsPdos(config, compiler::ReceivePdo);
    input.pdos.transmit = edsPdos(config, compiler::TransmitPdo);
    QList<devfiles::SdoServerRow> rows;
    for (const auto id : {compiler::SdoServerRead, compiler::SdoServerWrite})
        for (const compiler::AccessEntry &e : used(config, id)) {
            const devfiles::SdoServerRow row{e.index, e.subIndex, e.byteCount, id == compiler::SdoServerRead};
            // A rejected row adds a line such as "SDO server entry 2000sub1 is not served: "
            // followed by the reason; the index is printed in hex and the sub in decimal.
            if (const auto problem = devfiles::sdoRowProblem(row))
                leftOut->append(QStringLiteral("SDO server entry %1sub%2 is not served: %3")
                                    .arg(e.index, 4, 16, QLatin1Char('0'))
                                    .arg(e.subIndex)
                                    .arg(*problem));
            else
                rows.append(row);
        }
    input.sdoObjects = devfiles::sdoObjectsOf(rows);
    return input;
}

} // namespace

GatewayObjects::GatewayObjects(const GatewayConfig &config, DataAreas &areas) : m_areas(areas)
{
    // Only the low seven bits are used as the node ID.
    const int node = config.nodeId() & 0x7F;
    m_dictionary = ObjectDictionary::fromEds(devfiles::gatewayEdsDevice(edsInput(config, &m_leftOut)), node);
    m_dictionary.setValue(kDeviceName, 0, config.stationName().toLatin1());
    // From bank files the communication parameters are the editors' defaults: 1000 ms.
    const int heartbeat = qBound(0, readWholeNumberOr(config.comm.heartbeatTime, 1000), 65535);
    m_dictionary.setValue(kHeartbeatTime, 0, littleEndianBytes(quint64(heartbeat), 2));
    addTableObjects(config);
    addPdoDataObjects(config);
}

// The first row of an object in each table counts.
void GatewayObjects::addTableObjects(const GatewayConfig &config)
{
    QHash<quint32, const compiler::AccessEntry *> reads;
    QHash<quint32, const compiler::AccessEntry *> writes;
    // When rows repeat an index/sub, the first row keeps its addresses and later ones are ignored.
    for (const compiler::AccessEntry &e : used(config, compiler::SdoServerRead))
        if (!reads.contains(key(e.index, e.subIndex)))
            reads.insert(key(e.index, e.subIndex), &e);
    for (const compiler::AccessEntry &e : used(config, compiler::SdoServerWrite))
        if (!writes.contains(key(e.index, e.subIndex)))
            writes.insert(key(e.index, e.subIndex), &e);
    for (const auto *table : {&reads, &writes})
        for (auto it = table->constBegin(); it != table->constEnd(); ++it) {
            const compiler::AccessEntry &e = **it;
            // Rows the dictionary lacks, which are those left out of the EDS, are skipped. A key
            // found in both tables is handled once, on the pass over reads.
            if (!m_dictionary.contains(e.index, e.subIndex) || m_inAreas.contains(it.key()))
                continue;
            const compiler::AccessEntry *read = reads.value(it.key());
            const compiler::AccessEntry *write = writes.value(it.key());
            InAreas at;
            // With a read entry, reads come from the input area at its addresses. A write-only
            // object reads back from the output area at its write addresses. An object with no
            // write entry gets no write addresses.
            at.readArea = read ? Area::Input : Area::Output;
            at.readAt = entryAddresses(read ? *read : *write, EntryKind::Sdo);
            at.writeArea = Area::Output;
            at.writeAt = write ? entryAddresses(*write, EntryKind::Sdo) : QList<int>();
            m_inAreas.insert(it.key(), at);
        }
}

void GatewayObjects::addPdoDataObjects(const GatewayConfig &config)
{
    const auto add = [this](quint16 index, Area area, const compiler::AccessEntry &e) {
        const QList<int> addresses = entryAddresses(e, EntryKind::Pdo);
        // Sub j is byte j - 1 of the entry and is read and written at that one address in the same
        // area. Subs the dictionary lacks are not mapped.
        for (qsizetype j = 1; j <= addresses.size(); ++j)
            if (m_dictionary.contains(index, quint8(j)))
                m_inAreas.insert(key(index, quint8(j)), {area, {addresses[j - 1]}, area, {addresses[j - 1]}});
    };
    int n = 0;
    for (const compiler::AccessEntry &e : describedPdos(config, compiler::ReceivePdo))
        add(quint16(devfiles::kReceivePdoData + n++), Area::Output, e);
    n = 0;
    for (const compiler::AccessEntry &e : describedPdos(config, compiler::TransmitPdo))
        add(quint16(devfiles::kTransmitPdoData + n++), Area::Input, e);
}

quint32 GatewayObjects::check(quint16 index, quint8 sub, Want want) const
{
    return m_dictionary.check(index, sub, want);
}

quint32 GatewayObjects::read(quint16 index, quint8 sub, QByteArray *value) const
{
    const auto it = m_inAreas.constFind(key(index, sub));
    if (it == m_inAreas.constEnd())
        return m_dictionary.read(index, sub, value);
    if (const quint32 code = m_dictionary.check(index, sub, Want::Read))
        return code;
    *value = m_areas.gather(it->readArea, it->readAt).leftJustified(m_dictionary.find(index, sub)->bytes, '\0', true);
    return 0;
}

quint32 GatewayObjects::write(quint16 index, quint8 sub, const QByteArray &value)
{
    const auto it = m_inAreas.constFind(key(index, sub));
    if (it == m_inAreas.constEnd())
        return m_dictionary.write(index, sub, value);
    if (const quint32 code = m_dictionary.check(index, sub, Want::Write))
        return code;
    // A nonzero length code rejects the value before anything is stored, so a wrong-sized download
    // leaves the areas unchanged.
    if (const quint32 code = m_dictionary.find(index, sub)->lengthCode(value.size()))
        return code;
    m_areas.scatter(it->writeArea, it->writeAt, value);
    return 0;
}

} // namespace sim
