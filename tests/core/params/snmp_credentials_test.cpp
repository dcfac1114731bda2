// The one set of SNMP credential rules that the simulated agent and the
// configurator's manager share, and how the simulator's settings line
// carries them (never a pass phrase).
#include "core/params/SnmpCredentials.h"
#include "core/simlink/Events.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using params::AuthMode;
using params::CommParams;
using params::PrivacyMode;
using params::SecurityLevel;
using params::SnmpCredentials;

namespace {

// Builds SNMPv3 parameters for user "bob" with SHA and AES, so each case only varies the level,
// the two pass phrases and whether the privacy phrase is to be read as hex digits.
CommParams v3(SecurityLevel level, const QString &auth, const QString &priv, bool hex = false)
{
    CommParams c;
    c.snmpVersion = 3;
    c.user = QStringLiteral("bob");
    c.securityLevel = level;
    c.authMode = AuthMode::SHA;
    c.privacyMode = PrivacyMode::AES;
    c.authPassPhrase = auth;
    c.privacyPassPhrase = priv;
    c.privacyHex = hex;
    return c;
}

// Each case goes through fromParams with the community "public" and compares every field and the
// v3Problem() text. The community is carried even for v3, and v3Problem() judges the v3 fields
// whatever the version, so the v2c case with no user still reports the user name. A version of 0
// becomes 3. The user limit counts UTF-8 bytes: 16 'ä' make 32 bytes and pass, 33 'u' fail. The
// authentication phrase needs 8 characters, while a hex privacy phrase needs 8 bytes after
// decoding.
TEST(SnmpCredentials, TheProjectsSettingsMakeOneUserOrACommunity)
{
    CommParams v2;
    v2.snmpVersion = 2;
    CommParams longUser = v3(SecurityLevel::NoAuthNoPriv, {}, {});
    longUser.user = QString(33, u'u');
    CommParams umlautUser = v3(SecurityLevel::NoAuthNoPriv, {}, {});
    umlautUser.user = QString(16, u'\u00e4'); // 32 bytes in UTF-8
    CommParams noVersion;
    noVersion.snmpVersion = 0;
    const struct
    {
        const char *name;
        CommParams comm;
        int version;
        QByteArray privPhrase;
        QString problem; // of v3Problem(), empty: none
    } cases[] = {
        {"v2c", v2, 2, {}, QStringLiteral("the SNMPv3 user name must have 1 to 32 characters")},
        {"no version chosen is v3", noVersion, 3, {}, QStringLiteral("the SNMPv3 user name must have 1 to 32 characters")},
        {"noAuthNoPriv needs no phrase", v3(SecurityLevel::NoAuthNoPriv, {}, {}), 3, {}, {}},
        {"user of 33 bytes", longUser, 3, {}, QStringLiteral("the SNMPv3 user name must have 1 to 32 characters")},
        {"user of 32 bytes in UTF-8", umlautUser, 3, {}, {}},
        {"authNoPriv, 7 characters", v3(SecurityLevel::AuthNoPriv, QStringLiteral("1234567"), {}), 3, {},
         QStringLiteral("the SNMPv3 authentication pass phrase has fewer than 8 characters")},
        {"authNoPriv, 8 characters, no privacy needed", v3(SecurityLevel::AuthNoPriv, QStringLiteral("12345678"), {}), 3,
         {}, {}},
        {"authPriv, privacy as text", v3(SecurityLevel::AuthPriv, QStringLiteral("authpass1"), QStringLiteral(" priv pass ")),
         3, " priv pass ", {}},
        {"authPriv, privacy in hex: the bytes", v3(SecurityLevel::AuthPriv, QStringLiteral("authpass1"),
                                                   QStringLiteral(" 0102030405060708 "), true),
         3, QByteArray::fromHex("0102030405060708"), {}},
        {"authPriv, 7 bytes in hex are too few", v3(SecurityLevel::AuthPriv, QStringLiteral("authpass1"),
                                                     QStringLiteral("01020304050607"), true),
         3, QByteArray::fromHex("01020304050607"), QStringLiteral("the SNMPv3 privacy pass phrase has fewer than 8 bytes")},
    };
    // SCOPED_TRACE names the failing row, since all rows share the same assertions.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SnmpCredentials who = SnmpCredentials::fromParams(c.comm, "public");
        EXPECT_EQ(who.version, c.version);
        EXPECT_EQ(who.community, QByteArray("public"));
        // The user name is compared as UTF-8 bytes, which is why the umlaut case counts bytes and
        // not characters.
        EXPECT_EQ(who.user, c.comm.user.toUtf8());
        EXPECT_EQ(who.level, c.comm.securityLevel);
        // The authentication phrase is expected as Latin-1 bytes of the text, unchanged.
        EXPECT_EQ(who.authPhrase, c.comm.authPassPhrase.toLatin1());
        // A text privacy phrase keeps its surrounding spaces (" priv pass "), while a hex one is
        // trimmed and decoded, so " 0102030405060708 " gives 8 bytes.
        EXPECT_EQ(who.privPhrase, c.privPhrase);
        EXPECT_EQ(who.v3Problem(), c.problem);
    }
}

// putCredentials writes "version" plus only the members the level uses, and never a pass phrase;
// credentialsOf reads the line back.
TEST(SnmpCredentials, TheSettingsLineCarriesEverythingButThePassPhrases)
{
    // Both phrases begin with "secret", so one search of the JSON text catches either one if it
    // leaked.
    const SnmpCredentials authPriv
        = SnmpCredentials::fromParams(v3(SecurityLevel::AuthPriv, QStringLiteral("secret-auth"), QStringLiteral("secret-priv")));
    const SnmpCredentials authNoPriv
        = SnmpCredentials::fromParams(v3(SecurityLevel::AuthNoPriv, QStringLiteral("secret-auth"), {}));
    // A v1 line carries the version alone, with no user, level or community.
    CommParams v1;
    v1.snmpVersion = 1;
    const struct
    {
        const char *name;
        SnmpCredentials who;
        QStringList members; // besides "version"
    } cases[] = {
        {"v1", SnmpCredentials::fromParams(v1), {}},
        {"v3 authNoPriv", authNoPriv, {QStringLiteral("user"), QStringLiteral("level"), QStringLiteral("auth")}},
        {"v3 authPriv", authPriv,
         {QStringLiteral("user"), QStringLiteral("level"), QStringLiteral("auth"), QStringLiteral("priv")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject event;
        simlink::putCredentials(event, c.who);
        // The extra one is "version", which every line holds.
        EXPECT_EQ(event.keys().size(), c.members.size() + 1);
        for (const QString &m : c.members)
            EXPECT_TRUE(event.contains(m)) << m.toStdString();
        EXPECT_FALSE(QJsonDocument(event).toJson().contains("secret")) << QJsonDocument(event).toJson().toStdString();
        // Read back: the same, without the pass phrases and the protocols
        // the level does not use.
        SnmpCredentials expected = c.who;
        expected.authPhrase.clear();
        expected.privPhrase.clear();
        if (!expected.authenticates())
            expected.auth = SnmpCredentials{}.auth;
        if (!expected.encrypts())
            expected.privacy = SnmpCredentials{}.privacy;
        if (expected.version != 3) {
            const int version = expected.version;
            expected = SnmpCredentials();
            expected.version = version;
        }
        // Comparing the whole struct checks that nothing else is lost on the way.
        EXPECT_EQ(simlink::credentialsOf(event), expected);
    }
}

// Each name reads back to its value. Version 2 is written "v2c" and "v2" is refused, and an auth
// mode of "sha1" is refused while "SHA" is accepted.
TEST(SnmpCredentials, NamesReadBackAsWritten)
{
    for (int v : {1, 2, 3})
        EXPECT_EQ(params::snmpVersionFromName(params::snmpVersionName(v)), v);
    EXPECT_EQ(params::snmpVersionName(2), QStringLiteral("v2c"));
    EXPECT_EQ(params::snmpVersionFromName(u"v2"), std::nullopt);
    for (SecurityLevel l : {SecurityLevel::NoAuthNoPriv, SecurityLevel::AuthNoPriv, SecurityLevel::AuthPriv})
        EXPECT_EQ(params::securityLevelFromName(params::securityLevelName(l)), l);
    EXPECT_EQ(params::securityLevelName(SecurityLevel::AuthPriv), QStringLiteral("authPriv"));
    EXPECT_EQ(params::authModeFromText(u"SHA"), AuthMode::SHA);
    EXPECT_EQ(params::privacyModeFromText(u"AES"), PrivacyMode::AES);
    EXPECT_EQ(params::authModeFromText(u"sha1"), std::nullopt);
}

} // namespace
