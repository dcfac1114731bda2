#include "core/devfiles/Mib.h"

#include "ProductIdentity.h"
#include "core/base/AtomicFile.h"
#include "core/base/Prompter.h"
#include "core/base/Xml.h"
#include "core/lang/StringTable.h"

#include <QFileInfo>
#include <cstring>

namespace devfiles {

namespace {

constexpr int kOverwriteQuestion = 1103;

bool isEnabledRow(pugi::xml_node row)
{
    const auto enable = xml::attribute(row, "Enable");
    return enable && enable->toUpper() == QLatin1String("Y");
}

void readList(pugi::xml_node list, QList<MibEntry> &entries)
{
    for (pugi::xml_node row = list.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || std::strcmp(row.name(), "row") != 0)
            continue;
        if (!isEnabledRow(row))
            continue;
        if (entries.size() >= kMibListCapacity)
            return;
        const auto type = xml::attribute(row, "Type");
        entries.append({xml::attribute(row, "Description").value_or(QString()),
                        type && type->toUpper() == QLatin1String("INT")});
    }
}

// The module is ASCII: a character outside the printable range (possible
// only in a hand-edited table file) is written as "?" so that it cannot
// break a line or the file's character set.
QByteArray ascii(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out += (c.unicode() >= 0x20 && c.unicode() < 0x7F) ? char(c.unicode()) : '?';
    return out;
}

class Lines
{
public:
    void add(const QByteArray &line)
    {
        m_text += line;
        m_text += "\r\n";
    }
    QByteArray text() const { return m_text; }

private:
    QByteArray m_text;
};

QByteArray number(qsizetype k)
{
    return QByteArray::number(qlonglong(k));
}

void addObjects(Lines &out, const QList<MibEntry> &entries, bool write)
{
    const QByteArray parent = write ? "bufferoutval" : "bufferinval";
    const QByteArray access = write ? "read-write" : "read-only";
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray k = number(i + 1);
        const QByteArray d = ascii(entries[i].description);
        const QByteArray name = d.isEmpty() ? parent + k : d;
        const QByteArray syntax = entries[i].isInt ? "INTEGER" : "OCTET STRING";
        out.add(name + " OBJECT-TYPE SYNTAX " + syntax + " MAX-ACCESS " + access
                + " STATUS current DESCRIPTION \"" + d + "\" ::= { " + parent + ' ' + k + " }");
    }
}

void addNotifications(Lines &out, const QList<MibEntry> &entries)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray k = number(i + 1);
        const QByteArray syntax = entries[i].isInt ? "INTEGER" : "OCTET STRING";
        out.add("trapval" + k + " NOTIFICATION-TYPE SYNTAX " + syntax
                + " MAX-ACCESS read-only STATUS current DESCRIPTION \"" + ascii(entries[i].description)
                + "\" ::= { trapsval " + k + " }");
    }
}

void addBlocks(Lines &out, const char *group, const char *access)
{
    for (int k = 1; k <= 8; ++k) {
        const QByteArray n = QByteArray::number(k);
        out.add(QByteArray(group) + "blk" + n + " OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS " + access
                + " STATUS current DESCRIPTION \"data block n." + n + "\" ::= { " + group + ' ' + n + " }");
    }
}

} // namespace

QStringList mibFixedNames()
{
    QStringList names = {QStringLiteral("enterprises"), QStringLiteral("identity"),  QStringLiteral("varnholt"),
                         QStringLiteral("gateway"),     QStringLiteral("application"), QStringLiteral("data"),
                         QStringLiteral("hellostring"), QStringLiteral("countin"),   QStringLiteral("countout"),
                         QStringLiteral("bufferin"),    QStringLiteral("bufferinval"), QStringLiteral("bufferout"),
                         QStringLiteral("bufferoutval"), QStringLiteral("traps"),    QStringLiteral("trapsval")};
    for (const char *group : {"bufferin", "bufferout"})
        for (int k = 1; k <= 8; ++k)
            names.append(QString::fromLatin1(group) + QStringLiteral("blk") + QString::number(k));
    return names;
}

QString mibObjectName(const QString &description, int k, bool write)
{
    if (!description.isEmpty())
        return description;
    return (write ? QStringLiteral("bufferoutval") : QStringLiteral("bufferinval")) + QString::number(k);
}

QString mibNotificationName(int k)
{
    return QStringLiteral("trapval") + QString::number(k);
}

MibLists Read_MIB_Lists(const QString &snmpTrapPath)
{
    MibLists lists;
    if (!QFileInfo(snmpTrapPath).isFile())
        return lists;
    pugi::xml_document doc;
    xml::load(doc, snmpTrapPath);
    const pugi::xml_node root = xml::root(doc);
    readList(xml::child(root, "SNMP_Trap_Read"), lists.read);
    readList(xml::child(root, "SNMP_Trap_Write"), lists.write);
    return lists;
}

QByteArray mibText(const MibLists &lists)
{
    Lines out;
    out.add("GATEWAY DEFINITIONS ::= BEGIN");
    out.add("IMPORTS");
    out.add("       MODULE-IDENTITY,OBJECT-TYPE");
    out.add("         FROM SNMPv2-SMI");
    out.add("         DisplayString, TimeStamp");
    out.add("         FROM SNMPv2-TC");
    out.add("         enterprises");
    out.add("         FROM RFC1155-SMI;");
    out.add("");
    out.add("identity MODULE-IDENTITY");
    out.add("    LAST-UPDATED \"201701310000Z\"");
    out.add("    ORGANIZATION \"" + QByteArray(product::kMibOrganization) + '"');
    out.add("    CONTACT-INFO");
    out.add("\t \"" + QByteArray(product::kMibContactLines[0]));
    out.add("    " + QByteArray(product::kMibContactLines[1]));
    out.add("    " + QByteArray(product::kMibContactLines[2]));
    out.add("    " + QByteArray(product::kMibContactLines[3]) + '"');
    out.add("    DESCRIPTION");
    out.add("\t\"MIB objects for agent module \"");
    out.add("    REVISION     \"201701310000Z\"");
    out.add("    DESCRIPTION");
    out.add("\t\"Corrected notification \"");
    out.add("    REVISION     \"200202060000Z\"");
    out.add("    DESCRIPTION");
    out.add("\t\"First draft\"");
    out.add("    ::= { varnholt 2 }");
    out.add("varnholt          OBJECT IDENTIFIER ::= { enterprises " + QByteArray::number(product::kMibEnterpriseNumber)
            + " }");
    out.add("gateway OBJECT IDENTIFIER::= { varnholt 1 }");
    out.add("application OBJECT IDENTIFIER::= { gateway 1 }");
    out.add("data OBJECT IDENTIFIER::= { application 1 }");
    out.add("hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  STATUS current  DESCRIPTION \"\" "
            "::= { data 1}");
    out.add("countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  STATUS current  DESCRIPTION \"\" "
            "::= { data 2}");
    out.add("countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write STATUS current  DESCRIPTION \"\" "
            "::= { data 3}");
    out.add("bufferin OBJECT IDENTIFIER::= { data 4 }");
    addBlocks(out, "bufferin", "read-only");
    out.add(" bufferinval OBJECT IDENTIFIER::= { bufferin 9 }");
    addObjects(out, lists.read, false);
    out.add("bufferout OBJECT IDENTIFIER::= { data 5 }");
    addBlocks(out, "bufferout", "read-write");
    out.add(" bufferoutval OBJECT IDENTIFIER::= { bufferout 9 }");
    addObjects(out, lists.write, true);
    out.add("traps OBJECT IDENTIFIER::= { application 2 }");
    out.add(" trapsval OBJECT IDENTIFIER::= { traps 1 }");
    addNotifications(out, lists.read);
    out.add("END");
    return out.text();
}

bool Write_MIB(const QString &path, const MibLists &lists, QString *error)
{
    return writeFileAtomically(path, mibText(lists), error);
}

bool writeMibFile(const QString &snmpTrapPath, const QString &path, QString *error)
{
    MibLists lists;
    try {
        lists = Read_MIB_Lists(snmpTrapPath);
    } catch (const XmlError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return Write_MIB(path, lists, error);
}

bool Build_MIB(const QString &snmpTrapPath, const StringTable &strings, Prompter &prompter,
               const std::function<QString()> &chooseFile)
{
    const QString path = chooseFile();
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path) && !prompter.askYesNo(strings.text(kOverwriteQuestion)))
        return false;
    QString error;
    if (!writeMibFile(snmpTrapPath, path, &error)) {
        prompter.error(error);
        return false;
    }
    return true;
}

} // namespace devfiles
