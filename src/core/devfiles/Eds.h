#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// The CANopen electronic data sheet (EDS 4.0) of the gateway: the fixed
// communication objects, three objects per PDO of PDO_CANopen.xml and one
// manufacturer object per index of SDO_Server_CANopen.xml.
namespace devfiles {

// PDOs described per direction (the PDO editor's rows, and the variable
// letters of the data objects).
inline constexpr int kPdoListCapacity = 30;

// Written into [FileInfo] whatever name the file is saved under.
inline constexpr const char *kEdsFileName = "CANopen_SNMP_Agent.eds";

// Raised when a table row stops the writer (a value that is not a number or
// lies outside what the object dictionary can hold). what() names the file,
// the list, the row and the value.
class EdsInputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct PdoEntry
{
    qint32 cobId = 0;
    qint32 dimension = 8; // mapped bytes, 0 to 255
    bool addId = false;   // ADD_ID "Y": sent and received on COB-ID + node ID
};

struct PdoSummary
{
    QList<PdoEntry> receive;  // at most kPdoListCapacity
    QList<PdoEntry> transmit; // at most kPdoListCapacity
};

struct SdoSubType
{
    quint8 sub = 0;
    qint32 quantity = 0;  // size in bytes: 1, 2, anything else is 4
    bool readOnly = true; // only in SDO_Read
};

struct SdoIndex
{
    quint16 index = 0;
    QList<SdoSubType> subIndexes; // ascending by sub, each sub once
};

struct EdsInput
{
    PdoSummary pdos;
    QList<SdoIndex> sdoObjects; // in order of first appearance
};

// Reads the PDO summary from PDO_CANopen.xml: every child element of
// Receive_PDO and Transmit_PDO, the first kPdoListCapacity of each. A COB-ID
// that is not a number reads as 0; a Dimension that is not a number reads as
// 8, any number is taken in 8 bits as the compile stores it (so 0 maps
// nothing and 9 maps nine bytes). A missing file gives no PDOs; a file that
// is not well-formed throws XmlError.
PdoSummary readPdoSummary(const QString &pdoPath);

// Reads the SDO object list from SDO_Server_CANopen.xml: the rows of
// SDO_Read, then of SDO_Write. An index and sub-index that stands in several
// rows is one sub-object: its size comes from its first row, and it is
// read-only only when all its rows are in SDO_Read; NByte is taken in 8
// bits, as the compile stores it. A missing file gives an
// empty list; a file that is not well-formed throws XmlError; a row whose
// Index, SubIndex or NByte is not a number, whose Index lies outside
// 0x2000-0x7FFF or in the PDO data objects (0x7000-0x701D, 0x7050-0x706D), or
// whose SubIndex lies outside 0-255, throws EdsInputError.
QList<SdoIndex> readSdoObjects(const QString &sdoServerPath);

// One row of the SDO server table as the EDS takes it.
struct SdoServerRow
{
    qint32 index = 0;
    qint32 sub = 0;
    qint32 nByte = 0;
    bool readOnly = true; // a row of SDO_Read
};

// Why the EDS cannot describe `row` (an Index outside 0x2000-0x7FFF or in the
// PDO data objects, a SubIndex outside 0-255), as the writer says it after
// the row's place; nothing when it can.
std::optional<QString> sdoRowProblem(const SdoServerRow &row);

// The rows (SDO_Read first, then SDO_Write) as the EDS's objects, by the
// rules of readSdoObjects; rows with a problem are left out.
QList<SdoIndex> sdoObjectsOf(const QList<SdoServerRow> &rows);

// Both readers on the project folder's PDO_CANopen.xml and
// SDO_Server_CANopen.xml.
EdsInput readEdsInput(const QString &projectFolder);

// As readEdsInput, on the two files' bytes already in memory; an absent
// file reads as a missing one.
EdsInput edsInputFromBytes(const std::optional<QByteArray> &pdoFile, const std::optional<QByteArray> &sdoServerFile);

// The whole EDS text for `now`: every line ended by CR LF, one more empty
// line at the end.
QByteArray edsText(const EdsInput &input, const QDateTime &now);

// The date and time an EDS written now carries: the instant given in
// seconds by the environment variable SOURCE_DATE_EPOCH, in UTC, when it is
// set (for reproducible files), else the local date and time. Throws
// EdsInputError when SOURCE_DATE_EPOCH is set but not a whole number of
// seconds.
QDateTime edsWriteTime();

// Reads the project's tables and writes the EDS to `path`, replacing the
// file as a whole, dated `now` or else edsWriteTime(). False with `error`
// set when a table stops the writer or the file could not be written;
// nothing is written then.
bool writeEdsFile(const QString &projectFolder, const QString &path, QString *error = nullptr,
                  const std::optional<QDateTime> &now = std::nullopt);

} // namespace devfiles
