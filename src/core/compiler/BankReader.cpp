/*
 * Turns a pair of bank images back into a BankContents. readBankFiles loads each file through
 * readBankFile, then hands both to readBankImages. readBankImages checks the two sizes, then the
 * bank 1 checksum, and decodes the record head. It then checks every table's count and address,
 * and only after that decodes the node guarding and SNMP tables of bank 1 and the six access
 * tables of bank 2. The used* accessors limit the record's counts to each table's span.
 * describeImageOffset maps an offset back to a table, entry and field name for messages.
 */
#include "core/compiler/BankReader.h"

#include "core/base/InputFile.h"
#include "core/compiler/EntryCodec.h"

#include <QFileInfo>
#include <cstring>

namespace compiler {

// The offset appears twice in what(), in decimal and in upper-case hex: offset 104 gives "offset
// 104 (0x68)".
BankImageError::BankImageError(const QString &file, qint64 offset, const QString &reason)
    : std::runtime_error(QStringLiteral("%1: offset %2 (0x%3): %4")
                             .arg(file)
                             .arg(offset)
                             .arg(QString::number(offset, 16).toUpper(), reason)
                             .toStdString())
    , m_file(file)
    , m_offset(offset)
    , m_reason(reason)
{
}

namespace {

// The first `count` entries of a table, never more than it has.
template<class Entry>
std::span<const Entry> firstEntries(std::span<const Entry> table, quint32 count)
{
    // Clamps the count to the span, so a count of 7 on a 4-entry table yields all 4 entries and
    // never reads past the table.
    return table.first(std::min<std::size_t>(count, table.size()));
}

} // namespace

std::span<const AccessEntry> BankContents::used(AccessTableId id) const
{
    // The record's accessCounts is indexed by the same AccessTableId that selects the table from
    // canopen.
    return firstEntries(canopen.table(id), record.accessCounts[std::size_t(id)]);
}

std::span<const NodeGuardEntry> BankContents::usedNodeGuard() const
{
    return firstEntries(std::span<const NodeGuardEntry>(canopen.nodeGuard), record.nodeGuardCount);
}

std::span<const SnmpEntry> BankContents::usedSnmpRead() const
{
    return firstEntries(std::span<const SnmpEntry>(snmp.read), record.snmpReadCount);
}

std::span<const SnmpEntry> BankContents::usedSnmpWrite() const
{
    return firstEntries(std::span<const SnmpEntry>(snmp.write), record.snmpWriteCount);
}

bool BankContents::restartEnabled(int row) const
{
    if (row < 0 || row >= layout::kRestartBits)
        return false;
    // Row r lives in byte r/8, bit r%8: row 13 is bit 5 of byte 1. The range check comes first so
    // an out-of-range row reads no byte at all.
    return (record.restartMask[std::size_t(row / 8)] >> (row % 8)) & 1;
}

namespace {

// Little-endian numbers from an image at a moving position. Every read is
// checked against the image's end; the sizes are checked before any table is
// read, so a failing check is a fault of this reader, not of the input.
class ByteReader
{
public:
    ByteReader(const QByteArray &image, qsizetype position)
        : m_data(reinterpret_cast<const quint8 *>(image.constData()))
        , m_size(image.size())
        , m_pos(position)
    {
    }

    quint32 u32()
    {
        room(4);
        quint32 v = 0;
        // Builds the value from the highest byte down, so the byte at the current position is the
        // least significant: bytes 78 56 34 12 give 0x12345678.
        for (int i = 3; i >= 0; --i)
            v = v << 8 | m_data[m_pos + i];
        m_pos += 4;
        return v;
    }
    // Every entry of a table, back to back, the room for all checked once.
    template<class Entry>
    void entries(std::span<Entry> table)
    {
        // The entry size comes from entry::kSizeOf, so one room check covers the whole table
        // before decodeAll touches any byte.
        const qsizetype n = qsizetype(table.size() * entry::kSizeOf<Entry>);
        room(n);
        entry::decodeAll(m_data + m_pos, table);
        m_pos += n;
    }

private:
    void room(qsizetype n) const
    {
        // Throws std::logic_error, not BankImageError, because the callers check sizes first.
        if (m_pos < 0 || m_pos + n > m_size)
            throw std::logic_error("image read past the end of its buffer");
    }

    const quint8 *m_data;
    qsizetype m_size;
    qsizetype m_pos;
};

// A table the record places: its name in refusals, its capacity and fixed
// address, and the record's fields for its count and address.
struct TableFields
{
    const char *table;
    int capacity;
    quint32 address;
    // References rather than copies: checkTables passes the field's own address to
    // entry::recordOffsetOf to name the offset of a bad field.
    const quint32 &countField;
    const quint32 &addressField;
};

std::array<TableFields, 9> tableFields(const ParGenRecord &r)
{
    using namespace layout;
    // Picks the count and address out of the record's per-table arrays at index id.
    const auto access = [&r](AccessTableId id, const char *table, int capacity, quint32 address) {
        return TableFields{table, capacity, address, r.accessCounts[std::size_t(id)],
                           r.accessAddresses[std::size_t(id)]};
    };
    // The order of these nine entries is the order in which checkTables looks at them, so the
    // first bad table listed here is the one refused.
    return {
        access(SdoServerRead, "SDO server read", kSdoServerCapacity, kSdoServerReadAddress),
        access(SdoServerWrite, "SDO server write", kSdoServerCapacity, kSdoServerWriteAddress),
        access(SdoClientRead, "SDO client read", kSdoClientCapacity, kSdoClientReadAddress),
        access(SdoClientWrite, "SDO client write", kSdoClientCapacity, kSdoClientWriteAddress),
        access(ReceivePdo, "receive PDO", kPdoCapacity, kReceivePdoAddress),
        access(TransmitPdo, "transmit PDO", kPdoCapacity, kTransmitPdoAddress),
        TableFields{"SNMP read", kSnmpCapacity, kSnmpReadAddress, r.snmpReadCount, r.snmpReadAddress},
        TableFields{"SNMP write", kSnmpCapacity, kSnmpWriteAddress, r.snmpWriteCount, r.snmpWriteAddress},
        TableFields{"node guarding", kNodeGuardCapacity, kNodeGuardAddress, r.nodeGuardCount, r.nodeGuardAddress},
    };
}

QString hex(quint32 v)
{
    // Example: 255 gives "0xFF".
    return QStringLiteral("0x") + QString::number(v, 16).toUpper();
}

void checkSize(const QByteArray &image, qsizetype expected, const QString &name, int bank)
{
    if (image.size() == expected)
        return;
    // The refusal's offset is the smaller of the two sizes. A short bank 1 of 27000 bytes is
    // refused at 27000, where its bytes end; a long one of 30000 bytes is refused at 27136, its
    // first extra byte.
    throw BankImageError(name, std::min(image.size(), expected),
                         QStringLiteral("%1 bytes; a bank %2 image has %3").arg(image.size()).arg(bank).arg(expected));
}

void checkChecksum(const QByteArray &bank1, const QString &name)
{
    const auto *data = reinterpret_cast<const quint8 *>(bank1.constData());
    // Unsigned 32-bit addition of every byte before the checksum, wrapping modulo 2^32. The stored
    // value is the little-endian word at kChecksumOffset, read through ByteReader so its four
    // bytes are bounds-checked.
    quint32 sum = 0;
    for (qsizetype i = 0; i < layout::kChecksumOffset; ++i)
        sum += data[i];
    const quint32 stored = ByteReader(bank1, layout::kChecksumOffset).u32();
    if (sum != stored)
        throw BankImageError(name, layout::kChecksumOffset,
                             QStringLiteral("the parameter block's checksum is %1, its bytes add up to %2")
                                 .arg(hex(stored), hex(sum)));
}

// The fields that place the tables: every count first, then every address.
void checkTables(const ParGenRecord &r, const QString &name)
{
    // Turns a reference into a record field back into that field's byte offset in the block, for
    // the refusal.
    const auto offsetOf = [&r](const quint32 &field) { return qint64(entry::recordOffsetOf(r, &field)); };
    // Two passes: every count is checked before any address, so a bad count is reported even when
    // an address is also wrong.
    for (const TableFields &t : tableFields(r)) {
        if (t.countField > quint32(t.capacity))
            throw BankImageError(name, offsetOf(t.countField),
                                 QStringLiteral("the %1 table counts %2 entries, it has only %3")
                                     .arg(QLatin1StringView(t.table))
                                     .arg(t.countField)
                                     .arg(t.capacity));
    }
    for (const TableFields &t : tableFields(r)) {
        if (t.addressField != t.address)
            throw BankImageError(name, offsetOf(t.addressField),
                                 QStringLiteral("the %1 table's address is %2, not %3")
                                     .arg(QLatin1StringView(t.table), hex(t.addressField), hex(t.address)));
    }
}

// The six access tables lie back to back from offset 0 of bank 2 in this order.
// describeImageOffset's kTables and buildAccessImage follow the same order.
constexpr AccessTableId kBank2Order[] = {SdoServerRead, SdoServerWrite, SdoClientRead,
                                         SdoClientWrite, ReceivePdo,     TransmitPdo};

} // namespace

std::unique_ptr<BankContents> readBankImages(const QByteArray &bank1, const QByteArray &bank2, const QString &bank1Name,
                                             const QString &bank2Name)
{
    // The refusal order the header promises: sizes, then checksum, then counts, then addresses.
    checkSize(bank1, layout::kBank1Size, bank1Name, 1);
    checkSize(bank2, layout::kBank2Size, bank2Name, 2);
    checkChecksum(bank1, bank1Name);

    auto contents = std::make_unique<BankContents>();
    // The record's fields all stand in its head, the block's first bytes.
    entry::decode(entry::ConstRecordHeadBytes(reinterpret_cast<const quint8 *>(bank1.constData()),
                                              entry::kRecordHeadSize),
                  contents->record);
    // Runs before any entry is decoded, so no table is read on a record that would be refused.
    checkTables(contents->record, bank1Name);
    {
        // The node guarding table, then the SNMP read and write tables, follow one another from
        // kNodeGuardOffset. Every entry is decoded, not only the used ones.
        ByteReader b(bank1, layout::kNodeGuardOffset);
        b.entries(std::span<NodeGuardEntry>(contents->canopen.nodeGuard));
        b.entries(std::span<SnmpEntry>(contents->snmp.read));
        b.entries(std::span<SnmpEntry>(contents->snmp.write));
    }
    ByteReader b(bank2, 0);
    for (AccessTableId id : kBank2Order)
        b.entries(contents->canopen.table(id));
    return contents;
}

QByteArray readBankFile(const QString &path)
{
    QString reason;
    // On failure readFile fills reason, which becomes the refusal at offset 0.
    std::optional<QByteArray> bytes = input::readFile(path, kBankFileLimit, &reason);
    if (!bytes)
        throw BankImageError(path, 0, reason);
    return std::move(*bytes);
}

std::unique_ptr<BankContents> readBankFiles(const QString &bank1Path, const QString &bank2Path)
{
    // Bank 1 is read first, so an unreadable bank 1 is refused before bank 2 is opened.
    const QByteArray bank1 = readBankFile(bank1Path);
    const QByteArray bank2 = readBankFile(bank2Path);
    return readBankImages(bank1, bank2, bank1Path, bank2Path);
}

namespace {

// " (name)" of the field at `offset` of an entry or of the record; empty for
// a byte of no field.
template<class Entry>
QString fieldName(qsizetype offset)
{
    const char *name = entry::fieldNameAt<Entry>(std::size_t(offset));
    // fieldNameAt returns null for a byte that belongs to no field, which yields an empty suffix.
    return name ? QStringLiteral(" (%1)").arg(QLatin1StringView(name)) : QString();
}

// The block's bytes by what they hold: the record's head, then the zero gap
// and the record's tail (no field), then the checksum.
QString blockFieldName(qsizetype offset)
{
    // Every byte from the checksum offset up to the node guarding table is labelled checksum.
    // Bytes between the record head and the checksum get no name.
    if (offset >= layout::kChecksumOffset)
        return QStringLiteral(" (checksum)");
    return offset < layout::kRecordHeadSize ? fieldName<ParGenRecord>(offset) : QString();
}

template<class Entry>
QString entryPlace(const char *table, qsizetype relative, qsizetype entrySize)
{
    // Entries are numbered from 1 and bytes within an entry from 0: relative offset 100 with
    // 40-byte entries is entry 3, byte 20.
    const qsizetype byte = relative % entrySize;
    return QStringLiteral("%1 table entry %2, byte %3%4")
        .arg(QLatin1StringView(table))
        .arg(relative / entrySize + 1)
        .arg(byte)
        .arg(fieldName<Entry>(byte));
}

} // namespace

QString describeImageOffset(int bank, qsizetype offset)
{
    if (bank == 1) {
        if (offset < 0 || offset >= layout::kBank1Size)
            return QStringLiteral("past the end of bank 1");
        // Bank 1 is split at the node guarding, SNMP read and SNMP write offsets. Any bank value
        // other than 1 is treated as bank 2.
        if (offset < layout::kNodeGuardOffset)
            return QStringLiteral("general parameter block offset %1%2").arg(offset).arg(blockFieldName(offset));
        if (offset < layout::kSnmpReadOffset)
            return entryPlace<NodeGuardEntry>("node guarding", offset - layout::kNodeGuardOffset,
                                              layout::kNodeGuardEntrySize);
        if (offset < layout::kSnmpWriteOffset)
            return entryPlace<SnmpEntry>("SNMP read", offset - layout::kSnmpReadOffset, layout::kSnmpEntrySize);
        return entryPlace<SnmpEntry>("SNMP write", offset - layout::kSnmpWriteOffset, layout::kSnmpEntrySize);
    }
    static const struct
    {
        const char *name;
        int capacity;
    } kTables[] = {{"SDO server read", layout::kSdoServerCapacity}, {"SDO server write", layout::kSdoServerCapacity},
                   {"SDO client read", layout::kSdoClientCapacity}, {"SDO client write", layout::kSdoClientCapacity},
                   {"receive PDO", layout::kPdoCapacity},           {"transmit PDO", layout::kPdoCapacity}};
    qsizetype start = 0;
    for (const auto &t : kTables) {
        // Each table spans capacity times kAccessEntrySize bytes. A negative offset or one beyond
        // the last table falls through to "past the end of bank 2".
        const qsizetype end = start + t.capacity * layout::kAccessEntrySize;
        if (offset >= start && offset < end)
            return entryPlace<AccessEntry>(t.name, offset - start, layout::kAccessEntrySize);
        start = end;
    }
    return QStringLiteral("past the end of bank 2");
}

} // namespace compiler
