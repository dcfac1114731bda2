/*
 * Builds a GatewayConfig either by compiling a project folder in memory or by reading two bank
 * files. Both paths copy the record and the tables and fill the SNMP object lists. The project
 * path then loads the communication parameters from ParGen, and the bank path marks them as
 * defaults instead. Any std::exception from the compiler or the reader is rethrown as ConfigError
 * with the same message. The record's counts bound every table walk, clipped to the table's actual
 * length.
 */
#include "sim/GatewayConfig.h"

#include "core/base/Xml.h"
#include "core/canopen/Protocol.h"
#include "core/compiler/BankReader.h"
#include "core/compiler/Compiler.h"
#include "core/project/ProjectFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace sim {

// The station name runs up to the first zero byte or the end of the field and is read as Latin-1.
QString GatewayConfig::stationName() const
{
    QByteArray name;
    for (quint8 c : record.stationName) {
        if (c == 0)
            break;
        name += char(c);
    }
    return QString::fromLatin1(name);
}

namespace {

// Keeps the list sorted and without duplicates. IDs refused by canopen::validNode and IDs already
// present are dropped; others are inserted at lower_bound, so adding 5 to [3, 9] gives [3, 5, 9].
void addNode(QList<int> &nodes, int node)
{
    if (canopen::validNode(node) && !nodes.contains(node))
        nodes.insert(std::lower_bound(nodes.begin(), nodes.end(), node), node);
}

} // namespace

QList<int> GatewayConfig::guardedNodes() const
{
    QList<int> nodes;
    // Clipping the count to the table's size means a larger count never indexes past the end.
    // Entries with guard time 0 are skipped.
    const quint32 used = qMin<quint32>(record.nodeGuardCount, quint32(canopen.nodeGuard.size()));
    for (quint32 i = 0; i < used; ++i)
        if (canopen.nodeGuard[i].guardTime > 0)
            addNode(nodes, canopen.nodeGuard[i].nodeId);
    return nodes;
}

QList<int> GatewayConfig::polledNodes() const
{
    QList<int> nodes;
    // Both tables feed one list, so a node that is both read and written appears only once.
    for (const compiler::AccessTableId id : {compiler::SdoClientRead, compiler::SdoClientWrite}) {
        const auto table = canopen.table(id);
        const quint32 used = qMin<quint32>(record.accessCounts[size_t(id)], quint32(table.size()));
        for (quint32 i = 0; i < used; ++i)
            addNode(nodes, table[i].nodeId);
    }
    return nodes;
}

void buildObjects(GatewayConfig &config)
{
    // Clearing first means a second call does not append the objects again.
    config.readObjects.clear();
    config.writeObjects.clear();
    const quint32 reads = qMin<quint32>(config.record.snmpReadCount, quint32(config.snmp.read.size()));
    const quint32 writes = qMin<quint32>(config.record.snmpWriteCount, quint32(config.snmp.write.size()));
    // k counts from 1 in table order, separately for read and write objects; the last argument is
    // false for read and true for write.
    for (quint32 i = 0; i < reads; ++i)
        config.readObjects.append(objectFromEntry(config.snmp.read[i], int(i) + 1, false));
    for (quint32 i = 0; i < writes; ++i)
        config.writeObjects.append(objectFromEntry(config.snmp.write[i], int(i) + 1, true));
}

namespace {

GatewayConfig fromContents(const compiler::BankContents &images)
{
    GatewayConfig config;
    config.record = images.record;
    config.canopen = images.canopen;
    config.snmp = images.snmp;
    buildObjects(config);
    return config;
}

} // namespace

GatewayConfig configFromProject(const QString &folder)
{
    // Thrown before the try block, so this ConfigError is not wrapped a second time.
    if (!QFileInfo(folder).isDir())
        throw ConfigError(QStringLiteral("%1: not a project folder").arg(folder).toStdString());
    const ProjectFiles files = ProjectFiles::inFolder(folder);
    try {
        const compiler::Compilation c = compiler::compileProject(files);
        GatewayConfig config = fromContents(*compiler::readBankImages(c.bank1, c.bank2));
        config.comm = params::load(files.parGen);
        return config;
    } catch (const std::exception &e) {
        throw ConfigError(e.what());
    }
}

GatewayConfig configFromBanks(const QString &bank1Path, const QString &bank2Path)
{
    try {
        GatewayConfig config = fromContents(*compiler::readBankFiles(bank1Path, bank2Path));
        config.commDefaults = true;
        return config;
    } catch (const std::exception &e) {
        throw ConfigError(e.what());
    }
}

} // namespace sim
