/*
 * Converts between numbers and little-endian bytes and reads an object's value as a number, giving
 * 0 for any failed read.
 */
#include "sim/canopen/ObjectAccess.h"

namespace sim {

quint32 littleEndianNumber(const QByteArray &bytes)
{
    quint32 n = 0;
    // Bytes past the fourth are ignored: {0x34, 0x12} gives 0x1234.
    for (int i = 0; i < qMin<int>(4, int(bytes.size())); ++i)
        n |= quint32(quint8(bytes[i])) << (8 * i);
    return n;
}

QByteArray littleEndianBytes(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes && i < 8; ++i)
        out[i] = char(value >> (8 * i));
    return out;
}

quint32 readNumber(const ObjectAccess &objects, quint16 index, quint8 sub)
{
    QByteArray value;
    return objects.read(index, sub, &value) == 0 ? littleEndianNumber(value) : 0;
}

} // namespace sim
