// SNMP v1 and SNMPv3 (USM) against the simulated gateway, and the
// notifications as a receiver sees them.
#include "SimGateway.h"

#include <gtest/gtest.h>

namespace {

using simtest::SimGateway;
using simtest::LineProcess;
using simtest::TrapReceiver;

// Blocks until the simulator prints a line containing "engine=", then captures the hex digits that
// follow. When no such line arrives, the result has no match, so callers check hasMatch before
// reading capture 1.
QRegularExpressionMatch engineOf(SimGateway &gw)
{
    // Function-local static, so the pattern is compiled once and reused on later calls.
    static const QRegularExpression engine(QStringLiteral("engine=([0-9A-F]+)"));
    return engine.match(gw.sim().waitFor(QStringLiteral("engine=")));
}

// GTEST_SKIP returns from the test body, so a missing MIB folder ends the test before any gateway
// starts. The macro expands to a bare if statement, so it must stand as its own statement.
#define REQUIRE_MIBS()                                                                                         \
    if (!simtest::haveSharedMibs())                                                                            \
    GTEST_SKIP() << "the base MIB modules are not at " << simtest::sharedMibs().toStdString()                  \
                 << " (make deps installs the npm package net-snmp into build/npm; TESSEL_BASE_MIBS names another folder)"

// A version 1 gateway answers v1 requests with its communities, ignores v2c, and sends v1 traps.
TEST(V1Agent, CommunitiesServeVersion1OnlyAndNotificationsAreV1Traps)
{
    REQUIRE_MIBS();
    SimGateway gw(simtest::versionElements(1));
    ASSERT_TRUE(gw.ok()) << gw.sim().stderrText().toStdString();
    const QStringList v1 = {QStringLiteral("-v1"), QStringLiteral("-c"), QStringLiteral("public")};
    // Output offset 10 holds temp1 in little-endian order. The bytes 2a 00 make 0x002a, which is
    // the 42 the get below expects.
    ASSERT_EQ(gw.control(QStringLiteral("set output 10 2a 00")), QStringLiteral("ok"));
    const auto get = gw.tool("snmpget", v1, {QStringLiteral("GATEWAY::temp1.0")});
    EXPECT_TRUE(get.out.contains(QStringLiteral("GATEWAY::temp1.0 = INTEGER: 42"))) << get.all().toStdString();
    // The agent serves version 1 only, so the v2c request gets no answer and the tool reports
    // Timeout.
    const auto v2 = gw.v2c("snmpget", "public", {QStringLiteral("GATEWAY::temp1.0")});
    EXPECT_TRUE(v2.all().contains(QStringLiteral("Timeout"))) << v2.all().toStdString();
    // With community private, 300 is refused as badValue. The check that follows shows input
    // offset 0 still reads 00 00, so nothing was stored.
    const auto bad = gw.tool("snmpset", {QStringLiteral("-v1"), QStringLiteral("-c"), QStringLiteral("private")},
                             {QStringLiteral("GATEWAY::setpoint.0"), QStringLiteral("i"), QStringLiteral("300")});
    EXPECT_TRUE(bad.all().contains(QStringLiteral("badValue"))) << bad.all().toStdString();
    EXPECT_EQ(gw.control(QStringLiteral("get input 0 2")), QStringLiteral("input 0: 00 00"));

    // The receiver logs only notifications that carry community public.
    TrapReceiver receiver(gw, "authCommunity log public\n");
    ASSERT_TRUE(receiver.ok());
    ASSERT_EQ(gw.control(QStringLiteral("trap 1")), QStringLiteral("ok"));
    const QString trap = receiver.lines().waitFor(QStringLiteral("Enterprise Specific Trap (1)"));
    EXPECT_TRUE(trap.contains(QStringLiteral(".1.3.6.1.4.1.32473.1.1.2.1"))) << trap.toStdString();
    // Trap 1 carries temp1's value, still the 42 written above.
    const QString value = receiver.lines().waitFor(QStringLiteral(".1.3.6.1.4.1.32473.1.1.1.4.9.1.0 = INTEGER: 42"));
    EXPECT_FALSE(value.isNull()) << receiver.lines().lines().join(QLatin1Char('\n')).toStdString();
}

// The strings are passed verbatim both into the gateway's settings and into the -a and -x options
// of the net-snmp tools, so they must be names both sides accept.
struct V3Case
{
    const char *auth;
    const char *priv;
};

// Lets gtest print a parameter as, for example, SHA/AES.
void PrintTo(const V3Case &c, std::ostream *os)
{
    *os << c.auth << "/" << c.priv;
}

class V3Agent : public ::testing::TestWithParam<V3Case>
{
protected:
    // Configures the single user bob at Auth Priv with the case's modes. Both passphrases must
    // equal the ones the test passes to user() for bob.
    QByteArray settings() const
    {
        return simtest::versionElements(3)
               + "<SNMP_VER3_USER>bob</SNMP_VER3_USER><SNMP_VER3_SECURITY_LEVEL>Auth Priv</SNMP_VER3_SECURITY_LEVEL>"
                 "<SNMP_VER3_AUTHORITY>authpass1</SNMP_VER3_AUTHORITY><SNMP_VER3_AUTHORITY_MODE>"
               + QByteArray(GetParam().auth) + "</SNMP_VER3_AUTHORITY_MODE><SNMP_VER3_PRIVACY>priv pass 2</SNMP_VER3_PRIVACY>"
               + "<SNMP_VER3_PRIVACY_MODE>" + GetParam().priv + "</SNMP_VER3_PRIVACY_MODE>";
    }
    // Always requests authPriv with the case's protocols. Only the user name and the two
    // passphrases vary, so each refused case changes exactly one of them.
    QStringList user(const char *name, const char *authPass, const char *privPass) const
    {
        return {QStringLiteral("-v3"), QStringLiteral("-u"), QLatin1String(name), QStringLiteral("-l"),
                QStringLiteral("authPriv"), QStringLiteral("-a"), QLatin1String(GetParam().auth), QStringLiteral("-A"),
                QLatin1String(authPass), QStringLiteral("-x"), QLatin1String(GetParam().priv), QStringLiteral("-X"),
                QLatin1String(privPass)};
    }
};

TEST_P(V3Agent, TheUserWithItsKeysReadsAndWritesAndNobodyElseDoes)
{
    REQUIRE_MIBS();
    SimGateway gw(settings());
    ASSERT_TRUE(gw.ok()) << gw.sim().stderrText().toStdString();
    const QStringList bob = user("bob", "authpass1", "priv pass 2");
    // The four bytes at output offset 20 read back as label "ABCD". Offset 10 is never written in
    // this test, so temp1 reads 0.
    ASSERT_EQ(gw.control(QStringLiteral("set output 20 41 42 43 44")), QStringLiteral("ok"));
    const auto get = gw.tool("snmpget", bob, {QStringLiteral("GATEWAY::label.0"), QStringLiteral("GATEWAY::temp1.0")});
    EXPECT_TRUE(get.out.contains(QStringLiteral("GATEWAY::label.0 = STRING: \"ABCD\""))) << get.all().toStdString();
    EXPECT_TRUE(get.out.contains(QStringLiteral("GATEWAY::temp1.0 = INTEGER: 0"))) << get.all().toStdString();
    // The test expects the set of level to 50 to arrive at input offset 16 as 05 00. The loop
    // below rechecks those same bytes.
    const auto set = gw.tool("snmpset", bob, {QStringLiteral("GATEWAY::level.0"), QStringLiteral("i"), QStringLiteral("50")});
    EXPECT_EQ(set.exitCode, 0) << set.all().toStdString();
    EXPECT_EQ(gw.control(QStringLiteral("get input 16 2")), QStringLiteral("input 16: 05 00"));

    // Each refused case expects its own refusal text. A wrong privacy key only times out, because
    // the agent cannot decrypt the request.
    const struct
    {
        const char *name;
        QStringList options;
        const char *expected;
    } refused[] = {
        {"unknown user", user("eve", "authpass1", "priv pass 2"), "Unknown user name"},
        {"wrong authentication key", user("bob", "authpass2", "priv pass 2"), "Authentication failure"},
        {"wrong privacy key", user("bob", "authpass1", "priv pass 3"), "Timeout"},
        {"no privacy", {"-v3", "-u", "bob", "-l", "authNoPriv", "-a", GetParam().auth, "-A", "authpass1"}, "authorizationError"},
        {"a community", {"-v2c", "-c", "public"}, "Timeout"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        // The value 70 differs from the 50 already stored, so any write that slipped through would
        // change input 16.
        const auto run = gw.tool("snmpset", r.options, {QStringLiteral("GATEWAY::level.0"), QStringLiteral("i"), QStringLiteral("70")});
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.all().contains(QLatin1String(r.expected))) << run.all().toStdString();
        EXPECT_EQ(gw.control(QStringLiteral("get input 16 2")), QStringLiteral("input 16: 05 00"));
    }

    // Notifications go out as the user, authenticated and encrypted.
    const auto engine = engineOf(gw);
    ASSERT_TRUE(engine.hasMatch());
    // Notifications from the agent are authoritative at the agent's engine. The receiver therefore
    // creates bob with that engine ID and the same protocols and passphrases.
    TrapReceiver receiver(gw, "createUser -e 0x" + engine.captured(1).toLatin1() + " bob " + GetParam().auth
                                  + " authpass1 " + GetParam().priv + " \"priv pass 2\"\nauthUser log bob\n");
    ASSERT_TRUE(receiver.ok());
    ASSERT_EQ(gw.control(QStringLiteral("trap 3")), QStringLiteral("ok"));
    const QString trap = receiver.lines().waitFor(QStringLiteral(".1.3.6.1.4.1.32473.1.1.2.1.3"));
    EXPECT_TRUE(trap.contains(QStringLiteral(".1.3.6.1.4.1.32473.1.1.1.4.9.3.0 = STRING: \"ABCD\"")))
        << receiver.lines().lines().join(QLatin1Char('\n')).toStdString();
}

// The name generator turns each case into a test suffix such as SHAAES or MD5DES.
INSTANTIATE_TEST_SUITE_P(Protocols, V3Agent, ::testing::Values(V3Case{"SHA", "AES"}, V3Case{"MD5", "DES"}),
                         [](const auto &info) { return std::string(info.param.auth) + info.param.priv; });

// Covers on-change, on-command and cyclic notifications reaching the receiver.
TEST(Notifications, OnChangeCyclicAndOnCommandReachTheTrapsAddress)
{
    REQUIRE_MIBS();
    SimGateway gw(simtest::versionElements(2));
    ASSERT_TRUE(gw.ok()) << gw.sim().stderrText().toStdString();
    // Traps may carry either community, depending on the object's own setting, so both are logged.
    TrapReceiver receiver(gw, "authCommunity log public\nauthCommunity log other\n");
    ASSERT_TRUE(receiver.ok());
    LineProcess &traps = receiver.lines();

    // On change: temp1 has the flag; flags (object 2) has not.
    ASSERT_EQ(gw.control(QStringLiteral("set output 12 ff")), QStringLiteral("ok"));
    // The bytes 07 01 make 0x0107 = 263, the value the on-change trap must carry.
    ASSERT_EQ(gw.control(QStringLiteral("set output 10 07 01")), QStringLiteral("ok"));
    // The trailing tab keeps object 1's trap OID from also matching a longer OID such as .1.10.
    const QString change = traps.waitFor(QStringLiteral(".1.3.6.1.4.1.32473.1.1.2.1.1\t"));
    EXPECT_TRUE(change.contains(QStringLiteral(".1.3.6.1.4.1.32473.1.1.1.4.9.1.0 = INTEGER: 263"))) << change.toStdString();
    // The simulator's own log confirms that the trap was sent because of the change.
    EXPECT_FALSE(gw.sim().waitFor(QStringLiteral("trap 1 sent on change value 263")).isNull());
    // Writing the same bytes again is no change.
    ASSERT_EQ(gw.control(QStringLiteral("set output 10 07 01")), QStringLiteral("ok"));

    // On command, with the object's own community.
    ASSERT_EQ(gw.control(QStringLiteral("set output 20 41 42 43 44")), QStringLiteral("ok"));
    ASSERT_EQ(gw.control(QStringLiteral("trap 3")), QStringLiteral("ok"));
    const QString command = traps.waitFor(QStringLiteral(".1.3.6.1.4.1.32473.1.1.2.1.3\t"));
    EXPECT_TRUE(command.contains(QStringLiteral("= STRING: \"ABCD\""))) << command.toStdString();
    // An unaccepted trap number is answered with a line starting "error: " instead of "ok".
    EXPECT_TRUE(gw.control(QStringLiteral("trap 9")).startsWith(QStringLiteral("error: ")));

    // Cyclic: tick every 300 ms; over two seconds at least three, and at
    // temp1 changed once, flags (no flag) never sent.
    const int ticks = traps.countWithin(QStringLiteral(".1.3.6.1.4.1.32473.1.1.2.1.4\t"), 2500);
    EXPECT_GE(ticks, 3);
    EXPECT_LE(ticks, 12);
    // Exactly one trap for object 1, so rewriting the identical bytes 07 01 produced no second
    // on-change trap.
    EXPECT_EQ(traps.countSeen(QStringLiteral(".1.3.6.1.4.1.32473.1.1.2.1.1\t")), 1);
    // Object 2 was changed to ff, but it has no on-change flag, so it is never sent.
    EXPECT_EQ(traps.countSeen(QStringLiteral(".1.3.6.1.4.1.32473.1.1.2.1.2\t")), 0);
}

} // namespace
