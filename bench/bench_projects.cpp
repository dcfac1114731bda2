// Listing the projects folder as Open Configuration does on every showing,
// with 10,000 project folders (and a few files and hidden entries that the
// list leaves out).
#include "core/project/Projects.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void fill(const QTemporaryDir &dir, int folders)
{
    for (int i = 0; i < folders; ++i)
        QDir(dir.path()).mkdir(QStringLiteral("%1Project_%2").arg(i % 2 ? "a" : "B").arg(i, 5, 10, QLatin1Char('0')));
    QDir(dir.path()).mkdir(QStringLiteral(".hidden"));
    QFile(dir.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
}

void BM_ListProjects(benchmark::State &state)
{
    QTemporaryDir dir;
    const int folders = int(state.range(0));
    fill(dir, folders);
    qsizetype listed = 0;
    for (auto _ : state) {
        const QStringList names = projects::list(dir.path());
        listed = names.size();
        benchmark::DoNotOptimize(names);
    }
    if (listed != folders)
        state.SkipWithError("the list does not hold every project folder");
}

// For comparison: the sorted listing of QDir, as the list was made before.
void BM_ListProjectsWithQDirSort(benchmark::State &state)
{
    QTemporaryDir dir;
    fill(dir, int(state.range(0)));
    for (auto _ : state) {
        const QStringList names =
            QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        benchmark::DoNotOptimize(names);
    }
}

} // namespace

BENCHMARK(BM_ListProjects)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListProjectsWithQDirSort)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
