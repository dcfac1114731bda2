// The whole road through tessel-sim: a PDO on the virtual bus reaches a
// manager's GET, a manager's SET leaves as a PDO, and a master reads the
// gateway's SDO objects; the ready line names the bus. A manager's triggered
// SDO reaches a device and its answer the manager.

#include "../agent/SimGateway.h"
#include "CanBusPeer.h"

using namespace simtest;
using simtest::TrapReceiver;

namespace {

const QByteArray kPdoFile = R"(<PDO><Receive_PDO>
<row COB-ID="$200" ADD_ID="Y" TimeOut="0" Dimension="2" Address_B1="10" Address_B2="11"/>
</Receive_PDO><Transmit_PDO>
<row COB-ID="$180" ADD_ID="Y" On_Change="Y" Send_Time="0" Dimension="1" Address_B1="0"/>
</Transmit_PDO></PDO>)";

const QByteArray kSdoFile = R"(<SDO><SDO_Read>
<row Index="$2000" SubIndex="1" NByte="2" Address_B1="16" Address_B2="17"/>
</SDO_Read><SDO_Write/></SDO>)";

TEST(CanopenRoad, PdoToSnmpGetAndSnmpSetToPdo)
{
    if (!haveSharedMibs())
        GTEST_SKIP() << "the base MIB modules are not at " << sharedMibs().toStdString();
    const QString bus = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(cantest::freeTcpPort());
    SimGateway gw(versionElements(2) + "<CANopen_Set_Operational>1</CANopen_Set_Operational>",
                  {QStringLiteral("--can"), QStringLiteral("virtualcan:") + bus, QStringLiteral("--trace")},
                  {{"PDO_CANopen.xml", kPdoFile}, {"SDO_Server_CANopen.xml", kSdoFile}});
    ASSERT_TRUE(gw.ok()) << gw.readyLine().toStdString();
    EXPECT_TRUE(gw.readyLine().endsWith(QStringLiteral("can=virtualcan:") + bus + QStringLiteral(" node=5")))
        << gw.readyLine().toStdString();

    cantest::Peer peer(bus);
    ASSERT_TRUE(peer.ok());
    // Receive PDO 205 -> output bytes 10, 11 -> temp1.
    peer.send(0x205, QByteArray::fromHex("3412"));
    ASSERT_TRUE(cantest::waitUntil([&] { return gw.control(QStringLiteral("get output 10 2")) == QLatin1String("output 10: 34 12"); }));
    const ToolRun get = gw.v2c("snmpget", "public", {QStringLiteral("GATEWAY::temp1.0")});
    EXPECT_TRUE(get.out.contains(QStringLiteral("4660"))) << get.out.toStdString() << get.err.toStdString();

    // A manager's SET of setpoint (bits 4 ... 11 of input byte 0) -> transmit PDO 185.
    qsizetype from = peer.frames.size();
    const ToolRun set = gw.v2c("snmpset", "private", {QStringLiteral("GATEWAY::setpoint.0"), QStringLiteral("i"), QStringLiteral("5")});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    const auto pdo = peer.next(0x185, &from, 5000);
    ASSERT_TRUE(pdo);
    EXPECT_EQ(pdo->payload(), QByteArray::fromHex("50"));

    // A master's SDO upload of 2000sub1.
    gw.control(QStringLiteral("set input 16 cdab"));
    const auto answer = peer.ask(0x605, QByteArray::fromHex("4000200100000000"), 0x585);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->toHex(), QByteArray("4b002001cdab0000"));
}

// One frame, one transfer: one change of the output area, one notification
// with the new value. temp1 (16 bits at output 10, notified on change) is fed
// by the receive PDO 205, the SDO server's write entry 2100sub1 and the SDO
// client's read of device 7's 3000sub0, each writing both bytes at once.
TEST(CanopenRoad, EachFrameAndTransferIsOneNotificationWithItsValue)
{
    if (!haveSharedMibs())
        GTEST_SKIP() << "the base MIB modules are not at " << sharedMibs().toStdString();
    const QByteArray server = R"(<SDO><SDO_Read/><SDO_Write>
<row Index="0x2100" SubIndex="1" NByte="2" Address_B1="10" Address_B2="11"/>
</SDO_Write></SDO>)";
    const QByteArray client = R"(<SDO><SDO_Read>
<row Device_ID="7" Index="0x3000" SubIndex="0" NByte="2" Poll_Time="0" Address_B1="10" Address_B2="11"/>
</SDO_Read><SDO_Write/></SDO>)";
    const QString bus = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(cantest::freeTcpPort());
    SimGateway gw(versionElements(2) + "<CANopen_Set_Operational>1</CANopen_Set_Operational>",
                  {QStringLiteral("--can"), QStringLiteral("virtualcan:") + bus},
                  {{"PDO_CANopen.xml", kPdoFile}, {"SDO_Server_CANopen.xml", server}, {"SDO_Client_CANopen.xml", client}});
    ASSERT_TRUE(gw.ok()) << gw.readyLine().toStdString();
    TrapReceiver receiver(gw, "authCommunity log public\n");
    ASSERT_TRUE(receiver.ok());
    cantest::Peer peer(bus);
    ASSERT_TRUE(peer.ok());
    bool deviceAnswers = false; // the read on start-up went out before the peer joined
    peer.onFrame = [&](const QCanBusFrame &f) {
        if (deviceAnswers && f.frameId() == 0x607 && f.payload() == QByteArray::fromHex("4000300000000000"))
            peer.send(0x587, QByteArray::fromHex("4b003000bbaa0000"));
    };
    const auto settle = [&](const char *bytes) {
        const QString due = QStringLiteral("output 10: %1").arg(QLatin1String(bytes));
        return cantest::waitUntil([&] { return gw.control(QStringLiteral("get output 10 2")) == due; });
    };
    // Each frame changes both bytes: a value written byte by byte would be
    // notified twice, the first time with a value that was never on the bus.
    struct Frame { const char *payload; const char *bytes; int value; };
    const Frame frames[] = {{"3412", "34 12", 0x1234}, {"7856", "78 56", 0x5678}, {"bc9a", "bc 9a", 0x9abc},
                            {"f0de", "f0 de", 0xdef0}, {"1100", "11 00", 0x0011}};
    QStringList expected;
    for (const Frame &f : frames) {
        peer.send(0x205, QByteArray::fromHex(f.payload));
        ASSERT_TRUE(settle(f.bytes)) << f.payload;
        expected << QString::number(f.value);
    }
    // An SDO download of 2100sub1, then (on entering operational again) the
    // SDO client's upload of the device's 3000sub0.
    ASSERT_TRUE(peer.ask(0x605, QByteArray::fromHex("2b002101cdab0000"), 0x585));
    ASSERT_TRUE(settle("cd ab"));
    expected << QString::number(0xabcd);
    deviceAnswers = true;
    peer.send(0x000, QByteArray::fromHex("8005"));
    peer.send(0x000, QByteArray::fromHex("0105"));
    ASSERT_TRUE(settle("bb aa"));
    expected << QString::number(0xaabb);

    static const QRegularExpression value(QStringLiteral("32473\\.1\\.1\\.1\\.4\\.9\\.1\\.0 = INTEGER: (\\d+)"));
    const auto values = [&] {
        QStringList out;
        for (const QString &line : receiver.lines().lines())
            for (auto m = value.globalMatch(line); m.hasNext();)
                out << m.next().captured(1);
        return out;
    };
    cantest::waitUntil([&] {
        receiver.lines().countWithin(QStringLiteral("INTEGER"), 200);
        return values().size() >= expected.size();
    }, 10000);
    receiver.lines().countWithin(QStringLiteral("INTEGER"), 500); // none may follow
    EXPECT_EQ(values().join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString())
        << "one notification per frame and transfer, each with its value";
}

// The request block at input 0 ... 9 through bufferoutblk1, the answer block
// at output 40 ... 44 through bufferinblk1; the peer is device 7.
TEST(CanopenRoad, TriggeredSdoFromSnmpSetToSnmpGet)
{
    if (!haveSharedMibs())
        GTEST_SKIP() << "the base MIB modules are not at " << sharedMibs().toStdString();
    const QString bus = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(cantest::freeTcpPort());
    SimGateway gw(versionElements(2)
                      + "<CANopen_Set_Operational>1</CANopen_Set_Operational><CANopen_SDO_TimeOut>50000</CANopen_SDO_TimeOut>"
                        "<CANopen_Triggered_SDO_Enable>1</CANopen_Triggered_SDO_Enable>"
                        "<CANopen_Triggered_SDO_Address_Input>0</CANopen_Triggered_SDO_Address_Input>"
                        "<CANopen_Triggered_SDO_Address_Output>40</CANopen_Triggered_SDO_Address_Output>",
                  {QStringLiteral("--can"), QStringLiteral("virtualcan:") + bus});
    ASSERT_TRUE(gw.ok()) << gw.readyLine().toStdString();
    cantest::Peer peer(bus);
    ASSERT_TRUE(peer.ok());
    peer.onFrame = [&](const QCanBusFrame &f) {
        if (f.frameId() == 0x607 && f.payload() == QByteArray::fromHex("4000200100000000"))
            peer.send(0x587, QByteArray::fromHex("4b002001f4010000"));
    };
    const ToolRun set = gw.v2c("snmpset", "secret2", {QStringLiteral("GATEWAY::bufferoutblk1.0"), QStringLiteral("x"),
                                                      QStringLiteral("01074000200100000000")});
    EXPECT_EQ(set.exitCode, 0) << set.all().toStdString();
    ASSERT_TRUE(cantest::waitUntil(
        [&] { return gw.control(QStringLiteral("get output 40 5")) == QLatin1String("output 40: 01 f4 01 00 00"); }, 10000))
        << gw.control(QStringLiteral("get output 40 5")).toStdString();
    const ToolRun get = gw.v2c("snmpget", "public", {QStringLiteral("GATEWAY::bufferinblk1.0")});
    EXPECT_TRUE(get.out.contains(QStringLiteral("01 F4 01 00 00"))) << get.all().toStdString();
    EXPECT_FALSE(gw.sim().waitFor(QStringLiteral("tsdo trigger=01 node=7 2000sub1 upload ok")).isNull());
}

// tessel-sim alone with a simulated device from its EDS: the device's value
// reaches a manager's GET through the SDO client's poll, and a manager's SET
// reaches the device's object through the SDO client's write on change.
TEST(CanopenRoad, DeviceValueToSnmpGetAndSnmpSetToTheDevice)
{
    if (!haveSharedMibs())
        GTEST_SKIP() << "the base MIB modules are not at " << sharedMibs().toStdString();
    const QByteArray client = R"(<SDO><SDO_Read>
<row Device_ID="7" Index="0x2000" SubIndex="0" NByte="2" Poll_Time="100" Address_B1="10" Address_B2="11"/>
</SDO_Read><SDO_Write>
<row Device_ID="7" Index="0x2000" SubIndex="0" NByte="2" Poll_Time="0" On_Change="Y" Address_B1="16" Address_B2="17"/>
</SDO_Write></SDO>)";
    const QString bus = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(cantest::freeTcpPort());
    SimGateway gw(versionElements(2) + "<CANopen_Set_Operational>1</CANopen_Set_Operational>",
                  {QStringLiteral("--can"), QStringLiteral("virtualcan:") + bus, QStringLiteral("--device"),
                   QStringLiteral(TESSEL_TEST_DATA "/../devfiles/io-device.eds@7")},
                  {{"SDO_Client_CANopen.xml", client}});
    ASSERT_TRUE(gw.ok()) << gw.readyLine().toStdString() << gw.sim().stderrText().toStdString();
    // The device's default 2000sub0 (500) -> output 10, 11 -> temp1.
    ASSERT_TRUE(cantest::waitUntil(
        [&] { return gw.control(QStringLiteral("get output 10 2")) == QLatin1String("output 10: f4 01"); }, 10000));
    const ToolRun get = gw.v2c("snmpget", "public", {QStringLiteral("GATEWAY::temp1.0")});
    EXPECT_TRUE(get.out.contains(QStringLiteral("INTEGER: 500"))) << get.all().toStdString();
    // level (input 16, 17; Int * 10): 1230 is stored as 123 and written to the device.
    const ToolRun set = gw.v2c("snmpset", "secret2", {QStringLiteral("GATEWAY::level.0"), QStringLiteral("i"), QStringLiteral("1230")});
    EXPECT_EQ(set.exitCode, 0) << set.all().toStdString();
    ASSERT_TRUE(cantest::waitUntil(
        [&] { return gw.control(QStringLiteral("device 7 get 0x2000 0")) == QLatin1String("device 7 2000sub0: 7b 00 (123)"); },
        10000))
        << gw.control(QStringLiteral("device 7 get 0x2000 0")).toStdString();
}


// The device lines: listed by help; values that do not fit the object
// refused with the reason; a node without a device named as such; a string
// shown as its text, a signed number with its sign; and the last line runs
// without a line end.
TEST(CanopenRoad, DeviceControlLinesAnswerAsDocumented)
{
    const QString bus = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(cantest::freeTcpPort());
    SimGateway gw(versionElements(2), {QStringLiteral("--can"), QStringLiteral("virtualcan:") + bus, QStringLiteral("--device"),
                                       QStringLiteral(TESSEL_TEST_DATA "/../devfiles/io-device.eds@7")});
    ASSERT_TRUE(gw.ok()) << gw.readyLine().toStdString() << gw.sim().stderrText().toStdString();
    gw.sim().send(QStringLiteral("help"));
    const QString help = gw.sim().waitFor(QStringLiteral("commands: "));
    EXPECT_TRUE(help.contains(QStringLiteral("device NODE set INDEX SUB VALUE"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("device NODE get INDEX SUB"))) << help.toStdString();
    const struct
    {
        const char *line;
        const char *answer; // the start of the answer
    } cases[] = {
        {"device 7 set 0x2000 0 65536", "error: device 7 2000sub0: 65536 does not fit: UNSIGNED16 holds 0 ... 65535"},
        {"device 7 set 0x2000 0 -1", "error: device 7 2000sub0: -1 does not fit"},
        {"device 7 get 0x2000 0", "device 7 2000sub0: f4 01 (500)"},
        {"device 7 set 0x2100 1 -7", "ok"},
        {"device 7 get 0x2100 1", "device 7 2100sub1: f9 ff ff ff (-7)"},
        {"device 99 get 0x2000 0", "error: no device 99"},
        {"device 7 get 0x1008 0", "device 7 1008sub0: 49 4f 20 4d 6f 64 75 6c 65 20 38 (\"IO Module 8\")"},
        {"device 7 get 0x3000 0", "error: device 7 has no object 3000sub0"},
        {"device 7 frob", "error: give device NODE get INDEX SUB"},
    };
    for (const auto &c : cases) {
        const QString answer = gw.control(QLatin1String(c.line));
        EXPECT_TRUE(answer.startsWith(QLatin1String(c.answer))) << c.line << " -> " << answer.toStdString();
    }
    // The last line without a line end is run when the input ends.
    gw.sim().process().write("device 7 get 0x2000 0\nquit");
    gw.sim().process().closeWriteChannel();
    EXPECT_FALSE(gw.sim().waitFor(QStringLiteral("device 7 2000sub0: f4 01 (500)")).isNull());
    EXPECT_TRUE(gw.sim().process().waitForFinished(10000)) << "quit without a line end ends it";
    EXPECT_EQ(gw.sim().process().exitCode(), 0);
}

} // namespace

namespace {

// The nmt control line: a master's NMT command on the bus, to one node or to
// all, taken by the gateway and by every device on the bus.
TEST(CanopenRoad, NmtControlLineCommandsTheGatewayAndTheDevices)
{
    const QString bus = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(cantest::freeTcpPort());
    SimGateway gw(versionElements(2), {QStringLiteral("--can"), QStringLiteral("virtualcan:") + bus, QStringLiteral("--device"),
                                       QStringLiteral(TESSEL_TEST_DATA "/../devfiles/io-device.eds@7")});
    ASSERT_TRUE(gw.ok()) << gw.readyLine().toStdString() << gw.sim().stderrText().toStdString();
    cantest::Peer peer(bus);
    ASSERT_TRUE(peer.ok());

    qsizetype from = peer.frames.size();
    EXPECT_EQ(gw.control(QStringLiteral("nmt start 0")), QLatin1String("ok"));
    const auto command = peer.next(0x000, &from, 5000);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->payload(), QByteArray::fromHex("0100"));
    EXPECT_FALSE(gw.sim().waitFor(QStringLiteral("nmt operational node=5 (NMT start)")).isNull());
    EXPECT_FALSE(gw.sim().waitFor(QStringLiteral("nmt operational node=7 (device)")).isNull());

    // Node 7 only: the gateway stays operational.
    EXPECT_EQ(gw.control(QStringLiteral("nmt stop 7")), QLatin1String("ok"));
    EXPECT_FALSE(gw.sim().waitFor(QStringLiteral("nmt stopped node=7 (device)")).isNull());
    EXPECT_EQ(gw.control(QStringLiteral("nmt reset 5")), QLatin1String("ok"));
    EXPECT_FALSE(gw.sim().waitFor(QStringLiteral("nmt boot-up node=5")).isNull());

    for (const char *bad : {"nmt", "nmt start", "nmt go 0", "nmt start 128", "nmt start x", "nmt start 1 2"})
        EXPECT_TRUE(gw.control(QLatin1String(bad)).startsWith(QLatin1String("error: usage: nmt"))) << bad;
}

TEST(CanopenRoad, NmtControlLineNeedsABus)
{
    SimGateway gw(versionElements(2), {QStringLiteral("--can"), QStringLiteral("none")});
    ASSERT_TRUE(gw.ok()) << gw.readyLine().toStdString();
    EXPECT_EQ(gw.control(QStringLiteral("nmt start 0")), QLatin1String("error: the gateway is not on a CAN bus (--can none)"));
}

} // namespace
