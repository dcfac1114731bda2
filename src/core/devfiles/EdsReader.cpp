#include "core/devfiles/EdsReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

namespace devfiles {

namespace {

struct Entry
{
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

[[noreturn]] void fail(int line, const QString &what)
{
    throw EdsReadError((line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(what) : what).toStdString());
}

QString shown(const QString &text)
{
    return text.size() > 40 ? text.left(40) + QStringLiteral("...") : text;
}

// The sections by upper-cased name, and for each object index the sections
// of its sub-objects by sub-index.
struct Ini
{
    QHash<QString, Section> sections;
    QHash<quint16, QMap<int, const Section *>> subSections;

    const Section *find(const QString &upperName) const
    {
        const auto it = sections.constFind(upperName);
        return it == sections.constEnd() ? nullptr : &*it;
    }
};

void addKey(Section &section, const QString &line, int lineNumber)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString key = line.left(eq).trimmed().toLower();
    if (eq < 0 || key.isEmpty())
        fail(lineNumber, QStringLiteral("\"%1\" is neither a section, a key nor a comment").arg(shown(line)));
    if (section.keys.contains(key))
        fail(lineNumber, QStringLiteral("%1 stands twice in [%2]").arg(line.left(eq).trimmed(), section.name));
    section.keys.insert(key, Entry{line.mid(eq + 1).trimmed(), lineNumber});
}

Ini parseIni(const QByteArray &text)
{
    if (text.size() > kEdsReadLimit)
        fail(0, QStringLiteral("the file is larger than %1 bytes").arg(kEdsReadLimit));
    Ini ini;
    const QStringList lines = QString::fromLatin1(text).split(QLatin1Char('\n'));
    Section *current = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const QString name = line.endsWith(QLatin1Char(']')) ? line.mid(1, line.size() - 2).trimmed() : QString();
            if (name.isEmpty())
                fail(number, QStringLiteral("\"%1\" is not a section header").arg(shown(line)));
            const QString upper = name.toUpper();
            if (const Section *before = ini.find(upper))
                fail(number, QStringLiteral("section [%1] stands twice (first at line %2)").arg(name).arg(before->line));
            current = &ini.sections.insert(upper, Section{name, number, {}}).value();
            continue;
        }
        if (!current)
            fail(number, QStringLiteral("\"%1\" stands before the first section").arg(shown(line)));
        addKey(*current, line, number);
    }
    static const QRegularExpression subHeader(QStringLiteral("^([0-9A-F]{4})SUB([0-9A-F]{1,2})$"));
    for (const Section &s : std::as_const(ini.sections)) {
        const QRegularExpressionMatch m = subHeader.match(s.name.toUpper());
        if (m.hasMatch())
            ini.subSections[quint16(m.captured(1).toUInt(nullptr, 16))].insert(m.captured(2).toInt(nullptr, 16), &s);
    }
    return ini;
}

QString hex4(quint32 v)
{
    return QString::number(v, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// A number key of a section: nothing when absent, an error when broken or
// above `max`.
std::optional<quint32> numberKey(const Section &s, const char *key, quint32 max)
{
    const Entry *e = s.find(key);
    if (!e)
        return std::nullopt;
    const std::optional<quint32> v = edsNumber(e->value);
    if (!v || *v > max)
        fail(e->line, QStringLiteral("%1 \"%2\" in [%3] is not a number from 0 to %4")
                          .arg(QLatin1String(key), shown(e->value), s.name)
                          .arg(max));
    return v;
}

quint32 requiredNumber(const Section &s, const char *key, quint32 max)
{
    const std::optional<quint32> v = numberKey(s, key, max);
    if (!v)
        fail(s.line, QStringLiteral("[%1] has no %2").arg(s.name, QLatin1String(key)));
    return *v;
}

QString accessOf(const Section &s)
{
    const Entry *e = s.find("AccessType");
    if (!e)
        fail(s.line, QStringLiteral("[%1] has no AccessType").arg(s.name));
    const QString access = e->value.toLower();
    static const QStringList known = {QStringLiteral("ro"),  QStringLiteral("wo"),  QStringLiteral("rw"),
                                      QStringLiteral("rwr"), QStringLiteral("rww"), QStringLiteral("const")};
    if (!known.contains(access))
        fail(e->line, QStringLiteral("AccessType \"%1\" in [%2] is not ro, wo, rw, rwr, rww or const")
                          .arg(shown(e->value), s.name));
    return access;
}

// The type, access and mapping of `s`; the name and default are set by the
// caller when they come from elsewhere.
EdsVariable variableFrom(const Section &s, quint16 index, quint8 sub, quint16 defaultType)
{
    EdsVariable v;
    v.index = index;
    v.sub = sub;
    const Entry *name = s.find("ParameterName");
    v.name = name ? name->value : QString();
    const std::optional<quint32> type = numberKey(s, "DataType", 0xFFFF);
    if (!type && defaultType == 0)
        fail(s.line, QStringLiteral("[%1] has no DataType").arg(s.name));
    v.dataType = quint16(type.value_or(defaultType));
    v.bytes = edsTypeBytes(v.dataType);
    v.access = accessOf(s);
    v.pdoMappable = numberKey(s, "PDOMapping", 1).value_or(0) == 1;
    const Entry *value = s.find("DefaultValue");
    v.defaultValue = value ? value->value : QString();
    return v;
}

// A record or array with CompactSubObj: the sub-objects 1 to n share the
// object's type and access; names and defaults may come from [XName] and
// [XValue].
void addCompact(const Ini &ini, const Section &s, quint16 index, quint32 count, QList<EdsVariable> &out)
{
    EdsVariable sub0;
    sub0.index = index;
    sub0.name = QStringLiteral("Number of Entries");
    sub0.dataType = 0x0005;
    sub0.bytes = 1;
    sub0.access = QStringLiteral("ro");
    sub0.defaultValue = QString::number(count);
    sub0.inRecord = true;
    out.append(sub0);
    const Section *names = ini.find(hex4(index) + QStringLiteral("NAME"));
    const Section *values = ini.find(hex4(index) + QStringLiteral("VALUE"));
    const EdsVariable shared = variableFrom(s, index, 0, 0);
    for (quint32 k = 1; k <= count; ++k) {
        EdsVariable v = shared;
        v.sub = quint8(k);
        v.inRecord = true;
        const QString key = QString::number(k);
        const auto it = names ? names->keys.constFind(key) : QHash<QString, Entry>::const_iterator();
        v.name = names && it != names->keys.constEnd() ? it->value : QStringLiteral("%1 %2").arg(shared.name).arg(k);
        if (values) {
            const auto vt = values->keys.constFind(key);
            if (vt != values->keys.constEnd())
                v.defaultValue = vt->value;
        }
        out.append(v);
    }
}

void addRecord(const Ini &ini, const Section &s, quint16 index, QList<EdsVariable> &out)
{
    if (const std::optional<quint32> compact = numberKey(s, "CompactSubObj", 0xFE); compact && *compact > 0) {
        addCompact(ini, s, index, *compact, out);
        return;
    }
    const quint32 subNumber = requiredNumber(s, "SubNumber", 0xFF);
    const QMap<int, const Section *> subs = ini.subSections.value(index);
    if (quint32(subs.size()) != subNumber)
        fail(s.find("SubNumber")->line,
             QStringLiteral("[%1] has SubNumber %2 but %3 sub-object sections").arg(s.name).arg(subNumber).arg(subs.size()));
    for (auto it = subs.constBegin(); it != subs.constEnd(); ++it) {
        EdsVariable v = variableFrom(**it, index, quint8(it.key()), 0);
        v.inRecord = true;
        out.append(v);
    }
}

void addObject(const Ini &ini, quint16 index, int listLine, const QString &listName, QList<EdsVariable> &out)
{
    const Section *s = ini.find(hex4(index));
    if (!s)
        fail(listLine, QStringLiteral("[%1] lists object 0x%2, which has no section [%2]").arg(listName, hex4(index)));
    const quint32 objectType = numberKey(*s, "ObjectType", 0xFF).value_or(7);
    switch (objectType) {
    case 0x2: // DOMAIN
    case 0x5: // DEFTYPE
    case 0x7: // VAR
        out.append(variableFrom(*s, index, 0, objectType == 0x2 ? 0x000F : 0));
        return;
    case 0x6: // DEFSTRUCT
    case 0x8: // ARRAY
    case 0x9: // RECORD
        addRecord(ini, *s, index, out);
        return;
    default:
        fail(s->find("ObjectType")->line,
             QStringLiteral("ObjectType 0x%1 in [%2] is not known").arg(QString::number(objectType, 16), s->name));
    }
}

} // namespace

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
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        v = digits.toULongLong(&ok, 16);
    } else {
        if (t.size() > 11)
            return std::nullopt;
        v = t.toULongLong(&ok, t.size() > 1 && t.startsWith(QLatin1Char('0')) ? 8 : 10);
    }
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
    const qsizetype at = t.indexOf(QLatin1String("$NODEID"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return edsNumber(t);
    if (!nodeId)
        return std::nullopt;
    t.remove(at, 7);
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    else if (t.endsWith(QLatin1Char('+')))
        t.chop(1);
    const std::optional<quint32> rest = t.isEmpty() ? std::optional<quint32>(0) : edsNumber(t);
    if (!rest)
        return std::nullopt;
    return quint32(*rest + quint32(*nodeId));
}

QString shownEdsDefault(const QString &text, std::optional<int> nodeId)
{
    if (!nodeId || !text.contains(QLatin1String("$NODEID"), Qt::CaseInsensitive))
        return text;
    const std::optional<quint32> v = resolveEdsValue(text, nodeId);
    return v ? QStringLiteral("0x") + QString::number(*v, 16).toUpper() : text;
}

EdsDevice parseEds(const QByteArray &text)
{
    const Ini ini = parseIni(text);
    EdsDevice device;
    if (const Section *info = ini.find(QStringLiteral("DEVICEINFO")))
        if (const Entry *name = info->find("ProductName"))
            device.productName = name->value;

    QList<quint16> seen;
    bool anyList = false;
    for (const char *listName : {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"}) {
        const Section *list = ini.find(QString::fromLatin1(listName).toUpper());
        if (!list)
            continue;
        anyList = true;
        const quint32 count = requiredNumber(*list, "SupportedObjects", 0xFFFF);
        for (quint32 k = 1; k <= count; ++k) {
            const auto it = list->keys.constFind(QString::number(k));
            if (it == list->keys.constEnd())
                fail(list->line, QStringLiteral("[%1] has SupportedObjects=%2 but no entry %3").arg(list->name).arg(count).arg(k));
            const std::optional<quint32> index = edsNumber(it->value);
            if (!index || *index > 0xFFFF || *index == 0)
                fail(it->line, QStringLiteral("\"%1\" in [%2] is not an object index").arg(shown(it->value), list->name));
            if (seen.contains(quint16(*index)))
                continue;
            seen.append(quint16(*index));
            addObject(ini, quint16(*index), it->line, list->name, device.variables);
        }
    }
    if (!anyList)
        fail(0, QStringLiteral("no object list: [MandatoryObjects], [OptionalObjects] or [ManufacturerObjects]"));
    return device;
}

EdsDevice readEdsFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EdsReadError(QStringLiteral("%1: %2").arg(name, f.errorString()).toStdString());
    if (f.size() > kEdsReadLimit)
        throw EdsReadError(
            QStringLiteral("%1: the file is larger than %2 bytes").arg(name).arg(kEdsReadLimit).toStdString());
    const QByteArray text = f.read(kEdsReadLimit + 1);
    try {
        return parseEds(text);
    } catch (const EdsReadError &e) {
        throw EdsReadError(QStringLiteral("%1: %2").arg(name, QString::fromStdString(e.what())).toStdString());
    }
}

} // namespace devfiles
