#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

class StringTable;

// Reads a CANopen device's electronic data sheet (the INI text of EDS 4.0):
// the objects its object lists name, each variable and each sub-object of a
// record or array with its name, data type, access, PDO mapping and default;
// then the object sections that no list names (one warning names them).
//
// Device files in the field are often a little off (a SubNumber that does
// not match, a listed object without its section, a key written twice). The
// reader keeps going wherever the rest of the file keeps its meaning and
// names each such place in a warning with its line; what cannot be read is
// left out and said so, never guessed. Only text that is not an EDS at all
// is refused.
namespace devfiles {

// Largest EDS file read; real device files stay far below.
inline constexpr qint64 kEdsReadLimit = 4 * 1024 * 1024;

// Raised for a file that is not an EDS; what() (UTF-8) names the line when
// there is one and what is wrong, in the language of the string table used.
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
    QString objectName;    // a sub-object's: the record's or array's ParameterName

    // How a user tells it apart: "object name / sub name" for a sub-object
    // (every record has a "Highest sub-index supported"), else its name.
    QString fullName() const
    {
        return inRecord && !objectName.isEmpty() ? objectName + QStringLiteral(" / ") + name : name;
    }

    bool readable() const { return access != QLatin1String("wo"); }
    bool writable() const { return access == QLatin1String("wo") || access.startsWith(QLatin1String("rw")); }
};

// Something the reader went past: the line it is about (0 when none) and
// what was done about it.
struct EdsWarning
{
    int line = 0;
    QString message;

    bool operator==(const EdsWarning &) const = default;
};

struct EdsDevice
{
    QString productName; // [DeviceInfo] ProductName, possibly empty
    // The dummy objects of [DummyUsage] first (0x0001-0x0007, a PDO may map
    // them as filler), then the objects in the order of the object lists,
    // subs ascending, then the objects of sections that no list names, by
    // index.
    QList<EdsVariable> variables;
    QList<EdsWarning> warnings; // in the order of the lines
};

// The built-in English texts, for callers that have no language chosen.
const StringTable &englishStrings();

// Parses EDS text: UTF-8 after a byte-order mark or when it is valid UTF-8,
// else Latin-1; CR LF or LF lines; keys, names and values in any case.
// Throws EdsReadError only for text that is not an EDS: over kEdsReadLimit,
// bytes that are not text, a line before the first section, or no object
// list (when a broken section header may be why, the message names that
// line first). Messages come from `strings`.
EdsDevice parseEds(const QByteArray &text, const StringTable &strings = englishStrings());

// Reads and parses the file at `path`; throws EdsReadError, whose message
// starts with the file name, also when the file cannot be read.
EdsDevice readEdsFile(const QString &path, const StringTable &strings = englishStrings());

// "line N: message" (or the message alone for line 0), as the user sees it.
QString edsWarningText(const EdsWarning &warning, const StringTable &strings = englishStrings());

// The CANopen name of a data type (UNSIGNED16, VISIBLE_STRING, ...); for a
// type without a name its number as 0x0000.
QString edsTypeName(quint16 dataType);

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
