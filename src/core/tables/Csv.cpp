/*
 * Reads and writes delimited text. parse walks a decoded string with a Parser whose cursor and
 * line counter move forward field by field, turning each record into a Record tagged with its
 * starting line. It throws Error on malformed quoting. decodeUtf8 turns raw bytes into that string
 * first, and detectSeparator can pick the separator from the first line before parsing. quoted and
 * joinRecord go the other way, writing fields so that parse reads them back.
 */
#include "core/tables/Csv.h"

#include <QStringDecoder>

namespace csv {

// The runtime_error message is the built-in text with its values, so what() reads sensibly with no
// string table at hand. m_what keeps the entry so text(strings) can give it in another language
// later.
Error::Error(int line, int column, Str what, const QStringList &args)
    : std::runtime_error(TableText{what, args}.builtin().toStdString())
    , m_line(line)
    , m_column(column)
    , m_what{what, args}
{
}

namespace {

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Reads a line break at `i` (CRLF, LF or a lone CR) and returns its length.
qsizetype breakLength(QStringView text, qsizetype i)
{
    // Returns 0 at the end of the text or on a character that is not a break, so callers can add
    // the result to the cursor without checking.
    if (i >= text.size() || !isBreak(text[i]))
        return 0;
    // Example: "\r\n" gives 2 and "\n" gives 1. A "\r" as the last character gives 1 because the
    // bounds check fails before the lookahead.
    return text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
}

// Single-pass reader over a view of the text. m_i is the cursor shared by all methods and m_line
// the current line, and both only move forward. The viewed text must outlive the parser.
class Parser
{
public:
    Parser(QStringView text, QChar separator)
        : m_text(text)
        , m_sep(separator)
    {
    }

    QList<Record> run()
    {
        QList<Record> out;
        // Each pass reads one record, and the loop stops when the cursor reaches the end. A break
        // at the very end therefore starts no empty record, and an empty text yields none.
        while (m_i < m_text.size()) {
            Record rec;
            rec.line = m_line;
            // At least one field is always read, so an empty line gives a record with one empty
            // field. Column numbers for Error count from 1.
            do
                rec.fields.append(field(int(rec.fields.size()) + 1));
            while (takeSeparator());
            // After the last field the cursor sits on a break or at the end. Consuming the break
            // here keeps m_line in step for the next record's line.
            const qsizetype b = breakLength(m_text, m_i);
            m_i += b;
            m_line += b > 0 ? 1 : 0;
            out.append(std::move(rec));
        }
        return out;
    }

private:
    bool takeSeparator()
    {
        if (m_i < m_text.size() && m_text[m_i] == m_sep) {
            ++m_i;
            return true;
        }
        return false;
    }

    // Unquoted field: stops before a separator, a break or the end, leaving the cursor there for
    // run and takeSeparator.
    QString field(int column)
    {
        if (m_i < m_text.size() && m_text[m_i] == u'"')
            return quotedField(column);
        const qsizetype start = m_i;
        while (m_i < m_text.size() && m_text[m_i] != m_sep && !isBreak(m_text[m_i])) {
            // A quote may only open a field, so ab"c is refused at its quote.
            if (m_text[m_i] == u'"')
                throw Error(m_line, column, Str::CsvQuoteInField);
            ++m_i;
        }
        return m_text.sliced(start, m_i - start).toString();
    }

    // Reads from the opening quote to the closing one, and a doubled quote stands for one quote.
    // Line breaks inside are kept as written and advance m_line, so later records and errors name
    // the right line.
    QString quotedField(int column)
    {
        const int startLine = m_line;
        QString out;
        ++m_i; // opening quote
        while (m_i < m_text.size()) {
            const QChar c = m_text[m_i];
            if (c == u'"') {
                if (m_i + 1 < m_text.size() && m_text[m_i + 1] == u'"') {
                    out += u'"';
                    m_i += 2;
                    continue;
                }
                ++m_i; // closing quote
                // Only a separator, a break or the end may follow the closing quote; "a"b fails
                // here.
                if (m_i < m_text.size() && m_text[m_i] != m_sep && !isBreak(m_text[m_i]))
                    throw Error(m_line, column, Str::CsvTextAfterQuote);
                return out;
            }
            if (isBreak(c)) {
                const qsizetype b = breakLength(m_text, m_i);
                out += m_text.sliced(m_i, b);
                m_i += b;
                ++m_line;
                continue;
            }
            out += c;
            ++m_i;
        }
        // Reached only when the text ends inside the quotes. The error names the line where the
        // field started, not the line where the text ran out.
        throw Error(startLine, column, Str::CsvQuoteNotClosed);
    }

    QStringView m_text;
    QChar m_sep;
    qsizetype m_i = 0;
    int m_line = 1;
};

} // namespace

// Counts candidates on the first line only, skipping characters between quotes. Example: a;b,c;d
// counts one comma and two semicolons, so ';' is returned.
QChar detectSeparator(QStringView text)
{
    const QChar candidates[] = {u',', u';', u'\t'};
    int counts[3] = {0, 0, 0};
    bool inQuotes = false;
    for (QChar c : text) {
        if (c == u'"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (inQuotes)
            continue;
        if (isBreak(c))
            break;
        for (int k = 0; k < 3; ++k)
            counts[k] += c == candidates[k] ? 1 : 0;
    }
    // The strict greater-than keeps the earlier candidate on a tie, so a comma wins every tie and
    // a semicolon beats a tab.
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[best])
            best = k;
    return candidates[best];
}

QList<Record> parse(QStringView text, QChar separator)
{
    return Parser(text, separator).run();
}

QString decodeUtf8(const QByteArray &bytes)
{
    // The size limit is checked on the bytes, before any decoding work.
    if (bytes.size() > kMaxInputBytes)
        throw Error(0, 0, Str::CsvTooLarge, {QString::number(kMaxInputBytes)});
    QByteArrayView view(bytes);
    // The byte-order mark is dropped so it does not become the first character of the first field.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(view);
    if (!decoder.hasError())
        return text;
    // Name the first line that does not decode (a line break never sits
    // inside a UTF-8 sequence, so lines decode on their own).
    int line = 1;
    qsizetype start = 0;
    // Runs only after the whole input failed to decode. Each LF-delimited line gets its own
    // decoder, and the first one with an error gives the 1-based line number.
    while (start <= view.size()) {
        qsizetype end = view.indexOf('\n', start);
        if (end < 0)
            end = view.size();
        QStringDecoder one(QStringDecoder::Utf8);
        const QString decoded = one.decode(view.sliced(start, end - start)); // decodes when converted
        Q_UNUSED(decoded);
        if (one.hasError())
            break;
        start = end + 1;
        ++line;
    }
    throw Error(line, 0, Str::CsvNotUtf8);
}

QString quoted(const QString &field, QChar separator)
{
    // Looks for any character parse would read as structure; a field without one is returned
    // unchanged.
    bool needs = false;
    for (QChar c : field) {
        if (c == separator || c == u'"' || isBreak(c)) {
            needs = true;
            break;
        }
    }
    if (!needs)
        return field;
    QString out = field;
    // Example: a"b with separator ',' becomes "a""b".
    out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QString joinRecord(const QStringList &fields, QChar separator)
{
    QString out;
    // The separator goes only between fields, so a single field gets none and an empty list gives
    // an empty string.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += separator;
        out += quoted(fields.at(i), separator);
    }
    return out;
}

} // namespace csv
