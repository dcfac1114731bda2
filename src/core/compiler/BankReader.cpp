#include "core/compiler/BankReader.h"

#include "core/base/InputFile.h"
#include "core/compiler/EntryCodec.h"

#include <QFileInfo>
#include <cstring>

namespace compiler {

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
    return table.first(std::min<std::size_t>(count, table.size()));
}

} // namespace

std::span<const AccessEntry> BankContents::used(AccessTableId id) const
{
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

    quint8 u8()
    {
        room(1);
        return m_data[m_pos++];
    }
    quint16 u16()
    {
        room(2);
        const quint16 v = quint16(m_data[m_pos] | m_data[m_pos + 1] << 8);
        m_pos += 2;
        return v;
    }
    quint32 u32()
    {
        room(4);
        quint32 v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | m_data[m_pos + i];
        m_pos += 4;
        return v;
    }
    template<std::size_t N>
    void bytes(std::array<quint8, N> &out)
    {
        room(qsizetype(N));
        std::memcpy(out.data(), m_data + m_pos, N);
        m_pos += qsizetype(N);
    }
    // Every entry of a table, back to back, the room for all checked once.
    template<class Entry>
    void entries(std::span<Entry> table)
    {
        const qsizetype n = qsizetype(table.size() * entry::kSizeOf<Entry>);
        room(n);
        entry::decodeAll(m_data + m_pos, table);
        m_pos += n;
    }

private:
    void room(qsizetype n) const
    {
        if (m_pos < 0 || m_pos + n > m_size)
            throw std::logic_error("image read past the end of its buffer");
    }

    const quint8 *m_data;
    qsizetype m_size;
    qsizetype m_pos;
};

// One field of the general parameter block that names a table: where its
// count or address stands, what it must be, and its name in refusals.
struct CountField
{
    qsizetype offset;
    const char *table;
    int capacity;
};

struct AddressField
{
    qsizetype offset;
    const char *table;
    quint32 address;
};

const CountField kCounts[] = {
    {172, "SDO server read", layout::kSdoServerCapacity}, {176, "SDO server write", layout::kSdoServerCapacity},
    {180, "SDO client read", layout::kSdoClientCapacity}, {184, "SDO client write", layout::kSdoClientCapacity},
    {188, "receive PDO", layout::kPdoCapacity},           {192, "transmit PDO", layout::kPdoCapacity},
    {416, "SNMP read", layout::kSnmpCapacity},            {420, "SNMP write", layout::kSnmpCapacity},
    {556, "node guarding", layout::kNodeGuardCapacity},
};

const AddressField kAddresses[] = {
    {224, "SDO server read", layout::kSdoServerReadAddress}, {228, "SDO server write", layout::kSdoServerWriteAddress},
    {232, "SDO client read", layout::kSdoClientReadAddress}, {236, "SDO client write", layout::kSdoClientWriteAddress},
    {240, "receive PDO", layout::kReceivePdoAddress},        {244, "transmit PDO", layout::kTransmitPdoAddress},
    {424, "SNMP read", layout::kSnmpReadAddress},            {428, "SNMP write", layout::kSnmpWriteAddress},
    {560, "node guarding", layout::kNodeGuardAddress},
};

QString hex(quint32 v)
{
    return QStringLiteral("0x") + QString::number(v, 16).toUpper();
}

void checkSize(const QByteArray &image, qsizetype expected, const QString &name, int bank)
{
    if (image.size() == expected)
        return;
    throw BankImageError(name, std::min(image.size(), expected),
                         QStringLiteral("%1 bytes; a bank %2 image has %3").arg(image.size()).arg(bank).arg(expected));
}

quint32 u32At(const QByteArray &image, qsizetype offset)
{
    return ByteReader(image, offset).u32();
}

// The additive checksum and the fields that place the tables, in block order.
void checkBlock(const QByteArray &bank1, const QString &name)
{
    const auto *data = reinterpret_cast<const quint8 *>(bank1.constData());
    quint32 sum = 0;
    for (qsizetype i = 0; i < layout::kChecksumOffset; ++i)
        sum += data[i];
    const quint32 stored = u32At(bank1, layout::kChecksumOffset);
    if (sum != stored)
        throw BankImageError(name, layout::kChecksumOffset,
                             QStringLiteral("the parameter block's checksum is %1, its bytes add up to %2")
                                 .arg(hex(stored), hex(sum)));
    for (const CountField &c : kCounts) {
        const quint32 count = u32At(bank1, c.offset);
        if (count > quint32(c.capacity))
            throw BankImageError(name, c.offset,
                                 QStringLiteral("the %1 table counts %2 entries, it has only %3")
                                     .arg(QLatin1StringView(c.table))
                                     .arg(count)
                                     .arg(c.capacity));
    }
    for (const AddressField &a : kAddresses) {
        const quint32 address = u32At(bank1, a.offset);
        if (address != a.address)
            throw BankImageError(name, a.offset,
                                 QStringLiteral("the %1 table's address is %2, not %3")
                                     .arg(QLatin1StringView(a.table), hex(address), hex(a.address)));
    }
}

// The record from the block (the inverse of recordImage; the record's tail,
// block bytes 1912 on, holds no field).
void readRecord(const QByteArray &bank1, ParGenRecord &r)
{
    auto at = [&bank1](qsizetype offset) { return ByteReader(bank1, offset); };
    r.canBitRate = at(0).u32();
    r.fixed12 = at(12).u32();
    r.fixed16 = at(16).u16();
    at(40).bytes(r.ipAddress);
    at(44).bytes(r.subnetMask);
    at(48).bytes(r.defaultGateway);
    r.fixed52 = at(52).u16();
    r.fixed54 = at(54).u16();
    r.fixed56 = at(56).u16();
    r.fixed60 = at(60).u32();
    r.fixed64 = at(64).u16();
    at(80).bytes(r.stationName);
    {
        ByteReader b = at(96);
        r.fixed96 = b.u8();
        r.fixed97 = b.u8();
        r.fixed98 = b.u8();
        r.fixed99 = b.u8();
    }
    r.port = at(104).u16();
    r.inputSize = at(116).u32();
    r.outputSize = at(120).u32();
    {
        ByteReader b = at(156);
        r.nodeId = b.u32();
        r.canopenFlags = b.u32();
        r.canopenDelay = b.u32();
        r.sdoTimeout = b.u32();
        for (quint32 &c : r.accessCounts)
            c = b.u32();
    }
    {
        ByteReader b = at(224);
        for (quint32 &a : r.accessAddresses)
            a = b.u32();
    }
    r.syncTime = at(360).u32();
    {
        ByteReader b = at(416);
        r.snmpReadCount = b.u32();
        r.snmpWriteCount = b.u32();
        r.snmpReadAddress = b.u32();
        r.snmpWriteAddress = b.u32();
    }
    {
        ByteReader b = at(540);
        b.bytes(r.restartMask);
        r.nodeGuardCount = b.u32();
        r.nodeGuardAddress = b.u32();
    }
    r.triggeredSdoInput = at(580).u32();
    r.triggeredSdoOutput = at(584).u32();
}

constexpr AccessTableId kBank2Order[] = {SdoServerRead, SdoServerWrite, SdoClientRead,
                                         SdoClientWrite, ReceivePdo,     TransmitPdo};

} // namespace

std::unique_ptr<BankContents> readBankImages(const QByteArray &bank1, const QByteArray &bank2, const QString &bank1Name,
                                             const QString &bank2Name)
{
    checkSize(bank1, layout::kBank1Size, bank1Name, 1);
    checkSize(bank2, layout::kBank2Size, bank2Name, 2);
    checkBlock(bank1, bank1Name);

    auto contents = std::make_unique<BankContents>();
    readRecord(bank1, contents->record);
    {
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
    std::optional<QByteArray> bytes = input::readFile(path, kBankFileLimit, &reason);
    if (!bytes)
        throw BankImageError(path, 0, reason);
    return std::move(*bytes);
}

std::unique_ptr<BankContents> readBankFiles(const QString &bank1Path, const QString &bank2Path)
{
    const QByteArray bank1 = readBankFile(bank1Path);
    const QByteArray bank2 = readBankFile(bank2Path);
    return readBankImages(bank1, bank2, bank1Path, bank2Path);
}

namespace {

struct NamedField
{
    qsizetype offset;
    qsizetype width;
    const char *name;
};

const NamedField kBlockFields[] = {
    {0, 4, "CAN bit rate"},
    {12, 4, "fixed value 9600"},
    {16, 2, "fixed value 8"},
    {40, 4, "IP address"},
    {44, 4, "subnet mask"},
    {48, 4, "default gateway"},
    {52, 2, "fixed value 10000"},
    {54, 2, "fixed value 10001"},
    {56, 2, "fixed value 10001"},
    {60, 4, "fixed value 9600"},
    {64, 2, "fixed value 8"},
    {80, 16, "station name"},
    {96, 1, "fixed value 2"},
    {97, 2, "fixed value 0"},
    {99, 1, "fixed value 2"},
    {104, 2, "port"},
    {116, 4, "input data size"},
    {120, 4, "output data size"},
    {156, 4, "CANopen node ID"},
    {160, 4, "CANopen option flags"},
    {164, 4, "CANopen delay"},
    {168, 4, "SDO time-out"},
    {172, 24, "access table counts"},
    {224, 24, "access table addresses"},
    {360, 4, "SYNC time"},
    {416, 8, "SNMP table counts"},
    {424, 8, "SNMP table addresses"},
    {540, 16, "restart mask"},
    {556, 4, "node guarding count"},
    {560, 4, "node guarding table address"},
    {580, 4, "triggered SDO input address"},
    {584, 4, "triggered SDO output address"},
    {2044, 4, "checksum"},
};

const NamedField kAccessFields[] = {
    {0, 4, "COB-ID"},  {4, 2, "index"},       {6, 1, "sub-index"}, {7, 1, "node ID"}, {8, 4, "time value"},
    {12, 16, "address words"}, {28, 1, "byte count"}, {29, 1, "mode"}, {30, 2, "reserved"},
};

const NamedField kSnmpFields[] = {
    {0, 2, "position"},   {2, 2, "start bit"},  {4, 2, "length in bits"}, {6, 1, "conversion"},
    {7, 1, "flags"},      {8, 4, "trap period"}, {12, 16, "community name"}, {28, 16, "description"},
    {44, 4, "trap IP address"},
};

const NamedField kNodeGuardFields[] = {{0, 2, "guard time"}, {2, 1, "node ID"}, {3, 1, "life time factor"}};

template<std::size_t N>
QString fieldName(const NamedField (&fields)[N], qsizetype offset)
{
    for (const NamedField &f : fields)
        if (offset >= f.offset && offset < f.offset + f.width)
            return QStringLiteral(" (%1)").arg(QLatin1StringView(f.name));
    return {};
}

template<std::size_t N>
QString entryPlace(const char *table, qsizetype relative, qsizetype entrySize, const NamedField (&fields)[N])
{
    const qsizetype byte = relative % entrySize;
    return QStringLiteral("%1 table entry %2, byte %3%4")
        .arg(QLatin1StringView(table))
        .arg(relative / entrySize + 1)
        .arg(byte)
        .arg(fieldName(fields, byte));
}

} // namespace

QString describeImageOffset(int bank, qsizetype offset)
{
    if (bank == 1) {
        if (offset < 0 || offset >= layout::kBank1Size)
            return QStringLiteral("past the end of bank 1");
        if (offset < layout::kNodeGuardOffset)
            return QStringLiteral("general parameter block offset %1%2").arg(offset).arg(fieldName(kBlockFields, offset));
        if (offset < layout::kSnmpReadOffset)
            return entryPlace("node guarding", offset - layout::kNodeGuardOffset, layout::kNodeGuardEntrySize,
                              kNodeGuardFields);
        if (offset < layout::kSnmpWriteOffset)
            return entryPlace("SNMP read", offset - layout::kSnmpReadOffset, layout::kSnmpEntrySize, kSnmpFields);
        return entryPlace("SNMP write", offset - layout::kSnmpWriteOffset, layout::kSnmpEntrySize, kSnmpFields);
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
        const qsizetype end = start + t.capacity * layout::kAccessEntrySize;
        if (offset >= start && offset < end)
            return entryPlace(t.name, offset - start, layout::kAccessEntrySize, kAccessFields);
        start = end;
    }
    return QStringLiteral("past the end of bank 2");
}

} // namespace compiler
