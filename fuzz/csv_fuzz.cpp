// Any bytes as a CSV file of one list: reading either refuses them with
// csv::Error or gives rows that fill the grid; what was filled exports and
// reads back to the same rows. The same bytes as clipboard text paste into
// a grid without crashing.
#include "core/canopen/CanopenTables.h"
#include "core/snmp/SnmpTable.h"
#include "core/tables/GridModel.h"
#include "core/tables/GridOps.h"
#include "core/tables/TableCsv.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The tables are built once (building their grids cost more than the rest
    // of a run); applying a CSV sets every row of its grid, so nothing of an
    // earlier run is left in what is compared.
    static const TableSchema *const schemas[] = {&canopen::sdoServerSchema(), &canopen::sdoClientSchema(),
                                                 &canopen::pdoSchema(),       &canopen::nodeGuardSchema(),
                                                 &canopen::restartSchema(),   &snmp::schema()};
    static std::vector<std::unique_ptr<TableFile>> tables;
    if (tables.empty())
        for (const TableSchema *schema : schemas)
            tables.push_back(std::make_unique<TableFile>(*schema));
    for (size_t i = 0; i < std::size(schemas); ++i) {
        const TableSchema *schema = schemas[i];
        TableFile &table = *tables[i];
        for (int list = 0; list < schema->lists.size(); ++list) {
            ListCsv rows;
            try {
                rows = readListCsv(*schema, list, bytes);
            } catch (const csv::Error &) {
                continue;
            }
            applyListCsv(table.grid(list), rows);
            const ListCsv back = readListCsv(*schema, list, exportListCsv(table, list));
            if (back.rows.size() != table.contentRows(list))
                __builtin_trap();
            for (int r = 0; r < back.rows.size(); ++r)
                if (back.rows.at(r) != table.grid(list).rowTexts(r + 1))
                    __builtin_trap();
        }
    }
    // The paste, into a short grid of the SNMP read list's columns (made
    // anew, so that no earlier paste is left in it): blocks run past its end.
    static const QList<GridColumn> snmpColumns = snmp::schema().gridColumns(0);
    GridModel pasteGrid(16, snmpColumns);
    Grid_Paste_Block(pasteGrid, 1, 1, parseBlock(QString::fromUtf8(bytes)));
    return 0;
}
