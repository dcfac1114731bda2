/*
 * Parses an EDS device description from raw bytes into an EdsDevice of flat variables plus
 * warnings tied to line numbers. Reader::read refuses input that is oversized or not text, decodes
 * it, and hands it to parseIni. parseIni splits the text into sections keyed by upper-cased name
 * and indexes the xxxxsubN sections per object. Next come the dummies of [DummyUsage], then the
 * Mandatory, Optional and Manufacturer object lists in that order, and finally the object sections
 * no list names. m_seen, shared across these steps, makes each index read at most once. Fatal
 * problems throw EdsReadError through refuse; others warn and skip the item or read it with a
 * stated substitute.
 */
#include "core/devfiles/EdsReader.h"

#include "core/lang/StringTable.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <optional>

namespace devfiles {

namespace {

// One key=value line; line is 1-based and is used only for warnings.
struct Entry
{
    QString key; // as written
    QString value;
    int line = 0;
};

// One section of the INI text; key names lower-cased.
struct Section
{
    QString name; // as written, without brackets
    int line = 0;
    QHash<QString, Entry> keys;

    // `key` as written in the files' usual spelling; looked up in any case.
    const Entry *find(const char *key) const
    {
        const auto it = keys.constFind(QString::fromLatin1(key).toLower());
        return it == keys.constEnd() ? nullptr : &*it;
    }
};

// Clips text to 40 characters plus "..." so messages stay short.
QString shown(const QString &text)
{
    return text.size() > 40 ? text.left(40) + QStringLiteral("...") : text;
}

// At least four upper-case hex digits, the spelling of object section names such as 1A00, so
// find(hex4(index)) locates an object's section.
QString hex4(quint32 v)
{
    return QString::number(v, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// `key=value` as a message shows it.
QString keyText(const Entry &e)
{
    return e.key + QLatin1Char('=') + shown(e.value);
}

bool isTextByte(char c)
{
    // Only control bytes below 0x20 other than whitespace fail; bytes from 0x7F up pass, so both
    // UTF-8 and Latin-1 text get through.
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 || b == '\t' || b == '\n' || b == '\r' || b == '\f' || b == '\v';
}

// UTF-8 after a byte-order mark or when the bytes are valid UTF-8; else
// Latin-1, the code page of most older device files.
QString decodeText(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence sets hasError, and then the whole file is reread as Latin-1
    // rather than mixing the two.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

class Reader
{
public:
    explicit Reader(const StringTable &strings)
        : m_strings(strings)
    {
    }

    EdsDevice read(const QByteArray &bytes);

private:
    QString text(Str id) const { return m_strings.text(id); }
    void warn(int line, const QString &message) { m_warnings.append({line, message}); }
    [[noreturn]] void refuse(int line, const QString &message) const
    {
        // A line of 0 means the problem has no line, and the message stands alone.
        const QString full = line > 0 ? text(Str::EdsLine).arg(line).arg(message) : message;
        throw EdsReadError(full.toStdString());
    }

    // Expects the name already upper-cased, as the keys of m_sections are.
    const Section *find(const QString &upperName) const
    {
        const auto it = m_sections.constFind(upperName);
        return it == m_sections.constEnd() ? nullptr : &*it;
    }

    void parseIni(const QString &text);
    std::optional<QString> cleanValue(const Section &s, const Entry &e);
    std::optional<quint32> numberOf(const Section &s, const Entry &e, quint32 max);
    std::optional<EdsVariable> variableFrom(const Section &s, quint16 index, quint8 sub, quint16 defaultType);
    void addObject(quint16 index, const Entry &listed, const Section &list);
    void addRecord(const Section &s, quint16 index);
    void addCompact(const Section &s, quint16 index, quint32 count);
    void compactTexts(const Section *texts, quint32 count, QHash<quint32, QString> &out);
    void addDummies();
    void addList(const Section &list);
    void addUnlisted();

    const StringTable &m_strings;
    QHash<QString, Section> m_sections; // by upper-cased name
    // Per object index, its sub-sections ordered by sub-index. The pointers point into m_sections,
    // which parseIni fills completely before this index is built.
    QHash<quint16, QMap<int, const Section *>> m_subSections;
    QList<EdsWarning> m_warnings;
    QList<EdsVariable> m_variables;
    // Indexes already read, including dummy types; addList and addUnlisted skip any index found
    // here.
    QSet<quint16> m_seen;
    // Kept so read can name the likely cause when no object list was found.
    std::optional<EdsWarning> m_brokenHeader; // the first section header without its bracket
};

void Reader::parseIni(const QString &all)
{
    const QStringList lines = all.split(QLatin1Char('\n'));
    Section *current = nullptr;
    bool anySection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            const QString name = close > 0 ? line.mid(1, close - 1).trimmed() : QString();
            const QString rest = close > 0 ? line.mid(close + 1).trimmed() : QString();
            if (close < 0) {
                // "[1000" without its bracket: the section and its keys are
                // lost, which may be why an object or a list is missing.
                const QString message = text(Str::EdsNoClosingBracket).arg(shown(line));
                // A broken header before any section refuses the file, while later ones only warn
                // and drop that section's keys.
                if (!anySection)
                    refuse(number, message);
                warn(number, message);
                if (!m_brokenHeader)
                    m_brokenHeader = EdsWarning{number, message};
                current = nullptr;
                continue;
            }
            // A header with an empty name, or with text after ']' that is not a ';' comment, is
            // left out: "[1000] x" is dropped, "[1000] ;x" is kept.
            if (name.isEmpty() || !(rest.isEmpty() || rest.startsWith(QLatin1Char(';')))) {
                if (!anySection)
                    refuse(number, text(Str::EdsBeforeFirstSection).arg(shown(line)));
                // The keys up to the next section belong to no section read.
                warn(number, text(Str::EdsLineLeftOut).arg(shown(line)));
                current = nullptr;
                continue;
            }
            anySection = true;
            const QString upper = name.toUpper();
            // A repeated section keeps the first one; the repeat and all its keys are skipped
            // because current becomes null.
            if (const Section *before = find(upper)) {
                warn(number, text(Str::EdsStandsTwice).arg(QLatin1Char('[') + name + QLatin1Char(']')).arg(before->line));
                current = nullptr;
                continue;
            }
            current = &m_sections.insert(upper, Section{name, number, {}}).value();
            continue;
        }
        // Any key line before the first section refuses the file.
        if (!anySection)
            refuse(number, text(Str::EdsBeforeFirstSection).arg(shown(line)));
        if (!current)
            continue; // within a section that was left out, as its header's warning says
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
        // A line without '=' or with nothing before it is left out with a warning.
        if (key.isEmpty()) {
            warn(number, text(Str::EdsLineLeftOut).arg(shown(line)));
            continue;
        }
        const QString lower = key.toLower();
        // Keys compare without regard to case, and a repeated key keeps its first value.
        if (const auto it = current->keys.constFind(lower); it != current->keys.constEnd()) {
            warn(number, text(Str::EdsStandsTwice)
                             .arg(QStringLiteral("[%1] %2").arg(current->name, key))
                             .arg(it->line));
            continue;
        }
        current->keys.insert(lower, Entry{key, line.mid(eq + 1).trimmed(), number});
    }
    // Four hex digits of index, SUB, then one or two hex digits of sub, tested on the upper-cased
    // name: "1600sub1A" gives index 0x1600, sub 26.
    static const QRegularExpression subHeader(QStringLiteral("^([0-9A-F]{4})SUB([0-9A-F]{1,2})$"));
    for (const Section &s : std::as_const(m_sections)) {
        const QRegularExpressionMatch m = subHeader.match(s.name.toUpper());
        if (m.hasMatch())
            m_subSections[quint16(m.captured(1).toUInt(nullptr, 16))].insert(m.captured(2).toInt(nullptr, 16), &s);
    }
}

// The value of `e` without the blanks inside it (warned: "0x 0007" is read
// as "0x0007").
std::optional<QString> Reader::cleanValue(const Section &s, const Entry &e)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    QString v = e.value;
    v.remove(blanks);
    if (v != e.value)
        warn(e.line, text(Str::EdsReadAs).arg(keyText(e), s.name, v));
    // Always holds a value, so callers dereference it directly.
    return v;
}

// A number key, nothing when broken or above `max` (the caller warns).
std::optional<quint32> Reader::numberOf(const Section &s, const Entry &e, quint32 max)
{
    // The range check runs after parsing: DataType=0x10007 parses, but above 0xFFFF it yields
    // nothing.
    const std::optional<quint32> v = edsNumber(*cleanValue(s, e));
    if (!v || *v > max)
        return std::nullopt;
    return v;
}

// The type, access and mapping of `s`; nothing, with a warning, when its
// type or access is missing or unusable.
std::optional<EdsVariable> Reader::variableFrom(const Section &s, quint16 index, quint8 sub, quint16 defaultType)
{
    EdsVariable v;
    v.index = index;
    v.sub = sub;
    const Entry *name = s.find("ParameterName");
    v.name = name ? name->value : QString();
    // An explicit DataType takes precedence; defaultType is used only when the key is absent, and
    // with neither the variable is dropped.
    if (const Entry *type = s.find("DataType")) {
        const std::optional<quint32> n = numberOf(s, *type, 0xFFFF);
        if (!n) {
            warn(type->line, text(Str::EdsInvalidLeftOut).arg(keyText(*type), s.name));
            return std::nullopt;
        }
        v.dataType = quint16(*n);
    } else if (defaultType != 0) {
        v.dataType = defaultType;
    } else {
        warn(s.line, text(Str::EdsMissingLeftOut).arg(s.name, QStringLiteral("DataType")));
        return std::nullopt;
    }
    // 0 for strings, domains and types edsTypeBytes does not know.
    v.bytes = edsTypeBytes(v.dataType);
    // Without AccessType an entry is read as rw, as the common CANopen
    // libraries read it; the warning says so.
    const Entry *access = s.find("AccessType");
    if (!access) {
        warn(s.line, text(Str::EdsMissingReadAs).arg(s.name, QStringLiteral("AccessType"), QStringLiteral("rw")));
        v.access = QStringLiteral("rw");
    } else {
        // Lower-cased, so "RO" reads as ro.
        v.access = cleanValue(s, *access)->toLower();
    }
    static const QStringList known = {QStringLiteral("ro"),  QStringLiteral("wo"),  QStringLiteral("rw"),
                                      QStringLiteral("rwr"), QStringLiteral("rww"), QStringLiteral("const")};
    // Only an access that is written but unknown drops the variable; a missing one was already
    // read as rw.
    if (access && !known.contains(v.access)) {
        warn(access->line, text(Str::EdsInvalidLeftOut).arg(keyText(*access), s.name));
        return std::nullopt;
    }
    // Without PDOMapping an object is not mappable, as the format says.
    if (const Entry *mapping = s.find("PDOMapping")) {
        const std::optional<quint32> n = numberOf(s, *mapping, 0xFFFFFFFF);
        // Any value except 0 or 1, a broken one included, reads as not mappable and is warned
        // about.
        if (!n || *n > 1)
            warn(mapping->line, text(Str::EdsReadAs).arg(keyText(*mapping), s.name, QStringLiteral("0")));
        v.pdoMappable = n.value_or(0) == 1;
    }
    const Entry *value = s.find("DefaultValue");
    // Kept raw, $NODEID and blanks included, for resolveEdsValue or shownEdsDefault to evaluate
    // with a node id.
    v.defaultValue = value ? value->value : QString();
    return v;
}

// Names or defaults of a compact object's sub-objects by sub-index: the
// keys "1" to `count` of its [xxxxName] or [xxxxValue] section.
void Reader::compactTexts(const Section *texts, quint32 count, QHash<quint32, QString> &out)
{
    if (!texts)
        return;
    for (const Entry &e : texts->keys) {
        // NrOfEntries is skipped; every other key must be a decimal sub from 1 to count, or it is
        // left out.
        if (e.key.compare(QLatin1String("NrOfEntries"), Qt::CaseInsensitive) == 0)
            continue;
        bool ok = false;
        const uint sub = e.key.toUInt(&ok, 10);
        if (!ok || sub < 1 || sub > count) {
            warn(e.line, text(Str::EdsInvalidLeftOut).arg(keyText(e), texts->name));
            continue;
        }
        out.insert(sub, e.value);
    }
}

// A record or array with CompactSubObj: the sub-objects 1 to n share the
// object's type and access; names and defaults may come from [xxxxName] and
// [xxxxValue].
void Reader::addCompact(const Section &s, quint16 index, quint32 count)
{
    const std::optional<EdsVariable> shared = variableFrom(s, index, 0, 0);
    QHash<quint32, QString> names, values;
    // The texts are read before shared is checked, so their warnings appear even when the object
    // is dropped.
    compactTexts(find(hex4(index) + QStringLiteral("NAME")), count, names);
    compactTexts(find(hex4(index) + QStringLiteral("VALUE")), count, values);
    if (!shared)
        return;
    // Sub 0 is built here as UNSIGNED8 ro holding the count in decimal: CompactSubObj=3 gives
    // default "3".
    EdsVariable sub0;
    sub0.index = index;
    sub0.name = QStringLiteral("Number of Entries");
    sub0.dataType = 0x0005;
    sub0.bytes = 1;
    sub0.access = QStringLiteral("ro");
    sub0.defaultValue = QString::number(count);
    sub0.inRecord = true;
    sub0.objectName = shared->name;
    m_variables.append(sub0);
    for (quint32 k = 1; k <= count; ++k) {
        EdsVariable v = *shared;
        v.sub = quint8(k);
        v.inRecord = true;
        v.objectName = shared->name;
        // Without a [xxxxName] entry the name is the object's name and the sub: "X" and sub 2 give
        // "X 2".
        v.name = names.value(k, QStringLiteral("%1 %2").arg(shared->name).arg(k));
        // Without a [xxxxValue] entry the sub-object takes the object's own DefaultValue.
        v.defaultValue = values.value(k, shared->defaultValue);
        m_variables.append(v);
    }
}

void Reader::addRecord(const Section &s, quint16 index)
{
    if (const Entry *compact = s.find("CompactSubObj")) {
        // Above 0xFE, or not a number, the whole object is left out; 0 falls through to reading
        // sub-sections.
        const std::optional<quint32> count = numberOf(s, *compact, 0xFE);
        if (!count) {
            warn(compact->line, text(Str::EdsInvalidLeftOut).arg(keyText(*compact), s.name));
            return;
        }
        if (*count > 0) {
            addCompact(s, index, *count);
            return;
        }
    }
    const QMap<int, const Section *> subs = m_subSections.value(index);
    const QString present = QString::number(subs.size());
    // SubNumber is only compared with the sub-sections found; the sub-sections present are read
    // whatever it says.
    if (const Entry *subNumber = s.find("SubNumber")) {
        const std::optional<quint32> n = numberOf(s, *subNumber, 0xFF);
        if (!n)
            warn(subNumber->line, text(Str::EdsReadAs).arg(keyText(*subNumber), s.name, present));
        else if (*n != quint32(subs.size()))
            warn(subNumber->line, text(Str::EdsSubNumber).arg(s.name).arg(*n).arg(subs.size()));
    } else if (subs.isEmpty()) {
        // With neither SubNumber nor sub-sections, nothing of the record can be read.
        warn(s.line, text(Str::EdsMissingLeftOut).arg(s.name, QStringLiteral("SubNumber")));
        return;
    } else {
        warn(s.line, text(Str::EdsMissingReadAs).arg(s.name, QStringLiteral("SubNumber"), present));
    }
    const Entry *objectName = s.find("ParameterName");
    for (auto it = subs.constBegin(); it != subs.constEnd(); ++it) {
        // The sub comes from the section name, so a [xxxxsub0] is read like any other sub.
        std::optional<EdsVariable> v = variableFrom(**it, index, quint8(it.key()), 0);
        if (!v)
            continue;
        v->inRecord = true;
        v->objectName = objectName ? objectName->value : QString();
        m_variables.append(*v);
    }
}

void Reader::addObject(quint16 index, const Entry &listed, const Section &list)
{
    const Section *s = find(hex4(index));
    if (!s) {
        warn(listed.line, text(Str::EdsNoSection).arg(list.name, QStringLiteral("0x") + hex4(index)));
        return;
    }
    quint32 objectType = 0x7; // VAR when not given, as the format says
    if (const Entry *type = s->find("ObjectType")) {
        const std::optional<quint32> n = numberOf(*s, *type, 0xFF);
        // Only DOMAIN, DEFTYPE, DEFSTRUCT, VAR, ARRAY and RECORD are accepted; any other value
        // leaves the object out.
        if (!n || !QList<quint32>{0x2, 0x5, 0x6, 0x7, 0x8, 0x9}.contains(*n)) {
            warn(type->line, text(Str::EdsInvalidLeftOut).arg(keyText(*type), s->name));
            return;
        }
        objectType = *n;
    }
    switch (objectType) {
    case 0x6: // DEFSTRUCT
    case 0x8: // ARRAY
    case 0x9: // RECORD
        addRecord(*s, index);
        return;
    default: // DOMAIN, DEFTYPE, VAR
        // An object of type 0x2 without DataType is read as 0x000F; other plain objects need
        // DataType.
        if (const std::optional<EdsVariable> v = variableFrom(*s, index, 0, objectType == 0x2 ? 0x000F : 0))
            m_variables.append(*v);
    }
}

// [DummyUsage]: DummyXXXX=1 makes data type XXXX (0x0001-0x0007) available
// as a dummy object, which a PDO maps to skip bytes.
void Reader::addDummies()
{
    const Section *usage = find(QStringLiteral("DUMMYUSAGE"));
    if (!usage)
        return;
    static const QRegularExpression dummyKey(QStringLiteral("^dummy([0-9a-f]{4})$"));
    QMap<quint16, const Entry *> used;
    for (const Entry &e : usage->keys) {
        // Matched on the lower-cased key: "Dummy0005" gives index 5, and any key that does not
        // match gives 0 and is warned about.
        const QRegularExpressionMatch m = dummyKey.match(e.key.toLower());
        const quint16 index = m.hasMatch() ? quint16(m.captured(1).toUInt(nullptr, 16)) : 0;
        const std::optional<quint32> on = numberOf(*usage, e, 1);
        // Values other than 0 or 1 are invalid, and 0 simply leaves that type unused.
        if (index < 0x0001 || index > 0x0007 || !on) {
            warn(e.line, text(Str::EdsInvalidLeftOut).arg(keyText(e), usage->name));
            continue;
        }
        if (*on == 1)
            used.insert(index, &e);
    }
    // Dummies are added first in ascending index and enter m_seen, so a list naming 0x0001 to
    // 0x0007 does not read them again.
    for (auto it = used.constBegin(); it != used.constEnd(); ++it) {
        EdsVariable v;
        v.index = it.key();
        v.name = edsTypeName(it.key());
        v.dataType = it.key();
        v.bytes = edsTypeBytes(it.key());
        v.access = QStringLiteral("ro");
        v.pdoMappable = true;
        m_variables.append(v);
        m_seen.insert(it.key());
    }
}

void Reader::addList(const Section &list)
{
    // The entries 1, 2, ... in the order of their numbers.
    QMap<uint, const Entry *> entries;
    for (const Entry &e : list.keys) {
        bool ok = false;
        const uint k = e.key.toUInt(&ok, 10);
        // Keys that are not positive decimals, such as SupportedObjects, are ignored here without
        // warning.
        if (ok && k > 0)
            entries.insert(k, &e);
    }
    const QString present = QString::number(entries.size());
    if (const Entry *supported = list.find("SupportedObjects")) {
        const std::optional<quint32> n = numberOf(list, *supported, 0xFFFF);
        // Consistent only when the count equals both the number of entries and the highest key.
        // With keys 1, 2, 4 and SupportedObjects=3 it warns because the last key is 4, yet all
        // three entries are still read.
        const bool agrees = n && *n == quint32(entries.size()) && (entries.isEmpty() || entries.lastKey() == *n);
        if (!agrees)
            warn(supported->line, text(Str::EdsReadAs).arg(keyText(*supported), list.name, present));
    } else {
        warn(list.line, text(Str::EdsMissingReadAs).arg(list.name, QStringLiteral("SupportedObjects"), present));
    }
    for (const Entry *e : std::as_const(entries)) {
        const std::optional<quint32> index = numberOf(list, *e, 0xFFFF);
        // Index 0, a broken number or anything above 0xFFFF is left out.
        if (!index || *index == 0) {
            warn(e->line, text(Str::EdsInvalidLeftOut).arg(keyText(*e), list.name));
            continue;
        }
        // An index listed twice, already read from an earlier list or as a dummy is skipped
        // without a warning.
        if (m_seen.contains(quint16(*index)))
            continue;
        m_seen.insert(quint16(*index));
        addObject(quint16(*index), *e, list);
    }
}

// Object sections that no list names: read all the same, as the common
// CANopen libraries read them (a device file whose lists name only a few
// objects still describes its PDOs), with one warning that names them.
void Reader::addUnlisted()
{
    static const QRegularExpression objectHeader(QStringLiteral("^[0-9A-F]{4}$"));
    QMap<quint16, const Section *> unlisted;
    for (const Section &s : std::as_const(m_sections)) {
        const QString upper = s.name.toUpper();
        if (!objectHeader.match(upper).hasMatch())
            continue;
        const auto index = quint16(upper.toUInt(nullptr, 16));
        // Section 0000 is never read as an object.
        if (index != 0 && !m_seen.contains(index))
            unlisted.insert(index, &s);
    }
    if (unlisted.isEmpty())
        return;
    // Named in runs: "0x1400-0x1403, 0x1600-0x1603, 0x2000".
    QStringList runs;
    int firstLine = 0;
    // Each run extends while the next index is one higher: 0x1400, 0x1401, 0x1402, 0x2000 give
    // "0x1400-0x1402" and "0x2000".
    for (auto it = unlisted.constBegin(); it != unlisted.constEnd();) {
        auto last = it;
        while (std::next(last) != unlisted.constEnd() && std::next(last).key() == last.key() + 1)
            ++last;
        runs << (last == it ? QStringLiteral("0x") + hex4(it.key())
                            : QStringLiteral("0x%1-0x%2").arg(hex4(it.key()), hex4(last.key())));
        it = std::next(last);
    }
    // The single warning goes to the earliest line among these sections, not to the lowest index.
    for (const Section *s : std::as_const(unlisted))
        firstLine = firstLine == 0 ? s->line : qMin(firstLine, s->line);
    warn(firstLine, text(Str::EdsUnlisted).arg(unlisted.size()).arg(runs.join(QStringLiteral(", "))));
    for (auto it = unlisted.constBegin(); it != unlisted.constEnd(); ++it) {
        m_seen.insert(it.key());
        // addObject takes a listing entry for its warning line; here it has no key and carries the
        // section's own line.
        const Entry listed{QString(), QString(), it.value()->line};
        addObject(it.key(), listed, *it.value());
    }
}

EdsDevice Reader::read(const QByteArray &input)
{
    // The size is checked before anything else is done with the bytes.
    if (input.size() > kEdsReadLimit)
        refuse(0, text(Str::EdsTooLarge).arg(kEdsReadLimit));
    QByteArray bytes = input;
    // Trailing 0x1A bytes are removed before the text check, which would otherwise refuse them as
    // control bytes.
    while (bytes.endsWith('\x1A')) // an end-of-file mark of old editors
        bytes.chop(1);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (!isTextByte(bytes[i]))
            refuse(int(bytes.left(i).count('\n')) + 1, text(Str::EdsNotText));
    parseIni(decodeText(bytes));

    EdsDevice device;
    if (const Section *info = find(QStringLiteral("DEVICEINFO")))
        if (const Entry *name = info->find("ProductName"))
            device.productName = name->value;
    QList<const Section *> lists;
    // The lists are read in this fixed order, so an index named in several lists is taken at its
    // first listing.
    for (const char *listName : {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"})
        if (const Section *list = find(QString::fromLatin1(listName).toUpper()))
            lists.append(list);
    if (lists.isEmpty()) {
        // A broken header may have swallowed the list: what is wrong first.
        if (m_brokenHeader)
            refuse(m_brokenHeader->line,
                   m_brokenHeader->message + QStringLiteral("; ") + text(Str::EdsNoObjectList));
        refuse(0, text(Str::EdsNoObjectList));
    }
    addDummies();
    for (const Section *list : std::as_const(lists))
        addList(*list);
    addUnlisted();
    device.variables = m_variables;
    device.warnings = m_warnings;
    // stable_sort keeps warnings on the same line in the order raised; those without a line (0)
    // come first.
    std::stable_sort(device.warnings.begin(), device.warnings.end(),
                     [](const EdsWarning &a, const EdsWarning &b) { return a.line < b.line; });
    return device;
}

} // namespace

const StringTable &englishStrings()
{
    // One table shared by all callers, built on first use.
    static const StringTable strings;
    return strings;
}

QString edsWarningText(const EdsWarning &warning, const StringTable &strings)
{
    // Wraps the message the same way refuse does, so warnings and errors read alike.
    return warning.line > 0 ? strings.text(Str::EdsLine).arg(warning.line).arg(warning.message) : warning.message;
}

QString edsTypeName(quint16 dataType)
{
    static const QHash<quint16, const char *> names = {
        {0x0001, "BOOLEAN"},        {0x0002, "INTEGER8"},        {0x0003, "INTEGER16"},
        {0x0004, "INTEGER32"},      {0x0005, "UNSIGNED8"},       {0x0006, "UNSIGNED16"},
        {0x0007, "UNSIGNED32"},     {0x0008, "REAL32"},          {0x0009, "VISIBLE_STRING"},
        {0x000A, "OCTET_STRING"},   {0x000B, "UNICODE_STRING"},  {0x000C, "TIME_OF_DAY"},
        {0x000D, "TIME_DIFFERENCE"}, {0x000F, "DOMAIN"},         {0x0010, "INTEGER24"},
        {0x0011, "REAL64"},         {0x0012, "INTEGER40"},       {0x0013, "INTEGER48"},
        {0x0014, "INTEGER56"},      {0x0015, "INTEGER64"},       {0x0016, "UNSIGNED24"},
        {0x0018, "UNSIGNED40"},     {0x0019, "UNSIGNED48"},      {0x001A, "UNSIGNED56"},
        {0x001B, "UNSIGNED64"},
    };
    const auto it = names.constFind(dataType);
    // An unknown type shows as 0x and four hex digits: 0x0017 gives "0x0017".
    return it != names.constEnd() ? QString::fromLatin1(*it) : QStringLiteral("0x") + hex4(dataType);
}

int edsTypeBytes(quint16 dataType)
{
    switch (dataType) {
    case 0x0001: // BOOLEAN
    case 0x0002: // INTEGER8
    case 0x0005: // UNSIGNED8
        return 1;
    case 0x0003: // INTEGER16
    case 0x0006: // UNSIGNED16
        return 2;
    case 0x0010: // INTEGER24
    case 0x0016: // UNSIGNED24
        return 3;
    case 0x0004: // INTEGER32
    case 0x0007: // UNSIGNED32
    case 0x0008: // REAL32
        return 4;
    case 0x0012: // INTEGER40
    case 0x0018: // UNSIGNED40
        return 5;
    case 0x000C: // TIME_OF_DAY
    case 0x000D: // TIME_DIFFERENCE
    case 0x0013: // INTEGER48
    case 0x0019: // UNSIGNED48
        return 6;
    case 0x0014: // INTEGER56
    case 0x001A: // UNSIGNED56
        return 7;
    case 0x0011: // REAL64
    case 0x0015: // INTEGER64
    case 0x001B: // UNSIGNED64
        return 8;
    default: // strings, domains, structures, unknown
        return 0;
    }
}

std::optional<quint32> edsNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    qulonglong v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        // Hex after 0x or 0X, one to eight digits.
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        v = digits.toULongLong(&ok, 16);
    } else {
        if (t.size() > 11)
            return std::nullopt;
        // Without 0x, a leading 0 means octal: "010" is 8 and "08" fails. More than 11 characters
        // is refused, the longest decimal or octal text a 32-bit value needs.
        v = t.toULongLong(&ok, t.size() > 1 && t.startsWith(QLatin1Char('0')) ? 8 : 10);
    }
    // Signs and blanks are refused outright, whatever the conversion accepted.
    for (QChar c : t)
        if (c == QLatin1Char('+') || c == QLatin1Char('-') || c.isSpace())
            return std::nullopt;
    if (!ok || v > 0xFFFFFFFFull)
        return std::nullopt;
    return quint32(v);
}

std::optional<quint32> resolveEdsValue(const QString &text, std::optional<int> nodeId)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    // $NODEID may be written in any case, with the offset before or after it: "$NODEID+0x180" and
    // "0x180+$NODEID" both reduce to "0x180".
    const qsizetype at = t.indexOf(QLatin1String("$NODEID"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return edsNumber(t);
    // Without a node id, a value that depends on it has no number.
    if (!nodeId)
        return std::nullopt;
    t.remove(at, 7);
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    else if (t.endsWith(QLatin1Char('+')))
        t.chop(1);
    // A plain "$NODEID" gives the node id itself.
    const std::optional<quint32> rest = t.isEmpty() ? std::optional<quint32>(0) : edsNumber(t);
    if (!rest)
        return std::nullopt;
    return quint32(*rest + quint32(*nodeId));
}

QString shownEdsDefault(const QString &text, std::optional<int> nodeId)
{
    // Only values containing $NODEID, with a node id given, are rewritten, as unpadded upper-case
    // hex: "$NODEID+0x180" with node 5 shows "0x185"; text that does not resolve comes back
    // unchanged.
    if (!nodeId || !text.contains(QLatin1String("$NODEID"), Qt::CaseInsensitive))
        return text;
    const std::optional<quint32> v = resolveEdsValue(text, nodeId);
    return v ? QStringLiteral("0x") + QString::number(*v, 16).toUpper() : text;
}

EdsDevice parseEds(const QByteArray &text, const StringTable &strings)
{
    // A fresh Reader per call, since one read fills all its state.
    return Reader(strings).read(text);
}

EdsDevice readEdsFile(const QString &path, const StringTable &strings)
{
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EdsReadError(QStringLiteral("%1: %2").arg(name, f.errorString()).toStdString());
    if (f.size() > kEdsReadLimit)
        throw EdsReadError(
            QStringLiteral("%1: %2").arg(name, strings.text(Str::EdsTooLarge).arg(kEdsReadLimit)).toStdString());
    // Asks for one byte over the limit, so a file that grew after the size check is still refused
    // by read.
    const QByteArray text = f.read(kEdsReadLimit + 1);
    try {
        return parseEds(text, strings);
    } catch (const EdsReadError &e) {
        // Errors are thrown again with the file name in front, as "name: message".
        throw EdsReadError(QStringLiteral("%1: %2").arg(name, QString::fromStdString(e.what())).toStdString());
    }
}

} // namespace devfiles
