// The SNMP manager alone, against tessel-sim on ports of 127.0.0.1 the test
// chose: GET and SET in SNMPv2c as a manager does them (the agent's
// refusals come back with its reason), GET as the SNMPv3 user with
// authentication and privacy, the credential rules applied before anything
// is sent, and the threaded client answering in the order asked.
#include "SimTestSupport.h"

#include "core/devfiles/MibOids.h"
#include "core/params/CommParams.h"
#include "online/snmp/SnmpClient.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using online::SnmpReply;
using online::SnmpRequest;
using params::SnmpCredentials;

// Read object 1 "temp" (16 bits at output byte 0, community public), write
// object 1 "setpoint" (8 bits at input byte 4, community private).
const QByteArray kSnmpTable = R"(<SNMP_Trap><SNMP_Trap_Read>
<row Enable="Y" Community_Name="public" Type="Int" On_Change="N" On_Command="N" On_Timer="N" Time="" Position="0" Bit="0" NumBits="16" Description="temp" IP_Address="192.168.1.20" Conversion="None" Mnemonic=""/>
</SNMP_Trap_Read><SNMP_Trap_Write>
<row Enable="Y" Community_Name="private" Type="Int" Position="4" Bit="0" NumBits="8" Description="setpoint" Conversion="None" Mnemonic=""/>
</SNMP_Trap_Write></SNMP_Trap>)";

// Version 3 settings for user bob, with an authentication phrase and the Auth Priv level; each
// case below adds its own modes and privacy phrase.
const QByteArray kV3 = simtest::versionElements(3)
                       + "<SNMP_VER3_USER>bob</SNMP_VER3_USER><SNMP_VER3_AUTHORITY>authpass1</SNMP_VER3_AUTHORITY>"
                         "<SNMP_VER3_SECURITY_LEVEL>Auth Priv</SNMP_VER3_SECURITY_LEVEL>";

// Takes the object's identifier from the read or the write table and appends the instance suffix
// 0, in dotted form.
QString oidOf(bool write, int k)
{
    miboid::Oid oid = miboid::object(write, k);
    oid.append(0);
    return miboid::dotted(oid);
}

// tessel-sim serving the project with `snmpElements` as its agent settings.
class Agent
{
public:
    // Writes both project files, picks a free SNMP port, starts tessel-sim off the CAN bus and
    // waits up to 15 seconds for its first line.
    explicit Agent(const QByteArray &snmpElements)
    {
        m_project.write("ParGen.xml", simtest::parGen(snmpElements));
        m_project.write("SNMP_Trap.xml", kSnmpTable);
        m_address = simtest::local(simtest::freeUdpPort());
        m_sim.start(simtest::simProgram(), {QStringLiteral("--snmp"), m_address, QStringLiteral("--traps"),
                                            simtest::local(simtest::freeUdpPort()), QStringLiteral("--can"),
                                            QStringLiteral("none"), m_project.path()});
        // Only a first line that begins with "ready " counts; another line or no line leaves ok()
        // false.
        m_ready = m_sim.nextLine(15000).startsWith(QStringLiteral("ready "));
    }

    bool ok() const { return m_ready; }
    QString address() const { return m_address; }
    // The project's settings by the one credential rule.
    SnmpCredentials credentials(const QByteArray &community = {}) const
    {
        // Reads ParGen.xml back and builds the credentials the way the product does, so the tests
        // ask with what the project itself describes; v3 calls leave the community empty.
        return SnmpCredentials::fromParams(params::load(m_project.path() + QStringLiteral("/ParGen.xml")), community);
    }
    // A control line and its answer: the next line that starts as
    // `answer` does, or an error.
    QString control(const QString &line, const QString &answer)
    {
        m_sim.send(line);
        // A null line ends the reading, and control then returns an empty string, which no
        // expected answer equals.
        for (QString l = m_sim.nextLine(); !l.isNull(); l = m_sim.nextLine())
            if (l.startsWith(answer) || l.startsWith(QStringLiteral("error: ")))
                return l;
        return {};
    }

private:
    simtest::Project m_project;
    simtest::LineProcess m_sim;
    QString m_address;
    bool m_ready = false;
};

// Always aims at object 1 of the chosen table; `integer` false sends the value as text, as the
// wrongType case needs.
SnmpRequest request(const Agent &agent, const SnmpCredentials &who, bool write, bool set = false,
                    const QString &value = {}, bool integer = true)
{
    SnmpRequest r;
    r.address = agent.address();
    r.who = who;
    r.oid = oidOf(write, 1);
    r.set = set;
    r.value = value;
    r.integer = integer;
    return r;
}

TEST(SnmpManager, GetsAndSetsInV2cAndTheAgentsRefusalsComeBackWithTheirReason)
{
    Agent agent(simtest::versionElements(2));
    ASSERT_TRUE(agent.ok());
    // Bytes 34 and 12 at output 0 make the 16-bit temp 0x1234, the 4660 the first case expects.
    ASSERT_EQ(agent.control(QStringLiteral("set output 0 3412"), QStringLiteral("ok")), QStringLiteral("ok"));
    const SnmpCredentials pub = agent.credentials("public");
    const SnmpCredentials priv = agent.credentials("private");
    const struct
    {
        const char *name;
        SnmpRequest request;
        bool ok;
        QString shown; // the value, or the start of the reason
    } cases[] = {
        {"GET with the object's community", request(agent, pub, false), true, QStringLiteral("4660")},
        {"GET with another object's community", request(agent, priv, false), false, QStringLiteral("noSuchObject")},
        {"SET in range", request(agent, priv, true, true, QStringLiteral("42")), true, QStringLiteral("42")},
        {"SET out of the field's range", request(agent, priv, true, true, QStringLiteral("300")), false,
         QStringLiteral("wrongValue")},
        {"SET of a text to a number", request(agent, priv, true, true, QStringLiteral("ab"), false), false,
         QStringLiteral("wrongType")},
        {"SET with a reader's community", request(agent, pub, true, true, QStringLiteral("7")), false,
         QStringLiteral("noAccess")},
        {"not a number", request(agent, priv, true, true, QStringLiteral("4x")), false,
         QStringLiteral("not a whole number: 4x")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SnmpReply reply = online::snmpExchange(c.request);
        EXPECT_EQ(reply.ok, c.ok) << reply.error.toStdString();
        // A success compares the value and a failure the error; startsWith lets a reason carry
        // more text after its first word.
        EXPECT_TRUE((c.ok ? reply.value : reply.error).startsWith(c.shown))
            << reply.value.toStdString() << " / " << reply.error.toStdString();
        // The asked value is echoed in every reply, refused ones included.
        EXPECT_EQ(reply.asked, c.request.value);
    }
    // Only the SET in range was written.
    EXPECT_EQ(agent.control(QStringLiteral("get input 4 1"), QStringLiteral("input 4: ")), QStringLiteral("input 4: 2a"));
}

TEST(SnmpManager, GetsAsTheV3UserWithAuthenticationAndPrivacy)
{
    const struct
    {
        const char *name;
        QByteArray settings;
    } cases[] = {
        {"SHA and AES", kV3 + "<SNMP_VER3_AUTHORITY_MODE>SHA</SNMP_VER3_AUTHORITY_MODE>"
                              "<SNMP_VER3_PRIVACY>priv pass 2</SNMP_VER3_PRIVACY><SNMP_VER3_PRIVACY_MODE>AES</SNMP_VER3_PRIVACY_MODE>"},
        {"MD5 and DES, privacy in hex", kV3 + "<SNMP_VER3_AUTHORITY_MODE>MD5</SNMP_VER3_AUTHORITY_MODE>"
                                              "<SNMP_VER3_PRIVACY>00112233445566778899</SNMP_VER3_PRIVACY>"
                                              "<SNMP_VER3_PRIVACY_MODE>DES</SNMP_VER3_PRIVACY_MODE>"
                                              "<SNMP_VER3_PRIVACY_HEX>1</SNMP_VER3_PRIVACY_HEX>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Agent agent(c.settings);
        ASSERT_TRUE(agent.ok());
        // Bytes 02 and 01 make 0x0102, the 258 each case must read.
        ASSERT_EQ(agent.control(QStringLiteral("set output 0 0201"), QStringLiteral("ok")), QStringLiteral("ok"));
        const SnmpCredentials bob = agent.credentials();
        // The version and level are checked first, so a failure here points at the settings and
        // not at the exchange.
        ASSERT_EQ(bob.version, 3);
        ASSERT_EQ(bob.level, params::SecurityLevel::AuthPriv);
        const SnmpReply reply = online::snmpExchange(request(agent, bob, false));
        EXPECT_TRUE(reply.ok) << reply.error.toStdString();
        EXPECT_EQ(reply.value, QStringLiteral("258"));

    }
}

TEST(SnmpManager, SettingsThatMakeNoUserAreRefusedBeforeAnythingIsSent)
{
    SnmpCredentials who;
    who.version = 3;
    who.user = "bob";
    who.level = params::SecurityLevel::AuthNoPriv;
    // A pass phrase this short makes v3Problem() report a problem for the user.
    who.authPhrase = "short";
    SnmpRequest r;
    // The test depends on the refusal coming before any send; otherwise it would wait for a
    // time-out.
    r.address = simtest::local(simtest::freeUdpPort()); // nobody listens: a sent request would time out
    r.who = who;
    r.oid = oidOf(false, 1);
    const SnmpReply reply = online::snmpExchange(r);
    EXPECT_FALSE(reply.ok);
    // The reply carries the credentials' own problem text unchanged.
    EXPECT_EQ(reply.error, who.v3Problem());
}

TEST(SnmpManager, TheClientAnswersOnItsOwnThreadInTheOrderAsked)
{
    Agent agent(simtest::versionElements(2));
    ASSERT_TRUE(agent.ok());
    online::SnmpClient client;
    QList<SnmpReply> replies;
    QObject::connect(&client, &online::SnmpClient::answered, &client,
                     [&replies](const SnmpReply &reply) { replies.append(reply); });
    SnmpRequest set = request(agent, agent.credentials("private"), true, true, QStringLiteral("9"));
    // Tags tell the two replies apart, so the test can check that they come back in the order
    // asked.
    set.tag = 1;
    SnmpRequest get = request(agent, agent.credentials("public"), false);
    get.tag = 2;
    client.request(set);
    client.request(get);
    // Both requests count as pending right after they are queued.
    EXPECT_EQ(client.pending(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 2; }, 10000));
    EXPECT_EQ(client.pending(), 0);
    EXPECT_EQ(replies[0].tag, 1);
    EXPECT_TRUE(replies[0].ok && replies[0].set) << replies[0].error.toStdString();
    EXPECT_EQ(replies[1].tag, 2);
    // The GET reads output byte 0, which nothing in this test wrote, while the SET went to an
    // input byte, so the value read is 0.
    EXPECT_EQ(replies[1].value, QStringLiteral("0"));
}

} // namespace
