/*
 * Fills the compiler's CANopen tables and the record's counts from the project's XML files, then
 * writes those tables into the bank images. Each read function loads its file only when
 * xml::loadIfPresent succeeds. It passes each list to rows::readList with a fill function per row
 * and stores the returned count in the record. Rows that do not fit are reported through the
 * dropped list. buildAccessImage writes the six access tables into bank 2 and buildNodeGuardImage
 * writes the node guarding table into bank 1, each returning the position after its last byte.
 */
#include "core/compiler/CanopenTables.h"

#include "core/compiler/ByteWriter.h"
#include "core/compiler/TableRows.h"
#include "core/base/FileNames.h"

namespace compiler {

using rows::Row;

std::span<AccessEntry> CanopenTables::table(AccessTableId id)
{
    // Covers all six ids; any other value gives an empty span, over which readers and writers do
    // nothing.
    switch (id) {
    case SdoServerRead: return sdoServerRead;
    case SdoServerWrite: return sdoServerWrite;
    case SdoClientRead: return sdoClientRead;
    case SdoClientWrite: return sdoClientWrite;
    case ReceivePdo: return receivePdo;
    case TransmitPdo: return transmitPdo;
    }
    return {};
}

std::span<const AccessEntry> CanopenTables::table(AccessTableId id) const
{
    // Reuses the switch above; the span handed back is converted to const, so nothing is modified
    // through it.
    return const_cast<CanopenTables *>(this)->table(id);
}

namespace {

void fillSdoObject(const Row &row, AccessEntry &e)
{
    e.index = quint16(row.required(attr::kIndex));
    e.subIndex = quint8(row.required(attr::kSubIndex));
}

// NByte and the address words of an SDO row (server or client): words 1-4
// are 0, words 5-8 carry the data-area addresses that NByte calls for.
void fillSdoAddresses(const Row &row, AccessEntry &e)
{
    // NByte selects how many of words 5 to 8 are read. NByte 1 fills word 5 only, 2 or 3 also fill
    // word 6, and 4 or more fill all four. Address attributes beyond NByte are never read, so a
    // row need not carry them.
    const qint32 nByte = row.required(attr::kNByte);
    e.byteCount = quint8(nByte);
    // Cleared first so words that NByte does not call for are zero, not left over from an earlier
    // row.
    e.address.fill(0);
    e.address[4] = quint16(row.required(attr::kAddress[0]));
    if (nByte >= 2)
        e.address[5] = quint16(row.required(attr::kAddress[1]));
    if (nByte >= 4) {
        e.address[6] = quint16(row.required(attr::kAddress[2]));
        e.address[7] = quint16(row.required(attr::kAddress[3]));
    }
    e.reserved = 0;
}

// Dimension and address words of a PDO row: word k holds Address_Bk when
// the dimension reaches k, else 0.
void fillPdoAddresses(const Row &row, AccessEntry &e)
{
    // Dimension 3 fills words 1 to 3 from Address 1 to Address 3 and leaves words 4 to 8 zero.
    const qint32 dimension = row.required(attr::kDimension);
    e.byteCount = quint8(dimension);
    e.address.fill(0);
    e.address[0] = quint16(row.required(attr::kAddress[0]));
    for (int k = 2; k <= 8; ++k) {
        if (dimension >= k)
            e.address[std::size_t(k - 1)] = quint16(row.required(attr::kAddress[k - 1]));
    }
}

void fillSdoServerRow(const Row &row, AccessEntry &e, bool write)
{
    // Server rows carry no COB-ID, node ID or time. Only the write list gets the write mode bit.
    e.cobId = 0;
    fillSdoObject(row, e);
    e.nodeId = 0;
    e.time = 0;
    fillSdoAddresses(row, e);
    e.mode = write ? kModeWrite : 0;
}

void fillSdoClientRow(const Row &row, AccessEntry &e, bool write)
{
    e.cobId = 0;
    e.nodeId = quint8(row.required(attr::kDeviceId));
    fillSdoObject(row, e);
    e.time = quint32(row.required(attr::kPollTime));
    fillSdoAddresses(row, e);
    // Read-list client rows get mode 0. Write-list rows get the write bit, plus the on-change bit
    // when OnChange is Y.
    if (!write)
        e.mode = 0;
    else
        e.mode = row.isY(attr::kOnChange) ? quint8(kModeWrite | kModeOnChange) : kModeWrite;
}

void fillReceivePdoRow(const Row &row, AccessEntry &e)
{
    e.cobId = quint32(row.required(attr::kCobId));
    e.index = 0;
    e.subIndex = 0;
    e.nodeId = 0;
    e.mode = 0;
    e.time = quint32(row.required(attr::kTimeOut));
    // AddId is added onto mode 0, so a receive PDO's mode is either 0 or kModeAddId.
    if (row.isY(attr::kAddId))
        e.mode += kModeAddId;
    fillPdoAddresses(row, e);
    e.reserved = 0;
}

void fillTransmitPdoRow(const Row &row, AccessEntry &e)
{
    e.cobId = quint32(row.required(attr::kCobId));
    e.index = 0;
    e.subIndex = 0;
    e.nodeId = 0;
    // SendTime is read even when EnableSync later replaces the time.
    e.time = quint32(row.required(attr::kSendTime));
    fillPdoAddresses(row, e);
    e.mode = row.isY(attr::kOnChange) ? quint8(kModeWrite | kModeOnChange) : kModeWrite;
    // With EnableSync set, the mode becomes sync plus write, dropping on-change. The time becomes
    // NumSync, or 0 when NumSync is missing or unreadable.
    if (row.isY(attr::kEnableSync)) {
        e.mode = kModeSync | kModeWrite;
        e.time = quint32(row.number(attr::kNumSync).value_or(0));
    }
    // Added after the sync choice, so AddId combines with either mode.
    if (row.isY(attr::kAddId))
        e.mode += kModeAddId;
    e.reserved = 0;
}

// Reads the two lists of an SDO or PDO file into two access tables.
template<class FillFirst, class FillSecond>
void readTwoLists(const QString &path, const char *firstList, const char *secondList, CanopenTables &tables,
                  ParGenRecord &record, AccessTableId first, AccessTableId second, DroppedRowsList &dropped,
                  FillFirst fillFirst, FillSecond fillSecond)
{
    pugi::xml_document doc;
    if (!xml::loadIfPresent(doc, path))
        return;
    const pugi::xml_node root = xml::root(doc);
    // The count stored is what readList returns, taken from the list named firstList under the
    // root.
    record.accessCounts[first] = rows::readList(xml::child(root, firstList), path, QString::fromLatin1(firstList),
                                                tables.table(first), dropped, fillFirst);
    record.accessCounts[second] = rows::readList(xml::child(root, secondList), path, QString::fromLatin1(secondList),
                                                 tables.table(second), dropped, fillSecond);
}

} // namespace

void readSdoServer(const QString &path, CanopenTables &tables, ParGenRecord &record, DroppedRowsList &dropped)
{
    readTwoLists(
        path, elem::kSdoRead, elem::kSdoWrite, tables, record, SdoServerRead, SdoServerWrite, dropped,
        [](const Row &row, AccessEntry &e) { fillSdoServerRow(row, e, false); },
        [](const Row &row, AccessEntry &e) { fillSdoServerRow(row, e, true); });
}

void readSdoClient(const QString &path, CanopenTables &tables, ParGenRecord &record, DroppedRowsList &dropped)
{
    readTwoLists(
        path, elem::kSdoRead, elem::kSdoWrite, tables, record, SdoClientRead, SdoClientWrite, dropped,
        [](const Row &row, AccessEntry &e) { fillSdoClientRow(row, e, false); },
        [](const Row &row, AccessEntry &e) { fillSdoClientRow(row, e, true); });
}

void readPdo(const QString &path, CanopenTables &tables, ParGenRecord &record, DroppedRowsList &dropped)
{
    readTwoLists(path, elem::kReceivePdo, elem::kTransmitPdo, tables, record, ReceivePdo, TransmitPdo, dropped,
                 fillReceivePdoRow, fillTransmitPdoRow);
}

void readNodeGuard(const QString &path, CanopenTables &tables, ParGenRecord &record, DroppedRowsList &dropped)
{
    // Reset before loading, so a file that is not loaded leaves the table counted as empty.
    record.nodeGuardCount = 0;
    pugi::xml_document doc;
    if (!xml::loadIfPresent(doc, path))
        return;
    const pugi::xml_node root = xml::root(doc);
    // The node guarding file has no lists; its root element's name stands as the list name in drop
    // reports.
    const QString list = QString::fromUtf8(root.name());
    // Node guarding values never stop the compile: a missing or unreadable
    // attribute gives 0.
    record.nodeGuardCount = rows::readList(root, path, list, std::span<NodeGuardEntry>(tables.nodeGuard), dropped,
                                           [](const Row &row, NodeGuardEntry &e) {
                                               e.nodeId = quint8(row.number(attr::kNodeId).value_or(0));
                                               e.guardTime = quint16(row.number(attr::kGuardTime).value_or(0));
                                               e.lifeTimeFactor = quint8(row.number(attr::kLifeTimeFactor).value_or(0));
                                           });
}

void readRestart(const QString &path, ParGenRecord &record, DroppedRowsList &dropped)
{
    pugi::xml_document doc;
    if (!xml::loadIfPresent(doc, path))
        return;
    const pugi::xml_node root = xml::root(doc);
    int i = 0;
    // Counts every element, but sets bit i only for the first kRestartBits elements whose
    // EnableRestart is exactly "Y". Bits are only ever set here, never cleared.
    rows::forEachElement(root, nullptr, [&](pugi::xml_node n) {
        if (i < layout::kRestartBits && xml::attribute(n, attr::kEnableRestart) == QStringLiteral("Y"))
            record.restartMask[std::size_t(i / 8)] |= quint8(1u << (i % 8));
        ++i;
    });
    // Example: 130 elements with 128 bits append one entry naming 128 kept out of 130.
    if (i > layout::kRestartBits)
        dropped.append({path, QString::fromUtf8(root.name()), layout::kRestartBits, i});
}

qsizetype buildAccessImage(const CanopenTables &tables, QByteArray &bank2, qsizetype position)
{
    ByteWriter w(bank2, position);
    // Same order as kBank2Order in the bank reader. All entries are written, used or not.
    for (AccessTableId id : {SdoServerRead, SdoServerWrite, SdoClientRead, SdoClientWrite, ReceivePdo, TransmitPdo})
        w.entries(tables.table(id));
    return w.position();
}

qsizetype buildNodeGuardImage(const CanopenTables &tables, QByteArray &bank1, qsizetype position)
{
    ByteWriter w(bank1, position);
    // The whole node guarding table is written, including entries past nodeGuardCount.
    w.entries(std::span<const NodeGuardEntry>(tables.nodeGuard));
    return w.position();
}

} // namespace compiler
