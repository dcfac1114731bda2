// The table files of a full project through the editors' loader, check and
// saver (what opening and confirming an editor costs, without the window).
#include "FullProject.h"
#include "core/canopen/CanopenTables.h"
#include "core/tables/TableFile.h"
#include "core/lang/StringTable.h"

#include <QDir>
#include <benchmark/benchmark.h>

namespace {

const TableSchema *schemaAt(int i)
{
    // The index must be 0 to 4, as the DenseRange(0, 4) registrations below pass.
    const TableSchema *all[] = {&canopen::sdoServerSchema(), &canopen::sdoClientSchema(), &canopen::pdoSchema(),
                                &canopen::nodeGuardSchema(), &canopen::restartSchema()};
    return all[i];
}

void BM_LoadTable(benchmark::State &state)
{
    // The project is written before timing starts, so only load() is measured; the same TableFile
    // reloads the same file on every iteration.
    const FullProject project;
    const TableSchema &schema = *schemaAt(int(state.range(0)));
    const QString path = QDir(project.path()).filePath(schema.fileName);
    TableFile table(schema);
    for (auto _ : state)
        table.load(path);
    // The label names the table file, so the five runs can be told apart in the output.
    state.SetLabel(schema.fileName.toStdString());
}

void BM_CheckAndSaveTable(benchmark::State &state)
{
    const FullProject project;
    const StringTable strings;
    const TableSchema &schema = *schemaAt(int(state.range(0)));
    const QString path = QDir(project.path()).filePath(schema.fileName);
    TableFile table(schema);
    // Loaded once outside the loop, so each iteration times check() and serialize() on the same
    // unchanged content.
    table.load(path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.check(strings, DataSizes{}));
        benchmark::DoNotOptimize(table.serialize());
    }
    state.SetLabel(schema.fileName.toStdString());
}

} // namespace

BENCHMARK(BM_LoadTable)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckAndSaveTable)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
