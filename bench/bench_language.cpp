// Reading a language file: the time per byte stays the same from a real
// file's size up to the limit, for many short lines and for one long line.
#include "core/lang/StringTable.h"

#include <benchmark/benchmark.h>

namespace {

// About `bytes` of "STRn = text" lines over the whole table, CR LF ended.
QString manyLines(qsizetype bytes)
{
    QString out;
    out.reserve(bytes + 64);
    for (int i = 0; out.size() < bytes; ++i)
        out += QStringLiteral("STR%1 = A translated text of ordinary length /#/ note\r\n").arg(i % StringTable::kSize);
    return out;
}

// One line of `bytes` characters.
QString oneLine(qsizetype bytes)
{
    return QStringLiteral("STR12 = ") + QString(bytes, QLatin1Char('x'));
}

void BM_LanguageManyLines(benchmark::State &state)
{
    const QString text = manyLines(state.range(0));
    StringTable table;
    for (auto _ : state)
        table.applyLanguageText(text);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LanguageManyLines)->RangeMultiplier(4)->Range(16 << 10, 16 << 20)->Unit(benchmark::kMillisecond);

void BM_LanguageOneLine(benchmark::State &state)
{
    const QString text = oneLine(state.range(0));
    StringTable table;
    for (auto _ : state)
        table.applyLanguageText(text);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LanguageOneLine)->RangeMultiplier(4)->Range(16 << 10, 16 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
