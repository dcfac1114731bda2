#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace sim {

// The gateway's two data areas. What it receives from CANopen and what the
// managers read lies in the output area; what the managers write and what it
// sends on CANopen lies in the input area.
enum class Area { Input, Output };

QString areaName(Area area);
std::optional<Area> areaFromName(QStringView name);

// A field of an area: `lengthBits` bits from bit `bit` of byte `position`.
// Bits are counted little-endian: field bit 0 is bit `bit` (0 = least
// significant) of byte `position`, field bit 8 - bit is bit 0 of the next
// byte, and so on.
struct BitField
{
    int position = 0;
    int bit = 0;
    int lengthBits = 0;

    // One past the last byte the field touches.
    int endByte() const { return position + (bit + lengthBits + 7) / 8; }
};

// Two byte arrays of fixed sizes, zero at start. Every change goes through
// write(), scatter() or writeBits() and is announced with changed() once per
// call: what one frame or one transfer writes is one change, so a listener
// never sees some of its bytes without the others.
class DataAreas : public QObject
{
    Q_OBJECT
public:
    DataAreas(int inputSize, int outputSize, QObject *parent = nullptr);

    int size(Area area) const { return bytes(area).size(); }
    const QByteArray &bytes(Area area) const { return area == Area::Input ? m_input : m_output; }
    // The bytes offset ... offset + count - 1; empty unless all lie in the area.
    QByteArray read(Area area, int offset, int count) const;
    // Writes `data` at `offset`. False, and nothing written, unless every
    // byte lies in the area.
    bool write(Area area, int offset, const QByteArray &data);
    // The bytes at `addresses`, in their order; one whose address lies
    // outside the area reads as 0.
    QByteArray gather(Area area, const QList<int> &addresses) const;
    // Writes byte k of `data` at addresses[k] (as far as both reach; an
    // address outside the area is passed over) and announces it as one
    // change spanning the lowest to the highest address written. False when
    // no byte was written.
    bool scatter(Area area, const QList<int> &addresses, const QByteArray &data);

    bool fits(Area area, const BitField &field) const;
    // The field's value, up to 64 bits; 0 for a field outside the area.
    quint64 readBits(Area area, const BitField &field) const;
    // Stores the low lengthBits bits of `value`; other bits of the touched
    // bytes keep their values. False, and nothing written, outside the area.
    bool writeBits(Area area, const BitField &field, quint64 value);

signals:
    void changed(sim::Area area, int offset, int count);

private:
    QByteArray &bytesRef(Area area) { return area == Area::Input ? m_input : m_output; }

    QByteArray m_input;
    QByteArray m_output;
};

} // namespace sim
