/*
 * Turns one control line into answer events. execute() splits the line on blanks and passes it, by
 * its first word, to set(), get() or trap(). Each of these checks its words in order and returns
 * an error answer at the first bad one, before it touches the data areas or calls the trap
 * function. set() and get() work on the DataAreas given at construction, and trap() hands K to the
 * trap function. Only "quit" sets the quit flag.
 */
#include "sim/Control.h"

#include <QRegularExpression>

namespace sim {

namespace {

// Reads a non-negative decimal or "0x"-prefixed hexadecimal int. "12" gives 12 and "0x1F" gives
// 31. "+3", "0x+3" and negative values give nothing, and so does a value beyond int's range,
// because toInt then fails.
std::optional<int> number(const QString &word)
{
    bool ok = false;
    const int value = word.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? word.mid(2).toInt(&ok, 16)
                                                                                 : word.toInt(&ok, 10);
    // The plus-sign checks are needed because toInt accepts a leading "+". A minus sign is caught
    // by the value < 0 test.
    if (!ok || value < 0 || word.startsWith(QLatin1Char('+')) || word.startsWith(QLatin1String("0x+")))
        return std::nullopt;
    return value;
}

std::optional<QByteArray> hexBytes(const QStringList &words)
{
    // Each word must be one hex digit or an even number of them. A lone digit gets a leading zero,
    // so "a" becomes 0a, while "abc" is refused. The words' bytes are joined in order: "01 a0ff"
    // gives 01 a0 ff.
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9A-Fa-f]|(?:[0-9A-Fa-f]{2})+)$"));
    QByteArray out;
    for (const QString &w : words) {
        if (!hex.match(w).hasMatch())
            return std::nullopt;
        out += QByteArray::fromHex((w.size() == 1 ? QStringLiteral("0") + w : w).toLatin1());
    }
    return out;
}

// Lowercase hex pairs separated by single spaces, for example "01 a0".
QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

} // namespace

Event okAnswer()
{
    return {QString(simlink::value::kOk), {{simlink::key::kAnswer, simlink::value::kOk}}};
}

// The message follows "error: " in the text and is also the JSON error field.
Event errorAnswer(const QString &message)
{
    return {QStringLiteral("error: ") + message, {{simlink::key::kError, message}}};
}

Control::Control(DataAreas &areas, TrapFunction trap) : m_areas(areas), m_trap(std::move(trap)) {}

// A blank line gives no answer lines and quit false. "quit" and "help" take no further words; with
// extra words they fall through to the unknown-command error.
Control::Result Control::execute(const QString &line)
{
    // Compiled once: compiling it took longer than running a line.
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r]+"));
    // Runs of spaces, tabs and carriage returns separate the words, and empty parts are skipped,
    // so leading or trailing blanks add no words.
    const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString &command = words.first();
    if (command == QLatin1String("set"))
        return set(words);
    if (command == QLatin1String("get"))
        return get(words);
    if (command == QLatin1String("trap"))
        return trap(words);
    if (command == QLatin1String("quit") && words.size() == 1)
        return {{}, true};
    if (command == QLatin1String("help") && words.size() == 1)
        return {{{QStringLiteral("commands: set input|output OFFSET HEX..., get input|output OFFSET COUNT, "
                                 "trap K, device NODE set INDEX SUB VALUE, device NODE get INDEX SUB, "
                                 "nmt start|stop|pre-operational|reset|reset-communication NODE, help, quit"),
                  {{simlink::key::kAnswer, simlink::value::kHelp}}}}};
    return {{errorAnswer(QStringLiteral("unknown command: %1").arg(line.trimmed()))}};
}

// Needs the area, the offset and at least one hex word. All checks come before the write, so a
// refused line leaves the area unchanged.
Control::Result Control::set(const QStringList &words)
{
    if (words.size() < 4)
        return {{errorAnswer(QStringLiteral("usage: set input|output OFFSET HEX..."))}};
    const auto area = areaFromName(words[1]);
    if (!area)
        return {{errorAnswer(QStringLiteral("no area %1 (input or output)").arg(words[1]))}};
    const auto offset = number(words[2]);
    if (!offset)
        return {{errorAnswer(QStringLiteral("not an offset: %1").arg(words[2]))}};
    const auto bytes = hexBytes(words.mid(3));
    if (!bytes)
        return {{errorAnswer(QStringLiteral("not hexadecimal bytes: %1").arg(words.mid(3).join(QLatin1Char(' '))))}};
    // write() refuses the whole block if any byte falls outside the area. The message names the
    // span: offset 10 with 4 bytes in a 12-byte area reports bytes 10 ... 13. The qint64 keeps
    // offset + size - 1 from overflowing int.
    if (!m_areas.write(*area, *offset, *bytes))
        return {{errorAnswer(QStringLiteral("bytes %1 ... %2 are outside the %3 area (%4 bytes)")
                                 .arg(*offset)
                                 .arg(qint64(*offset) + bytes->size() - 1)
                                 .arg(areaName(*area))
                                 .arg(m_areas.size(*area)))}};
    return {{okAnswer()}};
}

Control::Result Control::get(const QStringList &words)
{
    if (words.size() != 4)
        return {{errorAnswer(QStringLiteral("usage: get input|output OFFSET COUNT"))}};
    const auto area = areaFromName(words[1]);
    if (!area)
        return {{errorAnswer(QStringLiteral("no area %1 (input or output)").arg(words[1]))}};
    const auto offset = number(words[2]);
    const auto count = number(words[3]);
    // COUNT must be at least 1; a zero count is a usage error, not an empty read.
    if (!offset || !count || *count < 1)
        return {{errorAnswer(QStringLiteral("usage: get input|output OFFSET COUNT"))}};
    // Checked here rather than left to read(), which would quietly return no bytes. The sum is
    // taken in qint64 so an offset near INT_MAX cannot wrap.
    if (qint64(*offset) + *count > m_areas.size(*area))
        return {{errorAnswer(QStringLiteral("bytes %1 ... %2 are outside the %3 area (%4 bytes)")
                                 .arg(*offset)
                                 .arg(qint64(*offset) + *count - 1)
                                 .arg(areaName(*area))
                                 .arg(m_areas.size(*area)))}};
    const QByteArray bytes = m_areas.read(*area, *offset, *count);
    // For example "input 16: 01 02". In the JSON the offset is a number and the bytes are the same
    // hex text.
    return {{{QStringLiteral("%1 %2: %3").arg(areaName(*area)).arg(*offset).arg(hexText(bytes)),
              {{simlink::key::kAnswer, simlink::value::kGet},
               {simlink::key::kArea, areaName(*area)},
               {simlink::key::kOffset, *offset},
               {simlink::key::kBytes, hexText(bytes)}}}}};
}

// Exactly one word must follow "trap". It is parsed by number(), so 0 and hex are accepted here,
// and the trap function decides whether K names an object and fills `error` when it does not.
Control::Result Control::trap(const QStringList &words)
{
    const auto k = words.size() == 2 ? number(words[1]) : std::nullopt;
    if (!k)
        return {{errorAnswer(QStringLiteral("usage: trap K"))}};
    QString error;
    if (!m_trap(*k, &error))
        return {{errorAnswer(error)}};
    return {{okAnswer()}};
}

} // namespace sim
