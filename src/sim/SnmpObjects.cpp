/*
 * Converts between the SNMP objects compiled into the gateway's tables and the fields of the data
 * areas. objectFromEntry builds an SnmpObject from a compiled entry. readValue turns its field
 * into what a manager sees: an integer scaled by the conversion code, or a fixed-width octet
 * string. checkInteger and checkOctets turn a manager's set value into the field's bits or bytes,
 * or into a SetError, and storeValue writes a checked value back. Reads multiply by the Scale
 * factor and sets divide by it, so the two directions mirror each other.
 */
#include "sim/SnmpObjects.h"

#include "core/compiler/SnmpTables.h"
#include "core/devfiles/Mib.h"

#include <bit>
#include <cmath>
#include <limits>

namespace sim {

namespace {

// How a conversion code scales: the value a manager sees is the field's
// number times `factor`; `isFloat` reads a 32-bit field as an IEEE 754
// single and a 64-bit field as a double.
struct Scale
{
    bool isFloat = false;
    double factor = 1.0;
};

// Any code not listed, including kConvNone, gives the default: an integer field with factor 1.
Scale scaleOf(quint8 code)
{
    switch (code) {
    case kConvFloat: return {true, 1.0};
    case kConvFloatTimes10: return {true, 10.0};
    case kConvFloatTimes100: return {true, 100.0};
    case kConvFloatTimes1000: return {true, 1000.0};
    case kConvFloatDiv10: return {true, 0.1};
    case kConvFloatDiv100: return {true, 0.01};
    case kConvFloatDiv1000: return {true, 0.001};
    case kConvIntTimes10: return {false, 10.0};
    case kConvIntTimes100: return {false, 100.0};
    case kConvIntTimes1000: return {false, 1000.0};
    default: return {};
    }
}

// Takes the bytes up to the first zero, or all 16 when the field has no zero.
QByteArray cString(const std::array<quint8, 16> &field)
{
    QByteArray out;
    for (quint8 c : field) {
        if (c == 0)
            break;
        out += char(c);
    }
    return out;
}

// Fields of 32 bits and more are read by their low 32 bits as a two's
// complement number; narrower fields are unsigned and always fit.
qint64 integerOfBits(quint64 bits, int lengthBits)
{
    // For example, a 32-bit field holding 0xFFFFFFFF reads as -1, and the high 32 bits of a 64-bit
    // field are dropped.
    if (lengthBits >= 32)
        return qint32(quint32(bits));
    return qint64(bits);
}

// A float code on a field that is neither 32 nor 64 bits reads the field as an integer, though its
// factor still applies.
bool isFloatField(const SnmpObject &o)
{
    return scaleOf(o.conversion).isFloat && (o.field.lengthBits == 32 || o.field.lengthBits == 64);
}

double numberOfField(const SnmpObject &o, quint64 bits)
{
    if (isFloatField(o))
        return o.field.lengthBits == 32 ? double(std::bit_cast<float>(quint32(bits))) : std::bit_cast<double>(bits);
    return double(integerOfBits(bits, o.field.lengthBits));
}

// Rounds, then clamps to the qint32 range; NaN gives 0 and infinities give the range ends. For
// example, 3e9 gives 2147483647.
qint32 saturate(double x)
{
    if (std::isnan(x))
        return 0;
    x = std::round(x); // halves away from zero
    if (x >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (x <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(x);
}

FieldValue failed(SetError e)
{
    FieldValue v;
    v.error = e;
    return v;
}

// The bits an integer takes in a field of `lengthBits` bits, or nothing when
// the field cannot hold it: 0 ... 2^n - 1 for n < 32; any 32-bit number
// (as its two's complement pattern) for wider fields.
std::optional<quint64> bitsOfInteger(qint64 x, int lengthBits)
{
    // A wide field accepts qint32 min through quint32 max, so -1 and 4294967295 both store
    // 0xFFFFFFFF. An 8-bit field accepts 0 to 255.
    if (lengthBits >= 32) {
        if (x < std::numeric_limits<qint32>::min() || x > std::numeric_limits<quint32>::max())
            return std::nullopt;
        return quint64(quint32(x));
    }
    if (x < 0 || x >= (qint64(1) << lengthBits))
        return std::nullopt;
    return quint64(x);
}

} // namespace

// An unknown code is shown by its number, as "code N".
QString conversionName(quint8 code)
{
    switch (code) {
    case kConvNone: return QStringLiteral("none");
    case kConvFloat: return QStringLiteral("float");
    case kConvFloatTimes10: return QStringLiteral("float*10");
    case kConvFloatTimes100: return QStringLiteral("float*100");
    case kConvFloatTimes1000: return QStringLiteral("float*1000");
    case kConvFloatDiv10: return QStringLiteral("float/10");
    case kConvFloatDiv100: return QStringLiteral("float/100");
    case kConvFloatDiv1000: return QStringLiteral("float/1000");
    case kConvIntTimes10: return QStringLiteral("int*10");
    case kConvIntTimes100: return QStringLiteral("int*100");
    case kConvIntTimes1000: return QStringLiteral("int*1000");
    default: return QStringLiteral("code %1").arg(code);
    }
}

QString SnmpObject::mibName() const
{
    return devfiles::mibObjectName(description, number, write);
}

// Integer objects defer to DataAreas::fits. Octet strings need at least one byte and must lie
// wholly inside their area.
bool SnmpObject::fitsIn(const DataAreas &areas) const
{
    if (isInt)
        return areas.fits(area(), field);
    return byteCount() >= 1 && field.position >= 0 && field.position + byteCount() <= areas.size(area());
}

SnmpObject objectFromEntry(const compiler::SnmpEntry &e, int number, bool write)
{
    SnmpObject o;
    o.number = number;
    o.write = write;
    o.community = cString(e.community);
    o.description = QString::fromLatin1(cString(e.description));
    o.isInt = e.flags & compiler::kSnmpTypeInt;
    o.field = {e.position, e.bit, e.lengthBits};
    o.conversion = e.conversion;
    // Notification settings are taken only for read objects; write objects keep SnmpObject's
    // defaults.
    if (!write) {
        o.onChange = e.flags & compiler::kSnmpTrapOnChange;
        o.onCommand = e.flags & compiler::kSnmpTrapOnCommand;
        o.onTimer = e.flags & compiler::kSnmpTrapOnTimer;
        o.periodMs = e.time;
        o.trapAddress = e.ipAddress;
    }
    return o;
}

SnmpValue readValue(const DataAreas &areas, const SnmpObject &o)
{
    SnmpValue v;
    v.isInt = o.isInt;
    if (!o.isInt) {
        // An object outside its area reads as zero bytes of its width, so a get still answers with
        // the expected length.
        v.octets = o.fitsIn(areas) ? areas.read(o.area(), o.field.position, o.byteCount())
                                   : QByteArray(qMax(o.byteCount(), 0), '\0');
        return v;
    }
    const quint64 bits = areas.readBits(o.area(), o.field);
    const Scale s = scaleOf(o.conversion);
    // Unscaled integer fields skip the double path and pass through unrounded. Otherwise, for
    // example, an int*100 field holding 7 reads as 700.
    if (s.factor == 1.0 && !isFloatField(o))
        v.integer = qint32(integerOfBits(bits, o.field.lengthBits));
    else
        v.integer = saturate(numberOfField(o, bits) * s.factor);
    return v;
}

QString setErrorName(SetError error)
{
    switch (error) {
    case SetError::None: return QStringLiteral("noError");
    case SetError::WrongType: return QStringLiteral("wrongType");
    case SetError::WrongLength: return QStringLiteral("wrongLength");
    case SetError::WrongValue: return QStringLiteral("wrongValue");
    }
    // Reached only for a value outside the named cases, and gives an empty string.
    return {};
}

FieldValue wrongType()
{
    return failed(SetError::WrongType);
}

FieldValue checkInteger(const SnmpObject &o, qint64 value)
{
    if (!o.isInt)
        return failed(SetError::WrongType);
    const Scale s = scaleOf(o.conversion);
    FieldValue out;
    // A float field stores value/factor as a float or double with no range check, so this path
    // never returns WrongValue.
    if (isFloatField(o)) {
        const double x = double(value) / s.factor;
        out.bits = o.field.lengthBits == 32 ? quint64(std::bit_cast<quint32>(float(x))) : std::bit_cast<quint64>(x);
        return out;
    }
    // For example, with int*100 a set of 750 gives llround(7.5) = 8. bitsOfInteger then rejects
    // any result the field cannot hold.
    const qint64 stored = s.factor == 1.0 ? value : qint64(std::llround(double(value) / s.factor));
    const auto bits = bitsOfInteger(stored, o.field.lengthBits);
    if (!bits)
        return failed(SetError::WrongValue);
    out.bits = *bits;
    return out;
}

FieldValue checkOctets(const SnmpObject &o, const QByteArray &value)
{
    if (o.isInt)
        return failed(SetError::WrongType);
    if (value.size() > o.byteCount())
        return failed(SetError::WrongLength);
    FieldValue out;
    // A shorter value is padded with zero bytes to the full width, so an empty value stores all
    // zeros.
    out.bytes = value + QByteArray(o.byteCount() - value.size(), '\0');
    return out;
}

bool storeValue(DataAreas &areas, const SnmpObject &o, const FieldValue &value)
{
    // Refuses a value that carries an error, or a field outside its area. Otherwise it returns the
    // result of the DataAreas write.
    if (value.error != SetError::None || !o.fitsIn(areas))
        return false;
    if (o.isInt)
        return areas.writeBits(o.area(), o.field, value.bits);
    return areas.write(o.area(), o.field.position, value.bytes);
}

QString valueText(const SnmpValue &value)
{
    if (value.isInt)
        return QString::number(value.integer);
    // Octets are shown as upper-case hex bytes separated by spaces, for example "0A 1B".
    return QString::fromLatin1(value.octets.toHex(' ').toUpper());
}

} // namespace sim
