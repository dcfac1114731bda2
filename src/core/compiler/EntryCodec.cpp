#include "core/compiler/EntryCodec.h"

namespace compiler::entry {

namespace {

// Each entry's fields are listed once, as (offset, member); an Encoder
// walks the list to write an entry, a Decoder to read one back, so the two
// directions cannot drift apart.
template<std::size_t N>
struct Encoder
{
    std::span<quint8, N> bytes;
    template<std::size_t Offset, class T>
    Q_ALWAYS_INLINE void field(const T &value)
    {
        put<Offset>(bytes, value);
    }
};

template<std::size_t N>
struct Decoder
{
    std::span<const quint8, N> bytes;
    template<std::size_t Offset, class T>
    Q_ALWAYS_INLINE void field(T &value)
    {
        get<Offset>(bytes, value);
    }
};

template<class Codec, class Entry>
Q_ALWAYS_INLINE void accessFields(Codec &&c, Entry &e)
{
    c.template field<0>(e.cobId);
    c.template field<4>(e.index);
    c.template field<6>(e.subIndex);
    c.template field<7>(e.nodeId);
    c.template field<8>(e.time);
    c.template field<12>(e.address);
    c.template field<28>(e.byteCount);
    c.template field<29>(e.mode);
    c.template field<30>(e.reserved);
}

template<class Codec, class Entry>
Q_ALWAYS_INLINE void nodeGuardFields(Codec &&c, Entry &e)
{
    c.template field<0>(e.guardTime);
    c.template field<2>(e.nodeId);
    c.template field<3>(e.lifeTimeFactor);
}

template<class Codec, class Entry>
Q_ALWAYS_INLINE void snmpFields(Codec &&c, Entry &e)
{
    c.template field<0>(e.position);
    c.template field<2>(e.bit);
    c.template field<4>(e.lengthBits);
    c.template field<6>(e.conversion);
    c.template field<7>(e.flags);
    c.template field<8>(e.time);
    c.template field<12>(e.community);
    c.template field<28>(e.description);
    c.template field<44>(e.ipAddress);
}

} // namespace

void encode(const AccessEntry &e, AccessBytes out)
{
    accessFields(Encoder<kAccessSize>{out}, e);
}

void encode(const NodeGuardEntry &e, NodeGuardBytes out)
{
    nodeGuardFields(Encoder<kNodeGuardSize>{out}, e);
}

void encode(const SnmpEntry &e, SnmpBytes out)
{
    snmpFields(Encoder<kSnmpSize>{out}, e);
}

void decode(ConstAccessBytes in, AccessEntry &e)
{
    accessFields(Decoder<kAccessSize>{in}, e);
}

void decode(ConstNodeGuardBytes in, NodeGuardEntry &e)
{
    nodeGuardFields(Decoder<kNodeGuardSize>{in}, e);
}

void decode(ConstSnmpBytes in, SnmpEntry &e)
{
    snmpFields(Decoder<kSnmpSize>{in}, e);
}

} // namespace compiler::entry
