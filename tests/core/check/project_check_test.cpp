// The project check on small fixture projects, one per kind of finding.
#include "TestSupport.h"

#include "core/canopen/CanopenTables.h"
#include "core/check/ProjectCheck.h"
#include "core/devfiles/Mib.h"
#include "core/lang/StringTable.h"
#include "core/snmp/SnmpTable.h"
#include "core/tables/TableFile.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace projectcheck;

namespace {

const StringTable &strings()
{
    static const StringTable s;
    return s;
}

// TESSEL_TEST_DATA must be a string literal, because it is joined to "/" inside QStringLiteral;
// each fixture is a folder of project files beneath it.
QString fixture(const char *name)
{
    return QStringLiteral(TESSEL_TEST_DATA "/") + QLatin1String(name);
}

Report checkFixture(const char *name)
{
    return checkProject(fixture(name), strings());
}

// Keeps the report's own order, so the tests can also check how findings are sorted.
QList<Finding> ofKind(const Report &r, Kind kind)
{
    QList<Finding> out;
    for (const Finding &f : r.findings)
        if (f.kind == kind)
            out.append(f);
    return out;
}

// "file list row" of every row of a finding, for compact comparisons.
QStringList rowsOf(const Finding &f)
{
    QStringList out;
    for (const RowRef &r : f.rows)
        out.append(QStringLiteral("%1 %2 %3").arg(r.file, r.list).arg(r.row));
    return out;
}

// Comma-joined kind names of all findings, used only in failure messages so a wrong count shows
// what was found.
QString kinds(const Report &r)
{
    QStringList out;
    for (const Finding &f : r.findings)
        out.append(QLatin1String(kindName(f.kind)));
    return out.join(QLatin1Char(','));
}

} // namespace

// Seven project files are checked, and here each exists and passes its own row check. The
// fixture's input area is 64 bytes.
TEST(ProjectCheck, CleanProjectUsingEveryTableHasNoFinding)
{
    const Report r = checkFixture("clean");
    EXPECT_TRUE(r.findings.isEmpty()) << kinds(r).toStdString() << " "
                                      << (r.findings.isEmpty() ? "" : r.findings.first().message.toStdString());
    ASSERT_EQ(r.files.size(), 7);
    for (const FileStatus &f : r.files) {
        EXPECT_TRUE(f.ok) << f.file.toStdString() << ": " << f.message.toStdString();
        EXPECT_TRUE(f.exists) << f.file.toStdString();
    }
    // The maps do see the rows: byte 3 of the input area is written in two
    // halves and read whole by a transmit PDO.
    EXPECT_EQ(r.input.size, 64);
    EXPECT_EQ(r.input.writtenBits(3), 0xFF);
    EXPECT_EQ(r.input.readBits(3), 0xFF);
    EXPECT_FALSE(r.input.overlapped(3));
    // The boolean picks one of the two access directions of the map: output byte 40 has a
    // triggered SDO on one side and an SNMP object on the other, so the two are not counted as an
    // overlap.
    EXPECT_EQ(r.output.tables(40, true), QList<TableKind>{TableKind::TriggeredSdo});
    EXPECT_EQ(r.output.tables(40, false), QList<TableKind>{TableKind::Snmp});
}

// With no files at all, nothing is found, every file status counts as ok, and both areas take
// DataSizes::kDefault.
TEST(ProjectCheck, EmptyFolderHasNoFindingAndDefaultSizes)
{
    QTemporaryDir dir;
    const Report r = checkProject(dir.path(), strings());
    EXPECT_TRUE(r.findings.isEmpty());
    EXPECT_TRUE(r.filesOk());
    EXPECT_EQ(r.input.size, DataSizes::kDefault);
    EXPECT_EQ(r.output.size, DataSizes::kDefault);
}

// Row errors come in file order, then list, then row. Each carries the failing row, and for the
// Transmit PDO row also the attribute of the failing cell.
TEST(ProjectCheck, EveryFailingRowIsAnError)
{
    const Report r = checkFixture("row-error");
    const QList<Finding> errors = ofKind(r, Kind::RowError);
    ASSERT_EQ(errors.size(), 4);
    const QStringList expected = {"PDO_CANopen.xml Receive_PDO 1", "PDO_CANopen.xml Receive_PDO 3",
                                  "PDO_CANopen.xml Transmit_PDO 1", "SNMP_Trap.xml SNMP_Trap_Write 1"};
    for (int i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(rowsOf(errors[i]), QStringList{expected[i]});
        EXPECT_EQ(errors[i].severity(), Severity::Error);
    }
    EXPECT_TRUE(errors[0].message.startsWith(QLatin1String("Error row 1!! [Receive PDO] COB-ID")));
    EXPECT_EQ(errors[2].message, QStringLiteral("Error row 1!! [Transmit PDO] Address Byte2 must be between 0 and 63"));
    EXPECT_EQ(errors[2].rows.first().attribute, QStringLiteral("Address_B2"));
    // The file's line keeps the message the editor shows: the first failure.
    EXPECT_FALSE(r.filesOk());
    // files[3] is the PDO file's status, and its message is that file's first row error.
    EXPECT_EQ(r.files[3].message, errors[0].message);
}

// Three overlaps: two SNMP write rows on input byte 8, an SDO server write row and a receive PDO
// on output byte 5, and an SDO client read row and the ParGen trigger address on output bytes 21
// to 22. Overlaps are warnings.
TEST(ProjectCheck, OverlapsAcrossTablesAndBits)
{
    const Report r = checkFixture("overlap");
    const QList<Finding> overlaps = ofKind(r, Kind::Overlap);
    ASSERT_EQ(overlaps.size(), 3) << kinds(r).toStdString();
    struct Case
    {
        Area area;
        int first, last;
        QStringList rows;
    };
    const Case cases[] = {
        {Area::Input, 8, 8, {"SNMP_Trap.xml SNMP_Trap_Write 1", "SNMP_Trap.xml SNMP_Trap_Write 2"}},
        {Area::Output, 5, 5, {"SDO_Server_CANopen.xml SDO_Write 1", "PDO_CANopen.xml Receive_PDO 1"}},
        {Area::Output, 21, 22, {"SDO_Client_CANopen.xml SDO_Read 1", "ParGen.xml Par_Gen 1"}},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(overlaps[i].area, cases[i].area) << i;
        EXPECT_EQ(overlaps[i].firstByte, cases[i].first) << i;
        EXPECT_EQ(overlaps[i].lastByte, cases[i].last) << i;
        EXPECT_EQ(rowsOf(overlaps[i]), cases[i].rows) << i;
        EXPECT_EQ(overlaps[i].severity(), Severity::Warning);
    }
    // Bit 3 of input byte 8 is written twice; byte 9 is shared by bits.
    EXPECT_EQ(r.input.overlappedBits(8), 0x08);
    EXPECT_FALSE(r.input.overlapped(9));
    EXPECT_EQ(overlaps[2].rows.last().attribute, QStringLiteral("CANopen_Triggered_SDO_Address_Output"));
    EXPECT_EQ(overlaps[0].message, QStringLiteral("Input data area, bytes 8 to 8: written by more than one row"));
    // Nothing else: the trigger's request block is fed by an SNMP write object.
    EXPECT_EQ(r.findings.size(), 3) << kinds(r).toStdString();
}

// A byte read by some row but written by none gives an Unfed note. Input byte 20 has no writer,
// while byte 21 next to it does. Output byte 30 is read on bits 2 to 4, which is mask 0x1C.
TEST(ProjectCheck, UnfedBytesAreNotes)
{
    const Report r = checkFixture("unfed");
    ASSERT_EQ(r.findings.size(), 2) << kinds(r).toStdString();
    const Finding &in = r.findings[0];
    EXPECT_EQ(in.kind, Kind::Unfed);
    EXPECT_EQ(in.severity(), Severity::Note);
    EXPECT_EQ(in.area, Area::Input);
    EXPECT_EQ(in.firstByte, 20); // byte 21 is written by an SNMP object
    EXPECT_EQ(in.lastByte, 20);
    EXPECT_EQ(rowsOf(in), QStringList{"SDO_Server_CANopen.xml SDO_Read 1"});
    const Finding &out = r.findings[1];
    EXPECT_EQ(out.area, Area::Output);
    EXPECT_EQ(out.firstByte, 30);
    EXPECT_EQ(rowsOf(out), QStringList{"SNMP_Trap.xml SNMP_Trap_Read 1"});
    EXPECT_EQ(r.output.readBits(30), 0x1C); // bits 2 to 4
    EXPECT_TRUE(r.output.unfed(30));
}

// Decimal and hex COB-IDs are compared by value: 389 equals 0x185, and with ADD_ID ticked 0x180 +
// node 5 also gives 0x185. Receive and transmit lists share one pool of IDs. A finding that is not
// tied to bytes has Area::None and firstByte -1.
TEST(ProjectCheck, DuplicateCobIdCountsTheNodeIdAndBothDirections)
{
    const Report r = checkFixture("duplicate-cob-id");
    ASSERT_EQ(r.findings.size(), 1) << kinds(r).toStdString();
    const Finding &f = r.findings.first();
    EXPECT_EQ(f.kind, Kind::DuplicateCobId);
    EXPECT_EQ(f.message, QStringLiteral("COB-ID 0x185 is used by more than one PDO"));
    // 389 typed in decimal, 0x185 typed, 0x180 + node ID 5; "y" is not ticked.
    EXPECT_EQ(rowsOf(f), (QStringList{"PDO_CANopen.xml Receive_PDO 1", "PDO_CANopen.xml Transmit_PDO 1",
                                      "PDO_CANopen.xml Transmit_PDO 3"}));
    EXPECT_EQ(f.area, Area::None);
    EXPECT_EQ(f.firstByte, -1);
}

// The same index and sub-index in both SDO_Read and SDO_Write of the server file counts as one
// duplicate.
TEST(ProjectCheck, DuplicateObjectAcrossTheServerLists)
{
    const Report r = checkFixture("duplicate-object");
    ASSERT_EQ(r.findings.size(), 1) << kinds(r).toStdString();
    EXPECT_EQ(r.findings[0].kind, Kind::DuplicateObject);
    EXPECT_EQ(r.findings[0].message,
              QStringLiteral("Object 0x2000 sub-index 1 is listed more than once in the SDO server lists"));
    EXPECT_EQ(rowsOf(r.findings[0]),
              (QStringList{"SDO_Server_CANopen.xml SDO_Read 1", "SDO_Server_CANopen.xml SDO_Write 1"}));
}

// Three clashes with MIB names. A description equal to a fixed name, such as countin, is one. A
// write object with no description takes a default name that a read row uses. A write row reuses
// read object 1's notification name.
TEST(ProjectCheck, MibNamesOfTheModuleAndOfOtherObjects)
{
    const Report r = checkFixture("mib-name");
    const QList<Finding> names = ofKind(r, Kind::MibName);
    ASSERT_EQ(names.size(), 3) << kinds(r).toStdString();
    EXPECT_EQ(names[0].message, QStringLiteral("Description countin is a name the MIB itself uses"));
    EXPECT_EQ(rowsOf(names[0]), QStringList{"SNMP_Trap.xml SNMP_Trap_Read 1"});
    // Write object 2 has no description: the module calls it bufferoutval2.
    EXPECT_EQ(rowsOf(names[1]), (QStringList{"SNMP_Trap.xml SNMP_Trap_Read 2", "SNMP_Trap.xml SNMP_Trap_Write 2"}));
    // trapval1 is the notification of read object 1.
    EXPECT_EQ(rowsOf(names[2]), (QStringList{"SNMP_Trap.xml SNMP_Trap_Write 1", "SNMP_Trap.xml SNMP_Trap_Read 1"}));
    EXPECT_EQ(r.findings.size(), 3) << kinds(r).toStdString();
}

// SNMP objects that run past the area end are reported by their byte range: 64 to 71, and one
// starting at 200. Byte 63, inside the area, is still mapped to SNMP.
TEST(ProjectCheck, SnmpObjectsPastTheEndOfTheirArea)
{
    const Report r = checkFixture("outside-area");
    const QList<Finding> outside = ofKind(r, Kind::OutsideArea);
    ASSERT_EQ(outside.size(), 2) << kinds(r).toStdString();
    EXPECT_EQ(outside[0].firstByte, 64);
    EXPECT_EQ(outside[0].lastByte, 71);
    EXPECT_EQ(outside[1].firstByte, 200);
    // The bytes inside the area are still mapped.
    EXPECT_EQ(r.input.tables(63, true), QList<TableKind>{TableKind::Snmp});
}

// The overlap fixture is copied without its client file, and a truncated client file is written in
// its place. files[2] is the client's status. It fails and names the file, and the other files are
// still cross-checked.
TEST(ProjectCheck, UnreadableFileIsReportedAndTheRestChecked)
{
    QTemporaryDir dir;
    for (const char *name : {"SDO_Server_CANopen.xml", "PDO_CANopen.xml", "ParGen.xml", "SNMP_Trap.xml"})
        QFile::copy(fixture("overlap") + QLatin1Char('/') + QLatin1String(name), dir.filePath(QLatin1String(name)));
    ASSERT_TRUE(testsupport::writeAll(dir.filePath("SDO_Client_CANopen.xml"), "<EtherNetIP_to_SDO_CANopen><SDO_Read>"));
    const Report r = checkProject(dir.path(), strings());
    EXPECT_FALSE(r.files[2].ok);
    EXPECT_TRUE(r.files[2].message.contains(QLatin1String("SDO_Client_CANopen.xml")));
    EXPECT_EQ(ofKind(r, Kind::Overlap).size(), 2); // the client's overlap is gone, the others stay
}

// The table check run to the end lists every failing row; the editors'
// check still stops at the first.
TEST(TableCheckAll, EveryRowOnlyItsFirstFailure)
{
    TableFile t(canopen::nodeGuardSchema());
    const char *rows[][3] = {{"1", "1000", "3"}, {"0", "0", "3"}, {"2", "1000", "3"}, {"3", "1000", "300"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            t.grid(0).setText(r + 1, c + 1, QString::fromLatin1(rows[r][c]));
    const QList<CheckFailure> all = t.checkAll(strings(), DataSizes{});
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].row, 2);
    EXPECT_EQ(all[0].column, 1); // NodeID before GuardTime
    EXPECT_EQ(all[1].row, 4);
    EXPECT_EQ(all[1].column, 3);
    const std::optional<CheckFailure> first = t.check(strings(), DataSizes{});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->message, all[0].message);
}

// Row 2 fails on its empty StartBit. Rows 1 and 3 pass their own checks but share a description,
// which adds a failure on row 3 with string 1080 once every row has been checked.
TEST(TableCheckAll, SnmpEveryRowThenEqualDescriptions)
{
    snmp::Table t = snmp::resetTable();
    auto fill = [](snmp::Row &row, const char *description, const char *bit) {
        row[snmp::wr::CommunityName] = QStringLiteral("Private");
        row[snmp::wr::Type] = QStringLiteral("Int");
        row[snmp::wr::Position] = QStringLiteral("0");
        row[snmp::wr::StartBit] = QLatin1String(bit);
        row[snmp::wr::NumBits] = QStringLiteral("8");
        row[snmp::wr::Description] = QLatin1String(description);
        row[snmp::wr::Conversion] = QStringLiteral("None");
    };
    fill(t.write[0], "same", "0");
    fill(t.write[1], "bad", "");
    fill(t.write[2], "same", "0");
    const QList<snmp::CheckFailure> all = snmp::checkTable(t, strings(), CheckScope::EveryRow);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].row, 2);
    EXPECT_EQ(all[1].row, 3);
    EXPECT_EQ(all[1].message, strings().text(1080));
    // The editor stops at row 2 and never compares the descriptions.
    const QList<snmp::CheckFailure> first = snmp::checkTable(t, strings(), CheckScope::FirstFailure);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].row, 2);
}

// Every fixed name the check guards is one the module really defines.
TEST(MibNames, FixedNamesAreDefinedByTheModule)
{
    const QString text = QString::fromLatin1(devfiles::mibText({}));
    for (const QString &name : devfiles::mibFixedNames()) {
        const QRegularExpression defined(QStringLiteral("(^|\\s|,)%1(\\s|$|,)").arg(QRegularExpression::escape(name)),
                                         QRegularExpression::MultilineOption);
        EXPECT_TRUE(defined.match(text).hasMatch()) << name.toStdString();
    }
}
