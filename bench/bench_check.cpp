// The project check (every file through its editor's check, the data-area
// maps and the checks across the tables) on a project whose every table is
// full: many overlaps and duplicates, so the findings are many too.
#include "FullProject.h"
#include "core/check/ProjectCheck.h"
#include "core/lang/StringTable.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

static void BM_CheckFullProject(benchmark::State &state)
{
    const FullProject project;
    const StringTable strings;
    qsizetype findings = 0;
    for (auto _ : state) {
        const projectcheck::Report r = projectcheck::checkProject(project.path(), strings);
        findings = r.findings.size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = double(findings);
}
BENCHMARK(BM_CheckFullProject)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
