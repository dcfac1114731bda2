// Only parsing the files of the same full project: the floor under the
// compile, which reads each file exactly once.
#include "FullProject.h"
#include "core/compiler/Compiler.h"

#include <benchmark/benchmark.h>

static void BM_ParseFullProject(benchmark::State &state)
{
    const FullProject project;
    const compiler::ProjectPaths paths = compiler::ProjectPaths::inFolder(project.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(compiler::parseProjectFiles(paths));
}
BENCHMARK(BM_ParseFullProject)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
