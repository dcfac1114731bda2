#pragma once

#include "core/compiler/CanopenTables.h"
#include "sim/DataAreas.h"

namespace sim {

// Where the bytes of a CANopen table entry lie in a data area. SDO entries
// (server and client) keep the addresses of their at most four bytes in words
// 5 ... 8, PDO entries of their at most eight bytes in words 1 ... 8: byte k of
// the object is the byte at address k.
enum class EntryKind { Sdo, Pdo };

int entryByteCount(const compiler::AccessEntry &entry, EntryKind kind);
// The addresses of the entry's bytes, in object order.
QList<int> entryAddresses(const compiler::AccessEntry &entry, EntryKind kind);
// The entry's bytes, in object order; a byte whose address lies outside the
// area reads as 0.
QByteArray gatherEntry(const DataAreas &areas, Area area, const compiler::AccessEntry &entry, EntryKind kind);
// Stores the first entryByteCount bytes of `data` at the entry's addresses,
// as one change of the area (DataAreas::scatter). Every value the gateway
// takes from the bus (a receive PDO, an SDO download, an SDO client upload)
// goes into the areas so.
void scatterEntry(DataAreas &areas, Area area, const compiler::AccessEntry &entry, EntryKind kind, const QByteArray &data);
// Whether one of the entry's bytes lies in offset ... offset + count - 1.
bool entryTouches(const compiler::AccessEntry &entry, EntryKind kind, int offset, int count);

// A PDO entry's COB-ID: its own, plus the node ID when "Add ID" is set.
quint32 pdoCobId(const compiler::AccessEntry &entry, int node);

} // namespace sim
