// tessel-cli fleet: one template and a CSV of device values become one
// checked, compiled folder per gateway, or nothing at all.
#include "core/base/Xml.h"
#include "core/compiler/Compiler.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

QString templateSource(const char *name)
{
    // Templates are project folders under tests/data/check, found relative to TESSEL_TEST_DATA.
    return QDir::cleanPath(QStringLiteral(TESSEL_TEST_DATA "/../check/") + QLatin1String(name));
}

// Every file below `folder`, by its path relative to it, with its bytes.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // QDir::Hidden makes dot files part of the comparison too. Since QMap keeps its keys sorted,
    // two snapshots compare equal exactly when both hold the same paths with the same bytes.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), testsupport::readAll(path));
    }
    return files;
}

QString elementText(const QByteArray &parGen, const char *name)
{
    pugi::xml_document doc;
    xml::parse(doc, parGen, QStringLiteral("ParGen.xml"));
    // A missing element reads as "<absent>", so a failed expectation shows that instead of an
    // empty string.
    return xml::childText(xml::root(doc), name).value_or(QStringLiteral("<absent>"));
}

// m_dir holds exactly three things: the template copy "site", devices.csv and the output folder
// "out". A refused run must leave only the first two.
class FleetCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A copy of a clean project, so that the test sees any write to it.
        copyTemplate("clean");
    }

    void copyTemplate(const char *name)
    {
        // The folder is emptied first, so switching to another template leaves none of the
        // previous one's files behind.
        QDir(templateDir()).removeRecursively();
        QDir().mkpath(templateDir());
        const QMap<QString, QByteArray> files = filesBelow(templateSource(name));
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            ASSERT_TRUE(testsupport::writeAll(QDir(templateDir()).filePath(it.key()), it.value()));
    }

    QString templateDir() const { return m_dir.filePath(QStringLiteral("site")); }
    QString csvPath() const { return m_dir.filePath(QStringLiteral("devices.csv")); }
    QString outDir() const { return m_dir.filePath(QStringLiteral("out")); }

    testsupport::CliRun fleet(const QByteArray &csv, const QStringList &extra = {})
    {
        EXPECT_TRUE(testsupport::writeAll(csvPath(), csv));
        // The command line is: fleet TEMPLATE CSV OUT_DIR, followed by any options.
        return testsupport::runCli(QStringList{QStringLiteral("fleet"), templateDir(), csvPath(), outDir()} + extra);
    }

    QTemporaryDir m_dir;
};

struct Accepted
{
    const char *what;
    const char *csv;
    // The element is looked up in the ParGen.xml written for gateway "a".
    const char *element; // of gateway "a"
    const char *expected;
};

const Accepted kAccepted[] = {
    {"element columns", "name,PROFINET_IP1,PROFINET_IP2,PROFINET_IP3,PROFINET_IP4,CANopen_IDDev\r\na,10,0,0,7,9\r\n",
     "PROFINET_IP4", "7"},
    {"element columns, second", "name,PROFINET_IP1,PROFINET_IP2,PROFINET_IP3,PROFINET_IP4,CANopen_IDDev\r\na,10,0,0,7,9\r\n",
     "CANopen_IDDev", "9"},
    {"a blank keeps the template's value", "name,CANopen_IDDev,PROFINET_NAME_STA\r\na,,station-a\r\n", "CANopen_IDDev",
     "1"},
    {"a value the template lacks is added", "name,CANopen_IDDev,PROFINET_NAME_STA\r\na,,station-a\r\n",
     "PROFINET_NAME_STA", "station-a"},
    {"dotted address", "name,ip,mask\r\na,10.1.2.3,255.255.0.0\r\n", "PROFINET_IP2", "1"},
    {"dotted mask", "name,ip,mask\r\na,10.1.2.3,255.255.0.0\r\n", "PROFINET_SM3", "0"},
    {"semicolons and a blank line", "name;ip\r\na;10.0.0.4\r\n\r\nb;10.0.0.5\r\n", "PROFINET_IP4", "4"},
    {"bit rate", "name,CANopen_BAUDRATE\r\na,7\r\n", "CANopen_BAUDRATE", "7"},
};

TEST_F(FleetCli, TableOfAcceptedRows)
{
    for (const Accepted &c : kAccepted) {
        // OUT_DIR is removed before each case because a filled OUT_DIR is refused (see
        // AFilledOutDirIsRefusedAndLeftAlone).
        QDir(outDir()).removeRecursively();
        const testsupport::CliRun run = fleet(c.csv);
        ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.err.toStdString();
        const QByteArray parGen = testsupport::readAll(QDir(outDir()).filePath(QStringLiteral("a/ParGen.xml")));
        EXPECT_EQ(elementText(parGen, c.element), QLatin1String(c.expected)) << c.what;
    }
}

struct Refused
{
    const char *what;
    const char *csv;
    const char *where; // "devices.csv:LINE[:COLUMN]: "
    const char *says;
};

const Refused kRefused[] = {
    {"a name that names no folder", "name,ip\r\na/b,10.0.0.1\r\n", "devices.csv:2:1: ", "not a valid project name"},
    {"the manifest's name", "name,ip\r\nmanifest.json,10.0.0.1\r\n", "devices.csv:2:1: ", "not a valid project name"},
    {"a name twice", "name,ip\r\na,10.0.0.1\r\nA,10.0.0.2\r\n", "devices.csv:3:1: ", "line 2"},
    {"a node ID the check refuses", "name,ip,CANopen_IDDev\r\na,10.0.0.1,200\r\n", "devices.csv:2:3: ", ""},
    {"an octet the check refuses", "name,PROFINET_IP1\r\na,300\r\n", "devices.csv:2:2: ", ""},
    {"two gateways on one address", "name,ip\r\na,10.0.0.1\r\nb,10.0.0.01\r\n", "devices.csv:3:2: ", "line 2"},
    {"a column that is no element", "name,colour\r\na,red\r\n", "devices.csv:1:2: ", "\"colour\""},
    {"the fixed service port", "name,PROFINET_PORT\r\na,1\r\n", "devices.csv:1:2: ", "\"PROFINET_PORT\""},
    {"an element twice", "name,ip,PROFINET_IP1\r\na,10.0.0.1,10\r\n", "devices.csv:1:3: ", "PROFINET_IP1"},
    {"no name column", "ip\r\n10.0.0.1\r\n", "devices.csv:1: ", "\"name\""},
    {"not a dotted address", "name,ip\r\na,10.0.0\r\n", "devices.csv:2:2: ", "dotted"},
    {"a row short of fields", "name,ip\r\na\r\n", "devices.csv:2: ", "fields"},
    {"a quote left open", "name,ip\r\n\"a,10.0.0.1\r\n", "devices.csv:2", ""},
};

TEST_F(FleetCli, TableOfRefusalsNamesTheLineAndWritesNothing)
{
    for (const Refused &c : kRefused) {
        const testsupport::CliRun run = fleet(c.csv);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.err.contains(QLatin1String(c.where))) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << c.what << ": " << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(outDir())) << c.what;
        // Nothing is left beside OUT_DIR either.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2)
            << c.what;
    }
}

TEST_F(FleetCli, TheCheckRefusalCarriesTheCheckMessage)
{
    const testsupport::CliRun run = fleet("name,ip,CANopen_IDDev\r\na,10.0.0.1,200\r\n");
    EXPECT_EQ(run.exitCode, 1);
    const QString line = run.err.section(QLatin1Char('\n'), 0, 0);
    // After the place comes the check's own text, not an empty message.
    EXPECT_GT(line.size(), QStringLiteral("tessel-cli: ").size() + csvPath().size() + 10) << line.toStdString();
}

TEST_F(FleetCli, ATemplateThatFailsTheCheckIsRefused)
{
    // The template is replaced by one that fails the check, so the refusal comes from the
    // template, not from the CSV.
    copyTemplate("row-error");
    const testsupport::CliRun run = fleet("name,ip\r\na,10.0.0.1\r\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("fails tessel-cli check"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(outDir()));
}

TEST_F(FleetCli, AFilledOutDirIsRefusedAndLeftAlone)
{
    QDir().mkpath(outDir());
    ASSERT_TRUE(testsupport::writeAll(QDir(outDir()).filePath(QStringLiteral("keep.txt")), "mine"));
    const testsupport::CliRun run = fleet("name,ip\r\na,10.0.0.1\r\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(filesBelow(outDir()).keys(), QStringList{QStringLiteral("keep.txt")});
}

TEST_F(FleetCli, DryRunListsTheFilesAndEveryRefusalAtOnce)
{
    testsupport::CliRun run = fleet("name,ip\r\na,10.0.0.1\r\nb,10.0.0\r\nc,10.0.0.1\r\n", {QStringLiteral("--dry-run")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("devices.csv:3:2: "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("devices.csv:4:2: "))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(outDir()));

    run = fleet("name,ip\r\na,10.0.0.1\r\n", {QStringLiteral("--dry-run")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A valid dry run lists every path it would write on stdout. Each gateway folder holds its
    // files plus <name>.eds and <name>.dcf, and the MIB is named after the template folder "site".
    for (const char *file : {"a/ParGen.xml", "a/SNMP_Trap.xml", "a/bin/bank1.bin", "a/bin/bank2.bin", "a/a.eds",
                             "a/a.dcf", "site.mib", "manifest.json"})
        EXPECT_TRUE(run.out.contains(QDir(outDir()).filePath(QLatin1String(file)))) << file;
    EXPECT_FALSE(QFileInfo::exists(outDir()));
}

class FleetWritten : public FleetCli
{
protected:
    void SetUp() override
    {
        FleetCli::SetUp();
        m_template = filesBelow(templateDir());
        // North sets node 9 and bit rate 3. South leaves both blank, so it keeps the template's
        // values. m_template is taken before the run so that any write to the template shows up.
        const testsupport::CliRun run = fleet("name,ip,CANopen_IDDev,CANopen_BAUDRATE\r\n"
                                              "north,10.0.0.11,9,3\r\n"
                                              "south,10.0.0.12,,\r\n");
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        m_out = filesBelow(outDir());
    }

    QMap<QString, QByteArray> m_template;
    QMap<QString, QByteArray> m_out;
};

TEST_F(FleetWritten, TheTemplateIsUntouchedAndOnlyParGenDiffers)
{
    EXPECT_EQ(filesBelow(templateDir()), m_template);
    for (const char *gateway : {"north", "south"}) {
        for (auto it = m_template.cbegin(); it != m_template.cend(); ++it) {
            const QString path = QLatin1String(gateway) + QLatin1Char('/') + it.key();
            ASSERT_TRUE(m_out.contains(path)) << path.toStdString();
            // Every template file must appear in both gateway folders. All but ParGen.xml must
            // match the template byte for byte.
            if (it.key() != QLatin1String("ParGen.xml")) {
                EXPECT_EQ(m_out.value(path), it.value()) << path.toStdString();
            }
        }
    }
    // Only the named elements' texts change: the rest of the bytes stay.
    QByteArray north = m_out.value(QStringLiteral("north/ParGen.xml"));
    EXPECT_TRUE(north.contains("<CANopen_IDDev>9</CANopen_IDDev>"));
    // North's edits are undone. Node 9 is set back to the template's 1, and everything from the
    // first <PROFINET_IP1> up to </Par_Gen> is cut. What remains must equal the template, so the
    // template lacked these elements and they were inserted just before </Par_Gen>.
    north.replace("<CANopen_IDDev>9</CANopen_IDDev>", "<CANopen_IDDev>1</CANopen_IDDev>");
    const qsizetype added = north.indexOf("<PROFINET_IP1>");
    ASSERT_GT(added, 0);
    north.remove(added, north.indexOf("</Par_Gen>") - added);
    EXPECT_EQ(north, m_template.value(QStringLiteral("ParGen.xml")));
    EXPECT_TRUE(m_out.contains(QStringLiteral("site.mib")));
}

TEST_F(FleetWritten, EachGatewaysBanksAreTheCompileOfItsFolder)
{
    for (const char *gateway : {"north", "south"}) {
        const QString folder = QDir(outDir()).filePath(QLatin1String(gateway));
        // Recompiling each output folder with the compiler library must reproduce its banks, so
        // fleet writes exactly what a compile of that folder gives.
        const compiler::Compilation c = compiler::compileProject(compiler::ProjectPaths::inFolder(folder));
        EXPECT_EQ(m_out.value(QLatin1String(gateway) + QStringLiteral("/bin/bank1.bin")), c.bank1) << gateway;
        EXPECT_EQ(m_out.value(QLatin1String(gateway) + QStringLiteral("/bin/bank2.bin")), c.bank2) << gateway;
    }
    // North and south differ in address and node ID, and their bank1 files must differ
    // accordingly.
    EXPECT_NE(m_out.value(QStringLiteral("north/bin/bank1.bin")), m_out.value(QStringLiteral("south/bin/bank1.bin")));
}

TEST_F(FleetWritten, TheManifestHashesEveryFileWritten)
{
    const QJsonObject manifest = QJsonDocument::fromJson(m_out.value(QStringLiteral("manifest.json"))).object();
    QMap<QString, QString> listed;
    // take collects path-to-hash pairs. It is used for the top-level "files", which hold site.mib,
    // and for each gateway's own "files".
    auto take = [&](const QJsonObject &files) {
        for (auto it = files.begin(); it != files.end(); ++it)
            listed.insert(it.key(), it.value().toString());
    };
    take(manifest.value(QStringLiteral("files")).toObject());
    const QJsonArray gateways = manifest.value(QStringLiteral("gateways")).toArray();
    ASSERT_EQ(gateways.size(), 2);
    for (const QJsonValue &g : gateways)
        take(g.toObject().value(QStringLiteral("files")).toObject());

    QStringList written = m_out.keys();
    written.removeOne(QStringLiteral("manifest.json"));
    // The manifest must list every written file except itself. Each value must be the lowercase
    // hex SHA-256 of that file's bytes.
    EXPECT_EQ(listed.keys(), written);
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        EXPECT_EQ(it.value(),
                  QString::fromLatin1(QCryptographicHash::hash(m_out.value(it.key()), QCryptographicHash::Sha256).toHex()))
            << it.key().toStdString();

    // Gateways keep the order of the CSV, so index 1 is south. Its "values" record the effective
    // values, including the template's node ID that the blank cell kept.
    const QJsonObject south = gateways[1].toObject();
    EXPECT_EQ(south.value(QStringLiteral("name")).toString(), QStringLiteral("south"));
    const QJsonObject values = south.value(QStringLiteral("values")).toObject();
    EXPECT_EQ(values.value(QStringLiteral("ip")).toString(), QStringLiteral("10.0.0.12"));
    EXPECT_EQ(values.value(QStringLiteral("CANopen_IDDev")).toString(), QStringLiteral("1")); // the template's
}

TEST_F(FleetWritten, TheDcfCarriesTheNodeItDescribes)
{
    const QString dcf = QString::fromUtf8(m_out.value(QStringLiteral("north/north.dcf")));
    const QString eds = QString::fromUtf8(m_out.value(QStringLiteral("north/north.eds")));
    ASSERT_TRUE(eds.contains(QLatin1String("$NODEID")));
    // The EDS keeps the $NODEID placeholder, while the DCF must contain no occurrence of it in any
    // letter case.
    EXPECT_FALSE(dcf.contains(QLatin1String("$NODEID"), Qt::CaseInsensitive));
    const qsizetype section = dcf.indexOf(QLatin1String("[DeviceComissioning]\r\n"));
    ASSERT_GE(section, 0);
    const QString commissioning = dcf.mid(section);
    EXPECT_TRUE(commissioning.contains(QLatin1String("\r\nNodeID=9\r\n")));
    EXPECT_TRUE(commissioning.contains(QLatin1String("\r\nNodeName=north\r\n")));
    // The test expects the CSV's CANopen_BAUDRATE of 3 to come out in the DCF as Baudrate=100.
    EXPECT_TRUE(commissioning.contains(QLatin1String("\r\nBaudrate=100\r\n"))) << commissioning.toStdString();
    // The emergency COB-ID is 0x80 + node ID.
    const qsizetype emcy = dcf.indexOf(QLatin1String("[1014]"));
    ASSERT_GE(emcy, 0);
    // With node 9, the emergency COB-ID is 0x80 + 9 = 0x89. It must appear as a DefaultValue
    // within 200 characters after the [1014] section header.
    EXPECT_TRUE(dcf.mid(emcy, 200).contains(QLatin1String("DefaultValue=0x89")));
    // South's blank cell leaves the template's node 1 in its DCF.
    EXPECT_TRUE(QString::fromUtf8(m_out.value(QStringLiteral("south/south.dcf"))).contains(QLatin1String("\r\nNodeID=1\r\n")));
}

} // namespace
