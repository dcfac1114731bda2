/*
 * Runs a whole compile. The readers fill a fresh record and table set from the project files, then
 * the image builders lay them out into two zero-filled banks, each builder starting at the
 * position the one before it returned. It also counts table use for reports, names the bank files,
 * writes both as one folder, and parses the project files without compiling them.
 */
#include "core/compiler/Compiler.h"

#include "core/base/AtomicFile.h"
#include "core/base/Paths.h"
#include "core/base/Xml.h"
#include "core/base/InputFile.h"

#include <bit>
#include <QFileInfo>

namespace compiler {

Compilation compileProject(const ProjectPaths &paths)
{
    Compilation c;
    // Init_Par_Gen, Clear_Access_Tables, Clear_SNMP_Tables: a new set of
    // tables starts in exactly that state.
    c.tables = std::make_unique<CompiledTables>();
    CompiledTables &t = *c.tables;
    ParGenRecord &record = t.record;

    // Every reader writes into the same record, so all of them run before any image is built from
    // it.
    readParGen(record, paths.parGen);
    readSdoServer(paths.sdoServer, t.canopen, record, c.dropped);
    readSdoClient(paths.sdoClient, t.canopen, record, c.dropped);
    readPdo(paths.pdo, t.canopen, record, c.dropped);
    readNodeGuard(paths.nodeGuard, t.canopen, record, c.dropped);
    readRestart(paths.restart, record, c.dropped);
    readSnmpTrap(paths.snmpTrap, t.snmp, record, c.dropped);

    // The six table start addresses are set here, before buildParGenBlock writes the record into
    // bank 1.
    record.accessAddresses = {layout::kSdoServerReadAddress, layout::kSdoServerWriteAddress,
                              layout::kSdoClientReadAddress, layout::kSdoClientWriteAddress,
                              layout::kReceivePdoAddress,    layout::kTransmitPdoAddress};

    c.bank1 = QByteArray(layout::kBank1Size, '\0');
    // Bank 1 is filled in a fixed order: the parameter block, then node guarding, then SNMP. The
    // last part must end exactly at the bank size.
    qsizetype pos = buildParGenBlock(record, c.bank1, 0);
    pos = buildNodeGuardImage(t.canopen, c.bank1, pos);
    pos = buildSnmpImage(t.snmp, c.bank1, pos);
    Q_ASSERT(pos == layout::kBank1Size);

    c.bank2 = QByteArray(layout::kBank2Size, '\0');
    pos = buildAccessImage(t.canopen, c.bank2, 0);
    Q_ASSERT(pos == layout::kBank2Size);
    // Where Q_ASSERT compiles to nothing, this keeps pos from being reported as set but never
    // read.
    Q_UNUSED(pos);
    return c;
}

QList<TableCount> tableCounts(const ParGenRecord &r)
{
    // Each set bit of the restart mask is one enabled restart row, so the population counts of its
    // bytes are summed.
    quint32 restartBits = 0;
    for (quint8 b : r.restartMask)
        restartBits += quint32(std::popcount(b));
    return {
        {QStringLiteral("SDO server read"), r.accessCounts[SdoServerRead], layout::kSdoServerCapacity},
        {QStringLiteral("SDO server write"), r.accessCounts[SdoServerWrite], layout::kSdoServerCapacity},
        {QStringLiteral("SDO client read"), r.accessCounts[SdoClientRead], layout::kSdoClientCapacity},
        {QStringLiteral("SDO client write"), r.accessCounts[SdoClientWrite], layout::kSdoClientCapacity},
        {QStringLiteral("receive PDO"), r.accessCounts[ReceivePdo], layout::kPdoCapacity},
        {QStringLiteral("transmit PDO"), r.accessCounts[TransmitPdo], layout::kPdoCapacity},
        {QStringLiteral("node guarding"), r.nodeGuardCount, layout::kNodeGuardCapacity},
        {QStringLiteral("restart enabled"), restartBits, layout::kRestartBits},
        {QStringLiteral("SNMP read"), r.snmpReadCount, layout::kSnmpCapacity},
        {QStringLiteral("SNMP write"), r.snmpWriteCount, layout::kSnmpCapacity},
    };
}

QString bank1Path(const QString &projectFolder)
{
    return joinPath(joinPath(projectFolder, QStringLiteral("bin")), QStringLiteral("bank1.bin"));
}

QString bank2Path(const QString &projectFolder)
{
    return joinPath(joinPath(projectFolder, QStringLiteral("bin")), QStringLiteral("bank2.bin"));
}

bool writeBankFiles(const QString &projectFolder, const Compilation &compilation, QString *error)
{
    // The update program sends both images together, so they are replaced
    // together: bin/ is rebuilt beside itself and swapped in as a whole.
    return replaceFolderAtomically(projectFolder, QStringLiteral("bin"),
                                   {{QStringLiteral("bank1.bin"), compilation.bank1},
                                    {QStringLiteral("bank2.bin"), compilation.bank2}},
                                   error);
}

int parseProjectFiles(const ProjectPaths &paths)
{
    int parsed = 0;
    for (const QString *path : {&paths.parGen, &paths.sdoServer, &paths.sdoClient, &paths.pdo, &paths.nodeGuard,
                                &paths.restart, &paths.snmpTrap}) {
        // A missing file is skipped and not counted, just as the compile treats it as empty
        // tables.
        if (!input::entryExists(*path))
            continue;
        pugi::xml_document doc;
        // A file that is not well-formed throws XmlError here and ends the loop; the parsed
        // document is thrown away.
        xml::load(doc, *path);
        ++parsed;
    }
    return parsed;
}

} // namespace compiler
