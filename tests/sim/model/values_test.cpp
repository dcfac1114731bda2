// The data areas' bit fields and the conversions between a field and the
// value a manager reads or writes.
#include "sim/DataAreas.h"
#include "sim/SnmpObjects.h"

#include <QSignalSpy>
#include <QtEndian>
#include <bit>
#include <gtest/gtest.h>

namespace {

using sim::Area;
using sim::DataAreas;
using sim::SetError;
using sim::SnmpObject;

// An integer object numbered 1 over the field {byte, first bit, bit count}, read-only unless write
// is given.
SnmpObject intObject(int position, int bit, int bits, quint8 conversion = sim::kConvNone, bool write = false)
{
    SnmpObject o;
    o.number = 1;
    o.write = write;
    o.isInt = true;
    o.field = {position, bit, bits};
    o.conversion = conversion;
    return o;
}

// The bytes of a number, least significant first.
template <typename T>
QByteArray le(T v)
{
    // Used with std::bit_cast to lay a float's or double's bit pattern into an area as it is
    // stored.
    QByteArray b(sizeof(T), '\0');
    qToLittleEndian(v, b.data());
    return b;
}

TEST(DataAreas, BitFieldsCountFromTheLeastSignificantBitOfTheFirstByte)
{
    DataAreas areas(8, 8);
    // 5 bits from bit 6 of byte 2: bits 6, 7 of byte 2 and bits 0 ... 2 of byte 3.
    ASSERT_TRUE(areas.writeBits(Area::Output, {2, 6, 5}, 0b10110));
    EXPECT_EQ(areas.bytes(Area::Output).toHex(), QByteArray("0000800500000000"));
    EXPECT_EQ(areas.readBits(Area::Output, {2, 6, 5}), 0b10110u);
    // The other bits of the touched bytes keep their values.
    ASSERT_TRUE(areas.write(Area::Output, 2, QByteArray::fromHex("3ff8")));
    ASSERT_TRUE(areas.writeBits(Area::Output, {2, 6, 5}, 0));
    EXPECT_EQ(areas.bytes(Area::Output).mid(2, 2).toHex(), QByteArray("3ff8"));
    // 64 bits reach the last byte.
    ASSERT_TRUE(areas.writeBits(Area::Input, {0, 0, 64}, 0x0123456789ABCDEFull));
    EXPECT_EQ(areas.bytes(Area::Input).toHex(), QByteArray("efcdab8967452301"));
    EXPECT_EQ(areas.bytes(Area::Output).size(), 8);
}

TEST(DataAreas, NothingIsWrittenOutsideAnAreaAndEveryChangeIsAnnounced)
{
    // Input is 4 bytes and output 2: the first write would end at byte 5 and the bit field would
    // reach byte 2, so each is refused whole, with no signal.
    DataAreas areas(4, 2);
    QSignalSpy spy(&areas, &DataAreas::changed);
    EXPECT_FALSE(areas.write(Area::Input, 3, QByteArray::fromHex("0102")));
    EXPECT_FALSE(areas.writeBits(Area::Output, {1, 4, 8}, 0xFF));
    EXPECT_FALSE(areas.write(Area::Input, -1, QByteArray::fromHex("01")));
    EXPECT_EQ(areas.bytes(Area::Input), QByteArray(4, '\0'));
    EXPECT_EQ(areas.bytes(Area::Output), QByteArray(2, '\0'));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(areas.write(Area::Input, 2, QByteArray::fromHex("0102")));
    ASSERT_EQ(spy.count(), 1);
    // The signal's second and third arguments carry the offset 2 and the length 2 of the write.
    EXPECT_EQ(spy[0][1].toInt(), 2);
    EXPECT_EQ(spy[0][2].toInt(), 2);
}

TEST(SnmpValues, ReadValuesFollowTheBytesAndTheConversion)
{
    const struct
    {
        const char *name;
        SnmpObject object;
        QByteArray bytes; // at offset 0 of the output area
        qint32 value;
    } cases[] = {
        {"16 bits little-endian", intObject(0, 0, 16), QByteArray::fromHex("3412"), 0x1234},
        {"8 bits from bit 4", intObject(0, 4, 8), QByteArray::fromHex("f00f"), 0xFF},
        {"one bit", intObject(1, 7, 1), QByteArray::fromHex("0080"), 1},
        {"32 bits all set: low 32 bits, two's complement", intObject(0, 0, 32), QByteArray::fromHex("ffffffff"), -1},
        {"64 bits: the low 32 bits", intObject(0, 0, 64), QByteArray::fromHex("0700000001000000"), 7},
        {"int*10", intObject(0, 0, 8, sim::kConvIntTimes10), QByteArray::fromHex("19"), 250},
        {"int*1000 saturates", intObject(0, 0, 31, sim::kConvIntTimes1000), QByteArray::fromHex("ffffff7f"),
         std::numeric_limits<qint32>::max()},
        {"float*10 of a single, rounded", intObject(0, 0, 32, sim::kConvFloatTimes10), le(std::bit_cast<quint32>(21.56f)),
         216},
        {"float/100 of a single, halves away from zero", intObject(0, 0, 32, sim::kConvFloatDiv100),
         le(std::bit_cast<quint32>(-250.0f)), -3},
        {"float of a double", intObject(0, 0, 64, sim::kConvFloat),
         le(std::bit_cast<quint64>(1234.5)),
         1235},
        {"float on a 16-bit field scales the number", intObject(0, 0, 16, sim::kConvFloatTimes100),
         QByteArray::fromHex("0300"), 300},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DataAreas areas(8, 8);
        ASSERT_TRUE(areas.write(Area::Output, 0, c.bytes));
        const sim::SnmpValue v = sim::readValue(areas, c.object);
        EXPECT_TRUE(v.isInt);
        EXPECT_EQ(v.integer, c.value);
    }
}

// Worked cases: 255 / 10 = 25.5 rounds to 26 (0x1a); 2600 / 10 = 260 does not fit 8 bits; 215 / 10
// is stored as the single 21.5; -2 into 32 bits stores fe ff ff ff.
TEST(SnmpValues, WrittenValuesAreCheckedThenStoredAsTheFieldHoldsThem)
{
    const struct
    {
        const char *name;
        SnmpObject object;
        qint64 value;
        SetError error;
        QByteArray bytes; // input area bytes 0 ... 3 afterwards
    } cases[] = {
        {"8 bits from bit 4", intObject(0, 4, 8, sim::kConvNone, true), 255, SetError::None,
         QByteArray::fromHex("f00f0000")},
        {"past the field's range", intObject(0, 4, 8, sim::kConvNone, true), 256, SetError::WrongValue,
         QByteArray::fromHex("00000000")},
        {"negative into an unsigned field", intObject(0, 0, 16, sim::kConvNone, true), -1, SetError::WrongValue,
         QByteArray::fromHex("00000000")},
        {"32 bits take the two's complement pattern", intObject(0, 0, 32, sim::kConvNone, true), -2, SetError::None,
         QByteArray::fromHex("feffffff")},
        {"int*10 divides, rounding", intObject(0, 0, 8, sim::kConvIntTimes10, true), 255, SetError::None,
         QByteArray::fromHex("1a000000")},
        {"int*10 range after dividing", intObject(0, 0, 8, sim::kConvIntTimes10, true), 2600, SetError::WrongValue,
         QByteArray::fromHex("00000000")},
        {"float*10 stores a single", intObject(0, 0, 32, sim::kConvFloatTimes10, true), 215, SetError::None,
         le(std::bit_cast<quint32>(21.5f))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DataAreas areas(4, 4);
        const sim::FieldValue v = sim::checkInteger(c.object, c.value);
        EXPECT_EQ(v.error, c.error);
        // storeValue refuses a value that carries an error, so the input area must stay all zero
        // then.
        if (v.error == SetError::None)
            EXPECT_TRUE(sim::storeValue(areas, c.object, v));
        else
            EXPECT_FALSE(sim::storeValue(areas, c.object, v));
        EXPECT_EQ(areas.bytes(Area::Input).toHex(), c.bytes.toHex());
    }
}

TEST(SnmpValues, StringObjectsAreTheirBytes)
{
    SnmpObject o;
    o.write = true;
    // A 4-byte string field at byte 1: longer text is refused as too long, shorter text is padded
    // with zero bytes to the field, and the bytes outside the field, preset to ff, stay as they
    // were.
    o.field = {1, 0, 4 * 8};
    DataAreas areas(8, 8);
    EXPECT_EQ(sim::checkOctets(o, "abcde").error, SetError::WrongLength);
    EXPECT_EQ(sim::checkInteger(o, 5).error, SetError::WrongType);
    EXPECT_EQ(sim::checkOctets(intObject(0, 0, 8), "a").error, SetError::WrongType);
    ASSERT_TRUE(areas.write(Area::Input, 0, QByteArray::fromHex("ffffffffffffffff")));
    ASSERT_TRUE(sim::storeValue(areas, o, sim::checkOctets(o, "ab")));
    EXPECT_EQ(areas.bytes(Area::Input).toHex(), QByteArray("ff61620000ffffff"));
    EXPECT_EQ(sim::readValue(areas, o).octets, QByteArray("ab\0\0", 4));
}

} // namespace
