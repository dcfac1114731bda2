#pragma once

#include "core/devfiles/Eds.h"
#include "core/devfiles/EdsReader.h"

#include <QByteArray>
#include <QList>
#include <optional>

// The gateway's object dictionary as its EDS describes it: every object and
// sub-object with name, data type, access and default. One list, from which
// the EDS writer writes the file and the simulated gateway builds the
// dictionary its SDO server serves, so the two cannot tell a master different
// things.
namespace devfiles {

// Where the PDO objects of the n-th PDO of a direction lie: its
// communication and mapping records, and the record of its data bytes
// (sub j is byte j of the PDO).
inline constexpr quint16 kReceivePdoCommunication = 0x1400;
inline constexpr quint16 kReceivePdoMapping = 0x1600;
inline constexpr quint16 kTransmitPdoCommunication = 0x1800;
inline constexpr quint16 kTransmitPdoMapping = 0x1A00;
inline constexpr quint16 kReceivePdoData = 0x7000;
inline constexpr quint16 kTransmitPdoData = 0x7050;

// One variable: a plain object (sub 0) or a sub-object of a record.
struct EdsEntry
{
    // How its section is written: the communication objects' form
    // (ObjectType 0x07), or the manufacturer objects' (ObjectType 0x7),
    // with LowLimit and HighLimit of the data type for their application
    // variables.
    enum class Form { Standard, Manufacturer, ManufacturerRanged };

    quint8 sub = 0;
    QByteArray name;
    quint16 dataType = 0; // 0x0005 UNSIGNED8, 0x0006 UNSIGNED16, 0x0007 UNSIGNED32, 0x0009 VISIBLE_STRING
    QByteArray access;    // const, ro, rw, rww or rwr
    std::optional<QByteArray> defaultValue; // DefaultValue as written ($NODEID+...); none: the key is left out
    bool pdoMapping = false;
    Form form = Form::Standard;
    // What the object holds where the file gives no DefaultValue: the
    // identity's entries, which the [DeviceInfo] section states.
    std::optional<QByteArray> heldValue;
};

struct EdsObject
{
    quint16 index = 0;
    // A record or array has a section of its own (SubNumber, ParameterName,
    // ObjectType) before its entries' sections; a plain object is its one
    // entry (sub 0).
    bool record = false;
    qint64 subNumber = 0;
    QByteArray name;
    QByteArray objectType; // of a record: 0x08, 0x09 or 0x9
    QList<EdsEntry> entries;
};

// `value` in upper-case hexadecimal digits, at least `digits` of them (no 0x).
QByteArray edsHex(quint32 value, int digits);

// The values [DeviceInfo] states, which the identity object (1018) holds.
QByteArray edsVendorNumber();
QByteArray edsProductNumber();
QByteArray edsRevisionNumber();

// Every object the EDS of `input` describes, in the order of its sections:
// the communication objects, then per direction the PDO communication and
// mapping records, the PDO data records, then one manufacturer record per
// index of the SDO server table.
QList<EdsObject> gatewayEdsObjects(const EdsInput &input);

// The same objects as the EDS reader reads them from the written file, each
// variable with its size, the identity's entries holding the values of
// [DeviceInfo] as their defaults.
EdsDevice gatewayEdsDevice(const EdsInput &input);

} // namespace devfiles
