// Compiling a project whose every table is full into both bank images, in
// memory (no bank file is written).
#include "FullProject.h"
#include "core/compiler/Compiler.h"

#include <benchmark/benchmark.h>

static void BM_CompileFullProject(benchmark::State &state)
{
    const FullProject project;
    const compiler::ProjectPaths paths = compiler::ProjectPaths::inFolder(project.path());
    for (auto _ : state) {
        compiler::Compilation c = compiler::compileProject(paths);
        benchmark::DoNotOptimize(c.bank1.constData());
        benchmark::DoNotOptimize(c.bank2.constData());
    }
}
BENCHMARK(BM_CompileFullProject)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
