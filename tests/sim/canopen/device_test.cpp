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


// The objects of the value cases: 1017 UNSIGNED16, 2000 INTEGER16, 2001
// UNSIGNED8, 2002 INTEGER32 (default -5), 2003 UNSIGNED32, 1008 a visible
// string, 2004 a domain.
QByteArray valueCasesEds()
{
    QByteArray eds = "[FileInfo]\nFileName=values.eds\n[DeviceInfo]\nProductName=Values\n"
                     "[OptionalObjects]\nSupportedObjects=2\n1=0x1008\n2=0x1017\n"
                     "[ManufacturerObjects]\nSupportedObjects=5\n1=0x2000\n2=0x2001\n3=0x2002\n4=0x2003\n5=0x2004\n";
    const struct { const char *index, *type, *value; } objects[] = {
        {"1008", "0x0009", "IO Module"}, {"1017", "0x0006", "0"}, {"2000", "0x0003", "0"}, {"2001", "0x0005", "0"},
        {"2002", "0x0004", "-5"}, {"2003", "0x0007", "0"}, {"2004", "0x000F", ""},
    };
    for (const auto &o : objects)
        eds += QByteArray("[") + o.index + "]\nParameterName=x\nObjectType=0x7\nDataType=" + o.type
               + "\nAccessType=rw\nDefaultValue=" + o.value + "\n";
    return eds;
}

// A control line's value is taken as the device's SDO server would take the
// bytes: only what the object's size holds (a minus sign only for a signed
// type); nothing is stored otherwise, and the reason names the type's range
// and the abort code a longer download gets. What `device N get` shows.
TEST(SimulatedDevice, ControlLineValuesMustFitTheObject)
{
    sim::SimDevice device(devfiles::parseEds(valueCasesEds()), 10);
    const struct
    {
        quint16 index;
        const char *value;
        const char *shown; // afterwards; the error's words when refused
        bool taken;
    } cases[] = {
        {0x1017, "65536", "UNSIGNED16 holds 0 ... 65535 (as an SDO download it would take more bytes, aborted with 06070010)", false},
        {0x1017, "-1", "-1 does not fit: UNSIGNED16 holds 0 ... 65535", false},
        {0x1017, "65535", "ff ff (65535)", true},
        {0x1017, "0x1F4", "f4 01 (500)", true},
        {0x2000, "-1", "ff ff (-1)", true},
        {0x2000, "-32768", "00 80 (-32768)", true},
        {0x2000, "-32769", "INTEGER16 holds -32768 ... 32767, or 0 ... 65535 as its 2 bytes", false},
        {0x2000, "0xFFFE", "fe ff (-2)", true},
        {0x2000, "65536", "does not fit", false},
        {0x2001, "256", "UNSIGNED8 holds 0 ... 255", false},
        {0x2001, "0377", "ff (255)", true},
        {0x2001, "abc", "not a number: abc", false},
        {0x2001, "+1", "not a number: +1", false},
        {0x2003, "4294967295", "ff ff ff ff (4294967295)", true},
        {0x2003, "4294967296", "UNSIGNED32 holds 0 ... 4294967295", false},
        {0x1008, "hello", "68 65 6c 6c 6f (\"hello\")", true},
        {0x2004, "ab", "61 62", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " into " + QString::number(c.index, 16).toStdString());
        const QString before = *device.shownValue(c.index, 0);
        QString error;
        EXPECT_EQ(device.set(c.index, 0, QLatin1String(c.value), &error), c.taken) << error.toStdString();
        if (c.taken) {
            EXPECT_EQ(*device.shownValue(c.index, 0), QLatin1String(c.shown));
        } else {
            EXPECT_TRUE(error.contains(QLatin1String(c.shown))) << error.toStdString();
            EXPECT_TRUE(error.startsWith(QStringLiteral("device 10 %1sub0: ").arg(c.index, 4, 16, QLatin1Char('0')))) << error.toStdString();
            EXPECT_EQ(*device.shownValue(c.index, 0), before) << "nothing stored";
        }
    }
    EXPECT_EQ(*device.shownValue(0x2002, 0), QStringLiteral("fb ff ff ff (-5)")) << "a negative default";
    EXPECT_FALSE(device.shownValue(0x3000, 0));
    QString error;
    EXPECT_FALSE(device.set(0x3000, 0, QStringLiteral("1"), &error));
    EXPECT_EQ(error, QStringLiteral("device 10 has no object 3000sub0"));
}

} // namespace
