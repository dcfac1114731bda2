#pragma once

#include "sim/DataAreas.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace compiler {
struct SnmpEntry;
}

namespace sim {

// Conversion codes of the SNMP object entries.
enum Conversion : quint8 {
    kConvNone = 0,
    kConvFloat = 1,
    kConvFloatTimes10 = 2,
    kConvFloatTimes100 = 3,
    kConvFloatDiv10 = 4,
    kConvFloatDiv100 = 5,
    kConvFloatTimes1000 = 6,
    kConvFloatDiv1000 = 7,
    kConvIntTimes1000 = 8,
    kConvIntTimes100 = 9,
    kConvIntTimes10 = 10,
};

// "none", "float*10", ... ; "code N" for a code the gateway does not know.
QString conversionName(quint8 code);

// One object of the SNMP read table (write false) or write table (write
// true), as the gateway's agent serves it.
struct SnmpObject
{
    int number = 0; // k, from 1: the object's place in its MIB list
    bool write = false;
    QByteArray community; // bytes up to the first zero
    QString description;
    bool isInt = false;
    BitField field; // String objects: lengthBits / 8 bytes from `position`; `bit` unused
    quint8 conversion = kConvNone;
    bool onChange = false;
    bool onCommand = false;
    bool onTimer = false;
    quint32 periodMs = 0;
    quint32 trapAddress = 0; // a.b.c.d as a*2^24 + ...; shown, never used

    // A read object is served from the output area, a write object's SET
    // goes into the input area.
    Area area() const { return write ? Area::Input : Area::Output; }
    int byteCount() const { return field.lengthBits / 8; }
    // The object's name in the MIB: its description, or bufferinval<k> /
    // bufferoutval<k>.
    QString mibName() const;
    bool fitsIn(const DataAreas &areas) const;
};

SnmpObject objectFromEntry(const compiler::SnmpEntry &entry, int number, bool write);

// An object's value as a manager sees it.
struct SnmpValue
{
    bool isInt = false;
    qint32 integer = 0;
    QByteArray octets;
    bool operator==(const SnmpValue &) const = default;
};

// The value of `object` in its area (an object outside its area reads as 0
// or as zero bytes).
SnmpValue readValue(const DataAreas &areas, const SnmpObject &object);

// Why a value cannot be written, in the standard error's terms.
enum class SetError { None, WrongType, WrongLength, WrongValue };
QString setErrorName(SetError error);

// A value checked against an object and turned into what its field will hold.
struct FieldValue
{
    SetError error = SetError::None;
    quint64 bits = 0;   // INT objects
    QByteArray bytes;   // String objects: exactly byteCount() bytes
};

// Checks a manager's value for `object` without writing anything: an INT
// object takes an integer, a String object an octet string of at most its
// length (shorter strings are padded with zero bytes).
FieldValue checkInteger(const SnmpObject &object, qint64 value);
FieldValue checkOctets(const SnmpObject &object, const QByteArray &value);
FieldValue wrongType();

// Writes a checked value into the object's field.
bool storeValue(DataAreas &areas, const SnmpObject &object, const FieldValue &value);

// Text of a value for event lines: the number, or the bytes in hex.
QString valueText(const SnmpValue &value);

} // namespace sim
