// Any bytes as the simulator's control lines, one command a line, on two
// small data areas: every line that is not blank is answered (or quits), and
// a line answered with an error leaves both areas as they were.
#include "sim/Control.h"
#include "sim/DataAreas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    sim::DataAreas areas(64, 32);
    int traps = 0;
    sim::Control control(areas, [&traps](int k, QString *error) {
        if (k < 1 || k > 4) {
            *error = QStringLiteral("no read object %1").arg(k);
            return false;
        }
        ++traps;
        return true;
    });
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QByteArray input = areas.bytes(sim::Area::Input);
        const QByteArray output = areas.bytes(sim::Area::Output);
        const sim::Control::Result result = control.execute(line);
        if (result.quit)
            break;
        // Blank: nothing but spaces, tabs and carriage returns (the words'
        // separators; other white space is a word like any other).
        const bool blank = std::all_of(line.begin(), line.end(), [](QChar c) {
            return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
        });
        if (result.lines.isEmpty() != blank)
            __builtin_trap();
        const bool refused = !result.lines.isEmpty() && result.lines.first().text.startsWith(QLatin1String("error: "));
        if (refused && (areas.bytes(sim::Area::Input) != input || areas.bytes(sim::Area::Output) != output))
            __builtin_trap();
        if (areas.size(sim::Area::Input) != 64 || areas.size(sim::Area::Output) != 32)
            __builtin_trap();
    }
    return 0;
}
