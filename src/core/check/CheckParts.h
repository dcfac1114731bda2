#pragma once

// The pieces of the project check, shared by its source files only.

#include "core/check/ProjectCheck.h"
#include "core/params/CommParams.h"
#include "core/tables/TableFile.h"

#include <array>
#include <memory>
#include <optional>

namespace projectcheck {

// The project files as the editors read them; a table that could not be
// read is null (its error is in the report's files).
struct LoadedProject
{
    std::optional<params::CommParams> params;
    DataSizes sizes;
    std::array<std::unique_ptr<TableFile>, kTableCount> tables; // by table id

    const TableFile *table(TableId id) const { return tables[size_t(id)].get(); }
};

// A row of a table file as a RowRef (column 0: no cell).
RowRef rowRef(const TableFile &table, int list, int row, int column);
// The one record of ParGen.xml, with the element of `field`.
RowRef parGenRef(const char *element);

// The node ID the gateway adds to a COB-ID, when ParGen.xml gives one.
std::optional<qint32> nodeId(const LoadedProject &project);

// Fills both maps from the tables and adds overlap, unfed and outside-area
// findings.
void mapDataAreas(const LoadedProject &project, const StringTable &strings, Report &report);

// PDOs on one COB-ID, SDO server objects listed twice, SNMP descriptions
// that clash with the MIB's names.
void checkDuplicateCobIds(const LoadedProject &project, const StringTable &strings, QList<Finding> &out);
void checkDuplicateObjects(const LoadedProject &project, const StringTable &strings, QList<Finding> &out);
void checkMibNames(const LoadedProject &project, const StringTable &strings, QList<Finding> &out);

} // namespace projectcheck
