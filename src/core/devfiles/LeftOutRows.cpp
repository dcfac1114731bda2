/*
 * Finds the table rows that the MIB and EDS writers drop because a list is full, reading the SNMP
 * access table and the PDO table either from the project folder or from bytes already in memory.
 * Both entry points parse what they can and hand rowsOf only the documents that loaded. rowsOf
 * walks the SNMP read and write lists, then the receive and transmit PDO lists, so rows come out
 * in file and list order. snmpList counts rows the way readList in Mib.cpp does, so the rows it
 * reports are exactly the ones that readList stops before.
 */
#include "core/devfiles/LeftOutRows.h"

#include "core/base/Paths.h"
#include "core/base/Xml.h"
#include "core/devfiles/Eds.h"
#include "core/devfiles/Mib.h"
#include "core/base/FileNames.h"

#include <QFileInfo>
#include <cstring>

namespace devfiles {

namespace {

// A file that is missing or cannot be read adds no rows here: its own
// reader reports it.
bool loadIfReadable(pugi::xml_document &doc, const QString &path)
{
    // A table that is not well-formed is dropped here, while Read_MIB_Lists lets its XmlError
    // through; the file's own check reports it.
    try {
        return xml::loadIfPresent(doc, path);
    } catch (const XmlError &) {
        return false;
    }
}

void snmpList(QList<LeftOutRow> &out, pugi::xml_node root, const char *listName)
{
    // position counts every Row element, enabled or not, and gives the 1-based row. enabled counts
    // only rows whose Enable is Y, as readList does, so the first enabled row past
    // kMibListCapacity is the first one reported, however many disabled rows come before it.
    int position = 0;
    int enabled = 0;
    for (pugi::xml_node row = xml::child(root, listName).first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || std::strcmp(row.name(), elem::kRow) != 0)
            continue;
        ++position;
        const auto enable = xml::attribute(row, attr::kEnable);
        if (!enable || enable->toUpper() != QLatin1String("Y"))
            continue;
        if (++enabled > kMibListCapacity)
            out.append({QLatin1StringView(projectfile::kSnmpTrap), QLatin1String(listName), position,
                        QStringLiteral("left out of the MIB (a list holds at most %1 enabled objects)")
                            .arg(kMibListCapacity)});
    }
}

void pdoList(QList<LeftOutRow> &out, pugi::xml_node root, const char *listName)
{
    int position = 0;
    // Unlike the SNMP lists, every element child counts here, whatever its name, and no Enable
    // attribute is read: each element past kPdoListCapacity is reported.
    for (pugi::xml_node row = xml::child(root, listName).first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element)
            continue;
        if (++position > kPdoListCapacity)
            out.append({QLatin1StringView(projectfile::kPdo), QLatin1String(listName), position,
                        QStringLiteral("left out of the EDS (at most %1 PDOs per direction)").arg(kPdoListCapacity)});
    }
}

bool parseIfReadable(pugi::xml_document &doc, const std::optional<QByteArray> &file, const char *name)
{
    try {
        return xml::parseIfPresent(doc, file, QLatin1StringView(name));
    } catch (const XmlError &) {
        return false;
    }
}

QList<LeftOutRow> rowsOf(const pugi::xml_document *snmp, const pugi::xml_document *pdo)
{
    QList<LeftOutRow> out;
    if (snmp) {
        snmpList(out, xml::root(*snmp), elem::kSnmpTrapRead);
        snmpList(out, xml::root(*snmp), elem::kSnmpTrapWrite);
    }
    if (pdo) {
        pdoList(out, xml::root(*pdo), elem::kReceivePdo);
        pdoList(out, xml::root(*pdo), elem::kTransmitPdo);
    }
    return out;
}

} // namespace

QList<LeftOutRow> leftOutRows(const QString &projectFolder)
{
    pugi::xml_document snmp, pdo;
    const bool haveSnmp = loadIfReadable(snmp, joinPath(projectFolder, QLatin1StringView(projectfile::kSnmpTrap)));
    const bool havePdo = loadIfReadable(pdo, joinPath(projectFolder, QLatin1StringView(projectfile::kPdo)));
    // A document that did not load goes in as null, so rowsOf adds no rows for it.
    return rowsOf(haveSnmp ? &snmp : nullptr, havePdo ? &pdo : nullptr);
}

QList<LeftOutRow> leftOutRowsFromBytes(const std::optional<QByteArray> &snmpTrapFile,
                                       const std::optional<QByteArray> &pdoFile)
{
    pugi::xml_document snmp, pdo;
    const bool haveSnmp = parseIfReadable(snmp, snmpTrapFile, projectfile::kSnmpTrap);
    const bool havePdo = parseIfReadable(pdo, pdoFile, projectfile::kPdo);
    return rowsOf(haveSnmp ? &snmp : nullptr, havePdo ? &pdo : nullptr);
}

QString describe(const LeftOutRow &row)
{
    return QStringLiteral("%1, %2 row %3: %4").arg(row.file, row.list).arg(row.row).arg(row.reason);
}

} // namespace devfiles
