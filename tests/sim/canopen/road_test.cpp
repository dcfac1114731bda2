// The whole road through tessel-sim: a PDO on the virtual bus reaches a
// manager's GET, a manager's SET leaves as a PDO, and a master reads the
// gateway's SDO objects; the ready line names the bus.

#include "../agent/SimGateway.h"
#include "CanBusPeer.h"

using namespace simtest;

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

} // namespace
