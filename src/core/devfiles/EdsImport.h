#pragma once

#include "core/devfiles/EdsReader.h"
#include "core/tables/TableSchema.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>

class StringTable;
class TableFile;

// Table rows made from a device's EDS for the SDO client and PDO editors.
// Each row names its list (grid) and its cells by the file's attribute
// names, so that the one table editor can place them by its schema.
namespace devfiles {

struct ImportRow
{
    int list = 0; // grid index: SDO_Read 0 / SDO_Write 1, Receive_PDO 0 / Transmit_PDO 1
    QList<QPair<QString, QString>> cells; // attribute, text
    QString label;                        // what the row came from, e.g. "0x6000:00 Digital inputs"

    QString cell(const QString &attribute) const;
};

struct ImportPlan
{
    QList<ImportRow> rows;
    QStringList refused; // one line per object or PDO left out, with the reason
};

// The first byte address of each list's rows. The two lists of an editor
// address different data areas, so each counts on from its own start.
using FirstAddresses = std::array<int, 2>;

// SDO access sizes the gateway supports: 1, 2 or 4 bytes; 0 otherwise.
int sdoByteCount(const EdsVariable &v);

// Why a variable cannot become an SDO client row, or an empty text.
QString sdoRefusal(const EdsVariable &v, const StringTable &strings = englishStrings());

// One ticked object and the SDO client list it goes to (0 read, 1 write).
struct SdoPick
{
    EdsVariable variable;
    int list = 0;
};

// SDO client rows for the ticked objects: Device_ID, Index, SubIndex,
// NByte, the Mnemonic (the object's whole name, "object / sub" for a
// sub-object) and the data-area addresses, consecutive per list from that list's
// first address in the order of `picks`; Poll_Time is left empty for the user.
ImportPlan sdoClientRows(const QList<SdoPick> &picks, int nodeId, const FirstAddresses &first,
                         const StringTable &strings = englishStrings());

// One PDO of the device, as the gateway would take it: the device's transmit
// PDOs become the gateway's receive PDOs (list 0) and its receive PDOs the
// gateway's transmit PDOs (list 1).
struct DevicePdo
{
    int list = 0;         // the gateway's list
    int number = 0;       // the device's PDO number, from 1
    quint32 cobId = 0;    // resolved with the node ID, 11 bits
    int bytes = 0;        // mapped bytes, filler included
    QList<bool> filler;   // per byte: true where a dummy object is mapped
    QString refusal;      // empty when the PDO can be taken

    int dataBytes() const { return bytes - int(filler.count(true)); }
    // e.g. "TPDO1 (0x181, bytes: 4)", or "TPDO1: " and the refusal.
    QString label(const StringTable &strings = englishStrings()) const;
};

// The device's PDOs from their default COB-IDs and mappings.
QList<DevicePdo> devicePdos(const EdsDevice &device, int nodeId, const StringTable &strings = englishStrings());

// PDO rows for the PDOs taken: COB-ID, ADD_ID "N", Dimension and the
// addresses, consecutive per list from that list's first address; the
// timing is left for the user. The bytes of dummy objects take no address
// of their own: they repeat the PDO's first data byte, which the device
// does not look at.
ImportPlan pdoRows(const QList<DevicePdo> &pdos, const FirstAddresses &first,
                   const StringTable &strings = englishStrings());

// The data area that the rows of `list` address; None when they address none.
AddressArea listArea(const ListSpec &list);

// The highest byte address that the rows of list `list` of `table` use, -1
// when they use none.
int lastUsedAddress(const TableFile &table, int list);

} // namespace devfiles
