#pragma once

#include "core/compiler/CanopenTables.h"
#include "core/compiler/ImageLayout.h"
#include "core/compiler/ParGenRecord.h"
#include "core/compiler/SnmpTables.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <span>
#include <stdexcept>

// Reading a pair of bank images back: the inverse of the compiler's image
// builders. The result is everything the gateway runs from, decoded into the
// compiler's own tables, so that whatever acts as the gateway (a simulated
// one included) can work from it without knowing a byte of the layout:
//
//   const auto images = compiler::readBankFiles(bank1, bank2);
//   images->record.ipAddress, .nodeId, .canBitRate ...   communication parameters
//   for (const AccessEntry &e : images->used(compiler::SdoClientRead)) ...
//   for (const SnmpEntry &e : images->usedSnmpRead()) ...
//   images->restartEnabled(row)
namespace compiler {

// A pair of images the reader refuses: which file, where, and why. what() is
// "<file>: offset <n> (0x<hex>): <reason>".
class BankImageError : public std::runtime_error
{
public:
    BankImageError(const QString &file, qint64 offset, const QString &reason);
    QString file() const { return m_file; }
    qint64 offset() const { return m_offset; }
    QString reason() const { return m_reason; }
    QString message() const { return QString::fromStdString(what()); }

private:
    QString m_file;
    qint64 m_offset;
    QString m_reason;
};

// The configuration held by a pair of bank images.
//
// - `record`: the general parameter block of bank 1 (its checksum verified):
//   the gateway's Ethernet settings (IP address, subnet mask, default gateway
//   with 255.255.255.255 for "none", station name, port), the sizes of its
//   two data areas, its CANopen settings (node ID, bit rate in bit/s, option
//   flags kFlag*, start delay and SYNC time in ms x 1000, SDO time-out,
//   triggered SDO addresses), the used-entry count and device address of
//   every table, and the restart mask. Bytes of the block that the record has
//   no field for are not kept (the compiler always writes them zero).
// - `canopen`: all entries of the six access tables and of the node guarding
//   table, the used ones first, the rest as the images hold them.
// - `snmp`: all entries of the SNMP read and write tables.
//
// Counts never exceed their table's capacity and the table addresses are the
// fixed ones; the reader refuses images where they are not.
struct BankContents
{
    ParGenRecord record;
    CanopenTables canopen;
    SnmpTables snmp;

    // The used entries of a table (its first `count` entries).
    std::span<const AccessEntry> used(AccessTableId id) const;
    std::span<const NodeGuardEntry> usedNodeGuard() const;
    std::span<const SnmpEntry> usedSnmpRead() const;
    std::span<const SnmpEntry> usedSnmpWrite() const;
    // True when bit `row` (0-based row of the restart file) of the restart
    // mask is set; false outside 0 ... 127.
    bool restartEnabled(int row) const;
};

// The largest bank file read, as input::readFile limits every kind of file
// taken in: the device's bank 2 buffer (0x20000 bytes), far above both sizes.
inline constexpr qint64 kBankFileLimit = 0x20000;

// File names used in refusals when the images come as bytes.
inline constexpr char kBank1Name[] = "bank1.bin";
inline constexpr char kBank2Name[] = "bank2.bin";

// Decodes two images. Refuses (BankImageError naming the file, the byte
// offset and the reason), in this order: an image of another size than
// 27136 (bank 1) or 57344 (bank 2) bytes; a general parameter block whose
// additive checksum does not match its bytes; a table count beyond its
// table's capacity; a table address other than the fixed one. `bank1Name`
// and `bank2Name` name the files in refusals.
std::unique_ptr<BankContents> readBankImages(const QByteArray &bank1, const QByteArray &bank2,
                                             const QString &bank1Name = QLatin1StringView(kBank1Name),
                                             const QString &bank2Name = QLatin1StringView(kBank2Name));

// The bytes of one bank file, read by the input rules of every reader
// (regular files only, never more than kBankFileLimit bytes); a file that
// cannot be read is refused at offset 0 with the reader's reason. The size is
// not checked here.
QByteArray readBankFile(const QString &path);

// Reads both files by the input rules of every reader (regular files only,
// never more than kBankFileLimit bytes) and decodes them. A file that
// cannot be read is refused at offset 0 with the reader's reason.
std::unique_ptr<BankContents> readBankFiles(const QString &bank1Path, const QString &bank2Path);

// What the byte at `offset` of bank 1 or bank 2 (`bank` 1 or 2) is, for
// messages: "general parameter block offset 104 (port)", "SDO server read
// table entry 3, byte 29 (mode)", ...
QString describeImageOffset(int bank, qsizetype offset);

} // namespace compiler
