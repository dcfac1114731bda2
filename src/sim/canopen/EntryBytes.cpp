/*
 * Maps the byte addresses stored in compiled CANopen access entries onto the data areas, and
 * derives PDO COB-IDs.
 */
#include "sim/canopen/EntryBytes.h"

#include "core/canopen/Protocol.h"

namespace sim {

namespace {

int addressOf(const compiler::AccessEntry &e, int byte, EntryKind kind)
{
    // SDO entries start at address word index 4. For example, byte 2 of an SDO entry is
    // address[6], while byte 2 of a PDO entry is address[2].
    return e.address[size_t((kind == EntryKind::Sdo ? 4 : 0) + byte)];
}

} // namespace

int entryByteCount(const compiler::AccessEntry &entry, EntryKind kind)
{
    // An SDO entry with byteCount 6 yields 4 bytes; a PDO entry with byteCount 6 yields 6.
    return qMin<int>(entry.byteCount, kind == EntryKind::Sdo ? 4 : 8);
}

QList<int> entryAddresses(const compiler::AccessEntry &entry, EntryKind kind)
{
    QList<int> out;
    for (int b = 0; b < entryByteCount(entry, kind); ++b)
        out.append(addressOf(entry, b, kind));
    return out;
}

QByteArray gatherEntry(const DataAreas &areas, Area area, const compiler::AccessEntry &entry, EntryKind kind)
{
    return areas.gather(area, entryAddresses(entry, kind));
}

void scatterEntry(DataAreas &areas, Area area, const compiler::AccessEntry &entry, EntryKind kind, const QByteArray &data)
{
    areas.scatter(area, entryAddresses(entry, kind), data);
}

bool entryTouches(const compiler::AccessEntry &entry, EntryKind kind, int offset, int count)
{
    for (int b = 0; b < entryByteCount(entry, kind); ++b) {
        const int a = addressOf(entry, b, kind);
        if (a >= offset && a < offset + count)
            return true;
    }
    return false;
}

quint32 pdoCobId(const compiler::AccessEntry &entry, int node)
{
    // COB-ID 0x180 with Add ID on node 5 gives 0x185, before masking to the standard-identifier
    // bits.
    const quint32 id = (entry.mode & compiler::kModeAddId) ? entry.cobId + quint32(node) : entry.cobId;
    return id & canopen::cob::kMaskStandard;
}

} // namespace sim
