// Any bytes as one of the CANopen table files: loading either fails with
// XmlError or fills the grids; what was loaded saves to a document whose rows
// hold exactly the loaded cells, and the check runs to its end. Bytes that
// the stream checker refuses always raise XmlError.
//
// The work per run is kept to what the loader does: the bytes are parsed once
// before any table is touched (most inputs stop there), the tables are built
// once and reloaded, as an editor reloads its file on every showing, and what
// is saved is read back with the XML reader, not into a second table.
#include "SavedTable.h"
#include "StreamVerdict.h"
#include "core/canopen/CanopenTables.h"
#include "core/tables/TableFile.h"
#include "core/base/Xml.h"
#include "core/lang/StringTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const StringTable strings;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool refused = fuzzcheck::checkerRefuses(bytes);
    {
        // The loaders parse the same way; the file name only goes into messages.
        pugi::xml_document doc;
        try {
            xml::parse(doc, bytes, QStringLiteral("input"));
        } catch (const XmlError &) {
            return 0;
        }
        if (refused)
            __builtin_trap();
    }
    static const TableSchema *const schemas[] = {&canopen::sdoServerSchema(), &canopen::sdoClientSchema(),
                                                 &canopen::pdoSchema(), &canopen::nodeGuardSchema(),
                                                 &canopen::restartSchema()};
    static std::vector<std::unique_ptr<TableFile>> tables;
    if (tables.empty())
        for (const TableSchema *schema : schemas)
            tables.push_back(std::make_unique<TableFile>(*schema));
    for (size_t i = 0; i < tables.size(); ++i) {
        TableFile &table = *tables[i];
        try {
            table.loadBytes(bytes, schemas[i]->fileName);
        } catch (const XmlError &) {
            __builtin_trap(); // parsed above: the loader must read it too
        }
        (void)table.check(strings, DataSizes{});
        if (!fuzzcheck::savedAsLoaded(table, table.serialize()))
            __builtin_trap();
    }
    return 0;
}
