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
    for (const TableSchema *schema : {&canopen::sdoServerSchema(), &canopen::sdoClientSchema(), &canopen::pdoSchema(),
                                      &canopen::nodeGuardSchema(), &canopen::restartSchema()}) {
        TableFile table(*schema);
        try {
            table.loadBytes(bytes, schema->fileName);
        } catch (const XmlError &) {
            continue;
        }
        if (refused)
            __builtin_trap();
        (void)table.check(strings, DataSizes{});
        TableFile back(*schema);
        back.loadBytes(table.serialize(), schema->fileName);
        if (!sameContent(table, back))
            __builtin_trap();
    }
    return 0;
}
