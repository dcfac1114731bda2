/*
 * Keeps objects in one QMap keyed by index and sub-index and answers the ObjectAccess calls with
 * SDO abort codes: check() decides existence and access, read() and write() run it first, and
 * write() then enforces the fixed length. Text values, from an EDS default or a control line,
 * become bytes through valueFromText(). That function parses the magnitude with magnitude(),
 * checks it against the object's size and signedness and stores it little-endian. fromEds() builds
 * a dictionary this way, with defaultOf() resolving $NODEID forms first.
 */
#include "sim/canopen/ObjectDictionary.h"

#include "core/canopen/Protocol.h"
#include "core/devfiles/EdsReader.h"

namespace sim {

namespace {

// The number a text writes without its sign: decimal, 0x hexadecimal or
// octal with a leading 0, up to 64 bits.
std::optional<quint64> magnitude(QStringView t)
{
    if (t.isEmpty())
        return std::nullopt;
    // The sign is handled by the caller, so a sign or blank anywhere inside the text makes it no
    // number.
    for (QChar c : t)
        if (c == QLatin1Char('+') || c == QLatin1Char('-') || c.isSpace())
            return std::nullopt;
    bool ok = false;
    quint64 v = 0;
    // Up to 18 characters fit "0x" and sixteen hex digits: "0x1F" gives 31. A leading 0 selects
    // octal, so "017" gives 15, while "0" alone is decimal.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.size() > 2 && t.size() <= 18 ? t.mid(2).toULongLong(&ok, 16) : 0;
    else
        v = t.toULongLong(&ok, t.size() > 1 && t.startsWith(QLatin1Char('0')) ? 8 : 10);
    return ok ? std::optional(v) : std::nullopt;
}

// A default: a $NODEID form resolved for `node`, else the object's value of
// the text; 0 when it is neither.
QByteArray defaultOf(const ObjectDictionary::Object &o, const QString &text, int node)
{
    // An object of any length takes the text's bytes as they are.
    if (o.bytes == 0)
        return text.toLatin1();
    if (text.contains(QLatin1String("$NODEID"), Qt::CaseInsensitive))
        return littleEndianBytes(devfiles::resolveEdsValue(text, node).value_or(0), o.bytes);
    QString why;
    // A text that is no fitting number gives zeros of the object's size, and the reason is
    // dropped.
    return ObjectDictionary::valueFromText(o, text, &why).value_or(QByteArray(o.bytes, '\0'));
}

} // namespace

ObjectDictionary ObjectDictionary::fromEds(const devfiles::EdsDevice &eds, int node)
{
    ObjectDictionary d;
    for (const devfiles::EdsVariable &v : eds.variables) {
        Object o;
        o.readable = v.readable();
        o.writable = v.writable();
        o.bytes = v.bytes;
        o.dataType = v.dataType;
        // The default is trimmed before parsing, so surrounding blanks do not make it "not a
        // number".
        o.value = defaultOf(o, v.defaultValue.trimmed(), node);
        d.add(v.index, v.sub, o);
    }
    return d;
}

bool ObjectDictionary::Object::isSigned() const
{
    static const QList<quint16> integers = {0x0002, 0x0003, 0x0004, 0x0010, 0x0012, 0x0013, 0x0014, 0x0015};
    return integers.contains(dataType);
}

std::optional<QByteArray> ObjectDictionary::valueFromText(const Object &object, const QString &text, QString *why)
{
    if (object.bytes == 0)
        return text.toLatin1();
    const bool negative = text.startsWith(QLatin1Char('-'));
    const std::optional<quint64> v = magnitude(QStringView(text).mid(negative ? 1 : 0));
    if (!v) {
        *why = QStringLiteral("not a number: %1").arg(text);
        return std::nullopt;
    }
    // Sizes above 8 bytes are treated as 64 bits.
    const int bits = 8 * qMin(object.bytes, 8);
    // For 2 bytes: 16 bits, so the highest value is 65535.
    const quint64 highest = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
    // For a signed 2-byte type this is 32768, so "-32768" fits and "-32769" does not. For an
    // unsigned type it is 0, so only "-0" passes as a negative.
    const quint64 lowest = object.isSigned() ? quint64(1) << (bits - 1) : 0; // the magnitude of the lowest
    // For a signed type a positive value may still reach the full unsigned range: "65535" fits a
    // signed 2-byte object as the bytes FF FF.
    if (negative ? *v > lowest : *v > highest) {
        const QString type = devfiles::edsTypeName(object.dataType);
        const QString range = object.isSigned() ? QStringLiteral("%1 holds -%2 ... %3, or 0 ... %4 as its %5 bytes")
                                                      .arg(type)
                                                      .arg(lowest)
                                                      .arg(lowest - 1)
                                                      .arg(highest)
                                                      .arg(object.bytes)
                                                : QStringLiteral("%1 holds 0 ... %2").arg(type).arg(highest);
        *why = QStringLiteral("%1 does not fit: %2 (as an SDO download it would take more bytes, aborted with %3)")
                   .arg(text, range)
                   .arg(canopen::sdoabort::kLength, 8, 16, QLatin1Char('0'));
        return std::nullopt;
    }
    // Two's complement of the magnitude, cut to the object's size: "-1" in 2 bytes is FF FF.
    return littleEndianBytes(negative ? ~*v + 1 : *v, object.bytes);
}

quint32 ObjectDictionary::Object::lengthCode(qsizetype size) const
{
    // An object with bytes 0 takes any length. Otherwise a write of 3 bytes to a 2-byte object
    // gives the length code.
    return bytes > 0 && size != bytes ? canopen::sdoabort::kLength : 0;
}

void ObjectDictionary::add(quint16 index, quint8 sub, const Object &object)
{
    // Adding an existing index and sub-index replaces that object.
    m_objects.insert(key(index, sub), object);
}

bool ObjectDictionary::hasIndex(quint16 index) const
{
    // Keys sort by index first, so the first key at or after index << 8 belongs to this index
    // exactly when any of its sub-indices exists. For 0x1018 with only sub 1 present, it finds
    // 0x101801.
    const auto it = m_objects.lowerBound(key(index, 0));
    return it != m_objects.constEnd() && it.key() >> 8 == index;
}

const ObjectDictionary::Object *ObjectDictionary::find(quint16 index, quint8 sub) const
{
    const auto it = m_objects.constFind(key(index, sub));
    return it == m_objects.constEnd() ? nullptr : &*it;
}

QByteArray ObjectDictionary::value(quint16 index, quint8 sub) const
{
    const Object *o = find(index, sub);
    return o ? o->value : QByteArray();
}

bool ObjectDictionary::setValue(quint16 index, quint8 sub, const QByteArray &value)
{
    const auto it = m_objects.find(key(index, sub));
    if (it == m_objects.end())
        return false;
    it->value = value;
    return true;
}

quint32 ObjectDictionary::check(quint16 index, quint8 sub, Want want) const
{
    const Object *o = find(index, sub);
    // A missing sub-index of an existing index and a missing index give different abort codes.
    if (!o)
        return hasIndex(index) ? canopen::sdoabort::kNoSubIndex : canopen::sdoabort::kNoObject;
    // Existence is checked first, then the access direction.
    if (want == Want::Write && !o->writable)
        return canopen::sdoabort::kWriteToReadOnly;
    if (want == Want::Read && !o->readable)
        return canopen::sdoabort::kReadOfWriteOnly;
    return 0;
}

quint32 ObjectDictionary::read(quint16 index, quint8 sub, QByteArray *value) const
{
    // The object is known to exist once check() passes, so find() cannot return null here.
    if (const quint32 code = check(index, sub, Want::Read))
        return code;
    *value = find(index, sub)->value;
    return 0;
}

quint32 ObjectDictionary::write(quint16 index, quint8 sub, const QByteArray &value)
{
    if (const quint32 code = check(index, sub, Want::Write))
        return code;
    // check() has shown the key exists, so operator[] inserts nothing.
    Object &o = m_objects[key(index, sub)];
    // The length is checked after access, so a wrong-sized write to a read-only object reports the
    // read-only code.
    if (const quint32 code = o.lengthCode(value.size()))
        return code;
    o.value = value;
    return 0;
}

} // namespace sim
