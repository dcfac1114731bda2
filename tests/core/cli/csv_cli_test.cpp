// tessel-cli csv export / import: every list of a full project goes out to
// CSV and comes back to the same project file, byte for byte.
#include "../../../bench/FullProject.h"
#include "core/canopen/CanopenTables.h"
#include "core/snmp/SnmpTable.h"
#include "core/tables/TableFile.h"
#include "TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Each entry ties a list name as the CLI takes it to the schema of its file and to the list's
// index in that file. Index 0 is the first list, for example read, and 1 is the second, for
// example write.
struct NamedList
{
    const char *name;
    const TableSchema &(*schema)();
    int list;
};

// Tests pick entries by position: index 6 is node-guarding and index 7 is restart. Reordering this
// array changes what those tests exercise.
const NamedList kLists[] = {
    {"sdo-server-read", canopen::sdoServerSchema, 0}, {"sdo-server-write", canopen::sdoServerSchema, 1},
    {"sdo-client-read", canopen::sdoClientSchema, 0}, {"sdo-client-write", canopen::sdoClientSchema, 1},
    {"pdo-receive", canopen::pdoSchema, 0},           {"pdo-transmit", canopen::pdoSchema, 1},
    {"node-guarding", canopen::nodeGuardSchema, 0},   {"restart", canopen::restartSchema, 0},
    {"snmp-read", snmp::schema, 0},                   {"snmp-write", snmp::schema, 1},
};

// The CSV files go to m_out, a temporary folder apart from the project. Writing the CSVs therefore
// never adds files to the project.
class CsvCli : public ::testing::Test
{
protected:
    // Each file is loaded and saved again through TableFile, so the project bytes are exactly what
    // a save produces. The byte comparison after the import then tests the round trip rather than
    // the formatting of the hand-made project. A file shared by two entries is loaded and saved
    // once per entry.
    void SetUp() override
    {
        ASSERT_TRUE(m_out.isValid());
        // The project files as the editors write them (OK without changes).
        for (const NamedList &l : kLists) {
            TableFile table(l.schema());
            const QString path = QDir(m_project.path()).filePath(table.schema().fileName);
            table.load(path);
            QString error;
            ASSERT_TRUE(table.save(path, &error)) << error.toStdString();
        }
    }

    QString projectFile(const NamedList &l) const { return QDir(m_project.path()).filePath(l.schema().fileName); }
    QString outFile(const QString &name) const { return m_out.filePath(name); }

    FullProject m_project;
    QTemporaryDir m_out;
};

TEST_F(CsvCli, EveryListOfAFullProjectComesBackByteForByte)
{
    for (const NamedList &l : kLists) {
        const QString name = QString::fromLatin1(l.name);
        const QByteArray before = testsupport::readAll(projectFile(l));
        ASSERT_FALSE(before.isEmpty()) << l.name;
        const QString csvPath = outFile(name + ".csv");

        const testsupport::CliRun out = testsupport::runCli({"csv", "export", m_project.path(), name, csvPath});
        ASSERT_EQ(out.exitCode, 0) << l.name << ": " << out.err.toStdString();
        const QByteArray csvText = testsupport::readAll(csvPath);
        TableFile table(l.schema());
        table.load(projectFile(l));
        // The export must end every line with CRLF, including the last. It writes a header plus
        // one line per content row: with 5 rows, 6 CRLFs.
        EXPECT_EQ(csvText.count("\r\n"), table.contentRows(l.list) + 1) << l.name << ": header and one line per row";
        EXPECT_GT(table.contentRows(l.list), 0) << l.name << ": the full project fills every list";

        // Clear the file's list first, so that the import has to bring it back.
        table.grid(l.list).reset();
        ASSERT_TRUE(table.save(projectFile(l)));
        ASSERT_NE(testsupport::readAll(projectFile(l)), before) << l.name;

        const testsupport::CliRun in = testsupport::runCli({"csv", "import", m_project.path(), name, csvPath});
        ASSERT_EQ(in.exitCode, 0) << l.name << ": " << in.err.toStdString();
        EXPECT_EQ(testsupport::readAll(projectFile(l)), before) << l.name;
    }
}

TEST_F(CsvCli, AnImportThatFailsTheCheckWritesNothing)
{
    const NamedList &guard = kLists[6];
    const QByteArray before = testsupport::readAll(projectFile(guard));
    const QString csvPath = outFile("guard.csv");
    ASSERT_TRUE(testsupport::writeAll(csvPath, "NodeID,GuardTime,LifeTimeFactor,Mnemonic\r\n"
                                               "1,100,3,a\r\n"
                                               "2,100,256,b\r\n"));
    const testsupport::CliRun run = testsupport::runCli({"csv", "import", m_project.path(), "node-guarding", csvPath});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("guard.csv: line 3, column 3 (LifeTimeFactor): Error row 2!! Life Time Factor must be "
                                 "between 1 and 255 ms (nothing written)"))
        << run.err.toStdString();
    // The first row is valid, yet the file is unchanged. The import writes all of the rows or none
    // of them.
    EXPECT_EQ(testsupport::readAll(projectFile(guard)), before);
}

TEST_F(CsvCli, AMalformedCsvIsRefusedWithItsLine)
{
    const NamedList &restart = kLists[7];
    const QByteArray before = testsupport::readAll(projectFile(restart));
    const QString csvPath = outFile("restart.csv");
    ASSERT_TRUE(testsupport::writeAll(csvPath, "Enable_ReStart,Mnemonic\r\nY,\"open\r\n"));
    const testsupport::CliRun run = testsupport::runCli({"csv", "import", m_project.path(), "restart", csvPath});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("line 2, column 2: a quoted field is not closed")) << run.err.toStdString();
    EXPECT_EQ(testsupport::readAll(projectFile(restart)), before);
}

// Each separator is used to export the same list. The header must use that separator, and the
// import must detect it, name it on stdout and bring back the original bytes.
TEST_F(CsvCli, ASemicolonOrTabFileComesBackAndItsSeparatorIsNamed)
{
    const NamedList &guard = kLists[6];
    const QByteArray before = testsupport::readAll(projectFile(guard));
    struct Case
    {
        const char *name;
        const char *said;
        QByteArray header;
    };
    const QList<Case> cases = {{"semicolon", "a semicolon (;)", "NodeID;GuardTime;LifeTimeFactor;Mnemonic\r\n"},
                               {"tab", "a tab", "NodeID\tGuardTime\tLifeTimeFactor\tMnemonic\r\n"},
                               {"comma", "a comma (,)", "NodeID,GuardTime,LifeTimeFactor,Mnemonic\r\n"}};
    for (const Case &c : cases) {
        const QString csvPath = outFile(QStringLiteral("guard-%1.csv").arg(c.name));
        const testsupport::CliRun out = testsupport::runCli(
            {"csv", "export", m_project.path(), "node-guarding", csvPath, "--separator", c.name});
        ASSERT_EQ(out.exitCode, 0) << c.name << ": " << out.err.toStdString();
        EXPECT_TRUE(testsupport::readAll(csvPath).startsWith(c.header)) << c.name;
        const testsupport::CliRun in =
            testsupport::runCli({"csv", "import", m_project.path(), "node-guarding", csvPath});
        ASSERT_EQ(in.exitCode, 0) << c.name << ": " << in.err.toStdString();
        EXPECT_TRUE(in.out.contains(QStringLiteral("was read with %1 between the fields").arg(c.said)))
            << in.out.toStdString();
        EXPECT_EQ(testsupport::readAll(projectFile(guard)), before) << c.name;
    }
    // A separator name the CLI does not know is a usage error, exit 2.
    EXPECT_EQ(testsupport::runCli({"csv", "export", m_project.path(), "node-guarding", outFile("x.csv"),
                                   "--separator", "pipe"})
                  .exitCode,
              2);
}

TEST_F(CsvCli, WrongCallsAreRefused)
{
    // Three usage errors give exit 2: an unknown list, an unknown mode and a missing CSV path. An
    // absent CSV file or project folder is a failure of input and gives 1.
    EXPECT_EQ(testsupport::runCli({"csv", "export", m_project.path(), "no-such-list", outFile("x.csv")}).exitCode, 2);
    EXPECT_EQ(testsupport::runCli({"csv", "convert", m_project.path(), "restart", outFile("x.csv")}).exitCode, 2);
    EXPECT_EQ(testsupport::runCli({"csv", "export", m_project.path(), "restart"}).exitCode, 2);
    EXPECT_EQ(testsupport::runCli({"csv", "import", m_project.path(), "restart", outFile("absent.csv")}).exitCode, 1);
    EXPECT_EQ(testsupport::runCli({"csv", "export", outFile("no-folder"), "restart", outFile("x.csv")}).exitCode, 1);
}

} // namespace
