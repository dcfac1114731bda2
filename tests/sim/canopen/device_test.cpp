// A simulated device from its EDS on the virtual bus: the gateway's SDO
// client reads and writes its objects, its transmit PDO reaches the
// gateway's output area, and a plain peer sees its boot-up and heartbeat.

#include "CanBusPeer.h"
#include "core/devfiles/EdsReader.h"
#include "sim/SimDevice.h"

using namespace cantest;

namespace {

const char *const kEds = TESSEL_TEST_DATA "/../devfiles/io-device.eds";

compiler::AccessEntry sdoEntry(quint16 index, quint8 sub, std::initializer_list<quint16> addresses, quint8 mode)
{
    compiler::AccessEntry e;
    e.index = index;
    e.subIndex = sub;
    e.nodeId = 7;
    e.time = 50;
    e.byteCount = quint8(addresses.size());
    e.mode = mode;
    e.address = {0, 0, 0, 0, 0, 0, 0, 0};
    int k = 4;
    for (quint16 a : addresses)
        e.address[size_t(k++)] = a;
    return e;
}

TEST(SimulatedDevice, ServesTheGatewayAndSendsItsPdo)
{
    sim::GatewayConfig config;
    config.record.nodeId = 5;
    config.record.inputSize = 64;
    config.record.outputSize = 64;
    config.record.sdoTimeout = 5000; // 500 ms
    config.comm.heartbeatTime = QStringLiteral("0");
    config.canopen.sdoClientRead[0] = sdoEntry(0x2000, 0, {50, 51}, 0);
    config.canopen.sdoClientWrite[0] = sdoEntry(0x2100, 1, {44, 45, 46, 47}, compiler::kModeWrite | compiler::kModeOnChange);
    config.canopen.sdoClientWrite[0].time = 0;
    compiler::AccessEntry rpdo;
    rpdo.cobId = 0x187;
    rpdo.byteCount = 4;
    rpdo.address = {20, 21, 22, 23, 0, 0, 0, 0};
    config.canopen.receivePdo[0] = rpdo;
    config.record.accessCounts = {0, 0, 1, 1, 1, 0};

    const QString bus = QStringLiteral("virtualcan:") + busInterface();
    sim::DataAreas areas(64, 64);
    sim::CanopenNode gateway(config, areas);
    QString error;
    ASSERT_TRUE(gateway.start(bus, &error)) << error.toStdString();
    Peer peer(bus.mid(11));
    ASSERT_TRUE(peer.ok());
    sim::SimDevice device(devfiles::readEdsFile(QString::fromUtf8(kEds)), 7);
    ASSERT_TRUE(device.start(bus, &error)) << error.toStdString();
    qsizetype from = 0;
    auto boot = peer.next(0x707, &from);
    ASSERT_TRUE(boot);
    EXPECT_EQ(boot->payload(), bytes("00"));

    peer.send(0x000, bytes("0100")); // start all
    ASSERT_TRUE(waitUntil([&] { return device.state() == canopen::NmtState::Operational && gateway.state() == canopen::NmtState::Operational; }));
    // The gateway's client polls the default 0x1F4 of 2000sub0.
    ASSERT_TRUE(waitUntil([&] { return areas.read(sim::Area::Output, 50, 2) == bytes("f401"); }));
    ASSERT_TRUE(device.set(0x2000, 0, QStringLiteral("0x1234"), &error));
    ASSERT_TRUE(waitUntil([&] { return areas.read(sim::Area::Output, 50, 2) == bytes("3412"); }));
    // Its write on change reaches the device's object.
    areas.write(sim::Area::Input, 44, bytes("0a000000"));
    ASSERT_TRUE(waitUntil([&] { return device.value(0x2100, 1) == bytes("0a000000"); }));
    // The device's TPDO1 (2100sub1, sent on change) lands in the output area.
    ASSERT_TRUE(device.set(0x2100, 1, QStringLiteral("0x01020304"), &error));
    ASSERT_TRUE(waitUntil([&] { return areas.read(sim::Area::Output, 20, 4) == bytes("04030201"); }));
    // Its own SDO server refuses what the EDS forbids.
    const auto a = peer.ask(0x607, bytes("2b00600001000000"), 0x587);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->toHex(), QByteArray("8000600002000106"));
    const auto wo = peer.ask(0x607, bytes("4001200000000000"), 0x587);
    ASSERT_TRUE(wo);
    EXPECT_EQ(wo->toHex(), QByteArray("8001200001000106")) << "a wo object refuses reads";
    EXPECT_FALSE(device.set(0x7000, 0, QStringLiteral("1"), &error));
}

} // namespace
