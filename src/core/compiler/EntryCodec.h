#pragma once

#include "core/compiler/CanopenTables.h"
#include "core/compiler/ImageLayout.h"
#include "core/compiler/ParGenRecord.h"
#include "core/compiler/SnmpTables.h"

#include <QtEndian>
#include <array>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

// The byte layout of one table entry and of the general parameter record,
// both ways, in one place: the compiler encodes them into the images and the
// bank reader decodes them back with the same field list, which also names
// each field in the reader's messages. An entry is a fixed run of bytes, so
// each field sits at a constant offset that is checked against the entry's
// size when this is compiled; the image codecs check the room for a whole
// entry (or table) once instead of once per field.
namespace compiler::entry {

inline constexpr std::size_t kAccessSize = std::size_t(layout::kAccessEntrySize);
inline constexpr std::size_t kNodeGuardSize = std::size_t(layout::kNodeGuardEntrySize);
inline constexpr std::size_t kSnmpSize = std::size_t(layout::kSnmpEntrySize);

// The size of an entry by its type.
template<class Entry>
inline constexpr std::size_t kSizeOf = 0;
template<>
inline constexpr std::size_t kSizeOf<AccessEntry> = kAccessSize;
template<>
inline constexpr std::size_t kSizeOf<NodeGuardEntry> = kNodeGuardSize;
template<>
inline constexpr std::size_t kSizeOf<SnmpEntry> = kSnmpSize;

// Every field of the general parameter record lies in its head, the bytes
// the parameter block holds unchanged; the tail is always zero.
inline constexpr std::size_t kRecordHeadSize = std::size_t(layout::kRecordHeadSize);

using AccessBytes = std::span<quint8, kAccessSize>;
using NodeGuardBytes = std::span<quint8, kNodeGuardSize>;
using SnmpBytes = std::span<quint8, kSnmpSize>;
using ConstAccessBytes = std::span<const quint8, kAccessSize>;
using ConstNodeGuardBytes = std::span<const quint8, kNodeGuardSize>;
using ConstSnmpBytes = std::span<const quint8, kSnmpSize>;
using RecordHeadBytes = std::span<quint8, kRecordHeadSize>;
using ConstRecordHeadBytes = std::span<const quint8, kRecordHeadSize>;

// A little-endian number at byte `Offset` of an entry.
template<std::size_t Offset, class T, std::size_t N>
    requires std::is_unsigned_v<T>
Q_ALWAYS_INLINE void put(std::span<quint8, N> bytes, T v)
{
    static_assert(Offset + sizeof(T) <= N, "field past the end of its entry");
    qToLittleEndian(v, bytes.data() + Offset);
}

template<std::size_t Offset, class T, std::size_t N>
    requires std::is_unsigned_v<T>
Q_ALWAYS_INLINE void get(std::span<const quint8, N> bytes, T &v)
{
    static_assert(Offset + sizeof(T) <= N, "field past the end of its entry");
    v = qFromLittleEndian<T>(bytes.data() + Offset);
}

template<class T, std::size_t... I>
Q_ALWAYS_INLINE void putEach(quint8 *out, const T *values, std::index_sequence<I...>)
{
    (qToLittleEndian(values[I], out + sizeof(T) * I), ...);
}

template<class T, std::size_t... I>
Q_ALWAYS_INLINE void getEach(const quint8 *in, T *values, std::index_sequence<I...>)
{
    ((values[I] = qFromLittleEndian<T>(in + sizeof(T) * I)), ...);
}

// A run of numbers: bytes as they stand, wider numbers each little-endian.
// The runs are short and of fixed length, so they are written out in full.
template<std::size_t Offset, class T, std::size_t M, std::size_t N>
Q_ALWAYS_INLINE void put(std::span<quint8, N> bytes, const std::array<T, M> &values)
{
    static_assert(Offset + sizeof(T) * M <= N, "field past the end of its entry");
    if constexpr (sizeof(T) == 1) {
        std::memcpy(bytes.data() + Offset, values.data(), M);
    } else {
        putEach(bytes.data() + Offset, values.data(), std::make_index_sequence<M>());
    }
}

template<std::size_t Offset, class T, std::size_t M, std::size_t N>
Q_ALWAYS_INLINE void get(std::span<const quint8, N> bytes, std::array<T, M> &values)
{
    static_assert(Offset + sizeof(T) * M <= N, "field past the end of its entry");
    if constexpr (sizeof(T) == 1) {
        std::memcpy(values.data(), bytes.data() + Offset, M);
    } else {
        getEach(bytes.data() + Offset, values.data(), std::make_index_sequence<M>());
    }
}

void encode(const AccessEntry &e, AccessBytes out);
void encode(const NodeGuardEntry &e, NodeGuardBytes out);
void encode(const SnmpEntry &e, SnmpBytes out);

void decode(ConstAccessBytes in, AccessEntry &e);
void decode(ConstNodeGuardBytes in, NodeGuardEntry &e);
void decode(ConstSnmpBytes in, SnmpEntry &e);

// The record's head; the bytes of no field are left as they are.
void encode(const ParGenRecord &r, RecordHeadBytes out);
void decode(ConstRecordHeadBytes in, ParGenRecord &r);

// Where a field of `r` (a member, or an element of an array member) stands
// in the record's head.
std::size_t recordOffsetOf(const ParGenRecord &r, const void *field);

// The name of the field that byte `offset` of an entry (or of the record's
// head) belongs to, for messages ("mode", "port"); null for a byte of no field.
template<class Entry>
const char *fieldNameAt(std::size_t offset);
template<>
const char *fieldNameAt<AccessEntry>(std::size_t offset);
template<>
const char *fieldNameAt<NodeGuardEntry>(std::size_t offset);
template<>
const char *fieldNameAt<SnmpEntry>(std::size_t offset);
template<>
const char *fieldNameAt<ParGenRecord>(std::size_t offset);

// A whole table from or to `count x kSizeOf<Entry>` bytes the caller has
// checked the room for.
template<class Entry>
void encodeAll(std::span<const Entry> entries, quint8 *out)
{
    constexpr std::size_t n = kSizeOf<Entry>;
    for (const Entry &e : entries) {
        encode(e, std::span<quint8, n>(out, n));
        out += n;
    }
}

template<class Entry>
void decodeAll(const quint8 *in, std::span<Entry> entries)
{
    constexpr std::size_t n = kSizeOf<Entry>;
    for (Entry &e : entries) {
        decode(std::span<const quint8, n>(in, n), e);
        in += n;
    }
}

} // namespace compiler::entry
