/*
 * Builds the gateway's object dictionary as a list of EdsObject values, then flattens it into the
 * variables the EDS reader would produce. gatewayEdsObjects appends to one output list in section
 * order. First come the fixed communication objects, then the receive and transmit PDO
 * communication and mapping records, then the PDO data records, and last one manufacturer record
 * per SDO table index. Because every helper appends to the same list, the order of the calls sets
 * the order of the sections. gatewayEdsDevice walks that list and turns each entry into an
 * EdsVariable, sized from its data type.
 */
#include "core/devfiles/EdsObjects.h"

#include "ProductIdentity.h"

namespace devfiles {

namespace {

constexpr quint16 kUnsigned8 = 0x0005;
constexpr quint16 kUnsigned16 = 0x0006;
constexpr quint16 kUnsigned32 = 0x0007;
constexpr quint16 kVisibleString = 0x0009;

// Variable letters of the PDO data objects, by PDO position.
const char *const kReceiveLetters[kPdoListCapacity] = {
    "b",  "c",  "d",  "e",  "f",  "g",  "h",  "j",  "k",  "i",  //
    "aa", "ab", "ac", "ad", "ae", "af", "ag", "ah", "ai", "al", //
    "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av"};
// Laid out like the receive table: entry i is the prefix for the byte variables of the i-th
// transmit PDO's data record, so PDO 0 with byte 2 gives "l2".
const char *const kTransmitLetters[kPdoListCapacity] = {
    "l",  "m",  "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",  //
    "ca", "cb", "cc", "cd", "ce", "cf", "cg", "ch", "ci", "cl", //
    "cm", "cn", "co", "cp", "cq", "cr", "cs", "ct", "cu", "cv"};

QByteArray dec(qint64 v)
{
    return QByteArray::number(v);
}

// Fills every field except form, which stays Standard, and heldValue, which stays empty;
// pdoMapping is set true only for the PDO data bytes.
EdsEntry entry(int sub, const QByteArray &name, quint16 dataType, const QByteArray &access,
               const std::optional<QByteArray> &defaultValue, bool pdoMapping = false)
{
    EdsEntry e;
    e.sub = quint8(sub);
    e.name = name;
    e.dataType = dataType;
    e.access = access;
    e.defaultValue = defaultValue;
    e.pdoMapping = pdoMapping;
    return e;
}

// record stays false and the object's own name and subNumber stay empty; the single entry at sub 0
// carries the name.
EdsObject plain(quint16 index, const EdsEntry &e)
{
    EdsObject o;
    o.index = index;
    o.entries = {e};
    return o;
}

// The index is narrowed to 16 bits. Every caller passes a subNumber equal to the number of
// entries, sub 0 included, for example 3 for 0x1016.
EdsObject record(quint32 index, qint64 subNumber, const QByteArray &name, const QByteArray &objectType,
                 QList<EdsEntry> entries)
{
    EdsObject o;
    o.index = quint16(index);
    o.record = true;
    o.subNumber = subNumber;
    o.name = name;
    o.objectType = objectType;
    o.entries = std::move(entries);
    return o;
}

// Identity sub-objects get no DefaultValue key; their value sits in heldValue, which
// gatewayEdsDevice uses only when defaultValue is empty.
EdsEntry identity(int sub, const QByteArray &name, const QByteArray &value)
{
    EdsEntry e = entry(sub, name, kUnsigned32, "ro", std::nullopt);
    e.heldValue = value;
    return e;
}

void addFixedObjects(QList<EdsObject> &out)
{
    // The client SDO sub-objects 1 to 3 of 0x1280 have no DefaultValue, so their keys are left out
    // and gatewayEdsDevice gives them an empty default.
    out << plain(0x1000, entry(0, "Device Type", kUnsigned32, "const", "0x000101A4"))
        << plain(0x1001, entry(0, "Error Register", kUnsigned8, "ro", "0x00"))
        << plain(0x1005, entry(0, "COB-ID SYNC", kUnsigned32, "rw", "0x80000080"))
        << plain(0x1006, entry(0, "Communication Cycle Period", kUnsigned32, "rw", "0x00000000"))
        << plain(0x1008, entry(0, "Manufacturer Device Name", kVisibleString, "const", "s1"))
        << plain(0x1014, entry(0, "COB-ID EMCY", kUnsigned32, "ro", "$NODEID+0x80"))
        << record(0x1016, 3, "Heartbeat Consumer Entries", "0x08",
                  {entry(0, "Number of Entries", kUnsigned8, "ro", "0x02"),
                   entry(1, "Consumer Heartbeat Time 1", kUnsigned32, "rw", "0x00000000"),
                   entry(2, "Consumer Heartbeat Time 2", kUnsigned32, "rw", "0x00000000")})
        << plain(0x1017, entry(0, "Producer Heartbeat Time", kUnsigned16, "rw", "0x000003E8"))
        << record(0x1018, 5, "Identity Object", "0x09",
                  {entry(0, "number of entries", kUnsigned8, "ro", "0x4"), identity(1, "Vendor Id", edsVendorNumber()),
                   identity(2, "Product Code", edsProductNumber()),
                   identity(3, "Revision number", edsRevisionNumber()), identity(4, "Serial number", "0")})
        << record(0x1029, 2, "Error Behaviour", "0x08",
                  {entry(0, "Number of Entries", kUnsigned8, "ro", "1"),
                   entry(1, "Communication Error", kUnsigned8, "rw", "0x0")})
        << record(0x1280, 4, "Client SDO Parameter 1", "0x09",
                  {entry(0, "Number of Entries", kUnsigned8, "ro", "0x03"),
                   entry(1, "COB-ID Client -> Server", kUnsigned32, "rw", std::nullopt),
                   entry(2, "COB-ID Server -> Client", kUnsigned32, "rw", std::nullopt),
                   entry(3, "Node ID of the SDO Server", kUnsigned8, "rw", std::nullopt)});
}

void addCommunicationParameters(QList<EdsObject> &out, const QList<PdoEntry> &pdos, quint32 base, const char *name)
{
    // One record per PDO at base+i, named with its 1-based position; for example, the second
    // receive PDO becomes 0x1401 "Receive PDO Communication Parameter 2".
    for (qsizetype i = 0; i < pdos.size(); ++i) {
        // Eight upper-case hex digits; with addId the value is written relative to the node, so
        // cobId 0x200 gives "$NODEID+0x00000200".
        const QByteArray cobId = "0x" + edsHex(quint32(pdos[i].cobId), 8);
        out << record(base + quint32(i), 4, QByteArray(name) + dec(i + 1), "0x09",
                      {entry(0, "Number of Entries", kUnsigned8, "ro", "0x03"),
                       entry(1, "COB-ID", kUnsigned32, "rw", pdos[i].addId ? "$NODEID+" + cobId : cobId),
                       entry(2, "Transmission Type", kUnsigned8, "rw", "0xFE"),
                       entry(3, "Inhibit Time", kUnsigned16, "rw", "0x0")});
    }
}

// Mapping entry j of PDO i maps byte j of its data object: 8 bits of sub j.
void addMappingParameters(QList<EdsObject> &out, const QList<PdoEntry> &pdos, quint32 base, quint32 dataBase,
                          bool numbered, const char *name)
{
    for (qsizetype i = 0; i < pdos.size(); ++i) {
        const int d = pdos[i].dimension;
        // Sub 0 holds the PDO's byte count, for example "0x08" for an 8-byte PDO.
        QList<EdsEntry> entries{entry(0, "Number of Entries", kUnsigned8, "ro", "0x" + edsHex(quint32(d), 2))};
        for (int j = 1; j <= d; ++j)
            entries << entry(j, "Mapping Entry " + dec(j), kUnsigned32, "ro",
                             "0x" + edsHex(dataBase + quint32(i), 4) + edsHex(quint32(j), 2) + "08");
        // The receive call passes numbered false, so all receive mapping records share one
        // unnumbered name; transmit ones get the 1-based suffix.
        out << record(base + quint32(i), d + 1, numbered ? QByteArray(name) + dec(i + 1) : QByteArray(name), "0x09",
                      entries);
    }
}

void addDataObjects(QList<EdsObject> &out, const QList<PdoEntry> &pdos, quint32 base, const char *name,
                    const char *sub0Access, const char *const letters[], const char *access)
{
    for (qsizetype i = 0; i < pdos.size(); ++i) {
        const int d = pdos[i].dimension;
        QList<EdsEntry> entries{entry(0, "Number of Entries", kUnsigned8, sub0Access, "0x" + edsHex(quint32(d), 2))};
        for (int j = 1; j <= d; ++j)
            entries << entry(j, QByteArray(letters[i]) + dec(j), kUnsigned8, access, "0x00", true);
        out << record(base + quint32(i), d + 1, QByteArray(name) + dec(i + 1), "0x08", entries);
    }
}

// One record per index of the SDO server table: its application variables
// of 1, 2 or (any other size) 4 bytes, and a "largest sub-index" sub 0 unless
// the table has a sub 0 of its own.
EdsObject manufacturerObject(const SdoIndex &object)
{
    const qsizetype m = object.subIndexes.size();
    // Only the first sub-index is tested for 0 and last() is taken as the largest, so this relies
    // on subIndexes being sorted ascending.
    const bool hasSub0 = !object.subIndexes.isEmpty() && object.subIndexes.first().sub == 0;
    QList<EdsEntry> entries;
    if (!hasSub0) {
        EdsEntry largest = entry(0, "Largest Sub-Index supported", kUnsigned8, "ro",
                                 "0x" + edsHex(object.subIndexes.isEmpty() ? 0 : object.subIndexes.last().sub, 2));
        largest.form = EdsEntry::Form::Manufacturer;
        entries << largest;
    }
    for (const SdoSubType &s : object.subIndexes) {
        const quint16 type = s.quantity == 1 ? kUnsigned8 : s.quantity == 2 ? kUnsigned16 : kUnsigned32;
        // The zero default is padded to twice the byte size: 0x00, 0x0000 or 0x00000000.
        EdsEntry e = entry(s.sub, "Application Variable", type, s.readOnly ? "ro" : "rw",
                           "0x" + edsHex(0, 2 * edsTypeBytes(type)));
        e.form = EdsEntry::Form::ManufacturerRanged;
        entries << e;
    }
    // SubNumber counts the added sub 0 when the table has none: subs 1 to 3 give 4.
    return record(object.index, hasSub0 ? m : m + 1, "App Vars", "0x9", entries);
}

} // namespace

QByteArray edsHex(quint32 value, int digits)
{
    // rightJustified pads but does not truncate, so a value wider than digits keeps all of its
    // digits.
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

QByteArray edsVendorNumber()
{
    return "0x00";
}

// The last three digits of the product code.
QByteArray edsProductNumber()
{
    // right(3) returns the whole code when it is shorter than three characters.
    return QByteArray(product::kSoftwareCode).right(3);
}

QByteArray edsRevisionNumber()
{
    return "0x0";
}

QList<EdsObject> gatewayEdsObjects(const EdsInput &input)
{
    const QList<PdoEntry> &rx = input.pdos.receive;
    const QList<PdoEntry> &tx = input.pdos.transmit;
    QList<EdsObject> out;
    addFixedObjects(out);
    // The call order below is the order of the sections in the file.
    addCommunicationParameters(out, rx, kReceivePdoCommunication, "Receive PDO Communication Parameter ");
    addMappingParameters(out, rx, kReceivePdoMapping, kReceivePdoData, false, "Receive PDO Mapping Parameter");
    addCommunicationParameters(out, tx, kTransmitPdoCommunication, "Transmit PDO Communication Parameter ");
    addMappingParameters(out, tx, kTransmitPdoMapping, kTransmitPdoData, true, "Transmit PDO Mapping Parameter ");
    addDataObjects(out, rx, kReceivePdoData, "RPDO", "ro", kReceiveLetters, "rww");
    addDataObjects(out, tx, kTransmitPdoData, "TPDO", "rw", kTransmitLetters, "rwr");
    for (const SdoIndex &o : input.sdoObjects)
        out << manufacturerObject(o);
    return out;
}

EdsDevice gatewayEdsDevice(const EdsInput &input)
{
    EdsDevice device;
    for (const EdsObject &o : gatewayEdsObjects(input)) {
        for (const EdsEntry &e : o.entries) {
            EdsVariable v;
            v.index = o.index;
            v.sub = e.sub;
            v.name = QString::fromLatin1(e.name);
            v.dataType = e.dataType;
            // Strings get 0 bytes from edsTypeBytes, as 0x1008 does.
            v.bytes = edsTypeBytes(e.dataType);
            v.access = QString::fromLatin1(e.access);
            v.pdoMappable = e.pdoMapping;
            // defaultValue takes precedence over heldValue, so only the identity entries show a
            // held value; entries with neither get an empty string.
            v.defaultValue = QString::fromLatin1(e.defaultValue.value_or(e.heldValue.value_or(QByteArray())));
            v.inRecord = o.record;
            device.variables.append(v);
        }
    }
    return device;
}

} // namespace devfiles
