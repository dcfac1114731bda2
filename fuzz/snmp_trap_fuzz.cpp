// Any bytes as SNMP_Trap.xml: reading either raises XmlError or gives a
// table; the check runs on it without failing hard, and what is written for
// it holds exactly its rows in use. Bytes that the stream checker refuses
// always raise XmlError.
//
// The reading is snmp::load's without the file: the bytes go straight into
// one table file built once (building its 2 x 256 rows, and writing the
// bytes to disk twice, took most of each run). They are parsed once before
// the table is touched, and what is written is read back with the XML
// reader, not into a second table.
#include "SavedTable.h"
#include "StreamVerdict.h"
#include "core/base/Xml.h"
#include "core/lang/StringTable.h"
#include "core/snmp/SnmpTable.h"
#include "core/tables/TableFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const StringTable strings;
    static TableFile reader(snmp::schema());
    static TableFile writer(snmp::schema());
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        pugi::xml_document doc;
        try {
            xml::parse(doc, bytes, QString::fromLatin1(snmp::kFileName));
        } catch (const XmlError &) {
            return 0;
        }
        if (fuzzcheck::checkerRefuses(bytes))
            __builtin_trap();
    }

    // snmp::load from bytes.
    reader.loadBytes(bytes, QString::fromLatin1(snmp::kFileName));
    snmp::Table table = snmp::toTable(reader);
    snmp::Index_Row_Build(table.read);
    snmp::Index_Row_Build(table.write);
    if (table.read.size() != snmp::kRowCount || table.write.size() != snmp::kRowCount)
        __builtin_trap();
    (void)snmp::Controllo_dati(table, strings);

    // snmp::serialize into a table file built once: every cell of every row
    // is set from the table.
    snmp::fromTable(writer, table);
    if (!fuzzcheck::savedAsLoaded(writer, writer.serialize()))
        __builtin_trap();
    return 0;
}
