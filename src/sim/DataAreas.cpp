/*
 * Holds the input and output byte arrays and is the only way they change. write() copies a
 * contiguous block, scatter() spreads bytes over listed addresses and writeBits() sets a bit
 * field. Each emits changed() once, after the bytes are stored, for the span it touched. read(),
 * gather() and readBits() never emit.
 */
#include "sim/DataAreas.h"

namespace sim {

QString areaName(Area area)
{
    return area == Area::Input ? QStringLiteral("input") : QStringLiteral("output");
}

std::optional<Area> areaFromName(QStringView name)
{
    if (name == QLatin1String("input"))
        return Area::Input;
    if (name == QLatin1String("output"))
        return Area::Output;
    return std::nullopt;
}

// A negative size gives an empty area; every byte starts at zero.
DataAreas::DataAreas(int inputSize, int outputSize, QObject *parent)
    : QObject(parent), m_input(qMax(inputSize, 0), '\0'), m_output(qMax(outputSize, 0), '\0')
{
}

QByteArray DataAreas::read(Area area, int offset, int count) const
{
    const QByteArray &b = bytes(area);
    // The qint64 sum keeps offset + count from overflowing int. A count of 0 inside the area gives
    // an empty array.
    if (offset < 0 || count < 0 || qint64(offset) + count > b.size())
        return {};
    return b.mid(offset, count);
}

bool DataAreas::write(Area area, int offset, const QByteArray &data)
{
    QByteArray &b = bytesRef(area);
    if (offset < 0 || qint64(offset) + data.size() > b.size())
        return false;
    // An empty write at a valid offset succeeds without emitting changed().
    if (data.isEmpty())
        return true;
    std::copy(data.begin(), data.end(), b.begin() + offset);
    emit changed(area, offset, int(data.size()));
    return true;
}

QByteArray DataAreas::gather(Area area, const QList<int> &addresses) const
{
    const QByteArray &b = bytes(area);
    QByteArray out(addresses.size(), '\0');
    for (qsizetype k = 0; k < addresses.size(); ++k)
        if (addresses[k] >= 0 && addresses[k] < b.size())
            out[k] = b[addresses[k]];
    return out;
}

bool DataAreas::scatter(Area area, const QList<int> &addresses, const QByteArray &data)
{
    QByteArray &b = bytesRef(area);
    // low starts past the end and high at -1, so the first written address sets both. Addresses 7,
    // 2 and 5 give a change at offset 2 with count 6, which also covers the unwritten bytes 3, 4
    // and 6. If an address repeats, its later byte wins.
    int low = int(b.size());
    int high = -1;
    for (qsizetype k = 0; k < qMin(addresses.size(), data.size()); ++k) {
        const int a = addresses[k];
        if (a < 0 || a >= b.size())
            continue;
        b[a] = data[k];
        low = qMin(low, a);
        high = qMax(high, a);
    }
    if (high < 0)
        return false;
    emit changed(area, low, high - low + 1);
    return true;
}

bool DataAreas::fits(Area area, const BitField &field) const
{
    // Limiting lengthBits to 64 keeps every shift by i below the width of quint64.
    return field.position >= 0 && field.bit >= 0 && field.bit < 8 && field.lengthBits >= 1
           && field.lengthBits <= 64 && field.endByte() <= size(area);
}

quint64 DataAreas::readBits(Area area, const BitField &field) const
{
    if (!fits(area, field))
        return 0;
    const QByteArray &b = bytes(area);
    quint64 value = 0;
    // Field bit i is bit (bit + i) counted from byte `position`. With bit 6 and length 4, value
    // bits 0 and 1 come from bits 6 and 7 of `position`, and value bits 2 and 3 from bits 0 and 1
    // of the next byte.
    for (int i = 0; i < field.lengthBits; ++i) {
        const int n = field.bit + i;
        const quint8 byte = quint8(b[field.position + n / 8]);
        if (byte >> (n % 8) & 1)
            value |= quint64(1) << i;
    }
    return value;
}

bool DataAreas::writeBits(Area area, const BitField &field, quint64 value)
{
    if (!fits(area, field))
        return false;
    QByteArray &b = bytesRef(area);
    for (int i = 0; i < field.lengthBits; ++i) {
        const int n = field.bit + i;
        char &byte = b[field.position + n / 8];
        const quint8 mask = quint8(1u << (n % 8));
        if (value >> i & 1)
            byte = char(quint8(byte) | mask);
        else
            byte = char(quint8(byte) & ~mask);
    }
    // Reports whole bytes from `position` to endByte(); the field in the example above reports 2
    // bytes. The signal is emitted even when no bit actually changed.
    emit changed(area, field.position, field.endByte() - field.position);
    return true;
}

} // namespace sim
