#include "sim/canopen/ObjectDictionary.h"

#include "core/canopen/Protocol.h"
#include "core/devfiles/EdsReader.h"

namespace sim {

ObjectDictionary ObjectDictionary::fromEds(const devfiles::EdsDevice &eds, int node)
{
    ObjectDictionary d;
    for (const devfiles::EdsVariable &v : eds.variables) {
        Object o;
        o.readable = v.readable();
        o.writable = v.writable();
        o.bytes = v.bytes;
        o.dataType = v.dataType;
        o.value = v.bytes > 0 ? littleEndianBytes(devfiles::resolveEdsValue(v.defaultValue, node).value_or(0), v.bytes)
                              : v.defaultValue.toLatin1();
        d.add(v.index, v.sub, o);
    }
    return d;
}

quint32 ObjectDictionary::Object::lengthCode(qsizetype size) const
{
    return bytes > 0 && size != bytes ? canopen::sdoabort::kLength : 0;
}

void ObjectDictionary::add(quint16 index, quint8 sub, const Object &object)
{
    m_objects.insert(key(index, sub), object);
}

bool ObjectDictionary::hasIndex(quint16 index) const
{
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
    if (!o)
        return hasIndex(index) ? canopen::sdoabort::kNoSubIndex : canopen::sdoabort::kNoObject;
    if (want == Want::Write && !o->writable)
        return canopen::sdoabort::kWriteToReadOnly;
    if (want == Want::Read && !o->readable)
        return canopen::sdoabort::kReadOfWriteOnly;
    return 0;
}

quint32 ObjectDictionary::read(quint16 index, quint8 sub, QByteArray *value) const
{
    if (const quint32 code = check(index, sub, Want::Read))
        return code;
    *value = find(index, sub)->value;
    return 0;
}

quint32 ObjectDictionary::write(quint16 index, quint8 sub, const QByteArray &value)
{
    if (const quint32 code = check(index, sub, Want::Write))
        return code;
    Object &o = m_objects[key(index, sub)];
    if (const quint32 code = o.lengthCode(value.size()))
        return code;
    o.value = value;
    return 0;
}

} // namespace sim
