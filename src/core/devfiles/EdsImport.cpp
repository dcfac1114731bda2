/*
 * Turns a parsed EDS device into table rows for the SDO client and PDO editors, or into refusal
 * lines. sdoClientRows screens each picked variable with sdoRefusal and gives it consecutive data
 * addresses per list. devicePdos probes communication and mapping object pairs through the
 * Variables index, where devicePdo reads the COB-ID and mapBytes decodes the mapping entries.
 * pdoRows turns accepted PDOs into rows, giving dummy bytes no address of their own.
 * lastUsedAddress and listArea inspect existing tables so callers can choose first addresses.
 */
#include "core/devfiles/EdsImport.h"

#include "core/base/FileNames.h"
#include "core/lang/StringTable.h"
#include "core/tables/TableFile.h"

#include <QHash>
#include <algorithm>

namespace devfiles {

namespace {

QString hex(quint32 v, int digits)
{
    return QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString objectLabel(const EdsVariable &v)
{
    return QStringLiteral("0x%1:%2 %3").arg(hex(v.index, 4), hex(v.sub, 2), v.fullName());
}

QString entryText(quint16 index, quint32 sub)
{
    return QStringLiteral("0x%1:%2").arg(hex(index, 4), hex(sub, 2));
}

// The device's variables by index and sub-index, the first of equal ones as
// a walk in order meets it: the PDO search asks for a thousand entries and
// more, each of which a walk through every variable would look for.
class Variables
{
public:
    explicit Variables(const EdsDevice &d)
    {
        m_byEntry.reserve(d.variables.size());
        for (const EdsVariable &v : d.variables)
            if (!m_byEntry.contains(key(v.index, v.sub)))
                m_byEntry.insert(key(v.index, v.sub), &v);
    }
    const EdsVariable *find(quint16 index, quint8 sub) const { return m_byEntry.value(key(index, sub), nullptr); }

private:
    // Packs the index above the sub-index, so 0x1A00 sub 3 gives 0x1A0003.
    static quint32 key(quint16 index, quint8 sub) { return quint32(index) << 8 | sub; }
    QHash<quint32, const EdsVariable *> m_byEntry;
};

// Address_B1 .. Address_Bn of a row, from `next`, which moves on.
void addAddresses(ImportRow &row, int bytes, int &next)
{
    // Takes attribute names from attr::kAddress, so bytes must not exceed that table. With next =
    // 10 and bytes = 4, the addresses are 10 to 13 and next becomes 14.
    for (int k = 1; k <= bytes; ++k)
        row.cells.append({QString::fromLatin1(attr::kAddress[k - 1]), QString::number(next++)});
}

// A dummy object: a data type that a PDO maps to skip bytes.
bool isDummy(quint16 index)
{
    return index >= 0x0001 && index <= 0x0007;
}

// The mapped bytes of a mapping object into `pdo`, or the reason why they
// cannot be used.
void mapBytes(const Variables &d, quint16 mapping, int nodeId, const StringTable &strings, DevicePdo &pdo)
{
    const EdsVariable *count = d.find(mapping, 0);
    const std::optional<quint32> n = count ? resolveEdsValue(count->defaultValue, nodeId) : std::nullopt;
    // Sub 0 must resolve to a count of at most 64 entries.
    if (!n || *n > 64) {
        pdo.refusal = strings.text(Str::EdsNoDefault).arg(entryText(mapping, 0));
        return;
    }
    QList<bool> filler;
    int total = 0;
    QString dummyRefusal;
    for (quint32 k = 1; k <= *n; ++k) {
        const EdsVariable *entry = d.find(mapping, quint8(k));
        const std::optional<quint32> value = entry ? resolveEdsValue(entry->defaultValue, nodeId) : std::nullopt;
        if (!value) {
            pdo.refusal = strings.text(Str::EdsNoDefault).arg(entryText(mapping, k));
            return;
        }
        // A mapping value packs the object index in its high 16 bits and the bit length in its low
        // byte. For example, 0x60000108 is object 0x6000 with 8 bits, one byte.
        const quint32 length = *value & 0xFF;
        if (length % 8 != 0) {
            pdo.refusal = strings.text(Str::EdsMapsBits).arg(entryText(mapping, k)).arg(length);
            return;
        }
        const auto object = quint16(*value >> 16);
        const bool dummy = isDummy(object);
        // The gateway stores every byte it receives at an address of its
        // own: a dummy's bytes there would need one.
        if (dummy && pdo.list == 0 && dummyRefusal.isEmpty())
            dummyRefusal = strings.text(Str::EdsDummyReceived).arg(entryText(mapping, k), QStringLiteral("0x") + hex(object, 4));
        total += int(length / 8);
        // At most eight filler flags are kept; a total above eight bytes is refused anyway.
        for (quint32 b = 0; b < length / 8 && filler.size() < 8; ++b)
            filler.append(dummy);
    }
    if (total > 8) {
        pdo.refusal = strings.text(Str::EdsMapsBytes).arg(total);
        return;
    }
    pdo.bytes = total;
    if (filler.contains(true))
        pdo.filler = filler;
    // A PDO mapping nothing, or only dummies, is refused as mapping 0 bytes.
    if (pdo.dataBytes() == 0)
        pdo.refusal = strings.text(Str::EdsMapsBytes).arg(0);
    else if (!dummyRefusal.isEmpty())
        pdo.refusal = dummyRefusal;
}

// The PDO of communication object `comm` and mapping object `mapping`, or
// nothing when the device has no such PDO.
std::optional<DevicePdo> devicePdo(const Variables &d, int list, quint16 comm, quint16 mapping, int nodeId,
                                   const StringTable &strings)
{
    const EdsVariable *cob = d.find(comm, 1);
    // Without sub 1 in the communication object, the device has no such PDO.
    if (!cob)
        return std::nullopt;
    DevicePdo pdo;
    pdo.list = list;
    const std::optional<quint32> value = resolveEdsValue(cob->defaultValue, nodeId);
    if (!value) {
        pdo.refusal = strings.text(Str::EdsNoDefault).arg(entryText(comm, 1));
        return pdo;
    }
    // Keeps the low 11 bits as the COB-ID. If bit 31 is set, the PDO is returned with the
    // not-valid refusal so that it still gets listed.
    pdo.cobId = *value & 0x7FF;
    if (*value & 0x80000000u) {
        pdo.refusal = strings.text(Str::EdsPdoNotValid);
        return pdo;
    }
    mapBytes(d, mapping, nodeId, strings, pdo);
    return pdo;
}

} // namespace

QString ImportRow::cell(const QString &attribute) const
{
    for (const auto &c : cells)
        if (c.first == attribute)
            return c.second;
    return {};
}

int sdoByteCount(const EdsVariable &v)
{
    return (v.bytes == 1 || v.bytes == 2 || v.bytes == 4) ? v.bytes : 0;
}

QString sdoRefusal(const EdsVariable &v, const StringTable &strings)
{
    // Checks run in order: index below 0x1000, then no fixed size, then unsupported size. An
    // 8-byte variable gets the size refusal with 8.
    if (v.index < 0x1000)
        return strings.text(Str::EdsIndexBelow1000).arg(objectLabel(v));
    if (v.bytes == 0)
        return strings.text(Str::EdsNoFixedSize).arg(objectLabel(v));
    if (sdoByteCount(v) == 0)
        return strings.text(Str::EdsSdoSize).arg(objectLabel(v)).arg(v.bytes);
    return {};
}

ImportPlan sdoClientRows(const QList<SdoPick> &picks, int nodeId, const FirstAddresses &first,
                         const StringTable &strings)
{
    ImportPlan plan;
    FirstAddresses next = first;
    for (const SdoPick &pick : picks) {
        const EdsVariable &v = pick.variable;
        const QString refusal = sdoRefusal(v, strings);
        if (!refusal.isEmpty()) {
            plan.refused << refusal;
            continue;
        }
        ImportRow row;
        row.list = pick.list;
        row.label = objectLabel(v);
        row.cells = {{QString::fromLatin1(attr::kDeviceId), QString::number(nodeId)},
                     {QString::fromLatin1(attr::kIndex), QStringLiteral("0x") + hex(v.index, 4)},
                     {QString::fromLatin1(attr::kSubIndex), QString::number(v.sub)},
                     {QString::fromLatin1(attr::kNByte), QString::number(sdoByteCount(v))}};
        // Read picks draw from next[0], all others from next[1], and each accepted pick advances
        // its counter by its byte count.
        addAddresses(row, sdoByteCount(v), next[size_t(pick.list == 0 ? 0 : 1)]);
        // The Mnemonic is free text of any length: the whole name.
        row.cells.append({QString::fromLatin1(attr::kMnemonic), v.fullName()});
        plan.rows.append(row);
    }
    return plan;
}

QString DevicePdo::label(const StringTable &strings) const
{
    // List 0 holds the device's transmit PDOs, hence "T", e.g. "TPDO1".
    const QString name = QStringLiteral("%1PDO%2").arg(list == 0 ? QLatin1Char('T') : QLatin1Char('R')).arg(number);
    if (!refusal.isEmpty())
        return QStringLiteral("%1: %2").arg(name, refusal);
    return strings.text(Str::EdsPdoLabel)
        .arg(name, QStringLiteral("0x") + QString::number(cobId, 16).toUpper())
        .arg(bytes);
}

QList<DevicePdo> devicePdos(const EdsDevice &device, int nodeId, const StringTable &strings)
{
    QList<DevicePdo> pdos;
    const Variables variables(device);
    // The device's transmit PDOs first: the gateway receives them.
    for (int list : {0, 1}) {
        // Probes device TPDOs at 0x1800/0x1A00 + i and RPDOs at 0x1400/0x1600 + i, 512 of each.
        // The PDO number is i + 1.
        const quint16 comm = list == 0 ? 0x1800 : 0x1400;
        const quint16 mapping = list == 0 ? 0x1A00 : 0x1600;
        for (int i = 0; i < 512; ++i) {
            std::optional<DevicePdo> pdo =
                devicePdo(variables, list, quint16(comm + i), quint16(mapping + i), nodeId, strings);
            if (!pdo)
                continue;
            pdo->number = i + 1;
            pdos.append(*pdo);
        }
    }
    return pdos;
}

ImportPlan pdoRows(const QList<DevicePdo> &pdos, const FirstAddresses &first, const StringTable &strings)
{
    ImportPlan plan;
    FirstAddresses next = first;
    for (const DevicePdo &pdo : pdos) {
        if (!pdo.refusal.isEmpty()) {
            plan.refused << pdo.label(strings);
            continue;
        }
        ImportRow row;
        row.list = pdo.list;
        row.label = pdo.label(strings);
        row.cells = {{QString::fromLatin1(attr::kCobId), QStringLiteral("0x") + QString::number(pdo.cobId, 16).toUpper()},
                     {QString::fromLatin1(attr::kAddId), QStringLiteral("N")},
                     {QString::fromLatin1(attr::kDimension), QString::number(pdo.bytes)}};
        // Filler bytes reuse start, the PDO's first address, without advancing the counter. With
        // start 20 and filler pattern data, dummy, data, data, the addresses are 20, 20, 21, 22
        // and the counter ends at 23.
        int &counter = next[size_t(pdo.list == 0 ? 0 : 1)];
        const int start = counter;
        for (int k = 0; k < pdo.bytes; ++k) {
            const bool filler = k < pdo.filler.size() && pdo.filler.at(k);
            row.cells.append({QString::fromLatin1(attr::kAddress[k]), QString::number(filler ? start : counter++)});
        }
        plan.rows.append(row);
    }
    return plan;
}

AddressArea listArea(const ListSpec &list)
{
    // The first rule that names an area decides.
    for (const RowRule &rule : list.rules)
        if (rule.area != AddressArea::None)
            return rule.area;
    return AddressArea::None;
}

int lastUsedAddress(const TableFile &table, int list)
{
    const ListSpec &layout = table.schema().lists.at(list);
    const GridModel &g = table.grid(list);
    int last = -1;
    // Scans content rows 1 to contentRows. A rule counts when it has an area and either no applies
    // predicate or one that is true for the row. The maximum cell number is returned, or -1 when
    // nothing counts.
    for (int r = 1; r <= table.contentRows(list); ++r)
        for (const RowRule &rule : layout.rules)
            if (rule.area != AddressArea::None && (!rule.applies || rule.applies(g, r)))
                last = std::max(last, int(rules::cellNumber(g, r, rule.column)));
    return last;
}

} // namespace devfiles
