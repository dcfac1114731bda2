// The configuration of Prometheus' SNMP exporter: names, modules, credentials
// and the YAML text; tessel-cli export prometheus as a process.
#include "SnmpProjectFixture.h"
#include "TestSupport.h"

#include "ProductIdentity.h"
#include "core/base/Xml.h"
#include "core/devfiles/PrometheusExport.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using snmpfixture::ObjectRow;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

// Fixture for the exporter tests: every test gets its own empty temporary folder with a project in
// the subfolder "plant-1", and the display name "plant-1" passed to the exporter turns into the
// "plant_1" prefix seen on every module and metric name.
class PrometheusTest : public ::testing::Test
{
protected:
    // The project folder must exist before any helper writes files into it; if it cannot be made,
    // the test stops here.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(project())); }
    QString project() const { return dir.filePath(QStringLiteral("plant-1")); }
    QString file(const char *name) const { return dir.filePath(QLatin1String(name)); }

    // Builds the trap table from the read and write rows and stores it, together with the
    // communication parameters, as the project; an ASSERT inside this void helper only leaves the
    // helper, so a failure is recorded and the calling test goes on.
    void write(const params::CommParams &comm, const QList<ObjectRow> &read, const QList<ObjectRow> &writeRows = {})
    {
        ASSERT_TRUE(snmpfixture::writeProject(project(), comm, snmpfixture::snmpTrapFile(read, writeRows)));
    }
    // An empty target makes the exporter take the project's own address and SNMP port (see the
    // test that expects the project's address); Written puts pass phrases into the file in clear
    // text.
    devfiles::ExporterConfig make(devfiles::ExporterSecrets secrets = devfiles::ExporterSecrets::Written)
    {
        return devfiles::exporterConfig(project(), {QStringLiteral("plant-1"), QString(), secrets});
    }

    // Removed with its contents when the fixture is destroyed, so no test sees another's project.
    QTemporaryDir dir;
};

// SNMPv3 with authentication and privacy; the authentication pass phrase holds a quote and a
// backslash so the YAML escaping shows, while the privacy one is plain so tests can search the
// output for it.
params::CommParams v3AuthPriv()
{
    params::CommParams p = snmpfixture::commParams(3);
    p.user = QStringLiteral("bob");
    p.securityLevel = params::SecurityLevel::AuthPriv;
    p.authMode = params::AuthMode::SHA;
    p.authPassPhrase = QStringLiteral("auth\"pass\\1");
    p.privacyMode = params::PrivacyMode::AES;
    p.privacyPassPhrase = QStringLiteral("privpass456");
    return p;
}

// Keeps the module's order, so comparisons check order as well as content.
QStringList metricNames(const devfiles::ExporterModule &m)
{
    QStringList names;
    for (const devfiles::ExporterMetric &metric : m.metrics)
        names.append(metric.name);
    return names;
}

// prometheusName keeps ASCII letters and digits and turns each other character into one "_", so a
// surrogate pair gives a single "_"; prometheusPrefix adds "gw_" when that result is empty or
// starts with something other than a letter, e.g. "1plant" gives "gw_1plant".
TEST(PrometheusNames, SanitisedPrefixedAndDistinct)
{
    const struct
    {
        const char16_t *text;
        const char *name;
        const char *prefix;
    } cases[] = {
        {u"temp1", "temp1", "temp1"},
        {u"plant-1", "plant_1", "plant_1"},
        {u"a:b.c d", "a_b_c_d", "a_b_c_d"},
        {u"temp\u00e9rature", "temp_rature", "temp_rature"},
        {u"\U0001F600x", "_x", "gw__x"}, // one character, one "_"
        {u"1plant", "1plant", "gw_1plant"},
        {u"", "", "gw_"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(devfiles::prometheusName(text), QLatin1String(c.name));
        EXPECT_EQ(devfiles::prometheusPrefix(text), QLatin1String(c.prefix));
    }

    // distinctNames keeps each first occurrence and numbers later repeats from _2, skipping any
    // suffix that another entry wants for itself: in {"a","a","a_2"} the second "a" would take
    // a_2, which the third entry holds, so it gets a_3.
    const struct
    {
        QStringList wanted;
        QStringList given;
    } repeats[] = {
        {{"a", "b"}, {"a", "b"}},
        {{"a", "a"}, {"a", "a_2"}},
        {{"a", "a", "a"}, {"a", "a_2", "a_3"}},
        {{"a", "a", "a_2"}, {"a", "a_3", "a_2"}}, // a_2 is another object's own name
        {{"a_2", "a", "a"}, {"a_2", "a", "a_3"}},
    };
    for (const auto &r : repeats) {
        SCOPED_TRACE(r.wanted.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(devfiles::distinctNames(r.wanted), r.given);
    }
}

// Tables that editors refuse but the gateway serves (hand-edited files, or
// rows past the editor's checks) still give every object a name of its own.
TEST_F(PrometheusTest, CollidingNamesGetDistinctMetrics)
{
    // The three fixed metrics come first, so an object named after one of them is the one that
    // gets _2; names that differ only in letter case count as different and get no suffix.
    const struct
    {
        const char *what;
        QList<const char *> read;
        QList<const char *> write;
        QStringList names; // the objects' metrics, after the three fixed ones
    } cases[] = {
        {"a hyphen and an underscore", {"temp-1", "temp_1"}, {}, {"plant_1_temp_1", "plant_1_temp_1_2"}},
        {"a fixed object's name", {"hellostring", "countin"}, {}, {"plant_1_hellostring_2", "plant_1_countin_2"}},
        {"an empty description and the name it takes", {"", "bufferinval1"}, {}, {"plant_1_bufferinval1", "plant_1_bufferinval1_2"}},
        {"a read and a write object of one name", {"x"}, {"x"}, {"plant_1_x", "plant_1_x_2"}},
        {"letters beyond ASCII", {"temp\xc3\xa9rature", "temp_rature"}, {}, {"plant_1_temp_rature", "plant_1_temp_rature_2"}},
        {"a repeat that would take another's name", {"t", "t", "t_2"}, {}, {"plant_1_t", "plant_1_t_3", "plant_1_t_2"}},
        {"letter case", {"Temp", "temp"}, {}, {"plant_1_Temp", "plant_1_temp"}},
    };
    // Each case builds a fresh SNMPv2 project whose objects all use community "public", so
    // everything lands in a single module and every collision falls inside it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<ObjectRow> read;
        QList<ObjectRow> writeRows;
        for (const char *d : c.read)
            read.append({"public", "Int", 0, 0, 8, d});
        for (const char *d : c.write)
            writeRows.append({"public", "Int", 1, 0, 8, d});
        // The objects follow the fixed metrics in table order: read rows first, then write rows.
        write(snmpfixture::commParams(2), read, writeRows);
        const devfiles::ExporterConfig config = make();
        ASSERT_EQ(config.modules.size(), 1);
        const QStringList names = metricNames(config.modules[0]);
        EXPECT_EQ(names.mid(0, 3), (QStringList{"plant_1_hellostring", "plant_1_countin", "plant_1_countout"}));
        EXPECT_EQ(names.mid(3), c.names);
        // Turning the names into a set and comparing sizes catches any duplicate the expected list
        // might miss.
        EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    }
}

TEST_F(PrometheusTest, OneModulePerCommunityWithItsObjectsAndTheFixedOnes)
{
    // Rows are grouped by community in order of first appearance, so "public" becomes the first
    // module and "other" the second, and the write row "setpoint" joins the "other" module; the
    // optional seventh and eighth fields are the conversion and a note that ends the help text.
    QByteArray table = snmpfixture::snmpTrapFile({{"public", "Int", 10, 0, 16, "temp1", "None", "Boiler\ttemperature"},
                                                  {"other", "String", 20, 0, 4, "label"},
                                                  {"public", "Int", 12, 3, 5, "flags", "Int * 10"}},
                                                 {{"other", "Int", 0, 4, 8, "setpoint"}});
    // A hand-edited row without a community: the gateway serves it to no one.
    ASSERT_TRUE(table.contains("</SNMP_Trap_Write>"));
    // A row with an empty community joins no module; it is listed in leftOut with its metric name
    // and the reason.
    table.replace("</SNMP_Trap_Write>", "<row Enable=\"Y\" Community_Name=\"\" Type=\"Int\" Position=\"2\" Bit=\"0\" "
                                        "NumBits=\"8\" Description=\"orphan\"/></SNMP_Trap_Write>");
    // The table is stored directly, because write() would build a new table and drop the added
    // row.
    ASSERT_TRUE(snmpfixture::writeProject(project(), snmpfixture::commParams(2), table));
    const devfiles::ExporterConfig config = make();
    ASSERT_EQ(config.modules.size(), 2);
    const devfiles::ExporterModule &pub = config.modules[0];
    const devfiles::ExporterModule &other = config.modules[1];
    EXPECT_EQ(pub.name, QStringLiteral("plant_1_public"));
    EXPECT_EQ(pub.credentials.version, 2);
    EXPECT_EQ(pub.credentials.community, QByteArray("public"));
    EXPECT_EQ(metricNames(pub), (QStringList{"plant_1_hellostring", "plant_1_countin", "plant_1_countout",
                                             "plant_1_temp1", "plant_1_flags"}));
    EXPECT_EQ(other.name, QStringLiteral("plant_1_other"));
    EXPECT_EQ(metricNames(other).mid(3), (QStringList{"plant_1_label", "plant_1_setpoint"}));
    EXPECT_EQ(config.leftOut, QStringList{QStringLiteral("plant_1_orphan (no community)")});
    // make() passes no target, so the project's own address is used.
    EXPECT_EQ(config.target, QStringLiteral("192.168.0.5:161")); // the project's address and SNMP port
    // A community-based version writes no pass phrases.
    EXPECT_FALSE(config.holdsPassPhrases());

    // Object metrics sit below this prefix: read rows under 4.9 and write rows under 5.9, each
    // followed by the row's number within its own table.
    const QString data = QStringLiteral("1.3.6.1.4.1.%1.1.1.1.").arg(product::kMibEnterpriseNumber);
    const devfiles::ExporterMetric &temp = pub.metrics[3];
    // temp1 is read row 1, so its OID ends in 4.9.1; label is read row 2 and ends in 4.9.2,
    // whatever module it joins.
    EXPECT_EQ(temp.oid, data + QStringLiteral("4.9.1"));
    EXPECT_EQ(temp.type, QStringLiteral("gauge"));
    // The tab in the note is turned into a space; an Int object is described by bit count, first
    // bit and byte of the output area, followed by its conversion.
    EXPECT_EQ(temp.help, QStringLiteral("temp1: SNMP Read row 1, Int, 16 bits from bit 0 of byte 10 of the output area, "
                                        "conversion None - Boiler temperature"));
    EXPECT_EQ(pub.metrics[4].help, QStringLiteral("flags: SNMP Read row 3, Int, 5 bits from bit 3 of byte 12 of the "
                                                  "output area, conversion Int * 10"));
    EXPECT_EQ(other.metrics[3].oid, data + QStringLiteral("4.9.2"));
    // A String object is exported as OctetString and described in bytes with no bit position.
    EXPECT_EQ(other.metrics[3].type, QStringLiteral("OctetString"));
    EXPECT_EQ(other.metrics[3].help,
              QStringLiteral("label: SNMP Read row 2, String, 4 bytes from byte 20 of the output area, conversion None"));
    // Write rows are counted separately from read rows, so setpoint is row 1 under 5.9, described
    // in the input area.
    EXPECT_EQ(other.metrics[4].oid, data + QStringLiteral("5.9.1"));
    EXPECT_EQ(other.metrics[4].help, QStringLiteral("setpoint: SNMP Write row 1, Int, 8 bits from bit 4 of byte 0 of "
                                                    "the input area, conversion None"));
    // The fixed objects sit directly under the prefix: the station name at 1 as DisplayString, and
    // the two counts at 2 and 3 as gauges.
    EXPECT_EQ(pub.metrics[0].oid, data + QStringLiteral("1"));
    EXPECT_EQ(pub.metrics[0].type, QStringLiteral("DisplayString"));
}

// The whole file for a small project, byte for byte.
TEST_F(PrometheusTest, ExporterAndScrapeFilesAsWritten)
{
    // Version 1 uses a community, and the note's quotes must come out escaped in the help text.
    write(snmpfixture::commParams(1), {{"public", "Int", 10, 0, 16, "temp1", "Float * 10", "say \"hi\""}});
    // Each metric's OID is also listed under get with the scalar instance suffix .0, and every
    // name, help text and community is a double-quoted scalar; the header's example query uses the
    // project's address because the target is empty.
    QString expected = QStringLiteral(R"(# Prometheus SNMP exporter configuration (the layout of release 0.21) for the gateway project "plant-1".
# One module per community, or for the SNMPv3 user; ask the exporter for each module:
#   /snmp?target=192.168.0.5:161&module=plant_1_public
"plant_1_public":
  get:
  - @D@.1.0
  - @D@.2.0
  - @D@.3.0
  - @D@.4.9.1.0
  metrics:
  - name: "plant_1_hellostring"
    oid: @D@.1
    type: DisplayString
    help: "hellostring: the gateway's station name"
  - name: "plant_1_countin"
    oid: @D@.2
    type: gauge
    help: "countin: the number of SNMP read objects"
  - name: "plant_1_countout"
    oid: @D@.3
    type: gauge
    help: "countout: the number of SNMP write objects"
  - name: "plant_1_temp1"
    oid: @D@.4.9.1
    type: gauge
    help: "temp1: SNMP Read row 1, Int, 16 bits from bit 0 of byte 10 of the output area, conversion Float * 10 - say \"hi\""
  version: 1
  auth:
    community: "public"
)");
    // The raw string cannot take arg(), so the @D@ marker is swapped for the data prefix
    // afterwards.
    expected.replace(QStringLiteral("@D@"), QStringLiteral("1.3.6.1.4.1.%1.1.1.1").arg(product::kMibEnterpriseNumber));
    const devfiles::ExporterConfig config =
        devfiles::exporterConfig(project(), {QStringLiteral("plant-1"), QString(), devfiles::ExporterSecrets::Written});
    EXPECT_EQ(QString::fromUtf8(devfiles::exporterYaml(config)), expected);

    // With an explicit target, the scrape job sends that target as the exporter's target
    // parameter, copies it to the instance label and points __address__ at the exporter's address,
    // following Prometheus' usual SNMP-exporter relabelling.
    const devfiles::ExporterConfig there =
        devfiles::exporterConfig(project(), {QStringLiteral("plant-1"), QStringLiteral("10.1.2.3:1161"), {}});
    EXPECT_EQ(QString::fromUtf8(devfiles::scrapeConfigYaml(there, QStringLiteral("prom.example:9999"))),
              QStringLiteral(R"(# Prometheus scrape jobs for the gateway project "plant-1": one per module of its SNMP exporter configuration.
scrape_configs:
  - job_name: "plant_1_public"
    metrics_path: /snmp
    params:
      module: ["plant_1_public"]
    static_configs:
      - targets: ["10.1.2.3:1161"]
    relabel_configs:
      - source_labels: [__address__]
        target_label: __param_target
      - source_labels: [__param_target]
        target_label: instance
      - target_label: __address__
        replacement: "prom.example:9999"  # the SNMP exporter's address
)"));
}

TEST_F(PrometheusTest, TheV3UserWithItsLevelProtocolsAndPassPhrasesOrPlaceholders)
{
    // With SNMPv3 there is one module named after the user, holding read and write objects
    // whatever their communities.
    write(v3AuthPriv(), {{"public", "Int", 10, 0, 16, "temp1"}}, {{"private", "Int", 0, 0, 8, "setpoint"}});
    const devfiles::ExporterConfig config = make();
    ASSERT_EQ(config.modules.size(), 1);
    EXPECT_EQ(config.modules[0].name, QStringLiteral("plant_1_bob"));
    EXPECT_EQ(metricNames(config.modules[0]).mid(3), (QStringList{"plant_1_temp1", "plant_1_setpoint"}));
    // passPhrasesHeld names, in order, the pass phrases written in clear text.
    EXPECT_EQ(config.passPhrasesHeld(), (QStringList{"authentication", "privacy"}));
    const QByteArray text = devfiles::exporterYaml(config);
    EXPECT_TRUE(text.endsWith("  version: 3\n"
                              "  auth:\n"
                              "    username: \"bob\"\n"
                              "    security_level: authPriv\n"
                              "    password: \"auth\\\"pass\\\\1\"\n"
                              "    auth_protocol: SHA\n"
                              "    priv_protocol: AES\n"
                              "    priv_password: \"privpass456\"\n"))
        << text.toStdString();

    // With placeholders the config holds no pass phrase; each pass phrase is replaced by a ${...}
    // name built from the upper-cased prefix, and a comment line is added.
    const devfiles::ExporterConfig placeholders = make(devfiles::ExporterSecrets::Placeholders);
    EXPECT_FALSE(placeholders.holdsPassPhrases());
    const QByteArray withPlaceholders = devfiles::exporterYaml(placeholders);
    EXPECT_FALSE(withPlaceholders.contains("privpass456"));
    EXPECT_FALSE(withPlaceholders.contains("auth\\\"pass"));
    // Filling the placeholders gives the file with the pass phrases.
    QByteArray filled = withPlaceholders;
    filled.replace("${PLANT_1_SNMP_AUTH_PASSPHRASE}", "auth\\\"pass\\\\1");
    filled.replace("${PLANT_1_SNMP_PRIV_PASSPHRASE}", "privpass456");
    filled.replace("# Replace the ${...} placeholders by the pass phrases before the exporter reads this file.\n", "");
    // Filling in both placeholders and dropping the added comment must give exactly the Written
    // file, so nothing else differs between the two modes.
    EXPECT_EQ(filled, text);

    // At AuthNoPriv no priv_ key is written, and only the authentication pass phrase is held.
    params::CommParams authOnly = v3AuthPriv();
    authOnly.securityLevel = params::SecurityLevel::AuthNoPriv;
    write(authOnly, {{"public", "Int", 10, 0, 16, "temp1"}});
    const QByteArray authText = devfiles::exporterYaml(make());
    EXPECT_TRUE(authText.contains("    security_level: authNoPriv\n")) << authText.toStdString();
    EXPECT_FALSE(authText.contains("priv_")) << authText.toStdString();
    EXPECT_EQ(make().passPhrasesHeld(), QStringList{QStringLiteral("authentication")});
}

// Each case expects either a made config (reason nullptr) or an ExporterInputError whose message
// contains the reason; the hex privacy pass phrase is refused only when written, since with
// placeholders its bytes never reach the file.
TEST_F(PrometheusTest, ProjectsNoExporterCanReadAreRefused)
{
    params::CommParams noUser = v3AuthPriv();
    noUser.user.clear();
    params::CommParams hexPrivacy = v3AuthPriv();
    hexPrivacy.privacyHex = true;
    hexPrivacy.privacyPassPhrase = QStringLiteral("ff00ff00ff00ff00"); // bytes that are no UTF-8 text
    params::CommParams latin1Auth = v3AuthPriv();
    latin1Auth.authPassPhrase = QStringLiteral("m\u00fcller-secret"); // the agent takes its Latin-1 bytes
    const struct
    {
        const char *what;
        params::CommParams comm;
        QList<ObjectRow> read;
        devfiles::ExporterSecrets secrets;
        const char *reason; // nullptr: made
    } cases[] = {
        {"no v3 user", noUser, {}, devfiles::ExporterSecrets::Written, "user name must have 1 to 32"},
        {"privacy bytes in hex", hexPrivacy, {}, devfiles::ExporterSecrets::Written,
         "privacy pass phrase is not UTF-8 text"},
        {"privacy bytes in hex, placeholders", hexPrivacy, {}, devfiles::ExporterSecrets::Placeholders, nullptr},
        {"a pass phrase beyond ASCII", latin1Auth, {}, devfiles::ExporterSecrets::Written,
         "authentication pass phrase is not UTF-8 text"},
        {"no community", snmpfixture::commParams(2), {}, devfiles::ExporterSecrets::Written, "gives no object a community"},
        {"a community beyond ASCII", snmpfixture::commParams(2), {{"caf\xc3\xa9", "Int", 0, 0, 8, "x"}},
         devfiles::ExporterSecrets::Written, "the community \"caf\u00e9\" is not UTF-8 text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write(c.comm, c.read);
        try {
            // Reaching the next line means nothing was thrown, which is only right for a case with
            // no reason.
            make(c.secrets);
            EXPECT_EQ(c.reason, nullptr);
        } catch (const devfiles::ExporterInputError &e) {
            // A throw in a case with no reason fails here and shows the message.
            ASSERT_NE(c.reason, nullptr) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.reason))) << e.what();
        }
    }
    // A ParGen.xml cut off mid-element raises XmlError, which is not an ExporterInputError.
    ASSERT_TRUE(writeAll(project() + QStringLiteral("/ParGen.xml"), "<Par_Gen><SNMP_VERSION2>1"));
    EXPECT_THROW(make(), XmlError);
}

TEST(PrometheusYaml, QuotedScalarsAndTargets)
{
    const struct
    {
        const char16_t *text;
        const char *quoted;
    } cases[] = {
        {u"", "\"\""},
        {u"plain text", "\"plain text\""},
        {u"a\"b\\c", "\"a\\\"b\\\\c\""},
        {u"line\nbreak\t\x7f", "\"line\\x0Abreak\\x09\\x7F\""},
        {u"# not a comment: {x}, [y], &z *w", "\"# not a comment: {x}, [y], &z *w\""},
        {u"\u00e9\u20ac", "\"\\u00E9\\u20AC\""},
        {u"\U0001F600", "\"\\U0001F600\""},
        {u"${X}", "\"${X}\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(devfiles::yamlQuoted(QString::fromUtf16(c.text)), QByteArray(c.quoted));
    }

    // A target needs host:port with a port from 1 to 65535; an all-numeric host must have four
    // parts, each at most 255; a name may not be empty, start with a hyphen, or hold spaces or
    // line breaks.
    const struct
    {
        const char *text;
        bool ok;
    } targets[] = {
        {"127.0.0.1:1161", true}, {"gw-1.plant.example:161", true}, {"10.0.0.1", false},  {"10.0.0.1:0", false},
        {"10.0.0.1:65536", false}, {"10.0.0.256:161", false},        {":161", false},      {"a b:161", false},
        {"host:16x", false},       {"-gw:161", false},               {"gw\n:161", false},  {"1.2.3:161", false},
    };
    for (const auto &t : targets) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(devfiles::isTargetAddress(QString::fromLatin1(t.text)), t.ok);
    }
}

// Runs the command-line program as a process: stdout reports each module and its metric count
// (three fixed metrics plus temp1 makes 4), and stderr warns which pass phrases are written in the
// clear without repeating them.
TEST_F(PrometheusTest, CommandLineWritesTheFilesAndSaysWhatHoldsSecrets)
{
    using testsupport::runCli;
    write(v3AuthPriv(), {{"public", "Int", 10, 0, 16, "temp1"}});
    const QString out = file("plant-snmp.yml");
    const QString jobs = file("jobs.yml");
    const testsupport::CliRun r = runCli({QStringLiteral("export"), QStringLiteral("prometheus"), project(), out,
                                          QStringLiteral("--scrape-config"), jobs, QStringLiteral("--target"),
                                          QStringLiteral("127.0.0.1:1161")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("module plant_1_bob: 4 metrics\n"));
    EXPECT_EQ(r.err, QStringLiteral("tessel-cli: %1 holds the SNMPv3 authentication and privacy pass phrases in the "
                                    "clear: keep it private, or write placeholders with --auth env\n")
                         .arg(out));
    EXPECT_FALSE(r.err.contains(QStringLiteral("privpass456")));
    const devfiles::ExporterConfig config = devfiles::exporterConfig(
        project(), {QStringLiteral("plant-1"), QStringLiteral("127.0.0.1:1161"), devfiles::ExporterSecrets::Written});
    // The files written by the program must match the library's output for the same target.
    EXPECT_EQ(readAll(out), devfiles::exporterYaml(config));
    EXPECT_EQ(readAll(jobs), devfiles::scrapeConfigYaml(config));

    // With --auth env the file gets placeholders instead of pass phrases, and no warning is
    // printed.
    const testsupport::CliRun env = runCli({QStringLiteral("export"), QStringLiteral("prometheus"), QStringLiteral("--auth"),
                                            QStringLiteral("env"), project(), out});
    ASSERT_EQ(env.exitCode, 0) << env.err.toStdString();
    EXPECT_TRUE(env.err.isEmpty()) << env.err.toStdString();
    EXPECT_TRUE(readAll(out).contains("password: \"${PLANT_1_SNMP_AUTH_PASSPHRASE}\""));

    // Wrong calls exit 2 with the usage; a project that gives no
    // configuration exits 1 and leaves the file as it was.
    const QString p = project();
    // Missing or extra arguments, an unknown format, an --auth value other than env, a repeated
    // --auth and a --target that is not host:port all exit 2 with the usage, the bad target's
    // message coming first; a folder holding no project exits 1.
    const struct
    {
        QStringList args;
        int exitCode;
        const char *err;
    } calls[] = {
        {{"export"}, 2, "usage: tessel-cli"},
        {{"export", "zabbix", p, out}, 2, "usage: tessel-cli"},
        {{"export", "prometheus", p}, 2, "usage: tessel-cli"},
        {{"export", "prometheus", p, out, "extra"}, 2, "usage: tessel-cli"},
        {{"export", "prometheus", p, out, "--auth", "inline"}, 2, "usage: tessel-cli"},
        {{"export", "prometheus", p, out, "--auth", "env", "--auth", "env"}, 2, "usage: tessel-cli"},
        {{"export", "prometheus", p, out, "--target"}, 2, "usage: tessel-cli"},
        {{"export", "prometheus", p, out, "--target", "10.0.0.1"}, 2, "tessel-cli: --target 10.0.0.1: not ADDR:PORT\nusage:"},
        {{"export", "prometheus", file("none"), out}, 1, "tessel-cli: "},
    };
    // The file from the --auth env run; no refused call may change it, which is checked after the
    // last call.
    const QByteArray before = readAll(out);
    for (const auto &c : calls) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const testsupport::CliRun w = runCli(c.args);
        EXPECT_EQ(w.exitCode, c.exitCode);
        EXPECT_TRUE(w.err.startsWith(QLatin1String(c.err))) << w.err.toStdString();
    }
    params::CommParams noUser = v3AuthPriv();
    noUser.user.clear();
    write(noUser, {});
    // A v3 project with no user is refused with exit code 1 and an error naming ParGen.xml, and
    // the output file is left untouched.
    const testsupport::CliRun refused = runCli({QStringLiteral("export"), QStringLiteral("prometheus"), p, out});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("tessel-cli: ParGen.xml: no manager can read the agent")))
        << refused.err.toStdString();
    EXPECT_EQ(readAll(out), before);
}

} // namespace
