/*
 * Runs one field list per layout (access entry, node guarding entry, SNMP entry and the general
 * parameter record's head) through small visitors. An Encoder writes each member little-endian at
 * its offset, a Decoder reads it back, a Namer reports which field covers a given byte, and a
 * Locator turns a member's address into its offset in the record head. Because every visitor walks
 * the same list, encode, decode, fieldNameAt and recordOffsetOf agree on offsets and names. The
 * spans have a fixed size, so the offset checks in put and get fail when the code is compiled, not
 * when it runs.
 */
#include "core/compiler/EntryCodec.h"

#include <cstdint>
#include <stdexcept>

namespace compiler::entry {

namespace {

// Each layout's fields are listed once, as (offset, member, name); an Encoder
// walks the list to write the bytes, a Decoder to read them back and a Namer
// to name the field at a byte, so the three cannot drift apart.
template<std::size_t N>
struct Encoder
{
    // The extent N is fixed, so put checks Offset plus the field's width against N when it is
    // instantiated; a field list that outgrows its entry does not compile.
    std::span<quint8, N> bytes;
    template<std::size_t Offset, class T>
    Q_ALWAYS_INLINE void field(const T &value, const char *)
    {
        put<Offset>(bytes, value);
    }
};

template<std::size_t N>
struct Decoder
{
    // A read-only view of the bytes; the member itself is taken by non-const reference so that get
    // can assign it.
    std::span<const quint8, N> bytes;
    template<std::size_t Offset, class T>
    Q_ALWAYS_INLINE void field(T &value, const char *)
    {
        get<Offset>(bytes, value);
    }
};

// The bytes a field takes.
template<class T>
inline constexpr std::size_t kWidth = sizeof(T);
// An array member counts all its elements, so a byte inside any element names the whole array.
template<class T, std::size_t M>
inline constexpr std::size_t kWidth<std::array<T, M>> = sizeof(T) * M;

struct Namer
{
    // The byte asked about; name stays null when no field in the list covers it.
    std::size_t offset;
    const char *name = nullptr;
    template<std::size_t Offset, class T>
    void field(const T &, const char *fieldName)
    {
        // The range is half-open: for a 2-byte field at offset 4, offsets 4 and 5 match and 6 does
        // not.
        if (offset >= Offset && offset < Offset + kWidth<T>)
            name = fieldName;
    }
};

// Finds the offset of the field that holds the byte at `target` in memory.
struct Locator
{
    const void *target;
    std::size_t offset = 0;
    bool found = false;
    template<std::size_t Offset, class T>
    void field(const T &value, const char *)
    {
        // Array elements have the same width in memory and in the image.
        const auto first = reinterpret_cast<std::uintptr_t>(&value);
        // Addresses are compared as integers so that a pointer into the middle of an array member
        // is found. If the member at 224 were an array of 4-byte numbers, a pointer to its fourth
        // element would lie 12 bytes past the start and give offset 236.
        const auto at = reinterpret_cast<std::uintptr_t>(target);
        if (at >= first && at < first + kWidth<T>) {
            offset = Offset + std::size_t(at - first);
            // found is never reset, and a pointer that lands on no member, such as padding, leaves
            // it false.
            found = true;
        }
    }
};

// These are the offsets within a 32-byte access entry. Entry is const when encoding or naming and
// non-const when decoding, and each member's type decides how many bytes put and get move.
template<class Codec, class Entry>
Q_ALWAYS_INLINE void accessFields(Codec &&c, Entry &e)
{
    c.template field<0>(e.cobId, "COB-ID");
    c.template field<4>(e.index, "index");
    c.template field<6>(e.subIndex, "sub-index");
    c.template field<7>(e.nodeId, "node ID");
    c.template field<8>(e.time, "time value");
    c.template field<12>(e.address, "address words");
    c.template field<28>(e.byteCount, "byte count");
    c.template field<29>(e.mode, "mode");
    c.template field<30>(e.reserved, "reserved");
}

template<class Codec, class Entry>
Q_ALWAYS_INLINE void nodeGuardFields(Codec &&c, Entry &e)
{
    c.template field<0>(e.guardTime, "guard time");
    c.template field<2>(e.nodeId, "node ID");
    c.template field<3>(e.lifeTimeFactor, "life time factor");
}

// SNMP entries are 48 bytes; the community name and the description each have 16 bytes of room,
// from offsets 12 and 28, and the trap IP address takes the last four.
template<class Codec, class Entry>
Q_ALWAYS_INLINE void snmpFields(Codec &&c, Entry &e)
{
    c.template field<0>(e.position, "position");
    c.template field<2>(e.bit, "start bit");
    c.template field<4>(e.lengthBits, "length in bits");
    c.template field<6>(e.conversion, "conversion");
    c.template field<7>(e.flags, "flags");
    c.template field<8>(e.time, "trap period");
    c.template field<12>(e.community, "community name");
    c.template field<28>(e.description, "description");
    c.template field<44>(e.ipAddress, "trap IP address");
}

// The fixed fields are named by the value every compile gives them.
template<class Codec, class Record>
void recordFields(Codec &&c, Record &r)
{
    c.template field<0>(r.canBitRate, "CAN bit rate");
    c.template field<12>(r.fixed12, "fixed value 9600");
    c.template field<16>(r.fixed16, "fixed value 8");
    c.template field<40>(r.ipAddress, "IP address");
    c.template field<44>(r.subnetMask, "subnet mask");
    c.template field<48>(r.defaultGateway, "default gateway");
    c.template field<52>(r.fixed52, "fixed value 10000");
    c.template field<54>(r.fixed54, "fixed value 10001");
    c.template field<56>(r.fixed56, "fixed value 10001");
    c.template field<60>(r.fixed60, "fixed value 9600");
    c.template field<64>(r.fixed64, "fixed value 8");
    c.template field<80>(r.stationName, "station name");
    c.template field<96>(r.fixed96, "fixed value 2");
    c.template field<97>(r.fixed97, "fixed value 0");
    c.template field<98>(r.fixed98, "fixed value 0");
    c.template field<99>(r.fixed99, "fixed value 2");
    c.template field<104>(r.port, "port");
    c.template field<116>(r.inputSize, "input data size");
    c.template field<120>(r.outputSize, "output data size");
    c.template field<156>(r.nodeId, "CANopen node ID");
    c.template field<160>(r.canopenFlags, "CANopen option flags");
    c.template field<164>(r.canopenDelay, "CANopen delay");
    c.template field<168>(r.sdoTimeout, "SDO time-out");
    c.template field<172>(r.accessCounts, "access table counts");
    c.template field<224>(r.accessAddresses, "access table addresses");
    c.template field<360>(r.syncTime, "SYNC time");
    c.template field<416>(r.snmpReadCount, "SNMP table counts");
    c.template field<420>(r.snmpWriteCount, "SNMP table counts");
    c.template field<424>(r.snmpReadAddress, "SNMP table addresses");
    c.template field<428>(r.snmpWriteAddress, "SNMP table addresses");
    c.template field<540>(r.restartMask, "restart mask");
    c.template field<556>(r.nodeGuardCount, "node guarding count");
    c.template field<560>(r.nodeGuardAddress, "node guarding table address");
    c.template field<580>(r.triggeredSdoInput, "triggered SDO input address");
    c.template field<584>(r.triggeredSdoOutput, "triggered SDO output address");
}

// The list is run against a value-initialised entry because the Namer reads only offsets and
// widths, never values, so any instance will do.
template<class Entry, class Fields>
const char *nameAt(std::size_t offset, Fields fields)
{
    const Entry e{};
    Namer namer{offset};
    fields(namer, e);
    return namer.name;
}

} // namespace

// Each overload fixes the visitor's span to its layout's size; a span of any other extent does not
// convert, so a mismatched buffer fails to compile.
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

void encode(const ParGenRecord &r, RecordHeadBytes out)
{
    recordFields(Encoder<kRecordHeadSize>{out}, r);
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

void decode(ConstRecordHeadBytes in, ParGenRecord &r)
{
    recordFields(Decoder<kRecordHeadSize>{in}, r);
}

// field must point at a member's bytes inside r itself; a pointer into another record, or to a
// padding byte, matches no field and throws std::logic_error.
std::size_t recordOffsetOf(const ParGenRecord &r, const void *field)
{
    Locator locator{field};
    recordFields(locator, r);
    if (!locator.found)
        throw std::logic_error("not a field of the general parameter record");
    return locator.offset;
}

// Each specialisation wraps its field list in a lambda, so nameAt is written once for all four
// layouts.
template<>
const char *fieldNameAt<AccessEntry>(std::size_t offset)
{
    return nameAt<AccessEntry>(offset, [](Namer &n, const AccessEntry &e) { accessFields(n, e); });
}

template<>
const char *fieldNameAt<NodeGuardEntry>(std::size_t offset)
{
    return nameAt<NodeGuardEntry>(offset, [](Namer &n, const NodeGuardEntry &e) { nodeGuardFields(n, e); });
}

template<>
const char *fieldNameAt<SnmpEntry>(std::size_t offset)
{
    return nameAt<SnmpEntry>(offset, [](Namer &n, const SnmpEntry &e) { snmpFields(n, e); });
}

template<>
const char *fieldNameAt<ParGenRecord>(std::size_t offset)
{
    return nameAt<ParGenRecord>(offset, [](Namer &n, const ParGenRecord &r) { recordFields(n, r); });
}

} // namespace compiler::entry
