/*
 * Tests reading and writing the parameter file. Loading from a path with no file gives the
 * defaults, and saving them must match the reference defaults.xml byte for byte. serialize
 * followed by parse must give back every field unchanged, including odd texts. A set of
 * hand-written files checks the read rules, and each result, saved again, must come out as the 45
 * elements in Field order and nothing else. A malformed file throws XmlError carrying the path and
 * a position, and saving into a missing folder returns false with a reason.
 */
#include "TestSupport.h"
#include "core/base/Xml.h"
#include "core/params/CommParams.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using params::CommParams;

namespace {

QString dataFile(const char *name)
{
    return QStringLiteral(TESSEL_TEST_DATA "/") + QLatin1String(name);
}

// Parses the bytes under the name "ParGen.xml", then builds the parameters from the document
// without touching the disk.
CommParams parse(const QByteArray &bytes)
{
    pugi::xml_document doc;
    xml::parse(doc, bytes, QStringLiteral("ParGen.xml"));
    return params::fromDocument(doc);
}

// Wraps the children in a Par_Gen root and adds a comment after the root; this comment does not
// change what is read.
QByteArray parGen(const QByteArray &children)
{
    return "<Par_Gen>" + children + "</Par_Gen>\n<!--SW_VERSION = 1.002-->\n";
}

TEST(CommParamsFile, NewProjectWritesTheAllDefaultsFileByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ParGen.xml"));

    const CommParams fresh = params::load(path); // no file: defaults
    QString error;
    ASSERT_TRUE(params::save(path, fresh, &error)) << error.toStdString();

    // The reference file pins the exact bytes, including the element order, the indentation and
    // the version comment.
    EXPECT_EQ(testsupport::readAll(path), testsupport::readAll(dataFile("defaults.xml")));
    // Reading the saved defaults back must give a default-constructed value.
    EXPECT_EQ(params::load(path), CommParams{});
}

TEST(CommParamsFile, EveryValueSurvivesSaveAndLoad)
{
    CommParams p;
    // Octets are kept as texts, so a blank, a letter and an empty value must all come back exactly
    // as written.
    p.ip = {QStringLiteral("10"), QStringLiteral(" 1"), QStringLiteral("x"), QString()};
    p.mask = {QStringLiteral("255"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    p.gateway = {QStringLiteral("999"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    p.gatewayEnabled = true;
    // The markup characters are escaped on saving and restored on reading, and the blanks around
    // the name survive.
    p.stationName = QStringLiteral("  station <&> ");
    p.snmpVersion = 2;
    p.user = QStringLiteral("operator");
    p.securityLevel = params::SecurityLevel::AuthPriv;
    p.authPassPhrase = QStringLiteral(" secret pass ");
    p.authMode = params::AuthMode::SHA;
    p.privacyPassPhrase = QStringLiteral("0123456789abcdef\u00e8");
    p.privacyMode = params::PrivacyMode::AES;
    p.privacyHex = true;
    // The leading zero survives because the port is stored as text, not as a number.
    p.snmpPort = QStringLiteral("0161");
    p.trapPort = QStringLiteral("1162");
    p.contact = QStringLiteral("ops");
    p.location = QStringLiteral("hall 3");
    p.inputSize = QStringLiteral("100");
    p.outputSize = QStringLiteral("50");
    p.deviceId = QStringLiteral("abc");
    p.baudRate = 12; // outside the list: kept as it is
    p.setOperational = p.networkStart = p.syncEnabled = p.enableRestart = p.enableResetData = p.triggeredSdo = true;
    p.startDelay = QStringLiteral("3");
    // "$10" stays as typed; nothing converts it on saving.
    p.sdoTimeout = QStringLiteral("$10");
    p.syncTime = QStringLiteral("4000000");
    p.triggeredSdoInput = QStringLiteral("90");
    p.triggeredSdoOutput = QStringLiteral("45");
    p.heartbeatTime = QStringLiteral("30000");

    const QByteArray bytes = params::serialize(p);
    EXPECT_EQ(parse(bytes), p);
    // The version is written as three 0/1 flags, one element per version, on tab-indented lines.
    EXPECT_TRUE(bytes.contains("<SNMP_VERSION1>0</SNMP_VERSION1>\n\t<SNMP_VERSION2>1</SNMP_VERSION2>\n\t<SNMP_VERSION3>0<"));
    EXPECT_TRUE(bytes.contains("<CANopen_BAUDRATE>12</CANopen_BAUDRATE>"));
}

// Files written by hand or by other programs: each case gives the file's
// children and what the load must make of them (starting from the defaults).
struct OddFile
{
    const char *what;
    QByteArray file;
    std::function<void(CommParams &)> expected;
};

class CommParamsOddFiles : public ::testing::TestWithParam<OddFile>
{
};

// Each case starts from the defaults, applies its changes, and compares the result with what
// loading the file gives.
TEST_P(CommParamsOddFiles, LoadFollowsTheReadRulesAndSaveWritesACleanFile)
{
    const OddFile &c = GetParam();
    CommParams expected;
    c.expected(expected);

    const CommParams loaded = parse(c.file);
    EXPECT_EQ(loaded, expected) << c.what;

    // The next save writes the 45 elements once each, in order, and nothing else.
    const QByteArray saved = params::serialize(loaded);
    EXPECT_EQ(parse(saved), loaded) << c.what;
    pugi::xml_document doc;
    xml::parse(doc, saved, QStringLiteral("saved"));
    int i = 0;
    // Element i of the saved file must be named after Field i, and the count is checked after the
    // loop ends.
    for (pugi::xml_node n = xml::root(doc).first_child(); n; n = n.next_sibling(), ++i)
        ASSERT_STREQ(n.name(), params::elementName(static_cast<params::Field>(i))) << c.what;
    EXPECT_EQ(i, params::kElementCount) << c.what;
    EXPECT_FALSE(saved.contains("Foreign")) << c.what;
    // The service port is always written as 34964, whatever the loaded file held; one case gives
    // 10002 and still expects this.
    EXPECT_TRUE(saved.contains("<PROFINET_PORT>34964</PROFINET_PORT>")) << c.what;
}

// The first node is taken as the root, so a leading comment hides every element. Names are
// case-sensitive, and of two elements with the same name the first counts. A flag is on only for
// exactly "1". Level and mode words ignore case and the blanks around them but not the spacing
// inside. Of the version flags the later one wins, and with none on, version 3 stays. "$3" reads
// as baud rate 3. Texts are taken untrimmed and unchecked, and an element holding a child element
// or a comment keeps its default.
INSTANTIATE_TEST_SUITE_P(
    ReadRules, CommParamsOddFiles,
    ::testing::Values(
        OddFile{"a comment before the root hides every element",
                "<!-- note --><Par_Gen><CANopen_IDDev>9</CANopen_IDDev><SNMP_VERSION1>1</SNMP_VERSION1></Par_Gen>",
                [](CommParams &) {}},
        OddFile{"the root is the first node whatever its name",
                "<Other><CANopen_IDDev>9</CANopen_IDDev></Other>", [](CommParams &p) { p.deviceId = "9"; }},
        OddFile{"doubled element: the first one counts",
                parGen("<CANopen_IDDev>7</CANopen_IDDev><CANopen_IDDev>9</CANopen_IDDev>"),
                [](CommParams &p) { p.deviceId = "7"; }},
        OddFile{"foreign elements are ignored, names are case-sensitive",
                parGen("<Foreign>1</Foreign><canopen_iddev>9</canopen_iddev><PROFINET_IP1>10</PROFINET_IP1>"),
                [](CommParams &p) { p.ip[0] = "10"; }},
        OddFile{"a flag is on only for exactly 1",
                parGen("<CANopen_Set_Operational>yes</CANopen_Set_Operational><PROFINET_EN_GAT> 1</PROFINET_EN_GAT>"
                       "<CANopen_Sync_Enable>1 </CANopen_Sync_Enable><CANopen_Network_Start>1</CANopen_Network_Start>"
                       "<SNMP_VER3_PRIVACY_HEX>true</SNMP_VER3_PRIVACY_HEX><CANopen_Enable_Reset_Data>1</CANopen_Enable_Reset_Data>"),
                [](CommParams &p) { p.networkStart = p.enableResetData = true; }},
        OddFile{"lower-case level and modes with blanks around",
                parGen("<SNMP_VER3_SECURITY_LEVEL> auth priv </SNMP_VER3_SECURITY_LEVEL>"
                       "<SNMP_VER3_AUTHORITY_MODE>sha</SNMP_VER3_AUTHORITY_MODE>"
                       "<SNMP_VER3_PRIVACY_MODE>\taes </SNMP_VER3_PRIVACY_MODE>"),
                [](CommParams &p) {
                    p.securityLevel = params::SecurityLevel::AuthPriv;
                    p.authMode = params::AuthMode::SHA;
                    p.privacyMode = params::PrivacyMode::AES;
                }},
        OddFile{"unknown level and mode words fall back to the first choice",
                parGen("<SNMP_VER3_SECURITY_LEVEL>Auth  Priv</SNMP_VER3_SECURITY_LEVEL>"
                       "<SNMP_VER3_AUTHORITY_MODE>SHA1</SNMP_VER3_AUTHORITY_MODE>"
                       "<SNMP_VER3_PRIVACY_MODE>AES128</SNMP_VER3_PRIVACY_MODE>"),
                [](CommParams &) {}},
        OddFile{"level Auth NoPriv in upper case", parGen("<SNMP_VER3_SECURITY_LEVEL>AUTH NOPRIV</SNMP_VER3_SECURITY_LEVEL>"),
                [](CommParams &p) { p.securityLevel = params::SecurityLevel::AuthNoPriv; }},
        OddFile{"versions 1 and 3 both on: the later flag wins",
                parGen("<SNMP_VERSION1>1</SNMP_VERSION1><SNMP_VERSION2>0</SNMP_VERSION2><SNMP_VERSION3>1</SNMP_VERSION3>"),
                [](CommParams &p) { p.snmpVersion = 3; }},
        OddFile{"versions 1 and 2 on", parGen("<SNMP_VERSION1>1</SNMP_VERSION1><SNMP_VERSION2>1</SNMP_VERSION2><SNMP_VERSION3>0</SNMP_VERSION3>"),
                [](CommParams &p) { p.snmpVersion = 2; }},
        OddFile{"only version 1 on", parGen("<SNMP_VERSION1>1</SNMP_VERSION1><SNMP_VERSION3>0</SNMP_VERSION3>"),
                [](CommParams &p) { p.snmpVersion = 1; }},
        OddFile{"no version on keeps version 3", parGen("<SNMP_VERSION1>0</SNMP_VERSION1><SNMP_VERSION3>0</SNMP_VERSION3>"),
                [](CommParams &p) { p.snmpVersion = 3; }},
        OddFile{"the service port of the file is not used", parGen("<PROFINET_PORT>10002</PROFINET_PORT>"),
                [](CommParams &) {}},
        OddFile{"baud rate in hexadecimal", parGen("<CANopen_BAUDRATE>$3</CANopen_BAUDRATE>"),
                [](CommParams &p) { p.baudRate = 3; }},
        OddFile{"baud rate that is not a number", parGen("<CANopen_BAUDRATE>7 </CANopen_BAUDRATE>"),
                [](CommParams &p) { p.baudRate = 5; }},
        OddFile{"baud rate outside the list is kept", parGen("<CANopen_BAUDRATE>12</CANopen_BAUDRATE>"),
                [](CommParams &p) { p.baudRate = 12; }},
        OddFile{"texts are taken untrimmed and unchecked",
                parGen("<PROFINET_NAME_STA> Big Name </PROFINET_NAME_STA><CANopen_IDDev>abc</CANopen_IDDev>"
                       "<PROFINET_NB_IN>2000</PROFINET_NB_IN><SNMP_Port></SNMP_Port><SNMP_Contact>a &amp; b</SNMP_Contact>"),
                [](CommParams &p) {
                    p.stationName = " Big Name ";
                    p.deviceId = "abc";
                    p.inputSize = "2000";
                    p.snmpPort = "";
                    p.contact = "a & b";
                }},
        OddFile{"an element holding more than text takes its default",
                parGen("<CANopen_IDDev><x>9</x></CANopen_IDDev><PROFINET_IP4>7<!-- c --></PROFINET_IP4>"),
                [](CommParams &) {}}));

// The closing tag does not match the opening one, so the XML parse fails.
TEST(CommParamsFile, MalformedFileRaisesAnErrorNamingFileAndPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ParGen.xml"));
    ASSERT_TRUE(testsupport::writeAll(path, "<Par_Gen><PROFINET_IP1>1</PROFINET_IP2></Par_Gen>"));
    // load must throw. If it returns instead, FAIL marks the test as failed.
    try {
        params::load(path);
        FAIL() << "no error";
    } catch (const XmlError &e) {
        // The error must name the file that was read and a position past its start.
        EXPECT_EQ(e.file(), path);
        EXPECT_GT(e.offset(), 0);
    }
}

TEST(CommParamsFile, SaveIntoAMissingFolderFailsWithAReason)
{
    QTemporaryDir dir;
    // The folder "missing" is never created, so the file cannot be written there.
    const QString path = dir.filePath(QStringLiteral("missing/ParGen.xml"));
    QString error;
    EXPECT_FALSE(params::save(path, CommParams{}, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
