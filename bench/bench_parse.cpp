// Only parsing the files of the same full project: the floor under the
// compile, which reads each file exactly once.
#include "FullProject.h"
#include "core/base/XmlInput.h"
#include "core/compiler/Compiler.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

static void BM_ParseFullProject(benchmark::State &state)
{
    const FullProject project;
    const compiler::ProjectPaths paths = compiler::ProjectPaths::inFolder(project.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(compiler::parseProjectFiles(paths));
}
BENCHMARK(BM_ParseFullProject)->Unit(benchmark::kMicrosecond);

// The decoding and well-formedness check alone, over the bytes of every file
// of the same project: the share of the parse that goes to refusing broken
// files.
static void BM_CheckFullProject(benchmark::State &state)
{
    const FullProject project;
    QList<QByteArray> files;
    for (const QString &name : QDir(project.path()).entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile f(QDir(project.path()).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            files << f.readAll();
    }
    qint64 bytes = 0;
    for (const QByteArray &b : files)
        bytes += b.size();
    for (auto _ : state) {
        for (const QByteArray &b : files) {
            xml::DecodedInput input;
            benchmark::DoNotOptimize(xml::decodeAndCheck(b, input));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_CheckFullProject)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
