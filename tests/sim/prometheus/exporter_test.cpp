// The exported configuration read by Debian's own Prometheus SNMP exporter,
// which scrapes the simulated gateway: every object the project exports is
// a metric with the value a direct snmpget reads, and the exporter logs no
// error. Everything on 127.0.0.1 and ports the test chose.
#include "SimTestSupport.h"
#include "SnmpProjectFixture.h"

#include "core/devfiles/MibOids.h"
#include "core/devfiles/PrometheusExport.h"

#include <QHostAddress>
#include <QMap>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using snmpfixture::ObjectRow;
using simtest::LineProcess;
using simtest::local;

namespace {

// This name is found on PATH both to skip the tests when the exporter is missing and to start it.
const QString kExporter = QStringLiteral("prometheus-snmp-exporter");

// The port picked by the system for a listener on port 0 is returned, and the listener closes when
// `s` goes out of scope so the exporter can bind that port. The result is 0 when listening fails.
quint16 freeTcpPort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

struct HttpReply
{
    int status = 0;
    QByteArray body;
};

// One HTTP/1.0 GET to 127.0.0.1:`port`; the server closes after answering.
HttpReply httpGet(quint16 port, const QByteArray &target)
{
    // A failed connect returns status 0 with an empty body, which the status check in
    // scrapeAndCompare reports.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return {};
    s.write("GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray all;
    // Reading goes on until the server closes the connection or sends nothing for 60 s; the last
    // readAll picks up bytes that arrived with the close.
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(60000))
        all += s.readAll();
    all += s.readAll();
    HttpReply reply;
    const qsizetype end = all.indexOf("\r\n\r\n");
    // The status line is split on spaces, so "HTTP/1.0 200 OK" gives 200 from its second word. A
    // reply without a blank line or with a short status line keeps status 0.
    const QList<QByteArray> status = all.left(all.indexOf("\r\n")).split(' ');
    if (end < 0 || status.size() < 2)
        return reply;
    reply.status = status[1].toInt();
    reply.body = all.mid(end + 4);
    return reply;
}

// One sample of the exporter's text exposition.
struct Sample
{
    // Labels are keyed by label name with their unescaped values.
    QMap<QString, QString> labels;
    double value = 0;
};

// `name{label="value",...} number` lines by metric name (the comments and
// the exporter's own metrics included).
QMap<QString, Sample> parseExposition(const QByteArray &body)
{
    // Samples are keyed by metric name only, so a later line with the same name but other labels
    // replaces the earlier one.
    QMap<QString, Sample> out;
    for (const QByteArray &raw : body.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The number is taken after the last space, so spaces inside quoted label values do not
        // shift it.
        const qsizetype space = line.lastIndexOf(QLatin1Char(' '));
        const qsizetype brace = line.indexOf(QLatin1Char('{'));
        // The name ends at '{' when a brace comes before the value; otherwise it ends at the
        // space. For example, `m{a="x",b="y"} 1` gives name m, labels a=x and b=y, and value 1.
        const QString name = line.left(brace >= 0 && brace < space ? brace : space);
        Sample sample;
        sample.value = line.mid(space + 1).toDouble();
        if (brace >= 0 && brace < space) {
            qsizetype i = brace + 1;
            while (i < space && line[i] != QLatin1Char('}')) {
                const qsizetype eq = line.indexOf(QLatin1Char('='), i);
                const QString label = line.mid(i, eq - i);
                QString value;
                // The value starts two characters after '=' to skip the opening quote. It ends at
                // the first unescaped quote.
                for (i = eq + 2; line[i] != QLatin1Char('"'); ++i) {
                    if (line[i] == QLatin1Char('\\'))
                        ++i;
                    value += line[i];
                }
                sample.labels.insert(label, value);
                // This steps past the closing quote, and also past a following comma, so the loop
                // stops at '}'.
                i += line[i + 1] == QLatin1Char(',') ? 2 : 1;
            }
        }
        out.insert(name, sample);
    }
    return out;
}

// The exporter on 127.0.0.1 and a free port with the file given; its log
// is its standard error.
class Exporter
{
public:
    explicit Exporter(const QString &configFile)
    {
        // The port is chosen before the process starts and is used both for the listen address and
        // for probing.
        m_port = freeTcpPort();
        m_process.start(QStandardPaths::findExecutable(kExporter),
                        {QStringLiteral("--config.file=") + configFile,
                         QStringLiteral("--web.listen-address=") + local(m_port)});
        m_process.waitForStarted(10000);
        // The loop probes about every 100 ms for up to 150 tries and stops early if the process
        // exits. m_listening stays false if no connect succeeds, for example when the exporter
        // rejects the configuration.
        for (int i = 0; i < 150 && m_process.state() == QProcess::Running; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(100)) {
                m_listening = true;
                return;
            }
            QThread::msleep(100);
        }
    }
    ~Exporter()
    {
        // The exporter is asked to stop first, and only killed if it has not finished within 10 s.
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool listening() const { return m_listening; }
    HttpReply scrape(quint16 snmpPort, const QString &module)
    {
        return httpGet(m_port, "/snmp?target=127.0.0.1:" + QByteArray::number(snmpPort) + "&module=" + module.toUtf8());
    }
    QString log()
    {
        // readAllStandardError drains the pipe, so the text is kept in m_log and each call returns
        // everything logged so far.
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
    bool m_listening = false;
    QString m_log;
};

class ExporterScrape : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both external programs are needed: the exporter for the scrape and snmpget for the
        // direct values. The test is skipped, not failed, when either is missing.
        if (QStandardPaths::findExecutable(kExporter).isEmpty())
            GTEST_SKIP() << "Debian's prometheus-snmp-exporter is not installed (scripts/install-deps.sh installs it)";
        if (QStandardPaths::findExecutable(QStringLiteral("snmpget")).isEmpty())
            GTEST_SKIP() << "snmpget (Debian package snmp) is not installed";
        ASSERT_TRUE(QDir().mkpath(project()));
        // The tool environment is built from a "tools" folder inside the temporary directory. It
        // is the environment each snmpget call below runs in.
        env = simtest::toolEnvironment(dir.filePath(QStringLiteral("tools")));
    }

    QString project() const { return dir.filePath(QStringLiteral("plant-1")); }

    // Writes the project, exports it with tessel-cli and starts the gateway.
    void startProject(const params::CommParams &comm, const QList<ObjectRow> &read, const QList<ObjectRow> &write)
    {
        // readCount is kept so that expectEveryReadObject can check read objects 1 through that
        // count.
        ASSERT_TRUE(snmpfixture::writeProject(project(), comm, snmpfixture::snmpTrapFile(read, write)));
        readCount = int(read.size());
        configFile = dir.filePath(QStringLiteral("plant-snmp.yml"));
        const testsupport::CliRun r =
            testsupport::runCli({QStringLiteral("export"), QStringLiteral("prometheus"), project(), configFile});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The same configuration is built in this process and its YAML must match the command-line
        // output byte for byte. `config` then gives the modules and metrics that scrapeAndCompare
        // walks through.
        config = devfiles::exporterConfig(project(), {QStringLiteral("plant-1"), {}, devfiles::ExporterSecrets::Written});
        ASSERT_EQ(testsupport::readAll(configFile), devfiles::exporterYaml(config));

        snmpPort = simtest::freeUdpPort();
        // The gateway gets free ports for SNMP and for traps, with CAN turned off, so only the
        // SNMP side is tested.
        sim.start(simtest::simProgram(), {QStringLiteral("--snmp"), local(snmpPort), QStringLiteral("--traps"),
                                          local(simtest::freeUdpPort()), QStringLiteral("--can"), QStringLiteral("none"),
                                          project()});
        // The first line the gateway prints must start with "ready "; its standard error is shown
        // if it does not.
        const QString ready = sim.nextLine(15000);
        ASSERT_TRUE(ready.startsWith(QStringLiteral("ready "))) << ready.toStdString()
                                                                 << sim.stderrText().toStdString();
    }

    // A control line, answered "ok" (events may come between).
    void control(const QString &line)
    {
        sim.send(line);
        // Lines other than "ok" are skipped unless they start with "error: ". A null line means
        // nothing arrived within 10 s, which ends the loop as a failure.
        for (QString answer = sim.nextLine(10000); !answer.isNull(); answer = sim.nextLine(10000)) {
            if (answer == QLatin1String("ok"))
                return;
            ASSERT_FALSE(answer.startsWith(QStringLiteral("error: "))) << line.toStdString() << ": " << answer.toStdString();
        }
        ADD_FAILURE() << line.toStdString() << ": no answer";
    }

    // Known values in both areas (the field of each object is given with it).
    void setValues()
    {
        control(QStringLiteral("set output 10 34 12"));       // temp1: 4660
        control(QStringLiteral("set output 12 a8"));          // flags, bits 3 ... 7: 21
        control(QStringLiteral("set output 14 07"));          // scaled, Int * 10: 70
        control(QStringLiteral("set output 16 00 00 48 41")); // level, 12.5 as a single, Float * 10: 125
        control(QStringLiteral("set output 20 41 42 00 44")); // label: "AB", a zero byte, "D"
        control(QStringLiteral("set output 24 c8"));          // no description: 200
        control(QStringLiteral("set output 40 ff ff ff ff")); // neg, 32 bits: -1
        control(QStringLiteral("set input 0 f0 0f"));         // setpoint, 8 bits from bit 4: 255
    }

    // What snmpget reads for `oid` with the module's credentials: the number,
    // or the octets in hexadecimal digits.
    QString snmpget(const devfiles::ExporterModule &m, const QString &oid)
    {
        // The module's own credentials are used, so each community or user is checked through the
        // same access the exporter has.
        const params::SnmpCredentials &c = m.credentials;
        // With -On, OIDs are numeric; -Oqv prints only the value, and -Ox prints octet strings as
        // hexadecimal digits. The -t 2 and -r 1 options keep a dead agent from stalling the test
        // for long.
        QStringList args = {QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-r"), QStringLiteral("1"),
                            QStringLiteral("-On"), QStringLiteral("-Oqv"), QStringLiteral("-Ox")};
        if (c.version == 3)
            args += {QStringLiteral("-v3"), QStringLiteral("-u"), QString::fromUtf8(c.user), QStringLiteral("-l"),
                     params::securityLevelName(c.level), QStringLiteral("-a"), params::authModeText(c.auth),
                     QStringLiteral("-A"), QString::fromLatin1(c.authPhrase), QStringLiteral("-x"),
                     params::privacyModeText(c.privacy), QStringLiteral("-X"), QString::fromLatin1(c.privPhrase)};
        else
            args += {c.version == 1 ? QStringLiteral("-v1") : QStringLiteral("-v2c"), QStringLiteral("-c"),
                     QString::fromLatin1(c.community)};
        // The trailing ".0" asks for the scalar instance of the object.
        args << local(snmpPort) << oid + QStringLiteral(".0");
        const simtest::ToolRun r = simtest::runTool(QStringLiteral("snmpget"), args, env);
        EXPECT_EQ(r.exitCode, 0) << r.all().toStdString();
        // Whitespace and quotes are stripped and the letters upper-cased. For example, the hex
        // output 41 42 00 44 becomes "41420044", in the same form as the label conversion below.
        return r.out.simplified().remove(QLatin1Char(' ')).remove(QLatin1Char('"')).toUpper();
    }

    // Scrapes every module through the exporter and compares each metric with
    // snmpget; returns the OIDs seen.
    QSet<QString> scrapeAndCompare()
    {
        QSet<QString> seen;
        // One exporter serves every module in turn and is stopped when this function returns.
        Exporter exporter(configFile);
        EXPECT_TRUE(exporter.listening()) << exporter.log().toStdString();
        if (!exporter.listening())
            return seen;
        for (const devfiles::ExporterModule &m : config.modules) {
            SCOPED_TRACE(m.name.toStdString());
            // Each module is scraped separately because each one carries its own credentials.
            const HttpReply reply = exporter.scrape(snmpPort, m.name);
            EXPECT_EQ(reply.status, 200) << reply.body.toStdString() << exporter.log().toStdString();
            const QMap<QString, Sample> samples = parseExposition(reply.body);
            for (const devfiles::ExporterMetric &metric : m.metrics) {
                SCOPED_TRACE(metric.name.toStdString());
                const auto s = samples.constFind(metric.name);
                if (s == samples.cend()) {
                    ADD_FAILURE() << "no metric in\n" << reply.body.toStdString();
                    continue;
                }
                // The OID is recorded only when its metric was actually found in the scrape.
                seen.insert(metric.oid);
                const QString direct = snmpget(m, metric.oid);
                if (metric.type == QLatin1String("gauge")) {
                    // A gauge must carry exactly the number that snmpget reads.
                    EXPECT_EQ(s->value, direct.toDouble()) << direct.toStdString();
                } else {
                    // Any other metric carries its value in a label named after the metric, with
                    // the sample itself fixed at 1.
                    EXPECT_EQ(s->value, 1.0);
                    const QString label = s->labels.value(metric.name);
                    // An OctetString label arrives as "0x..." hex, so only the "0x" prefix is cut.
                    // Any other label is text and is hex-encoded, for example "AB" becomes "4142",
                    // to compare with snmpget's hex output.
                    const QString shown = metric.type == QLatin1String("OctetString")
                                              ? label.mid(2).toUpper() // "0x4142..."
                                              : QString::fromLatin1(label.toUtf8().toHex()).toUpper();
                    EXPECT_EQ(shown, direct) << label.toStdString();
                }
            }
        }
        // An error anywhere in the exporter's log fails the test, even if every value matched.
        EXPECT_FALSE(exporter.log().contains(QStringLiteral("level=error"))) << exporter.log().toStdString();
        return seen;
    }

    // Every read object of the project is among the metrics scraped.
    void expectEveryReadObject(const QSet<QString> &seen)
    {
        // Read objects are numbered from 1. The first character of the dotted form is dropped so
        // that it compares with metric.oid.
        for (int k = 1; k <= readCount; ++k)
            EXPECT_TRUE(seen.contains(miboid::dotted(miboid::object(false, k)).mid(1))) << "read object " << k;
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
    QString configFile;
    devfiles::ExporterConfig config;
    int readCount = 0;
    quint16 snmpPort = 0;
    LineProcess sim;
};

// The communities are split between "public" and "other", which is why the v2c project exports two
// modules. The row with an empty description is the one setValues gives as "no description".
const QList<ObjectRow> kRead = {
    {"public", "Int", 10, 0, 16, "temp1", "None", "Boiler temperature"},
    {"public", "Int", 12, 3, 5, "flags"},
    {"other", "Int", 14, 0, 8, "scaled", "Int * 10"},
    {"public", "Int", 16, 0, 32, "level", "Float * 10"},
    {"other", "String", 20, 0, 4, "label"},
    {"other", "Int", 24, 0, 8, ""},
    {"public", "Int", 40, 0, 32, "neg"},
};
// There is a single write object, in the "other" community; the v2c test checks that it is
// exported too.
const QList<ObjectRow> kWrite = {{"other", "Int", 0, 4, 8, "setpoint"}};

TEST_F(ExporterScrape, V2cProjectWithTwoCommunities)
{
    startProject(snmpfixture::commParams(2), kRead, kWrite);
    // There is one module per community.
    ASSERT_EQ(config.modules.size(), 2);
    setValues();
    const QSet<QString> seen = scrapeAndCompare();
    expectEveryReadObject(seen);
    // Write object 1 must be among the scraped metrics as well as every read object.
    EXPECT_TRUE(seen.contains(miboid::dotted(miboid::object(true, 1)).mid(1)));
}

TEST_F(ExporterScrape, V3AuthPrivProject)
{
    params::CommParams comm = snmpfixture::commParams(3);
    comm.user = QStringLiteral("bob");
    comm.securityLevel = params::SecurityLevel::AuthPriv;
    comm.authMode = params::AuthMode::SHA;
    comm.authPassPhrase = QStringLiteral("auth\"pass\\1 #x"); // quoting in the YAML file
    comm.privacyMode = params::PrivacyMode::AES;
    comm.privacyPassPhrase = QStringLiteral("privpass456");
    startProject(comm, kRead, kWrite);
    // A v3 project gives a single module for its one user, whatever communities the rows name.
    ASSERT_EQ(config.modules.size(), 1);
    setValues();
    const QSet<QString> seen = scrapeAndCompare();
    expectEveryReadObject(seen);
}

} // namespace
