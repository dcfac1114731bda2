/*
 * Builds the SNMP MIB module for the gateway's agent from the SNMP access table. readList collects
 * the enabled rows of the read and write lists into MibLists, checkMibNames rejects descriptions
 * that cannot name a new object, and mibText writes a fixed header and tree with one object per
 * entry and one notification per read entry. One naming rule holds throughout: an object takes its
 * row's description, or bufferinval<k> / bufferoutval<k>, where k is its 1-based place in the
 * list. mibForTable and writeMibFile run reading, checking and building in that order, and
 * Build_MIB adds the save dialog and the prompts.
 */
#include "core/devfiles/Mib.h"
#include "core/devfiles/MibOids.h"

#include "ProductIdentity.h"
#include "core/base/AtomicFile.h"
#include "core/base/Prompter.h"
#include "core/base/ValueHelpers.h"
#include "core/base/Xml.h"
#include "core/lang/StringTable.h"
#include "core/base/FileNames.h"

#include <QFileInfo>
#include <QSet>
#include <cstring>

namespace devfiles {

namespace {

bool isEnabledRow(pugi::xml_node row)
{
    const auto enable = xml::attribute(row, attr::kEnable);
    return enable && enable->toUpper() == QLatin1String("Y");
}

void readList(pugi::xml_node list, QList<MibEntry> &entries)
{
    // number counts every Row element, enabled or not, so an entry's row is its place in the
    // file's list. If the first row is disabled and the second enabled, that entry gets row 2 but
    // is object number 1.
    int number = 0;
    for (pugi::xml_node row = list.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || std::strcmp(row.name(), elem::kRow) != 0)
            continue;
        ++number;
        if (!isEnabledRow(row))
            continue;
        // Once the list is full the loop ends, so enabled rows past kMibListCapacity never become
        // entries; leftOutRows reports them.
        if (entries.size() >= kMibListCapacity)
            return;
        const auto type = xml::attribute(row, attr::kType);
        entries.append({xml::attribute(row, attr::kDescription).value_or(QString()),
                        type && type->toUpper() == QLatin1String("INT"), number,
                        xml::attribute(row, attr::kMnemonic).value_or(QString())});
    }
}

// The module is ASCII: a character outside the printable range (possible
// only in a hand-edited table file) is written as "?" so that it cannot
// break a line or the file's character set.
QByteArray ascii(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // Each UTF-16 unit becomes one byte, so a character outside the basic plane turns into two
    // question marks.
    for (QChar c : text)
        out += (c.unicode() >= 0x20 && c.unicode() < 0x7F) ? char(c.unicode()) : '?';
    return out;
}

// Collects the module text; every line, the last one included, ends in CR LF.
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

QByteArray arc(miboid::Arc a)
{
    return QByteArray::number(a);
}

void addObjects(Lines &out, const QList<MibEntry> &entries, bool write)
{
    const QByteArray parent = write ? "bufferoutval" : "bufferinval";
    const QByteArray access = write ? "read-write" : "read-only";
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // k is the object's 1-based number in its list and also its last arc. For example, the
        // third write entry with an empty description becomes bufferoutval3 ::= { bufferoutval 3
        // }.
        const QByteArray k = number(i + 1);
        const QByteArray d = ascii(entries[i].description);
        // The name comes from the ASCII-filtered description. An empty description falls back to
        // the generated name, while DESCRIPTION stays empty.
        const QByteArray name = d.isEmpty() ? parent + k : d;
        const QByteArray syntax = entries[i].isInt ? "INTEGER" : "OCTET STRING";
        out.add(name + " OBJECT-TYPE SYNTAX " + syntax + " MAX-ACCESS " + access
                + " STATUS current DESCRIPTION \"" + d + "\" ::= { " + parent + ' ' + k + " }");
    }
}

// A notification carries no syntax or access of its own: those belong to
// the objects it would name.
void addNotifications(Lines &out, const QList<MibEntry> &entries)
{
    // Notification k goes with read object k, so the read list fixes both how many notifications
    // there are and their numbers.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray k = number(i + 1);
        out.add("trapval" + k + " NOTIFICATION-TYPE STATUS current DESCRIPTION \"" + ascii(entries[i].description)
                + "\" ::= { trapsval " + k + " }");
    }
}

void addBlocks(Lines &out, const char *group, const char *access)
{
    // Block n is named <group>blk<n> and gets arc n under its group, for n from 1 to
    // miboid::kBlockCount.
    for (miboid::Arc k = 1; k <= miboid::kBlockCount; ++k) {
        const QByteArray n = QByteArray::number(k);
        out.add(QByteArray(group) + "blk" + n + " OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS " + access
                + " STATUS current DESCRIPTION \"data block n." + n + "\" ::= { " + group + ' ' + n + " }");
    }
}

// The names the module defines whatever the table holds.
const char *const kFixedNames[] = {
    "identity",     "varnholt",     "gateway",      "application",  "data",         "hellostring",
    "countin",      "countout",     "bufferin",     "bufferinblk1", "bufferinblk2", "bufferinblk3",
    "bufferinblk4", "bufferinblk5", "bufferinblk6", "bufferinblk7", "bufferinblk8", "bufferinval",
    "bufferout",    "bufferoutblk1", "bufferoutblk2", "bufferoutblk3", "bufferoutblk4", "bufferoutblk5",
    "bufferoutblk6", "bufferoutblk7", "bufferoutblk8", "bufferoutval", "traps", "trapsval",
    "enterprises"};

// The SNMP editor's rule for a description, with the SMI's length limit.
bool isMibName(const QString &text)
{
    // A name is accepted when it has at most 64 characters and Check_Alnum_Name(text, 1) returns
    // false. checkMibNames skips empty descriptions before calling this, so no empty text reaches
    // it.
    return text.size() <= 64 && !Check_Alnum_Name(text, 1);
}

} // namespace

QStringList mibFixedNames()
{
    QStringList names;
    for (const char *name : kFixedNames)
        names.append(QLatin1StringView(name));
    return names;
}

QString mibObjectName(const QString &description, int k, bool write)
{
    // Same rule as addObjects but without the ASCII pass: the description as it stands, otherwise
    // the generated name.
    if (!description.isEmpty())
        return description;
    return (write ? QStringLiteral("bufferoutval") : QStringLiteral("bufferinval")) + QString::number(k);
}

QString mibNotificationName(int k)
{
    return QStringLiteral("trapval") + QString::number(k);
}

namespace {

MibLists mibListsOf(const pugi::xml_document &doc)
{
    MibLists lists;
    const pugi::xml_node root = xml::root(doc);
    readList(xml::child(root, elem::kSnmpTrapRead), lists.read);
    readList(xml::child(root, elem::kSnmpTrapWrite), lists.write);
    return lists;
}

} // namespace

MibLists Read_MIB_Lists(const QString &snmpTrapPath)
{
    pugi::xml_document doc;
    // A missing file gives empty lists; a parse failure in loadIfPresent is not caught here and
    // reaches the caller.
    if (!xml::loadIfPresent(doc, snmpTrapPath))
        return {};
    return mibListsOf(doc);
}

MibLists mibListsFromBytes(const std::optional<QByteArray> &snmpTrapFile)
{
    pugi::xml_document doc;
    if (!xml::parseIfPresent(doc, snmpTrapFile, QLatin1StringView(projectfile::kSnmpTrap)))
        return {};
    return mibListsOf(doc);
}

QByteArray mibText(const MibLists &lists)
{
    Lines out;
    out.add("GATEWAY DEFINITIONS ::= BEGIN");
    out.add("IMPORTS");
    out.add("       MODULE-IDENTITY,OBJECT-TYPE,NOTIFICATION-TYPE");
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
    out.add("    ::= { varnholt " + arc(miboid::kIdentity) + " }");
    out.add("varnholt          OBJECT IDENTIFIER ::= { enterprises " + arc(miboid::kEnterprise)
            + " }");
    out.add("gateway OBJECT IDENTIFIER::= { varnholt " + arc(miboid::kGateway) + " }");
    out.add("application OBJECT IDENTIFIER::= { gateway " + arc(miboid::kApplication) + " }");
    out.add("data OBJECT IDENTIFIER::= { application " + arc(miboid::kData) + " }");
    out.add("hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  STATUS current  DESCRIPTION \"\" "
            "::= { data " + arc(miboid::kHelloString) + "}");
    out.add("countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  STATUS current  DESCRIPTION \"\" "
            "::= { data " + arc(miboid::kCountIn) + "}");
    out.add("countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write STATUS current  DESCRIPTION \"\" "
            "::= { data " + arc(miboid::kCountOut) + "}");
    out.add("bufferin OBJECT IDENTIFIER::= { data " + arc(miboid::kBufferIn) + " }");
    addBlocks(out, "bufferin", "read-only");
    out.add(" bufferinval OBJECT IDENTIFIER::= { bufferin " + arc(miboid::kValues) + " }");
    // Read entries go under bufferinval, after that node is defined; the same read list feeds the
    // notifications further down.
    addObjects(out, lists.read, false);
    out.add("bufferout OBJECT IDENTIFIER::= { data " + arc(miboid::kBufferOut) + " }");
    addBlocks(out, "bufferout", "read-write");
    out.add(" bufferoutval OBJECT IDENTIFIER::= { bufferout " + arc(miboid::kValues) + " }");
    addObjects(out, lists.write, true);
    out.add("traps OBJECT IDENTIFIER::= { application " + arc(miboid::kTraps) + " }");
    out.add(" trapsval OBJECT IDENTIFIER::= { traps " + arc(miboid::kTrapsVal) + " }");
    addNotifications(out, lists.read);
    out.add("END");
    return out.text();
}

bool Write_MIB(const QString &path, const MibLists &lists, QString *error)
{
    // No name check runs here; writeMibFile is the path that checks the names before writing.
    return writeFileAtomically(path, mibText(lists), error, OutputPath::UserChosen);
}

void checkMibNames(const MibLists &lists, const QString &fileName)
{
    // Before any description is looked at, taken holds every name the module defines on its own:
    // the fixed names, the generated names of entries without a description, and trapval1 to
    // trapvalN for the N read entries.
    QSet<QString> taken;
    for (const char *name : kFixedNames)
        taken.insert(QLatin1String(name));
    const auto generated = [&](const QList<MibEntry> &entries, const char *prefix) {
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries[i].description.isEmpty())
                taken.insert(QLatin1String(prefix) + QString::number(i + 1));
    };
    // All generated names are collected first, so a description that matches a later entry's
    // generated name is caught too. If read entry 5 has no description, the description
    // bufferinval5 on read entry 2 is rejected.
    generated(lists.read, "bufferinval");
    generated(lists.write, "bufferoutval");
    for (qsizetype i = 0; i < lists.read.size(); ++i)
        taken.insert(QStringLiteral("trapval") + QString::number(i + 1));

    const auto check = [&](const QList<MibEntry> &entries, const char *listName) {
        for (const MibEntry &e : entries) {
            const QString &d = e.description;
            if (d.isEmpty())
                continue;
            const QString where = QStringLiteral("%1: %2 row %3: the description \"%4\" ")
                                      .arg(fileName, QLatin1String(listName))
                                      .arg(e.row)
                                      .arg(d);
            if (!isMibName(d))
                throw MibInputError((where + QStringLiteral("is not a MIB object name (a lower-case letter, then "
                                                            "letters and digits, at most 64)"))
                                        .toStdString());
            if (taken.contains(d))
                throw MibInputError((where + QStringLiteral("names an object the MIB already has")).toStdString());
            // Each accepted description is reserved, so a second row with the same description, in
            // either list, is rejected. Read rows are checked before write rows, so a clash across
            // the lists names the write row.
            taken.insert(d);
        }
    };
    check(lists.read, elem::kSnmpTrapRead);
    check(lists.write, elem::kSnmpTrapWrite);
}

QByteArray mibForTable(const QString &snmpTrapPath)
{
    // Read, check, then build: a table that fails either of the first two steps yields no text.
    const MibLists lists = Read_MIB_Lists(snmpTrapPath);
    checkMibNames(lists, QFileInfo(snmpTrapPath).fileName());
    return mibText(lists);
}

bool writeMibFile(const QString &snmpTrapPath, const QString &path, QString *error)
{
    QByteArray text;
    try {
        // The text is complete before the file is touched, so an exception from reading or
        // checking leaves the target as it was; what() becomes the error.
        text = mibForTable(snmpTrapPath);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    return writeFileAtomically(path, text, error, OutputPath::UserChosen);
}

bool Build_MIB(const QString &snmpTrapPath, const StringTable &strings, Prompter &prompter,
               const std::function<QString()> &chooseFile)
{
    const QString path = chooseFile();
    // An empty path means the user cancelled the dialog; nothing is written and nothing is shown.
    if (path.isEmpty())
        return false;
    // An existing file is replaced only on a Yes; a No returns false without an error message.
    if (QFileInfo::exists(path) && !prompter.askYesNo(strings.text(Str::OverwriteFileQuestion)))
        return false;
    QString error;
    if (!writeMibFile(snmpTrapPath, path, &error)) {
        prompter.error(error);
        return false;
    }
    return true;
}

} // namespace devfiles
