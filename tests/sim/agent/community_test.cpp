// A manager with snmpget, snmpset and snmpwalk and the MIB the project
// writes, against the simulated gateway's agent in SNMP v2c.
#include "SimGateway.h"

#include <gtest/gtest.h>

namespace {

using simtest::SimGateway;

// Fixture for the v2c tests: each test gets its own simulated gateway built from version elements
// 2, so its areas start at zero and no test sees another's writes.
class V2cAgent : public ::testing::Test
{
protected:
    // The skip comes before the gateway is created, so without the base MIB modules no simulator
    // is launched. A failed assertion here ends the test before its body and prints the ready line
    // and the simulator's error output to show why.
    void SetUp() override
    {
        if (!simtest::haveSharedMibs())
            GTEST_SKIP() << "the base MIB modules are not at " << simtest::sharedMibs().toStdString()
                         << " (make deps installs the npm package net-snmp into build/npm; TESSEL_BASE_MIBS names another folder)";
        gw = std::make_unique<SimGateway>(simtest::versionElements(2));
        ASSERT_TRUE(gw->ok()) << gw->readyLine().toStdString() << gw->sim().stderrText().toStdString();
    }
    std::unique_ptr<SimGateway> gw;
};

TEST_F(V2cAgent, TheReadyLineNamesWhereItListensAndTheNode)
{
    EXPECT_EQ(gw->readyLine(), QStringLiteral("ready snmp=127.0.0.1:%1 traps=127.0.0.1:%2 can=none node=5")
                                   .arg(gw->snmpPort())
                                   .arg(gw->trapPort()));
    // Later lines are found by their text. The agent line must report settings taken from the
    // project, and object read 4 must show the trap address while saying it is not used.
    const QString settings = gw->sim().waitFor(QStringLiteral("snmp v2c"));
    EXPECT_TRUE(settings.contains(QStringLiteral("settings=project"))) << settings.toStdString();
    const QString tick = gw->sim().waitFor(QStringLiteral("object read 4 tick"));
    EXPECT_TRUE(tick.contains(QStringLiteral("trap-address=10.1.2.3 (shown, not used)"))) << tick.toStdString();
}

TEST_F(V2cAgent, ManagersReadTheOutputAreaBitForBit)
{
    // temp1 reads the two bytes at output 10 low byte first: 34 12 is 0x1234, the 4660 expected
    // below.
    ASSERT_EQ(gw->control(QStringLiteral("set output 10 34 12")), QStringLiteral("ok"));
    // Taking bits 3 to 7 of a8 (10101000) from bit 3 up gives 1, 0, 1, 0, 1, that is 1 + 4 + 16 =
    // 21, the flags value expected below.
    ASSERT_EQ(gw->control(QStringLiteral("set output 12 a8")), QStringLiteral("ok")); // bits 3 ... 7: 10101
    // The bytes 41 42 43 44 at output 20 are the ASCII text ABCD that label shows.
    ASSERT_EQ(gw->control(QStringLiteral("set output 20 41 42 43 44")), QStringLiteral("ok"));
    const auto pub = gw->v2c("snmpget", "public",
                             {QStringLiteral("GATEWAY::temp1.0"), QStringLiteral("GATEWAY::flags.0"),
                              QStringLiteral("GATEWAY::hellostring.0"), QStringLiteral("GATEWAY::countin.0"),
                              QStringLiteral("GATEWAY::countout.0")});
    ASSERT_EQ(pub.exitCode, 0) << pub.all().toStdString();
    EXPECT_TRUE(pub.out.contains(QStringLiteral("GATEWAY::temp1.0 = INTEGER: 4660"))) << pub.out.toStdString();
    EXPECT_TRUE(pub.out.contains(QStringLiteral("GATEWAY::flags.0 = INTEGER: 21"))) << pub.out.toStdString();
    EXPECT_TRUE(pub.out.contains(QStringLiteral("GATEWAY::hellostring.0 = STRING: \"gw1\""))) << pub.out.toStdString();
    EXPECT_TRUE(pub.out.contains(QStringLiteral("GATEWAY::countin.0 = INTEGER: 4"))) << pub.out.toStdString();
    EXPECT_TRUE(pub.out.contains(QStringLiteral("GATEWAY::countout.0 = INTEGER: 3"))) << pub.out.toStdString();
    // label is asked with other because, as the case table below checks, public gets No Such
    // Object for it.
    const auto other = gw->v2c("snmpget", "other", {QStringLiteral("GATEWAY::label.0")});
    EXPECT_TRUE(other.out.contains(QStringLiteral("GATEWAY::label.0 = STRING: \"ABCD\""))) << other.all().toStdString();
    // The block holds the area's first bytes.
    const auto block = gw->v2c("snmpget", "public", {QStringLiteral("GATEWAY::bufferinblk1.0")});
    // This is a substring check: 00 00 are output bytes 8 and 9, followed by 34 12 at 10 and 11
    // and a8 at 12.
    EXPECT_TRUE(block.out.contains(QStringLiteral("00 00 34 12 A8"))) << block.all().toStdString();
}

TEST_F(V2cAgent, ManagersWritesLandInTheInputArea)
{
    // One request from private writes two objects. level needs its own request with secret2, since
    // each write object answers only to its own community.
    const auto set = gw->v2c("snmpset", "private",
                             {QStringLiteral("GATEWAY::setpoint.0"), QStringLiteral("i"), QStringLiteral("255"),
                              QStringLiteral("GATEWAY::name.0"), QStringLiteral("s"), QStringLiteral("xy")});
    ASSERT_EQ(set.exitCode, 0) << set.all().toStdString();
    const auto level = gw->v2c("snmpset", "secret2", {QStringLiteral("GATEWAY::level.0"), QStringLiteral("i"),
                                                       QStringLiteral("1234")});
    ASSERT_EQ(level.exitCode, 0) << level.all().toStdString();
    // setpoint 255 is expected as f0 0f, which read low byte first is 0x0ff0: 255 moved up four
    // bits.
    EXPECT_EQ(gw->control(QStringLiteral("get input 0 2")), QStringLiteral("input 0: f0 0f"));
    // name takes three bytes from input 8: xy gives 78 79, and the third byte stays 00.
    EXPECT_EQ(gw->control(QStringLiteral("get input 8 3")), QStringLiteral("input 8: 78 79 00"));
    // level is stored divided by ten: 1234 / 10 = 123 = 0x7b, written low byte first.
    EXPECT_EQ(gw->control(QStringLiteral("get input 16 2")), QStringLiteral("input 16: 7b 00")); // 1234 / 10
    // The simulator logs each accepted set with the write object's number and the manager's
    // address.
    EXPECT_TRUE(gw->sim().lines().contains(QStringLiteral("set 1 from 127.0.0.1 value 255")));
    // What was written reads back, and a walk shows the write objects with their community.
    const auto walk = gw->v2c("snmpwalk", "private", {QStringLiteral("GATEWAY::bufferout")});
    EXPECT_TRUE(walk.out.contains(QStringLiteral("GATEWAY::setpoint.0 = INTEGER: 255"))) << walk.all().toStdString();
    // The string object is its three bytes, the unwritten one zero.
    EXPECT_TRUE(walk.out.contains(QStringLiteral("GATEWAY::name.0 = Hex-STRING: 78 79 00"))) << walk.out.toStdString();
    // level belongs to secret2, so a walk with private must not show it even though it was just
    // written.
    EXPECT_FALSE(walk.out.contains(QStringLiteral("GATEWAY::level"))) << walk.out.toStdString();
}

TEST_F(V2cAgent, TheWrittenBlocksTakeBytesFromACommunityWithWriteObjects)
{
    const QStringList block = {QStringLiteral("GATEWAY::bufferoutblk1.0"), QStringLiteral("x"), QStringLiteral("0A0B0C")};
    // public has no write object, so the block write is refused with noAccess and input bytes 0 to
    // 3 stay zero.
    const auto refused = gw->v2c("snmpset", "public", block);
    EXPECT_TRUE(refused.all().contains(QStringLiteral("noAccess"))) << refused.all().toStdString();
    EXPECT_EQ(gw->control(QStringLiteral("get input 0 4")), QStringLiteral("input 0: 00 00 00 00"));
    // secret2 owns level, so the same block is accepted. Its three bytes land at input 0, and byte
    // 3 stays zero.
    const auto set = gw->v2c("snmpset", "secret2", block);
    EXPECT_EQ(set.exitCode, 0) << set.all().toStdString();
    EXPECT_EQ(gw->control(QStringLiteral("get input 0 4")), QStringLiteral("input 0: 0a 0b 0c 00"));
    EXPECT_FALSE(gw->sim().waitFor(QStringLiteral("set block 1 from 127.0.0.1 value 0A 0B 0C")).isNull());
    // The area is 64 bytes: block 1 holds all of it, block 2 nothing.
    const auto tooLong = gw->v2c("snmpset", "secret2", {QStringLiteral("GATEWAY::bufferoutblk1.0"), QStringLiteral("x"),
                                                        QString(65 * 2, QLatin1Char('1'))});
    EXPECT_TRUE(tooLong.all().contains(QStringLiteral("wrongLength"))) << tooLong.all().toStdString();
}

TEST_F(V2cAgent, EachObjectAnswersOnlyToItsOwnCommunity)
{
    // Each row names a community, an object and text the tool's output must contain. A known
    // community asking for an object it does not own gets No Such Object. An unknown name,
    // including Public written with another case, gets no answer at all, so the tool reports
    // Timeout.
    const struct
    {
        const char *community;
        const char *object;
        const char *expected;
    } cases[] = {
        {"public", "GATEWAY::temp1.0", "INTEGER: 0"},
        {"private", "GATEWAY::temp1.0", "No Such Object"},
        {"other", "GATEWAY::temp1.0", "No Such Object"},
        {"other", "GATEWAY::label.0", "STRING"},
        {"public", "GATEWAY::label.0", "No Such Object"},
        {"private", "GATEWAY::setpoint.0", "INTEGER: 0"},
        {"secret2", "GATEWAY::setpoint.0", "No Such Object"},
        {"Public", "GATEWAY::temp1.0", "Timeout"},
        {"nobody", "GATEWAY::hellostring.0", "Timeout"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.community) + " " + c.object);
        // The gateway is fresh and holds zeros, so the objects that answer read as 0.
        const auto r = gw->v2c("snmpget", c.community, {QLatin1String(c.object)});
        EXPECT_TRUE(r.all().contains(QLatin1String(c.expected))) << r.all().toStdString();
    }
}

TEST_F(V2cAgent, ARefusedSetGetsTheStandardErrorAndChangesNothing)
{
    // Each row is a set that must fail, with the standard error name the tool must print.
    const struct
    {
        const char *community;
        QStringList varbinds;
        const char *reason;
    } cases[] = {
        {"private", {"GATEWAY::setpoint.0", "i", "256"}, "wrongValue"},
        {"private", {"GATEWAY::setpoint.0", "i", "-1"}, "wrongValue"},
        {"private", {".1.3.6.1.4.1.32473.1.1.1.5.9.1.0", "s", "abc"}, "wrongType"}, // past the tool's MIB check
        {"private", {"GATEWAY::name.0", "s", "abcd"}, "wrongLength"},
        {"public", {"GATEWAY::setpoint.0", "i", "1"}, "noAccess"},          // a read community
        {"private", {"GATEWAY::temp1.0", "i", "1"}, "noAccess"},            // not its object
        {"public", {"GATEWAY::temp1.0", "i", "1"}, "noAccess"},             // a read object
        {"private", {"GATEWAY::countout.0", "i", "1"}, "noAccess"},
        {"private", {"GATEWAY::setpoint.0", "i", "5", "GATEWAY::name.0", "s", "toolong"}, "wrongLength"},
    };
    // After every refused set, input bytes 0 to 17 and output bytes 10 and 11 must still be zero.
    // In the last row setpoint 5 is valid, but name's seven bytes are too long, so the whole
    // request fails and setpoint stays unwritten.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.community) + " " + c.varbinds.join(QLatin1Char(' ')).toStdString());
        // A first varbind beginning with a dot is a numeric OID. It goes through the plain tool
        // call, with the v2c version and the community given explicitly. The other rows go through
        // the v2c helper by MIB name.
        const auto r = c.varbinds.first().startsWith(QLatin1Char('.'))
                           ? gw->tool("snmpset", {QStringLiteral("-v2c"), QStringLiteral("-c"), QLatin1String(c.community)},
                                      c.varbinds, false)
                           : gw->v2c("snmpset", c.community, c.varbinds);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.all().contains(QLatin1String(c.reason))) << r.all().toStdString();
        EXPECT_EQ(gw->control(QStringLiteral("get input 0 18")),
                  QStringLiteral("input 0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
        EXPECT_EQ(gw->control(QStringLiteral("get output 10 2")), QStringLiteral("output 10: 00 00"));
    }
}

} // namespace
