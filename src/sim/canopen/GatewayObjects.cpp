#include "sim/canopen/GatewayObjects.h"

#include "core/base/WholeNumber.h"
#include "core/canopen/Protocol.h"
#include "sim/canopen/EntryBytes.h"

namespace sim {

namespace {

// The communication objects the gateway holds itself.
constexpr quint16 kDeviceType = 0x1000;
constexpr quint16 kErrorRegister = 0x1001;
constexpr quint16 kDeviceName = 0x1008;
constexpr quint16 kHeartbeatTime = 0x1017;

ObjectDictionary::Object readOnly(const QByteArray &value, int bytes)
{
    return {true, false, bytes, value};
}

} // namespace

GatewayObjects::GatewayObjects(const GatewayConfig &config, DataAreas &areas) : m_areas(areas)
{
    const auto &t = config.canopen;
    const auto count = [&](compiler::AccessTableId id, size_t size) {
        return qMin<size_t>(config.record.accessCounts[size_t(id)], size);
    };
    for (size_t i = 0; i < count(compiler::SdoServerRead, t.sdoServerRead.size()); ++i)
        m_tables[key(t.sdoServerRead[i].index, t.sdoServerRead[i].subIndex)].read = &t.sdoServerRead[i];
    for (size_t i = 0; i < count(compiler::SdoServerWrite, t.sdoServerWrite.size()); ++i)
        m_tables[key(t.sdoServerWrite[i].index, t.sdoServerWrite[i].subIndex)].write = &t.sdoServerWrite[i];

    m_dictionary.add(kDeviceType, 0, readOnly(QByteArray(4, '\0'), 4)); // no device profile
    m_dictionary.add(kErrorRegister, 0, readOnly(QByteArray(1, '\0'), 1));
    m_dictionary.add(kDeviceName, 0, readOnly(config.stationName().toLatin1(), 0));
    // From bank files the communication parameters are the editors' defaults: 1000 ms.
    const int heartbeat = qBound(0, readWholeNumberOr(config.comm.heartbeatTime, 1000), 65535);
    m_dictionary.add(kHeartbeatTime, 0, {true, true, 2, littleEndianBytes(quint64(heartbeat), 2)});
}

quint32 GatewayObjects::checkTables(quint16 index, quint8 sub, Want want) const
{
    const auto it = m_tables.constFind(key(index, sub));
    if (it == m_tables.constEnd()) {
        for (auto i = m_tables.constBegin(); i != m_tables.constEnd(); ++i)
            if (i.key() >> 8 == index)
                return canopen::sdoabort::kNoSubIndex;
        return canopen::sdoabort::kNoObject;
    }
    if (want == Want::Write && !it->write)
        return canopen::sdoabort::kWriteToReadOnly;
    if (want == Want::Read && !it->read)
        return canopen::sdoabort::kReadOfWriteOnly;
    return 0;
}

quint32 GatewayObjects::check(quint16 index, quint8 sub, Want want) const
{
    if (m_dictionary.hasIndex(index))
        return m_dictionary.check(index, sub, want);
    return checkTables(index, sub, want);
}

quint32 GatewayObjects::read(quint16 index, quint8 sub, QByteArray *value) const
{
    if (m_dictionary.hasIndex(index))
        return m_dictionary.read(index, sub, value);
    if (const quint32 code = checkTables(index, sub, Want::Read))
        return code;
    *value = gatherEntry(m_areas, Area::Input, *m_tables.value(key(index, sub)).read, EntryKind::Sdo);
    return 0;
}

quint32 GatewayObjects::write(quint16 index, quint8 sub, const QByteArray &value)
{
    if (m_dictionary.hasIndex(index))
        return m_dictionary.write(index, sub, value);
    if (const quint32 code = checkTables(index, sub, Want::Write))
        return code;
    const compiler::AccessEntry &entry = *m_tables.value(key(index, sub)).write;
    if (value.size() != entry.byteCount)
        return canopen::sdoabort::kLength;
    scatterEntry(m_areas, Area::Output, entry, EntryKind::Sdo, value);
    return 0;
}

} // namespace sim
