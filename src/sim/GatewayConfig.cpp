#include "sim/GatewayConfig.h"

#include "core/base/Xml.h"
#include "core/compiler/Compiler.h"
#include "core/project/ProjectFiles.h"

#include <QDir>
#include <QFileInfo>

namespace sim {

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

void buildObjects(GatewayConfig &config)
{
    config.readObjects.clear();
    config.writeObjects.clear();
    const quint32 reads = qMin<quint32>(config.record.snmpReadCount, quint32(config.snmp.read.size()));
    const quint32 writes = qMin<quint32>(config.record.snmpWriteCount, quint32(config.snmp.write.size()));
    for (quint32 i = 0; i < reads; ++i)
        config.readObjects.append(objectFromEntry(config.snmp.read[i], int(i) + 1, false));
    for (quint32 i = 0; i < writes; ++i)
        config.writeObjects.append(objectFromEntry(config.snmp.write[i], int(i) + 1, true));
}

GatewayConfig configFromProject(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        throw ConfigError(QStringLiteral("%1: not a project folder").arg(folder).toStdString());
    const ProjectFiles files = ProjectFiles::inFolder(folder);
    GatewayConfig config;
    try {
        const compiler::Compilation c = compiler::compileProject(files);
        config.record = c.tables->record;
        config.canopen = c.tables->canopen;
        config.snmp = c.tables->snmp;
        config.comm = params::load(files.parGen);
    } catch (const std::exception &e) {
        throw ConfigError(e.what());
    }
    buildObjects(config);
    return config;
}

} // namespace sim
