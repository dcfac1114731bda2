/*
 * Reads the enabled SNMP read and write rows of SNMP_Trap.xml into two fixed tables, puts their
 * counts and device addresses into the general record, and writes both tables into bank 1.
 * readSnmpTrap sets the counts and addresses first, then readEnabledRows walks each list, skips
 * disabled rows and fills entries in order through fillRead or fillWrite, which share fillCommon.
 * Entries past the counts keep whatever the tables held before, so a fresh SnmpTables leaves them
 * zero. buildSnmpImage writes every entry of both tables, used or not.
 */
#include "core/compiler/SnmpTables.h"

#include "core/base/ValueHelpers.h"

#include "core/compiler/ByteWriter.h"
#include "core/compiler/TableRows.h"
#include "core/base/FileNames.h"

namespace compiler {

using rows::Row;

quint8 conversionCode(QStringView text)
{
    static const struct
    {
        const char *text;
        quint8 code;
    } kCodes[] = {
        {"FLOAT", 1},       {"FLOAT * 10", 2},   {"FLOAT * 100", 3}, {"FLOAT / 10", 4}, {"FLOAT / 100", 5},
        {"FLOAT * 1000", 6}, {"FLOAT / 1000", 7}, {"INT * 1000", 8},  {"INT * 100", 9},  {"INT * 10", 10},
    };
    // Trimmed as the system trims (characters up to U+0020 at both ends).
    qsizetype from = 0, to = text.size();
    while (from < to && text[from].unicode() <= 0x20)
        ++from;
    while (to > from && text[to - 1].unicode() <= 0x20)
        --to;
    const QStringView trimmed = text.mid(from, to - from);

    // Upper-cased; the known texts are short ASCII, so only such a text can
    // match without the full Unicode mapping (which a few letters need to
    // become ASCII capitals).
    char upper[16];
    // Texts of 16 or more characters, or with a character from U+0080 up, take the QString path;
    // the loop stops at the first such character, and upper is then ignored.
    bool ascii = trimmed.size() < qsizetype(sizeof upper);
    for (qsizetype i = 0; ascii && i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        ascii = c < 0x80;
        upper[i] = (c >= u'a' && c <= u'z') ? char(c - 32) : char(c);
    }
    // The full mapping lets, for example, a dotless ı in "ınt * 10" upper-case to "INT * 10" and
    // give 10.
    const QString key = ascii ? QString() : trimmed.toString().toUpper();
    const QLatin1StringView asciiKey(upper, ascii ? trimmed.size() : 0);
    for (const auto &c : kCodes) {
        if (ascii ? asciiKey == QLatin1StringView(c.text) : key == QLatin1StringView(c.text))
            return c.code;
    }
    return 0;
}

namespace {

// Steps shared by read and write rows: community name, type, position, bit,
// length, description, conversion.
void fillCommon(const Row &row, SnmpEntry &e)
{
    row.textField(attr::kCommunityName, e.community);
    e.flags = 0;
    // Any Type other than INT in any case, a missing Type included, is treated as a String object.
    if (row.upperEquals(attr::kType, QLatin1StringView("INT")))
        e.flags |= kSnmpTypeInt;
    e.position = quint16(row.number(attr::kPosition).value_or(0));
    e.bit = quint16(row.number(attr::kBit).value_or(0));
    // NumBits: a missing attribute leaves 0, an unreadable one counts 1; a
    // String object's length is given in bytes.
    e.lengthBits = row.has(attr::kNumBits) ? quint16(row.number(attr::kNumBits).value_or(1)) : 0;
    if (!(e.flags & kSnmpTypeInt))
        e.lengthBits = quint16(e.lengthBits * 8);
    row.textField(attr::kDescription, e.description);
    // A missing Conversion attribute reaches conversionCode as empty text and gives 0.
    e.conversion = row.withAttribute(attr::kConversion, conversionCode);
}

void fillRead(const Row &row, SnmpEntry &e)
{
    fillCommon(row, e);
    // The three trigger flags are independent and may be set together.
    if (row.isYAnyCase(attr::kOnChange))
        e.flags |= kSnmpTrapOnChange;
    if (row.isYAnyCase(attr::kOnCommand))
        e.flags |= kSnmpTrapOnCommand;
    if (row.isYAnyCase(attr::kOnTimer))
        e.flags |= kSnmpTrapOnTimer;
    e.time = quint32(row.number(attr::kTime).value_or(0));
    int ip[4] = {0, 0, 0, 0};
    row.withAttribute(attr::kIpAddress, [&ip](QStringView t) { return Str_To_IP(t.toString(), ip[0], ip[1], ip[2], ip[3]); });
    e.ipAddress = quint32(ip[0]) << 24 | quint32(ip[1]) << 16 | quint32(ip[2]) << 8 | quint32(ip[3]);
}

void fillWrite(const Row &row, SnmpEntry &e)
{
    fillCommon(row, e);
    e.time = 0;
    e.ipAddress = 0;
}

// The enabled `row` children of `list` fill the table from entry 0; disabled
// rows take no entry. Returns the count.
template<class Fill>
quint32 readEnabledRows(pugi::xml_node list, const QString &path, const QString &listName,
                        std::array<SnmpEntry, layout::kSnmpCapacity> &table, DroppedRowsList &dropped, Fill fill)
{
    // Counts every row element, disabled ones included, so error texts name the row's place in the
    // file.
    int rowNumber = 0;
    int enabled = 0;
    quint32 count = 0;
    rows::forEachElement(list, elem::kRow, [&](pugi::xml_node n) {
        ++rowNumber;
        const Row row(n, path, listName, rowNumber);
        if (!row.isYAnyCase(attr::kEnable))
            return;
        ++enabled;
        if (count < table.size())
            fill(row, table[count++]);
    });
    // With 300 enabled rows and 256 entries, 256 are filled and the list is recorded with 256 and
    // 300.
    if (enabled > int(table.size()))
        dropped.append({path, listName + QStringLiteral(" (enabled)"), int(table.size()), enabled});
    return count;
}

} // namespace

void readSnmpTrap(const QString &path, SnmpTables &tables, ParGenRecord &record, DroppedRowsList &dropped)
{
    // Set before the file check, so a missing file leaves both counts 0 while the addresses still
    // point at their fixed places.
    record.snmpReadCount = 0;
    record.snmpWriteCount = 0;
    record.snmpReadAddress = layout::kSnmpReadAddress;
    record.snmpWriteAddress = layout::kSnmpWriteAddress;

    pugi::xml_document doc;
    if (!xml::loadIfPresent(doc, path))
        return;
    const pugi::xml_node root = xml::root(doc);
    record.snmpReadCount = readEnabledRows(xml::child(root, elem::kSnmpTrapRead), path, QString::fromLatin1(elem::kSnmpTrapRead),
                                           tables.read, dropped, fillRead);
    record.snmpWriteCount = readEnabledRows(xml::child(root, elem::kSnmpTrapWrite), path,
                                            QString::fromLatin1(elem::kSnmpTrapWrite), tables.write, dropped, fillWrite);
}

qsizetype buildSnmpImage(const SnmpTables &tables, QByteArray &bank1, qsizetype position)
{
    ByteWriter w(bank1, position);
    // Each table is written in full: 2 × 256 entries × 48 bytes = 24576 bytes.
    w.entries(std::span<const SnmpEntry>(tables.read));
    w.entries(std::span<const SnmpEntry>(tables.write));
    return w.position();
}

} // namespace compiler
