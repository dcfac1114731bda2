// Any bytes as SNMP_Trap.xml: reading either raises XmlError or gives a
// table; what it gives is written and read back to the same document, and
// the check runs on it without failing hard. Bytes that the stream checker
// refuses always raise XmlError.
//
// The reading is snmp::load's without the file: the bytes go straight into
// one table file built once (building its 2 x 256 rows, and writing the
// bytes to disk twice, took most of each run).
#include "StreamVerdict.h"
#include "core/base/Xml.h"
#include "core/lang/StringTable.h"
#include "core/snmp/SnmpTable.h"
#include "core/tables/TableFile.h"

#include <cstddef>
#include <cstdint>

namespace {

// snmp::load from bytes: throws XmlError before anything changes.
snmp::Table readTable(TableFile &file, const QByteArray &bytes)
{
    file.loadBytes(bytes, QString::fromLatin1(snmp::kFileName));
    snmp::Table table = snmp::toTable(file);
    snmp::Index_Row_Build(table.read);
    snmp::Index_Row_Build(table.write);
    return table;
}

// snmp::serialize into a table file built once.
QByteArray writeTable(TableFile &file, const snmp::Table &table)
{
    file.reset();
    snmp::fromTable(file, table);
    return file.serialize();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const StringTable strings;
    static TableFile reader(snmp::schema());
    static TableFile writer(snmp::schema());
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    snmp::Table table;
    try {
        table = readTable(reader, bytes);
    } catch (const XmlError &) {
        return 0;
    }
    if (fuzzcheck::checkerRefuses(bytes))
        __builtin_trap();
    if (table.read.size() != snmp::kRowCount || table.write.size() != snmp::kRowCount)
        __builtin_trap();
    (void)snmp::Controllo_dati(table, strings);

    const QByteArray written = writeTable(writer, table);
    const snmp::Table back = readTable(reader, written); // our own output must always read
    if (writeTable(writer, back) != written)
        __builtin_trap();
    return 0;
}
