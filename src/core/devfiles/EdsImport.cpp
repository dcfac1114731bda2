#include "core/devfiles/EdsImport.h"

#include "core/base/FileNames.h"

namespace devfiles {

namespace {

QString hex(quint32 v, int digits)
{
    return QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString objectLabel(const EdsVariable &v)
{
    return QStringLiteral("0x%1:%2 %3").arg(hex(v.index, 4), hex(v.sub, 2), v.name);
}

const EdsVariable *findVariable(const EdsDevice &d, quint16 index, quint8 sub)
{
    for (const EdsVariable &v : d.variables)
        if (v.index == index && v.sub == sub)
            return &v;
    return nullptr;
}

// Address_B1 .. Address_Bn of a row, from `next`, which moves on.
void addAddresses(ImportRow &row, int bytes, int &next)
{
    for (int k = 1; k <= bytes; ++k)
        row.cells.append({QStringLiteral("Address_B%1").arg(k), QString::number(next++)});
}

// The mapped bytes of a mapping object, or a reason why they cannot be used.
int mappedBytes(const EdsDevice &d, quint16 mapping, int nodeId, QString &refusal)
{
    const EdsVariable *count = findVariable(d, mapping, 0);
    const std::optional<quint32> n = count ? resolveEdsValue(count->defaultValue, nodeId) : std::nullopt;
    if (!n || *n > 64) {
        refusal = QStringLiteral("its mapping 0x%1 has no default number of entries").arg(hex(mapping, 4));
        return 0;
    }
    quint32 bits = 0;
    for (quint32 k = 1; k <= *n; ++k) {
        const EdsVariable *entry = findVariable(d, mapping, quint8(k));
        const std::optional<quint32> value = entry ? resolveEdsValue(entry->defaultValue, nodeId) : std::nullopt;
        if (!value) {
            refusal = QStringLiteral("mapping entry 0x%1:%2 has no default value").arg(hex(mapping, 4), hex(k, 2));
            return 0;
        }
        const quint32 length = *value & 0xFF;
        if (length % 8 != 0) {
            refusal = QStringLiteral("mapping entry 0x%1:%2 maps %3 bits, not whole bytes")
                          .arg(hex(mapping, 4), hex(k, 2))
                          .arg(length);
            return 0;
        }
        bits += length;
    }
    if (bits == 0)
        refusal = QStringLiteral("it maps no data");
    else if (bits > 64)
        refusal = QStringLiteral("it maps %1 bytes, more than 8").arg(bits / 8);
    return int(bits / 8);
}

// The PDO of communication object `comm` and mapping object `mapping`, or
// nothing when the device has no such PDO.
std::optional<DevicePdo> devicePdo(const EdsDevice &d, quint16 comm, quint16 mapping, int nodeId)
{
    const EdsVariable *cob = findVariable(d, comm, 1);
    if (!cob)
        return std::nullopt;
    DevicePdo pdo;
    const std::optional<quint32> value = resolveEdsValue(cob->defaultValue, nodeId);
    if (!value) {
        pdo.refusal = QStringLiteral("its COB-ID has no default value");
        return pdo;
    }
    pdo.cobId = *value & 0x7FF;
    if (*value & 0x80000000u) {
        pdo.refusal = QStringLiteral("it is not valid by default (bit 31 of its COB-ID)");
        return pdo;
    }
    pdo.bytes = mappedBytes(d, mapping, nodeId, pdo.refusal);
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

QString sdoRefusal(const EdsVariable &v)
{
    if (v.index < 0x1000)
        return QStringLiteral("%1: index below 0x1000").arg(objectLabel(v));
    if (v.bytes == 0)
        return QStringLiteral("%1: a string, domain or type of no fixed size").arg(objectLabel(v));
    if (sdoByteCount(v) == 0)
        return QStringLiteral("%1: %2 bytes; the gateway reads and writes 1, 2 or 4").arg(objectLabel(v)).arg(v.bytes);
    if (!v.readable() && !v.writable())
        return QStringLiteral("%1: neither readable nor writable").arg(objectLabel(v));
    return {};
}

ImportPlan sdoClientRows(const QList<SdoPick> &picks, int nodeId, int firstAddress)
{
    ImportPlan plan;
    int next = firstAddress;
    for (const SdoPick &pick : picks) {
        const EdsVariable &v = pick.variable;
        const QString refusal = sdoRefusal(v);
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
        addAddresses(row, sdoByteCount(v), next);
        row.cells.append({QString::fromLatin1(attr::kMnemonic), v.name.left(20)});
        plan.rows.append(row);
    }
    return plan;
}

QString DevicePdo::label() const
{
    const QString name = QStringLiteral("%1PDO%2").arg(list == 0 ? QLatin1Char('T') : QLatin1Char('R')).arg(number);
    if (!refusal.isEmpty())
        return QStringLiteral("%1: %2").arg(name, refusal);
    return QStringLiteral("%1 (0x%2, %3 bytes)").arg(name, QString::number(cobId, 16).toUpper()).arg(bytes);
}

QList<DevicePdo> devicePdos(const EdsDevice &device, int nodeId)
{
    QList<DevicePdo> pdos;
    // The device's transmit PDOs first: the gateway receives them.
    for (int list : {0, 1}) {
        const quint16 comm = list == 0 ? 0x1800 : 0x1400;
        const quint16 mapping = list == 0 ? 0x1A00 : 0x1600;
        for (int i = 0; i < 512; ++i) {
            std::optional<DevicePdo> pdo = devicePdo(device, quint16(comm + i), quint16(mapping + i), nodeId);
            if (!pdo)
                continue;
            pdo->list = list;
            pdo->number = i + 1;
            pdos.append(*pdo);
        }
    }
    return pdos;
}

ImportPlan pdoRows(const QList<DevicePdo> &pdos, int firstAddress)
{
    ImportPlan plan;
    int next = firstAddress;
    for (const DevicePdo &pdo : pdos) {
        if (!pdo.refusal.isEmpty()) {
            plan.refused << pdo.label();
            continue;
        }
        ImportRow row;
        row.list = pdo.list;
        row.label = pdo.label();
        row.cells = {{QString::fromLatin1(attr::kCobId), QStringLiteral("0x") + QString::number(pdo.cobId, 16).toUpper()},
                     {QString::fromLatin1(attr::kAddId), QStringLiteral("N")},
                     {QString::fromLatin1(attr::kDimension), QString::number(pdo.bytes)}};
        addAddresses(row, pdo.bytes, next);
        plan.rows.append(row);
    }
    return plan;
}

} // namespace devfiles
