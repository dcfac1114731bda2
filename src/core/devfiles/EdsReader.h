#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// Reads a CANopen device's electronic data sheet (the INI text of EDS 4.0):
// the objects its object lists name, each variable and each sub-object of a
// record or array with its name, data type, access, PDO mapping and default.
namespace devfiles {

// Largest EDS file read; real device files stay far below.
inline constexpr qint64 kEdsReadLimit = 4 * 1024 * 1024;

// Raised for a file that cannot be read as an EDS; what() names the line
// (when there is one) and what is wrong with it.
class EdsReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One variable: a plain object (sub 0) or a sub-object of a record or array.
struct EdsVariable
{
    quint16 index = 0;
    quint8 sub = 0;
    QString name;          // ParameterName
    quint16 dataType = 0;  // DataType (0x0007 UNSIGNED32, ...)
    int bytes = 0;         // size of the type in bytes; 0 for strings, domains and unknown types
    QString access;        // ro, wo, rw, rwr, rww or const (lower case)
    bool pdoMappable = false;
    QString defaultValue;  // as written, possibly with $NODEID
    bool inRecord = false; // a sub-object of a record or array

    bool readable() const { return access != QLatin1String("wo"); }
    bool writable() const { return access == QLatin1String("wo") || access.startsWith(QLatin1String("rw")); }
};

struct EdsDevice
{
    QString productName; // [DeviceInfo] ProductName, possibly empty
    QList<EdsVariable> variables; // in the order of the object lists, subs ascending
};

// Parses EDS text (Latin-1, CR LF or LF lines, keys in any case). Throws
// EdsReadError for text over kEdsReadLimit, a line that is neither a section,
// a key nor a comment, a listed object without its section, or an entry
// whose number, data type or access is broken.
EdsDevice parseEds(const QByteArray &text);

// Reads and parses the file at `path`; throws EdsReadError, whose message
// starts with the file name, also when the file cannot be read.
EdsDevice readEdsFile(const QString &path);

// Size in bytes of a CANopen data type; 0 for strings, domains and types
// this reader does not know.
int edsTypeBytes(quint16 dataType);

// A number of an EDS value: 0x hexadecimal, a leading 0 octal, else decimal.
std::optional<quint32> edsNumber(const QString &text);

// The value of a default: `$NODEID+n` or `n+$NODEID` (any case) adds
// `nodeId`; without a node ID such a value has no number. A value that is
// not a number gives nothing.
std::optional<quint32> resolveEdsValue(const QString &text, std::optional<int> nodeId);

// The default as shown to a user: with `nodeId`, a $NODEID form becomes the
// resulting number in hexadecimal; else the text as written.
QString shownEdsDefault(const QString &text, std::optional<int> nodeId);

} // namespace devfiles
