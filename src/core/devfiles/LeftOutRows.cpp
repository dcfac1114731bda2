#include "core/devfiles/LeftOutRows.h"

#include "core/base/Paths.h"
#include "core/base/Xml.h"
#include "core/base/InputFile.h"
#include "core/devfiles/Eds.h"
#include "core/devfiles/Mib.h"
#include "core/project/FileNames.h"

#include <QFileInfo>
#include <cstring>

namespace devfiles {

namespace {

bool loadIfPresent(pugi::xml_document &doc, const QString &path)
{
    if (!input::entryExists(path))
        return false;
    try {
        xml::load(doc, path);
    } catch (const XmlError &) {
        return false;
    }
    return true;
}

void snmpList(QList<LeftOutRow> &out, pugi::xml_node root, const char *listName)
{
    int position = 0;
    int enabled = 0;
    for (pugi::xml_node row = xml::child(root, listName).first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || std::strcmp(row.name(), "row") != 0)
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
    for (pugi::xml_node row = xml::child(root, listName).first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element)
            continue;
        if (++position > kPdoListCapacity)
            out.append({QLatin1StringView(projectfile::kPdo), QLatin1String(listName), position,
                        QStringLiteral("left out of the EDS (at most %1 PDOs per direction)").arg(kPdoListCapacity)});
    }
}

} // namespace

QList<LeftOutRow> leftOutRows(const QString &projectFolder)
{
    QList<LeftOutRow> out;
    pugi::xml_document snmp;
    if (loadIfPresent(snmp, joinPath(projectFolder, QLatin1StringView(projectfile::kSnmpTrap)))) {
        snmpList(out, xml::root(snmp), "SNMP_Trap_Read");
        snmpList(out, xml::root(snmp), "SNMP_Trap_Write");
    }
    pugi::xml_document pdo;
    if (loadIfPresent(pdo, joinPath(projectFolder, QLatin1StringView(projectfile::kPdo)))) {
        pdoList(out, xml::root(pdo), "Receive_PDO");
        pdoList(out, xml::root(pdo), "Transmit_PDO");
    }
    return out;
}

QString describe(const LeftOutRow &row)
{
    return QStringLiteral("%1, %2 row %3: %4").arg(row.file, row.list).arg(row.row).arg(row.reason);
}

} // namespace devfiles
