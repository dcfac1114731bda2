#pragma once

#include "core/compiler/CanopenTables.h"
#include "core/compiler/ParGenRecord.h"
#include "core/compiler/SnmpTables.h"
#include "core/params/CommParams.h"
#include "sim/SnmpObjects.h"

#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>

namespace sim {

// What the simulated gateway runs from: the tables of the bank images (the
// general parameter record, the CANopen and the SNMP tables) and the SNMP
// agent settings of the communication parameters, which the images do not
// carry.
struct GatewayConfig
{
    compiler::ParGenRecord record;
    compiler::CanopenTables canopen;
    compiler::SnmpTables snmp;

    params::CommParams comm;
    // True when `comm` holds the editors' defaults because no project's
    // ParGen.xml was given (a run from bank files).
    bool commDefaults = false;

    // The used entries of the SNMP tables as the agent's objects, k = 1, 2, ...
    QList<SnmpObject> readObjects;
    QList<SnmpObject> writeObjects;

    QString stationName() const;
    int inputSize() const { return int(qMin<quint32>(record.inputSize, 0x10000)); }
    int outputSize() const { return int(qMin<quint32>(record.outputSize, 0x10000)); }
    int nodeId() const { return int(record.nodeId); }
    // The nodes the gateway guards (the used entries of the node guarding
    // table with a node ID 1-127 and a guard time) and the nodes its SDO
    // client reads or writes (the used entries of both SDO client tables),
    // each once, in ascending order.
    QList<int> guardedNodes() const;
    QList<int> polledNodes() const;
};

// A project or a pair of images the simulator cannot run; what() says why.
class ConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Compiles the project in `folder` in memory (nothing is written, its bin/
// folder is not touched), reads the two images back as the gateway would,
// and takes the SNMP agent settings from its ParGen.xml. Throws ConfigError
// with the compiler's or the reader's message.
GatewayConfig configFromProject(const QString &folder);

// Reads the two bank image files. The SNMP agent settings are the
// communication editor's defaults (`commDefaults` true). Throws ConfigError
// with the reader's message (file, offset, reason).
GatewayConfig configFromBanks(const QString &bank1Path, const QString &bank2Path);

// Fills the object lists from the SNMP tables and the record's counts.
void buildObjects(GatewayConfig &config);

} // namespace sim
