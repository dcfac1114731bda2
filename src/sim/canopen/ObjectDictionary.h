#pragma once

#include "sim/canopen/ObjectAccess.h"

#include <QMap>
#include <optional>

namespace devfiles {
struct EdsDevice;
}

namespace sim {

// Objects with values of their own: a simulated device's dictionary (from its
// EDS) and the gateway's communication objects. Each object is readable,
// writable or both, and holds a number of a fixed size or a value of any
// length (strings, domains).
class ObjectDictionary : public ObjectAccess
{
public:
    struct Object
    {
        bool readable = true;
        bool writable = false;
        int bytes = 0; // the size a write must have; 0: any length
        QByteArray value;
        quint16 dataType = 0; // the EDS's data type; 0 when not known

        // The abort code of a value of `size` bytes: 0 when the object takes
        // it, else 06070010 (a length other than the object's).
        quint32 lengthCode(qsizetype size) const;
        // Whether its data type is a signed integer (INTEGER8 ... INTEGER64).
        bool isSigned() const;
    };

    // A value of `object` written as text, as a control line or an EDS
    // default gives it: for an object of any length (a string, a domain)
    // the text's bytes; else a number (decimal, 0x hexadecimal, octal with a
    // leading 0) that the object's bytes hold: 0 ... 2^(8n) - 1, and for a
    // signed type also -2^(8n-1) ... -1, stored as its two's complement. A
    // number that needs more bytes is what the SDO server refuses as a
    // download of another length (06070010). Nothing, with `why` set (the
    // type and the range it holds), when the text is no such value.
    static std::optional<QByteArray> valueFromText(const Object &object, const QString &text, QString *why);

    // The objects of an EDS with their defaults ($NODEID resolved for
    // `node`; a default that is not a number is 0; a string holds its text).
    static ObjectDictionary fromEds(const devfiles::EdsDevice &eds, int node);

    void add(quint16 index, quint8 sub, const Object &object);
    bool contains(quint16 index, quint8 sub) const { return m_objects.contains(key(index, sub)); }
    // Whether any sub-index of `index` exists.
    bool hasIndex(quint16 index) const;
    const Object *find(quint16 index, quint8 sub) const;

    // The stored bytes, whatever the access (empty when there is no such
    // object), and a change of them that no access rule stops (a control line,
    // a received PDO). setValue is false when there is no such object.
    QByteArray value(quint16 index, quint8 sub) const;
    bool setValue(quint16 index, quint8 sub, const QByteArray &value);

    quint32 check(quint16 index, quint8 sub, Want want) const override;
    quint32 read(quint16 index, quint8 sub, QByteArray *value) const override;
    quint32 write(quint16 index, quint8 sub, const QByteArray &value) override;

private:
    static quint32 key(quint16 index, quint8 sub) { return quint32(index) << 8 | sub; }

    QMap<quint32, Object> m_objects; // index << 8 | sub
};

} // namespace sim
