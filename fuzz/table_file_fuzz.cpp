// Any bytes as one of the CANopen table files: loading either fails with
// XmlError or fills the grids; what was loaded saves and loads back to the
// same table, and the check runs to its end. Bytes that the stream checker
// refuses always raise XmlError.
#include "StreamVerdict.h"
#include "core/canopen/CanopenTables.h"
#include "core/tables/TableFile.h"
#include "core/base/Xml.h"
#include "core/lang/StringTable.h"

#include <cstddef>
#include <memory>
#include <vector>
#include <cstdint>

namespace {

bool sameContent(const TableFile &a, const TableFile &b)
{
    for (int li = 0; li < a.gridCount(); ++li) {
        if (a.contentRows(li) != b.contentRows(li))
            return false;
        for (int r = 1; r <= a.contentRows(li); ++r)
            if (a.grid(li).rowTexts(r) != b.grid(li).rowTexts(r))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const StringTable strings;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool refused = fuzzcheck::checkerRefuses(bytes);
    // Building a table's grids (up to 2 x 512 rows) cost more than all the
    // rest of one run: the tables are built once and reloaded, as an editor
    // reloads its file on every showing.
    static const TableSchema *const schemas[] = {&canopen::sdoServerSchema(), &canopen::sdoClientSchema(),
                                                 &canopen::pdoSchema(), &canopen::nodeGuardSchema(),
                                                 &canopen::restartSchema()};
    static std::vector<std::unique_ptr<TableFile>> tables, backs;
    if (tables.empty()) {
        for (const TableSchema *schema : schemas) {
            tables.push_back(std::make_unique<TableFile>(*schema));
            backs.push_back(std::make_unique<TableFile>(*schema));
        }
    }
    for (size_t i = 0; i < tables.size(); ++i) {
        TableFile &table = *tables[i];
        try {
            table.loadBytes(bytes, schemas[i]->fileName);
        } catch (const XmlError &) {
            continue;
        }
        if (refused)
            __builtin_trap();
        (void)table.check(strings, DataSizes{});
        TableFile &back = *backs[i];
        back.loadBytes(table.serialize(), schemas[i]->fileName);
        if (!sameContent(table, back))
            __builtin_trap();
    }
    return 0;
}
