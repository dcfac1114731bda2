/*
 * Builds the table of interface texts from the built-in strings and lays entries read from
 * language files over them. A file is read as bytes and decoded by its byte-order mark, or as
 * Windows-1252 without one. The text is then split into line views, and each line is parsed into
 * an index and a value; a line that does not parse changes nothing. loadLanguage resets to the
 * defaults before applying a file, so texts from an earlier language never survive a switch.
 */
#include "core/lang/StringTable.h"

#include "core/base/InputFile.h"
#include "core/base/Paths.h"
#include "core/base/Trim.h"
#include "core/lang/BuiltinStrings.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Windows-1252 code points for bytes 0x80 to 0x9F; the undefined ones map to
// the C1 control of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Marks the end of a value: a leading pilcrow is dropped, and everything from the next one on is
// cut in parseLanguageLine.
constexpr char16_t kPilcrow = 0x00B6;

// Reads the index part as a decimal integer with blanks already removed.
bool readDecimalIndex(const QString &text, int &out)
{
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    // An optional sign is taken before the digits; a bare sign with no digits fails at the next
    // check.
    bool negative = false;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i >= text.size())
        return false;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        // Stops once the value passes 2147483648, so a long run of digits ends early instead of
        // growing the accumulator.
        if (value > 2147483648LL)
            return false;
    }
    out = int(negative ? -value : value);
    return true;
}

// The system's trim as a view of `text`.
QStringView trimView(QStringView text)
{
    qsizetype b = 0, e = text.size();
    // Every code unit up to 0x20, meaning control characters and the plain space, counts as blank
    // on both ends.
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

} // namespace

QString decodeLanguageFile(const QByteArray &bytes)
{
    // The byte-order mark decides the encoding and is not part of the text; the UTF-8 mark is
    // three bytes and each UTF-16 mark is two.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d.decode(bytes.mid(2));
    }
    QString out;
    out.reserve(bytes.size());
    // Without a mark each byte becomes one character: bytes 0x80 to 0x9F go through kCp1252High
    // (0x93 reads entry 0x13), and every other byte keeps its own value as the code point.
    for (char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F)
            out.append(QChar(kCp1252High[b - 0x80]));
        else
            out.append(QChar(char16_t(b)));
    }
    return out;
}

QList<QStringView> languageLineViews(QStringView text)
{
    // One pass over the text: lines end at CR LF, LF or a lone CR, and each
    // line is a view into it, so the time grows with the size.
    QList<QStringView> lines;
    qsizetype start = 0;
    // The <= adds a final view after the last break, so "a\n" gives "a" and an empty line, and
    // empty text gives one empty view; parseLanguageLine ignores such lines.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        lines.append(text.mid(start, end - start));
        // A CR followed directly by LF is one break, so "a\r\nb" gives two lines, not three.
        if (end < text.size() && text[end] == QLatin1Char('\r') && end + 1 < text.size() && text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return lines;
}

QStringList splitLanguageLines(const QString &text)
{
    QStringList out;
    for (QStringView line : languageLineViews(text))
        out.append(line.toString());
    return out;
}

std::optional<LanguageLine> parseLanguageLine(QStringView raw)
{
    // Example "STR 12 = Hello /#/ note": "=" is at 7, the index part is mid(3, 3) = " 12", which
    // trims to 12, and the value "Hello /#/ note" is cut at the comment marker to "Hello".
    const QStringView line = trimView(raw);
    if (!line.startsWith(QLatin1String("STR")))
        return std::nullopt;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    // The index is what stands between "STR" and the character before "=".
    const qsizetype indexLength = eq - 1 - 3;
    const QString indexText = indexLength > 0 ? systemTrim(QStringView(line).mid(3, indexLength)) : QString();
    int index = -1;
    // A line whose index is not a plain decimal from 0 to kSize - 1 changes nothing.
    if (!readDecimalIndex(indexText, index) || index < 0 || index >= StringTable::kSize)
        return std::nullopt;
    QString value = systemTrim(QStringView(line).mid(eq + 1));
    // An empty value leaves the entry as it was, but a value that becomes empty only after the
    // comment is cut is still returned and sets the entry to an empty text.
    if (value.isEmpty())
        return std::nullopt;
    const qsizetype comment = value.indexOf(QLatin1String("/#/"));
    if (comment >= 0)
        value = systemTrim(QStringView(value).left(comment));
    if (value.startsWith(QChar(kPilcrow)))
        value.remove(0, 1);
    const qsizetype pilcrow = value.indexOf(QChar(kPilcrow));
    if (pilcrow >= 0)
        value.truncate(pilcrow);
    return LanguageLine{index, value};
}

StringTable::StringTable()
{
    buildDefaults();
}

void StringTable::buildDefaults()
{
    m_texts.clear();
    m_texts.reserve(kSize);
    // Every entry starts as a single blank, so an entry with no built-in text reads as " " and not
    // as an empty text.
    for (int i = 0; i < kSize; ++i)
        m_texts.append(QStringLiteral(" "));
    for (int i = 0; i < kBuiltinStringCount; ++i) {
        const BuiltinString &b = kBuiltinStrings[i];
        if (b.index >= 0 && b.index < kSize)
            m_texts[b.index] = QString::fromUtf16(b.text);
    }
}

bool StringTable::applyLanguageFile(const QString &path, QString *reason)
{
    const std::optional<QByteArray> bytes = input::readFile(path, input::kLanguageFileLimit, reason);
    if (!bytes)
        return false;
    applyLanguageText(decodeLanguageFile(*bytes));
    return true;
}

void StringTable::applyLanguageText(const QString &text)
{
    for (QStringView line : languageLineViews(text)) {
        if (const std::optional<LanguageLine> entry = parseLanguageLine(line))
            m_texts[entry->index] = entry->value;
    }
}

QString StringTable::loadLanguage(const QString &languageFolder, QString &name)
{
    return loadLanguage(QStringList{languageFolder}, name);
}

QString StringTable::loadLanguage(const QStringList &languageFolders, QString &name)
{
    // The reset comes first so that no entries from a previously loaded language remain.
    buildDefaults();
    QString reason;
    const QString path = findLanguageFile(languageFolders, name + QStringLiteral(".lng"));
    if (!path.isEmpty()) {
        if (applyLanguageFile(path, &reason))
            return {};
        // When the requested file exists but cannot be read, the table still holds only the
        // defaults, because a failed read applies nothing.
        reason = QStringLiteral("%1: %2").arg(path, reason);
    }
    name = QStringLiteral("English");
    const QString english = findLanguageFile(languageFolders, QStringLiteral("English.lng"));
    QString englishReason;
    // English is applied only when it exists and is not the file that just failed; its error is
    // reported only if the requested file gave none.
    if (!english.isEmpty() && english != path && !applyLanguageFile(english, &englishReason) && reason.isEmpty())
        reason = QStringLiteral("%1: %2").arg(english, englishReason);
    return reason;
}

QString StringTable::findLanguageFile(const QStringList &languageFolders, const QString &fileName)
{
    for (const QString &folder : languageFolders) {
        const QString path = joinPath(folder, fileName);
        if (input::entryExists(path))
            return path;
    }
    return {};
}

QString StringTable::text(int index) const
{
    if (index < 0 || index >= m_texts.size())
        return QString();
    return m_texts[index];
}

void StringTable::setText(int index, const QString &value)
{
    if (index >= 0 && index < m_texts.size())
        m_texts[index] = value;
}
