/*
 * Moves the settings between the XML file and a Workspace. Reading always starts from defaults,
 * loads the document through a loader (from a file or from bytes), then copies each value, each
 * one falling back to its default on its own. build() writes the same group and element names that
 * readDocument() reads, and save() writes them atomically. keepBadCopy() renames an unreadable
 * file aside before a save would overwrite it.
 */
#include "core/project/SettingsFile.h"

#include "core/project/Workspace.h"
#include "core/base/AtomicFile.h"
#include "core/base/Paths.h"
#include "core/base/Xml.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace settings {

namespace {

std::optional<QString> valueAt(pugi::xml_node root, const char *group, const char *name)
{
    return xml::childText(xml::child(root, group), name);
}

bool flagAt(pugi::xml_node root, const char *name)
{
    const std::optional<QString> v = valueAt(root, "lastinternet", name);
    // Only the exact text "1" counts as on; "true", " 1" or a missing element all read as false.
    return v && *v == QLatin1String("1");
}

void resetToDefaults(Workspace &ws)
{
    // These values mirror the member initialisers in Workspace, so a failed read leaves the same
    // state as a fresh workspace.
    ws.projectName.clear();
    ws.lastIpAddress = QString::fromLatin1(kDefaultIpAddress);
    ws.languageName = QStringLiteral("English");
    ws.internetEnabled = false;
    ws.updateCheckEnabled = false;
    ws.enterJumpsToNextField = false;
    ws.autoSizeColumnsOnDoubleClick = false;
    ws.trySnmpAddress = simlink::defaultSnmpAddress();
    ws.tryCanBus = QString(simlink::kDefaultCanBus);
}

void readDocument(Workspace &ws, const pugi::xml_document &doc)
{
    const pugi::xml_node root = xml::root(doc);

    // A name from the file is used only when it names one entry directly
    // inside PROJECTS (LANGUAGE); anything else falls back to the default.
    const QString project = valueAt(root, "lastproj", "projectname").value_or(QString());
    ws.projectName = isSingleNameComponent(project) ? project : QString();
    // The address is taken as it stands, without any check of its form.
    ws.lastIpAddress = valueAt(root, "lastipadd", "ipaddress").value_or(QString::fromLatin1(kDefaultIpAddress));
    const QString language = valueAt(root, "lastlang", "language").value_or(QStringLiteral("English"));
    // The language gets the same single-name check as the project, falling back to English.
    ws.languageName = isSingleNameComponent(language) ? language : QStringLiteral("English");
    ws.internetEnabled = flagAt(root, "enable_internet");
    ws.updateCheckEnabled = flagAt(root, "enable_update");
    ws.enterJumpsToNextField = flagAt(root, "enable_jump_field_tables");
    ws.autoSizeColumnsOnDoubleClick = flagAt(root, "Double_Click_Auto_Size");
    // An empty text is no address: the default holds.
    const QString snmp = valueAt(root, "lasttry", "snmpaddress").value_or(QString());
    ws.trySnmpAddress = snmp.isEmpty() ? simlink::defaultSnmpAddress() : snmp;
    const QString can = valueAt(root, "lasttry", "canbus").value_or(QString());
    ws.tryCanBus = can.isEmpty() ? QString(simlink::kDefaultCanBus) : can;
}

// Defaults first; then the values of the document `load` fills, unless it
// throws XmlError.
template<typename Load>
bool readWith(Workspace &ws, QString *problem, Load load)
{
    // Resetting first means a failed load leaves defaults, not values left over from an earlier
    // read.
    resetToDefaults(ws);
    pugi::xml_document doc;
    try {
        load(doc);
    } catch (const XmlError &e) {
        if (problem)
            *problem = e.message();
        return false;
    }
    // Reached only after a successful load, so a half-read document never reaches the workspace.
    readDocument(ws, doc);
    return true;
}

} // namespace

bool read(Workspace &ws, const QString &path, QString *problem)
{
    // The lambda captures `path` by reference, which holds because readWith calls it before
    // returning.
    return readWith(ws, problem, [&path](pugi::xml_document &doc) { xml::load(doc, path); });
}

bool readBytes(Workspace &ws, const QByteArray &bytes, const QString &fileName, QString *problem)
{
    return readWith(ws, problem, [&](pugi::xml_document &doc) { xml::parse(doc, bytes, fileName); });
}

QByteArray build(const Workspace &ws)
{
    // Writes "1" and "0", the form flagAt() reads back, so flags survive a round trip.
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    pugi::xml_document doc;
    pugi::xml_node root = xml::startDocument(doc, "Conf_Settings", false);
    xml::appendTextElement(root.append_child("lastproj"), "projectname", ws.projectName);
    xml::appendTextElement(root.append_child("lastipadd"), "ipaddress", ws.lastIpAddress);
    xml::appendTextElement(root.append_child("lastlang"), "language", ws.languageName);
    pugi::xml_node internet = root.append_child("lastinternet");
    xml::appendTextElement(internet, "enable_internet", flag(ws.internetEnabled));
    xml::appendTextElement(internet, "enable_update", flag(ws.updateCheckEnabled));
    xml::appendTextElement(internet, "enable_jump_field_tables", flag(ws.enterJumpsToNextField));
    xml::appendTextElement(internet, "Double_Click_Auto_Size", flag(ws.autoSizeColumnsOnDoubleClick));
    // The Try window's addresses only when changed: a file of someone who
    // never changed them keeps the layout it always had.
    if (ws.trySnmpAddress != simlink::defaultSnmpAddress() || ws.tryCanBus != simlink::kDefaultCanBus) {
        pugi::xml_node tryGroup = root.append_child("lasttry");
        xml::appendTextElement(tryGroup, "snmpaddress", ws.trySnmpAddress);
        xml::appendTextElement(tryGroup, "canbus", ws.tryCanBus);
    }
    return xml::serialize(doc);
}

QString badCopyPath(const QString &path)
{
    // For example, /p/Tessel.xml is kept as /p/Tessel.xml.bad.
    return path + QStringLiteral(".bad");
}

bool keepBadCopy(const QString &path, QString *error)
{
    // rename() moves the entry itself, whatever it is; nothing is read or
    // followed.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(badCopyPath(path)).constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("%1: cannot be renamed to %2 (%3)")
                     .arg(path, badCopyPath(path), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool save(const Workspace &ws, QString *error)
{
    // settingsPath() is built from programFolder, so setProgramFolder() must have run before a
    // save.
    return writeFileAtomically(ws.settingsPath(), build(ws), error);
}

} // namespace settings
