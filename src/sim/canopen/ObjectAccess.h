#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace sim {

// What a protocol service wants of an object.
enum class Want { Read, Write };

// The object dictionary as the protocol services see it: objects by index and
// sub-index, read and written whole. Every answer is an SDO abort code, 0 when
// done (canopen::sdoabort: no such object, no such sub-index, read of a
// write-only or write to a read-only object, a length the object does not
// take, ...), so the SDO server passes it on as it is. Nothing is written
// when the answer is not 0. Values go both ways whole, one call per object and
// transfer.
class ObjectAccess
{
public:
    virtual ~ObjectAccess() = default;

    // Whether the object exists and may be read or written, before any data
    // (a segmented download is refused at its start).
    virtual quint32 check(quint16 index, quint8 sub, Want want) const = 0;
    virtual quint32 read(quint16 index, quint8 sub, QByteArray *value) const = 0;
    virtual quint32 write(quint16 index, quint8 sub, const QByteArray &value) = 0;
};

// The number of the first (up to) four bytes, little-endian.
quint32 littleEndianNumber(const QByteArray &bytes);
// `bytes` little-endian bytes of `value`.
QByteArray littleEndianBytes(quint64 value, int bytes);

// The number of an object's value; 0 when it cannot be read.
quint32 readNumber(const ObjectAccess &objects, quint16 index, quint8 sub);

} // namespace sim
