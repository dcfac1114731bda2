// The gateway's node against a CANopen master we did not write: the npm
// package "canopen", joined to the virtual bus over its TCP line protocol.
// The package is installed into the build folder when it is missing; the
// test is skipped when node or npm are not there or the install fails.

#include "NpmPeer.h"

#include <QJsonArray>

using namespace cantest;

namespace {

TEST(NpmMaster, ReadsAndWritesTheGatewaysObjectsAndStartsIt)
{
    QString why;
    // The test is skipped with the reason that haveNpmMaster reports.
    if (!haveNpmMaster(&why))
        GTEST_SKIP() << why.toStdString();

    sim::GatewayConfig config;
    config.record.nodeId = 5;
    config.record.inputSize = 64;
    config.record.outputSize = 64;
    const char name[] = "gw-npm";
    std::copy(name, name + 6, config.record.stationName.begin());
    config.comm.heartbeatTime = QStringLiteral("100");
    // Builds an SDO table row with the area addresses from slot 4 onwards, like the SDO rows in
    // the node test.
    auto entry = [](quint16 index, quint8 sub, std::initializer_list<quint16> addresses, quint8 mode) {
        compiler::AccessEntry e;
        e.index = index;
        e.subIndex = sub;
        e.byteCount = quint8(addresses.size());
        e.mode = mode;
        e.address = {0, 0, 0, 0, 0, 0, 0, 0};
        int k = 4;
        for (quint16 a : addresses)
            e.address[size_t(k++)] = a;
        return e;
    };
    config.canopen.sdoServerRead[0] = entry(0x2000, 1, {10, 11}, 0);
    config.canopen.sdoServerRead[1] = entry(0x2000, 2, {20, 21, 22, 23}, 0);
    config.canopen.sdoServerWrite[0] = entry(0x2100, 1, {4, 5}, compiler::kModeWrite);
    // Only the two server-read rows and the one server-write row are live. No PDO, client or
    // guarding rows are used.
    config.record.accessCounts = {2, 1, 0, 0, 0, 0};

    const quint16 port = busPort();
    sim::DataAreas areas(64, 64);
    areas.write(sim::Area::Input, 10, QByteArray::fromHex("3412"));
    areas.write(sim::Area::Input, 20, QByteArray::fromHex("78563412"));
    sim::CanopenNode node(config, areas);
    QString error;
    // The node joins the bus over TCP on localhost, so the external script can reach it at the
    // same port.
    ASSERT_TRUE(node.start(QStringLiteral("virtualcan:tcp://127.0.0.1:%1/can0").arg(port), &error)) << error.toStdString();

    // The script receives the port and node ID 5 and has 30 s to finish.
    const NpmRun run = runNpmScript(QStringLiteral("npm_master.js"), {QString::number(port), QStringLiteral("5")}, 30000);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    QHash<QString, QJsonObject> steps;
    // Each output line is keyed by its step name. A later line with the same step replaces an
    // earlier one.
    for (const QJsonObject &o : run.lines)
        steps.insert(o.value(QStringLiteral("step")).toString(), o);
    EXPECT_EQ(steps.value(QStringLiteral("upload-2000-1")).value(QStringLiteral("value")).toInt(), 0x1234);
    EXPECT_EQ(qint64(steps.value(QStringLiteral("upload-2000-2")).value(QStringLiteral("value")).toDouble()), 0x12345678);
    EXPECT_EQ(steps.value(QStringLiteral("download-2100-1")).value(QStringLiteral("value")).toString(), QStringLiteral("done"));
    // The download from step "download-2100-1" must have landed in output 4 and 5.
    EXPECT_EQ(areas.read(sim::Area::Output, 4, 2), QByteArray::fromHex("efbe"));
    EXPECT_EQ(steps.value(QStringLiteral("upload-1008")).value(QStringLiteral("value")).toString(), QStringLiteral("gw-npm"));
    // 2200 is in no table, and 2000sub1 is a read row, so both steps must report an error.
    EXPECT_TRUE(steps.value(QStringLiteral("upload-2200")).contains(QStringLiteral("error")));
    EXPECT_TRUE(steps.value(QStringLiteral("download-2000-1")).contains(QStringLiteral("error")));
    EXPECT_EQ(node.state(), canopen::NmtState::Operational);
    const QJsonArray states = steps.value(QStringLiteral("heartbeats")).value(QStringLiteral("states")).toArray();
    ASSERT_FALSE(states.isEmpty());
    // The heartbeat state byte 5 is Operational, as in the node test's heartbeats.
    EXPECT_EQ(states.last().toInt(), 5) << "heartbeat says operational";
}

} // namespace
