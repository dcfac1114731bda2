/*
 * Checks the EDS writer end to end: each test writes the PDO and SDO server XML tables into a
 * fresh temporary folder, runs devfiles::writeEdsFile or devfiles::edsText, and reads the CR LF
 * text back into sections with parseEds to check single keys or whole files. The EdsTest fixture
 * ties these steps together. writePdos and writeSdos must run before eds(), because eds() reads
 * the tables from the same folder it writes into. A fixed time keeps the FileInfo dates stable, so
 * whole files can be compared with stored copies. Other tests cover SOURCE_DATE_EPOCH through
 * ScopedEnv, failures that must leave the target untouched, rows past 30 PDOs per direction, the
 * byte-based readers against the folder readers, and the gateway's object list against what the
 * EDS reader reads back.
 */
#include "DevFilesTestSupport.h"

#include "core/base/Xml.h"
#include "core/devfiles/Eds.h"
#include "core/devfiles/EdsObjects.h"
#include "core/devfiles/EdsReader.h"
#include "core/devfiles/LeftOutRows.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace devfilestest;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

// Splits the text at CR LF and records a failure if any line ends otherwise, but still returns the
// lines so the caller's own checks run and report too.
QStringList linesOf(const QByteArray &text)
{
    bool ok = false;
    const QStringList lines = crlfLines(text, &ok);
    // EXPECT rather than ASSERT: gtest's ASSERT macros only compile in functions returning void,
    // and this one returns the lines.
    EXPECT_TRUE(ok) << "every line ends with CR LF";
    return lines;
}

// No zone is given, so this is local time. Passed to the writer in place of the clock, it keeps
// every date and time field the same from run to run, which the whole-file comparisons below
// depend on.
const QDateTime kFixedTime(QDate(2025, 7, 25), QTime(15, 5, 42));

// Each test gets its own QTemporaryDir, removed when the test ends. The folder is both the project
// the writer reads its tables from and the place the EDS is written to.
class EdsTest : public ::testing::Test
{
protected:
    // Writes PDO_CANopen.xml, the file name the writer looks for. A failed ASSERT here returns
    // from this helper only, so the test carries on and its later checks fail as well.
    void writePdos(const QList<PdoRow> &receive, const QList<PdoRow> &transmit)
    {
        ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("PDO_CANopen.xml")), pdoXml(receive, transmit)));
    }
    // Same as writePdos for SDO_Server_CANopen.xml. The first list becomes the SDO_Read rows and
    // the second the SDO_Write rows.
    void writeSdos(const QList<SdoRow> &read, const QList<SdoRow> &write)
    {
        ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("SDO_Server_CANopen.xml")), sdoServerXml(read, write)));
    }
    // Writes the EDS under `name` and reads it back.
    QList<EdsSection> eds(const QString &name = QStringLiteral("out.eds"))
    {
        const QString path = dir.filePath(name);
        QString error;
        // The fixture's folder is the project input; the output name only chooses where the file
        // lands.
        EXPECT_TRUE(devfiles::writeEdsFile(dir.path(), path, &error, kFixedTime)) << error.toStdString();
        bool ok = false;
        const QStringList lines = crlfLines(readAll(path), &ok);
        EXPECT_TRUE(ok) << "every line ends with CR LF";
        // The sections come back in file order, which the header-order checks below rely on.
        return parseEds(lines);
    }
    QTemporaryDir dir;
};

// The value of `key` in section `header`, or "<no section>".
QString valueOf(const QList<EdsSection> &s, const QString &header, const char *key)
{
    // "<no section>" keeps a missing section apart from an empty value in failure messages.
    const EdsSection *section = findSection(s, header);
    return section ? section->value(QLatin1String(key)) : QStringLiteral("<no section>");
}

// No tables are written, so this is the file for a project with no PDOs and no SDO objects.
TEST_F(EdsTest, NewProjectGivesTheFixedFileExactly)
{
    // The stored copy has LF line ends; they are turned into CR LF before the comparison, because
    // the writer always ends lines with CR LF.
    QString golden = QString::fromLatin1(readAll(QStringLiteral(TESSEL_TEST_DATA "/empty-project.eds")));
    ASSERT_FALSE(golden.isEmpty());
    const QString path = dir.filePath(QStringLiteral("new.eds"));
    ASSERT_TRUE(devfiles::writeEdsFile(dir.path(), path, nullptr, kFixedTime));
    const QByteArray text = readAll(path);
    EXPECT_EQ(text, golden.replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toLatin1());
    // After the last section's empty line one more empty line ends the file.
    EXPECT_TRUE(text.endsWith("PDOMapping=0\r\n\r\n\r\n"));

    const QList<EdsSection> s = parseEds(linesOf(text));
    EXPECT_EQ(valueOf(s, QStringLiteral("DeviceInfo"), "NrOfRXPDO"), QStringLiteral("0"));
    EXPECT_EQ(valueOf(s, QStringLiteral("DeviceInfo"), "NrOfTXPDO"), QStringLiteral("0"));
    // Even with no PDOs, OptionalObjects lists 8 objects. Each PDO adds to this count (see the
    // worked example below).
    EXPECT_EQ(valueOf(s, QStringLiteral("OptionalObjects"), "SupportedObjects"), QStringLiteral("8"));
    // With no SDO server table there are no manufacturer objects.
    EXPECT_EQ(valueOf(s, QStringLiteral("ManufacturerObjects"), "SupportedObjects"), QStringLiteral("0"));
}

// A project with every kind of object (PDOs of 1 to 8 bytes with and without
// Add ID, SDO objects of 1, 2 and 4 bytes, read-only and read-write, with and
// without a sub 0 of their own) gives the file it always gave.
TEST_F(EdsTest, RichProjectGivesTheFixedFileExactly)
{
    // The rich project's tables are read from the shared test data folder, not from the fixture's
    // folder.
    QString golden = QString::fromLatin1(readAll(QStringLiteral(TESSEL_TEST_DATA "/rich-project.eds")));
    ASSERT_FALSE(golden.isEmpty());
    const QString path = dir.filePath(QStringLiteral("rich.eds"));
    QString error;
    ASSERT_TRUE(devfiles::writeEdsFile(QStringLiteral(TESSEL_TEST_DATA "/../canopen/rich"), path, &error, kFixedTime))
        << error.toStdString();
    EXPECT_EQ(readAll(path), golden.replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toLatin1());
}

// Dates are written as MM-DD-YYYY and times on a 12-hour clock as hh:mm followed by AM or PM.
// 00:05 gives 12:05AM, 12:30 gives 12:30PM, and 23:00 gives 11:00PM; seconds are dropped.
TEST_F(EdsTest, DateAndTimeForms)
{
    const struct
    {
        QDate date;
        QTime time;
        const char *dateText;
        const char *timeText;
    } cases[] = {
        {QDate(2025, 7, 25), QTime(15, 5), "07-25-2025", "03:05PM"},
        {QDate(2026, 12, 1), QTime(0, 5), "12-01-2026", "12:05AM"},
        {QDate(2024, 2, 29), QTime(12, 30), "02-29-2024", "12:30PM"},
        {QDate(2030, 1, 9), QTime(11, 59), "01-09-2030", "11:59AM"},
        {QDate(2030, 10, 10), QTime(23, 0), "10-10-2030", "11:00PM"},
    };
    for (const auto &c : cases) {
        // An empty input is enough here, since only the FileInfo date and time keys are checked.
        const QByteArray text = devfiles::edsText({}, QDateTime(c.date, c.time));
        const QList<EdsSection> s = parseEds(linesOf(text));
        // Creation and modification both take the single time given, so each pair must match the
        // same text.
        for (const char *key : {"CreationDate", "ModificationDate"})
            EXPECT_EQ(valueOf(s, QStringLiteral("FileInfo"), key), QLatin1String(c.dateText)) << key;
        for (const char *key : {"CreationTime", "ModificationTime"})
            EXPECT_EQ(valueOf(s, QStringLiteral("FileInfo"), key), QLatin1String(c.timeText)) << key;
    }
}

// One receive PDO: COB-ID 0x201 with 2 bytes, traced through all three objects it produces.
TEST_F(EdsTest, ReceivePdoWorkedExample)
{
    writePdos({{"0x201", "2"}}, {});
    // A name with a space shows that the output path does not affect the contents.
    const QList<EdsSection> s = eds(QStringLiteral("my device.eds"));

    // The file name inside stays fixed whatever the file is called.
    EXPECT_EQ(valueOf(s, QStringLiteral("FileInfo"), "FileName"), QStringLiteral("CANopen_SNMP_Agent.eds"));
    EXPECT_EQ(valueOf(s, QStringLiteral("DeviceInfo"), "NrOfRXPDO"), QStringLiteral("1"));
    // 11 = the 8 fixed optional objects + the communication parameter 0x1400 + the mapping 0x1600
    // + the data object 0x7000.
    EXPECT_EQ(valueOf(s, QStringLiteral("OptionalObjects"), "SupportedObjects"), QStringLiteral("11"));
    EXPECT_EQ(valueOf(s, QStringLiteral("OptionalObjects"), "9"), QStringLiteral("0x1400"));
    EXPECT_EQ(valueOf(s, QStringLiteral("OptionalObjects"), "10"), QStringLiteral("0x1600"));
    EXPECT_EQ(valueOf(s, QStringLiteral("OptionalObjects"), "11"), QStringLiteral("0x7000"));

    EXPECT_EQ(valueOf(s, QStringLiteral("1400"), "ParameterName"),
              QStringLiteral("Receive PDO Communication Parameter 1"));
    // The COB-ID is written as 8 hex digits.
    EXPECT_EQ(valueOf(s, QStringLiteral("1400sub1"), "DefaultValue"), QStringLiteral("0x00000201"));
    EXPECT_EQ(valueOf(s, QStringLiteral("1400sub2"), "DefaultValue"), QStringLiteral("0xFE"));
    EXPECT_EQ(valueOf(s, QStringLiteral("1400sub3"), "DataType"), QStringLiteral("0x0006"));

    // SubNumber 3 = sub 0 (the entry count) plus one mapping entry per byte of the dimension.
    EXPECT_EQ(valueOf(s, QStringLiteral("1600"), "SubNumber"), QStringLiteral("3"));
    EXPECT_EQ(valueOf(s, QStringLiteral("1600"), "ParameterName"), QStringLiteral("Receive PDO Mapping Parameter"));
    EXPECT_EQ(valueOf(s, QStringLiteral("1600sub0"), "DefaultValue"), QStringLiteral("0x02"));
    // Each mapping entry packs index, sub-index and bit length: 0x7000, sub 0x01, 0x08 bits gives
    // 0x70000108.
    EXPECT_EQ(valueOf(s, QStringLiteral("1600sub1"), "DefaultValue"), QStringLiteral("0x70000108"));
    EXPECT_EQ(valueOf(s, QStringLiteral("1600sub2"), "DefaultValue"), QStringLiteral("0x70000208"));
    EXPECT_EQ(valueOf(s, QStringLiteral("1600sub2"), "ParameterName"), QStringLiteral("Mapping Entry 2"));
    // With 2 bytes there are entries 1 and 2 only.
    EXPECT_EQ(findSection(s, QStringLiteral("1600sub3")), nullptr);

    EXPECT_EQ(valueOf(s, QStringLiteral("7000"), "ParameterName"), QStringLiteral("RPDO1"));
    EXPECT_EQ(valueOf(s, QStringLiteral("7000"), "ObjectType"), QStringLiteral("0x08"));
    // On the receive side the data object's sub 0 is read-only. The transmit test below shows rw
    // there instead.
    EXPECT_EQ(valueOf(s, QStringLiteral("7000sub0"), "AccessType"), QStringLiteral("ro"));
    const EdsSection *b2 = findSection(s, QStringLiteral("7000sub2"));
    ASSERT_NE(b2, nullptr);
    const QList<QPair<QString, QString>> b2Keys = {
        {QStringLiteral("ParameterName"), QStringLiteral("b2")}, {QStringLiteral("ObjectType"), QStringLiteral("0x07")},
        {QStringLiteral("DataType"), QStringLiteral("0x0005")},  {QStringLiteral("AccessType"), QStringLiteral("rww")},
        {QStringLiteral("DefaultValue"), QStringLiteral("0x00")}, {QStringLiteral("PDOMapping"), QStringLiteral("1")},
    };
    // The whole key list is compared, so both the order of the keys and the absence of extra keys
    // are checked.
    EXPECT_EQ(b2->keys, b2Keys);
    EXPECT_EQ(valueOf(s, QStringLiteral("7000sub1"), "ParameterName"), QStringLiteral("b1"));
}

TEST_F(EdsTest, TransmitPdoWithEightBytesAndDimensionsThatAreNotNumbers)
{
    // Row 2's Dimension is not a number: it is described with 8 bytes. A
    // COB-ID that is not a number reads as 0.
    writePdos({}, {{"0x181", "8"}, {"0x182", "abc"}, {"xyz", "12"}});
    const QList<EdsSection> s = eds();

    EXPECT_EQ(valueOf(s, QStringLiteral("DeviceInfo"), "NrOfTXPDO"), QStringLiteral("3"));
    // Row 1 has 8 bytes, and row 2's "abc" is taken as 8 bytes, so both mappings (0x1A00, 0x1A01)
    // and both data objects (0x7050, 0x7051) have sub 0 = 8, SubNumber 9 and sub 8 as their last
    // entry.
    for (const char *x : {"1A00", "1A01", "7050", "7051"}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(valueOf(s, QLatin1String(x), "SubNumber"), QStringLiteral("9"));
        EXPECT_EQ(valueOf(s, QLatin1String(x) + QStringLiteral("sub0"), "DefaultValue"), QStringLiteral("0x08"));
        EXPECT_NE(findSection(s, QLatin1String(x) + QStringLiteral("sub8")), nullptr);
        EXPECT_EQ(findSection(s, QLatin1String(x) + QStringLiteral("sub9")), nullptr);
    }
    EXPECT_EQ(valueOf(s, QStringLiteral("1800sub1"), "DefaultValue"), QStringLiteral("0x00000181"));
    // Row 3's COB-ID "xyz" is not a number, so it is written as 0.
    EXPECT_EQ(valueOf(s, QStringLiteral("1802sub1"), "DefaultValue"), QStringLiteral("0x00000000"));
    EXPECT_EQ(valueOf(s, QStringLiteral("1801"), "ParameterName"),
              QStringLiteral("Transmit PDO Communication Parameter 2"));
    EXPECT_EQ(valueOf(s, QStringLiteral("1A01"), "ParameterName"), QStringLiteral("Transmit PDO Mapping Parameter 2"));
    // Entry 8 of 0x7051 with 8 bits gives 0x70510808.
    EXPECT_EQ(valueOf(s, QStringLiteral("1A01sub8"), "DefaultValue"), QStringLiteral("0x70510808"));
    EXPECT_EQ(valueOf(s, QStringLiteral("7050"), "ParameterName"), QStringLiteral("TPDO1"));
    EXPECT_EQ(valueOf(s, QStringLiteral("7050sub0"), "AccessType"), QStringLiteral("rw"));
    EXPECT_EQ(valueOf(s, QStringLiteral("7050sub8"), "ParameterName"), QStringLiteral("l8"));
    // Transmit data entries are rwr, where receive entries are rww.
    EXPECT_EQ(valueOf(s, QStringLiteral("7050sub8"), "AccessType"), QStringLiteral("rwr"));
    // Row 3 has 12 bytes, so its data object 0x7052 reaches at least sub 3.
    EXPECT_EQ(valueOf(s, QStringLiteral("7052sub3"), "ParameterName"), QStringLiteral("n3"));
}

// A Dimension that is a number is described as it stands, in 8 bits as the
// compile stores it: the mapping and the data object both get SubNumber d + 1
// and the entries 1 to d.
TEST_F(EdsTest, NumericDimensionsOutsideOneToEightAreDescribedAsTheyStand)
{
    const struct
    {
        const char *dimension;
        int d;
    } cases[] = {{"0", 0}, {"1", 1}, {"9", 9}, {"12", 12}, {"0x10", 16}, {"257", 1}, {"255", 255}, {"abc", 8}};
    QList<PdoRow> rows;
    for (const auto &c : cases)
        rows.append(PdoRow{"0x200", c.dimension});
    // The same rows go in both directions, so row i sits at 0x1600+i, 0x1A00+i, 0x7000+i and
    // 0x7050+i alike.
    writePdos(rows, rows);
    const QList<EdsSection> s = eds();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int d = cases[i].d;
        SCOPED_TRACE(cases[i].dimension);
        for (int base : {0x1600, 0x1A00, 0x7000, 0x7050}) {
            // Section headers are uppercase hex without 0x; for example, 0x1600 + 2 gives "1602".
            const QString x = QString::number(base + int(i), 16).toUpper();
            SCOPED_TRACE(x.toStdString());
            EXPECT_EQ(valueOf(s, x, "SubNumber"), QString::number(d + 1));
            EXPECT_EQ(valueOf(s, x + QStringLiteral("sub0"), "DefaultValue"),
                      QStringLiteral("0x") + QString::number(d, 16).toUpper().rightJustified(2, QLatin1Char('0')));
            // Sub-indices in headers are uppercase hex, so d = 12 gives "sub" followed by "C".
            const QString last = x + QStringLiteral("sub") + QString::number(d, 16).toUpper();
            // A dimension of 0 has no last entry to look for.
            if (d > 0) {
                EXPECT_NE(findSection(s, last), nullptr);
            }
            // One past the last entry must not exist; for d = 255 that is sub 100 in hex.
            EXPECT_EQ(findSection(s, x + QStringLiteral("sub") + QString::number(d + 1, 16).toUpper()), nullptr);
        }
    }
    // Row 2 has 9 bytes: entry 9 of 0x7002 with 8 bits gives 0x70020908.
    EXPECT_EQ(valueOf(s, QStringLiteral("1602sub9"), "DefaultValue"), QStringLiteral("0x70020908"));
    EXPECT_EQ(valueOf(s, QStringLiteral("7002sub9"), "ParameterName"), QStringLiteral("d9"));
}

// A PDO with Add ID travels on COB-ID + node ID, so its default COB-ID is
// given relative to the node ID; exactly "Y" counts, as in the compile.
TEST_F(EdsTest, AddIdPdosGetANodeRelativeCobId)
{
    writePdos({{"0x200", "1", "Y"}, {"0x201", "1", "N"}, {"0x202", "1", nullptr}, {"0x203", "1", "y"}},
              {{"0x180", "2", "Y"}, {"abc", "2", "Y"}, {"0x182", "2", ""}});
    const QList<EdsSection> s = eds();
    // Only the exact text "Y" adds the node-ID prefix; "N", a missing value, lower-case "y" and ""
    // all give a plain COB-ID. A COB-ID that is not a number still reads as 0 and keeps the
    // prefix.
    const QList<QPair<const char *, const char *>> expected = {
        {"1400sub1", "$NODEID+0x00000200"}, {"1401sub1", "0x00000201"}, {"1402sub1", "0x00000202"},
        {"1403sub1", "0x00000203"},         {"1800sub1", "$NODEID+0x00000180"}, {"1801sub1", "$NODEID+0x00000000"},
        {"1802sub1", "0x00000182"},
    };
    for (const auto &[header, value] : expected)
        EXPECT_EQ(valueOf(s, QLatin1String(header), "DefaultValue"), QLatin1String(value)) << header;
}

// The SDO object's size is held in 8 bits, as the compile stores NByte.
TEST_F(EdsTest, SdoSizeIsTakenInEightBits)
{
    // The size is taken in 8 bits: 257 gives 1 byte (0x0005), 258 gives 2 (0x0006), 260 gives 4,
    // which as neither 1 nor 2 is 4 bytes (0x0007), and 513 = 0x201 gives 1 byte.
    writeSdos({{"0x2000", "1", "257"}, {"0x2000", "2", "258"}, {"0x2000", "3", "260"}, {"0x2000", "4", "513"}}, {});
    const QList<EdsSection> s = eds();
    EXPECT_EQ(valueOf(s, QStringLiteral("2000sub1"), "DataType"), QStringLiteral("0x0005"));
    EXPECT_EQ(valueOf(s, QStringLiteral("2000sub1"), "HighLimit"), QStringLiteral("0xFF"));
    EXPECT_EQ(valueOf(s, QStringLiteral("2000sub2"), "DataType"), QStringLiteral("0x0006"));
    EXPECT_EQ(valueOf(s, QStringLiteral("2000sub3"), "DataType"), QStringLiteral("0x0007"));
    EXPECT_EQ(valueOf(s, QStringLiteral("2000sub4"), "DataType"), QStringLiteral("0x0005"));
}

// Sets an environment variable for one scope and restores it after.
class ScopedEnv
{
public:
    // Records whether the variable was set, and its old value, before changing it. A null value
    // unsets the variable for the scope.
    ScopedEnv(const char *name, const QByteArray *value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)),
                                                            m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Puts the variable back as it was. A variable that was unset is unset again rather than set
    // to an empty value, since the tests below treat empty and unset differently.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object. All callers pass string
    // literals.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

TEST_F(EdsTest, SourceDateEpochMakesTheFileReproducible)
{
    writePdos({{"0x201", "2", "Y"}}, {{"0x181", "4"}});
    writeSdos({{"0x2000", "1", "2"}}, {});
    // Only digits, so the value parses as a plain count of seconds.
    const QByteArray epoch("1753455942"); // 2025-07-25 15:05:42 UTC
    const ScopedEnv env("SOURCE_DATE_EPOCH", &epoch);
    const QString first = dir.filePath(QStringLiteral("first.eds"));
    const QString second = dir.filePath(QStringLiteral("second.eds"));
    QString error;
    // No time argument is given, so the writer takes its time from SOURCE_DATE_EPOCH rather than
    // the clock.
    ASSERT_TRUE(devfiles::writeEdsFile(dir.path(), first, &error)) << error.toStdString();
    ASSERT_TRUE(devfiles::writeEdsFile(dir.path(), second, &error)) << error.toStdString();
    // Two runs at different moments must give the same bytes.
    EXPECT_EQ(readAll(first), readAll(second));
    // The same text as for that instant given in UTC, whatever the local zone.
    EXPECT_EQ(readAll(first), devfiles::edsText(devfiles::readEdsInput(dir.path()),
                                                QDateTime(QDate(2025, 7, 25), QTime(15, 5, 42), QTimeZone::utc())));
    // The epoch's instant, read in UTC, is 15:05, which is written as 03:05PM.
    const QList<EdsSection> s = parseEds(linesOf(readAll(first)));
    EXPECT_EQ(valueOf(s, QStringLiteral("FileInfo"), "CreationDate"), QStringLiteral("07-25-2025"));
    EXPECT_EQ(valueOf(s, QStringLiteral("FileInfo"), "ModificationTime"), QStringLiteral("03:05PM"));

    // 0 is midnight at the start of 1970.
    const QByteArray zero("0");
    // Scoped objects are destroyed in reverse order: atZero restores the epoch value first, then
    // env restores the variable's state from before the test.
    const ScopedEnv atZero("SOURCE_DATE_EPOCH", &zero);
    ASSERT_TRUE(devfiles::writeEdsFile(dir.path(), first, &error)) << error.toStdString();
    const QList<EdsSection> z = parseEds(linesOf(readAll(first)));
    // Epoch 0 is midnight on 1 January 1970, and hour 0 on the 12-hour clock is written as 12AM.
    EXPECT_EQ(valueOf(z, QStringLiteral("FileInfo"), "CreationDate"), QStringLiteral("01-01-1970"));
    EXPECT_EQ(valueOf(z, QStringLiteral("FileInfo"), "CreationTime"), QStringLiteral("12:00AM"));
}

TEST_F(EdsTest, MalformedSourceDateEpochWritesNothing)
{
    const QString out = dir.filePath(QStringLiteral("out.eds"));
    // Each value must be refused: empty, letters, trailing letters, a sign, a leading space, and a
    // number too large for the time type.
    for (const char *text : {"", "abc", "12x", "-5", " 12", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        const QByteArray value(text);
        const ScopedEnv env("SOURCE_DATE_EPOCH", &value);
        // Filling the target first shows whether a failed run touched it.
        ASSERT_TRUE(writeAll(out, "previous"));
        QString error;
        EXPECT_FALSE(devfiles::writeEdsFile(dir.path(), out, &error));
        // The error has to name the variable so the user knows which setting to correct.
        EXPECT_TRUE(error.contains(QStringLiteral("SOURCE_DATE_EPOCH"))) << error.toStdString();
        EXPECT_EQ(readAll(out), QByteArray("previous"));
    }
    // Unset: the local time, and the file is written.
    const ScopedEnv unset("SOURCE_DATE_EPOCH", nullptr);
    QString error;
    EXPECT_TRUE(devfiles::writeEdsFile(dir.path(), out, &error)) << error.toStdString();
    // With the variable unset, local time is used and the file is replaced.
    EXPECT_NE(readAll(out), QByteArray("previous"));
}

TEST_F(EdsTest, ManufacturerObjectsFromTheSdoServerTable)
{
    writeSdos(
        {
            {"0x2000", "1", "2"},  // [2000]: read, sorted before sub 5
            {"0x3000", "0", "1"},  // [3000] has its own sub 0
            {"0x3000", "10", "4"}, // written as [3000subA]
            {"12288", "2", "2"},   // 0x3000 again, decimal
            {"0x4000", "3", "4"},  // read here and written below: one rw section
            {"0x4000", "3", "1"},  // twice in the read list: its size is the first row's
        },
        {
            {"0x2000", "5", "1"}, // [2000sub5], rw
            {"0x4000", "3", "2"},
            {"0x4000", "7", "3"}, // a size that is neither 1 nor 2 is 4 bytes
        });
    const QList<EdsSection> s = eds();

    // Three objects, because 0x3000 and decimal 12288 are the same index.
    EXPECT_EQ(valueOf(s, QStringLiteral("ManufacturerObjects"), "SupportedObjects"), QStringLiteral("3"));
    EXPECT_EQ(valueOf(s, QStringLiteral("ManufacturerObjects"), "1"), QStringLiteral("0x2000"));
    EXPECT_EQ(valueOf(s, QStringLiteral("ManufacturerObjects"), "2"), QStringLiteral("0x3000"));
    EXPECT_EQ(valueOf(s, QStringLiteral("ManufacturerObjects"), "3"), QStringLiteral("0x4000"));

    QStringList headers;
    for (const EdsSection &section : s)
        if (section.header.startsWith(QLatin1Char('2')) || section.header.startsWith(QLatin1Char('3'))
            || section.header.startsWith(QLatin1Char('4')))
            headers << section.header;
    // Sections are ordered by index, then by numeric sub-index, so sub 10 (header "subA") comes
    // after sub 2. Sub 0 always comes first.
    EXPECT_EQ(headers, QStringList({"2000", "2000sub0", "2000sub1", "2000sub5", "3000", "3000sub0", "3000sub2",
                                    "3000subA", "4000", "4000sub0", "4000sub3", "4000sub7"}));

    // [2000]: the automatic sub 0 gives the largest sub-index.
    EXPECT_EQ(valueOf(s, QStringLiteral("2000"), "SubNumber"), QStringLiteral("3"));
    EXPECT_EQ(valueOf(s, QStringLiteral("2000"), "ParameterName"), QStringLiteral("App Vars"));
    EXPECT_EQ(valueOf(s, QStringLiteral("2000"), "ObjectType"), QStringLiteral("0x9"));
    const EdsSection *sub0 = findSection(s, QStringLiteral("2000sub0"));
    ASSERT_NE(sub0, nullptr);
    const QList<QPair<QString, QString>> sub0Keys = {
        {QStringLiteral("ParameterName"), QStringLiteral("Largest Sub-Index supported")},
        {QStringLiteral("ObjectType"), QStringLiteral("0x7")},
        {QStringLiteral("DataType"), QStringLiteral("0x0005")},
        {QStringLiteral("AccessType"), QStringLiteral("ro")},
        {QStringLiteral("DefaultValue"), QStringLiteral("0x05")},
        {QStringLiteral("PDOMapping"), QStringLiteral("0")},
    };
    EXPECT_EQ(sub0->keys, sub0Keys);
    const EdsSection *sub1 = findSection(s, QStringLiteral("2000sub1"));
    ASSERT_NE(sub1, nullptr);
    const QList<QPair<QString, QString>> sub1Keys = {
        {QStringLiteral("ParameterName"), QStringLiteral("Application Variable")},
        {QStringLiteral("ObjectType"), QStringLiteral("0x7")},
        {QStringLiteral("DataType"), QStringLiteral("0x0006")},
        {QStringLiteral("LowLimit"), QStringLiteral("0x0000")},
        {QStringLiteral("HighLimit"), QStringLiteral("0xFFFF")},
        {QStringLiteral("DefaultValue"), QStringLiteral("0x0000")},
        {QStringLiteral("AccessType"), QStringLiteral("ro")},
        {QStringLiteral("PDOMapping"), QStringLiteral("0")},
    };
    // Read-only entries carry LowLimit and HighLimit for their size; a 2-byte entry spans 0x0000
    // to 0xFFFF.
    EXPECT_EQ(sub1->keys, sub1Keys);
    EXPECT_EQ(valueOf(s, QStringLiteral("2000sub5"), "AccessType"), QStringLiteral("rw"));
    EXPECT_EQ(valueOf(s, QStringLiteral("2000sub5"), "DataType"), QStringLiteral("0x0005"));
    EXPECT_EQ(valueOf(s, QStringLiteral("2000sub5"), "HighLimit"), QStringLiteral("0xFF"));

    // [3000] has a sub 0 of its own: no automatic entry, SubNumber = rows.
    EXPECT_EQ(valueOf(s, QStringLiteral("3000"), "SubNumber"), QStringLiteral("3"));
    EXPECT_EQ(valueOf(s, QStringLiteral("3000sub0"), "ParameterName"), QStringLiteral("Application Variable"));
    // 4 bytes give DataType 0x0007 and a HighLimit of 0xFFFFFFFF.
    EXPECT_EQ(valueOf(s, QStringLiteral("3000subA"), "DataType"), QStringLiteral("0x0007"));
    EXPECT_EQ(valueOf(s, QStringLiteral("3000subA"), "HighLimit"), QStringLiteral("0xFFFFFFFF"));

    // [4000sub3] stands in both lists: once, rw, 4 bytes from its first row.
    EXPECT_EQ(valueOf(s, QStringLiteral("4000"), "SubNumber"), QStringLiteral("3"));
    EXPECT_EQ(valueOf(s, QStringLiteral("4000sub0"), "DefaultValue"), QStringLiteral("0x07"));
    EXPECT_EQ(valueOf(s, QStringLiteral("4000sub3"), "AccessType"), QStringLiteral("rw"));
    // The size comes from the first read row ("4"). Neither the later read row of 1 byte nor the
    // write row of 2 bytes changes it.
    EXPECT_EQ(valueOf(s, QStringLiteral("4000sub3"), "DataType"), QStringLiteral("0x0007"));
    EXPECT_EQ(valueOf(s, QStringLiteral("4000sub7"), "DataType"), QStringLiteral("0x0007"));
    EXPECT_EQ(valueOf(s, QStringLiteral("4000sub7"), "AccessType"), QStringLiteral("rw"));
}

// Listing one sub-object twice in the read list still gives one section. It stays ro, because it
// never appears in the write list, and its size comes from the first row (1 byte, 0x0005).
TEST_F(EdsTest, SameSubObjectTwiceInTheReadListStaysReadOnly)
{
    writeSdos({{"0x2100", "1", "1"}, {"0x2100", "1", "2"}}, {});
    const QList<EdsSection> s = eds();
    // 2 = the automatic sub 0 + sub 1.
    EXPECT_EQ(valueOf(s, QStringLiteral("2100"), "SubNumber"), QStringLiteral("2"));
    EXPECT_EQ(valueOf(s, QStringLiteral("2100sub1"), "AccessType"), QStringLiteral("ro"));
    EXPECT_EQ(valueOf(s, QStringLiteral("2100sub1"), "DataType"), QStringLiteral("0x0005"));
}

// Each bad row is the second SDO_Write row, so the error must name that row. The file must also be
// left as it was, because the writer stops before writing anything.
TEST_F(EdsTest, SdoRowThatStopsTheWriterLeavesTheFileAlone)
{
    const struct
    {
        SdoRow row;
        const char *inMessage;
    } cases[] = {
        {{"abc", "1", "1"}, "Index is not a number (\"abc\")"},
        {{"0x2000", "1 ", "1"}, "SubIndex is not a number"},
        {{"0x2000", "1", nullptr}, "NByte is not a number (missing)"},
        {{"0x1000", "1", "1"}, "Index 0x1000 must be between"},
        {{"0x7000", "1", "1"}, "Index 0x7000 must be between"},
        {{"0x2000", "256", "1"}, "SubIndex 256 must be between"},
    };
    const QString out = dir.filePath(QStringLiteral("out.eds"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inMessage);
        ASSERT_TRUE(writeAll(out, "previous"));
        // Rewriting the table on each pass means only the current bad row is present.
        writeSdos({{"0x2000", "1", "1"}}, {{"0x2001", "1", "1"}, c.row});
        QString error;
        EXPECT_FALSE(devfiles::writeEdsFile(dir.path(), out, &error, kFixedTime));
        EXPECT_TRUE(error.contains(QStringLiteral("SDO_Server_CANopen.xml: SDO_Write row 2: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.inMessage))) << error.toStdString();
        EXPECT_EQ(readAll(out), QByteArray("previous"));
    }

    // A table that is not well-formed stops it too.
    ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("PDO_CANopen.xml")), "<EtherNetIP_to_SDO_CANopen><Receive_PDO>"));
    QString error;
    EXPECT_FALSE(devfiles::writeEdsFile(dir.path(), out, &error, kFixedTime));
    EXPECT_TRUE(error.contains(QStringLiteral("PDO_CANopen.xml"))) << error.toStdString();
    EXPECT_EQ(readAll(out), QByteArray("previous"));

    // And a target that cannot be written is reported.
    QFile::remove(dir.filePath(QStringLiteral("PDO_CANopen.xml")));
    QFile::remove(dir.filePath(QStringLiteral("SDO_Server_CANopen.xml")));
    error.clear();
    EXPECT_FALSE(devfiles::writeEdsFile(dir.path(), dir.filePath(QStringLiteral("no/such/dir.eds")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("dir.eds"))) << error.toStdString();
}

// Every object listed is described once, with as many sub-sections as its
// SubNumber says: what a master's configuration tool relies on.
TEST_F(EdsTest, FilledProjectIsSelfConsistent)
{
    // texts holds the number strings that the PdoRow entries point into, so the pointers stay
    // backed by live data until the tables are written.
    QList<QByteArray> texts;
    QList<PdoRow> rx, tx;
    for (int i = 0; i < 32; ++i) { // two more than a direction holds
        // COB-IDs are given as decimal text (512 upward), and the dimensions cycle through 1 to 9.
        texts << QByteArray::number(0x200 + i) << QByteArray::number(1 + i % 9); // dimensions 1 to 9
        // Every third row (rows 0, 3, 6, …) has Add ID.
        const char *addId = i % 3 == 0 ? "Y" : "N";
        rx.append(PdoRow{texts[texts.size() - 2].constData(), texts.last().constData(), addId});
        tx.append(PdoRow{texts[texts.size() - 2].constData(), texts.last().constData(), addId});
    }
    writePdos(rx, tx);
    // The SDO indices sit right next to the PDO data objects: 0x6FFF just below 0x7000, 0x701E
    // just past the last receive data object 0x701D, and 0x706E just past the last transmit one
    // 0x706D. A clash would show up as a section written twice.
    writeSdos({{"0x2000", "1", "2"}, {"0x2000", "1", "2"}, {"0x6FFF", "0", "1"}, {"0x701E", "255", "4"}},
              {{"0x2000", "1", "4"}, {"0x2001", "12", "2"}, {"0x706E", "0", "1"}, {"0x6FFF", "0", "2"}});
    const QList<EdsSection> s = eds();

    QSet<QString> headers;
    for (const EdsSection &section : s) {
        EXPECT_FALSE(headers.contains(section.header)) << "section twice: " << section.header.toStdString();
        headers.insert(section.header);
    }

    QSet<QString> listed;
    for (const char *list : {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"}) {
        SCOPED_TRACE(list);
        const EdsSection *section = findSection(s, QLatin1String(list));
        ASSERT_NE(section, nullptr);
        const int count = section->value(QStringLiteral("SupportedObjects")).toInt();
        // A list has exactly its count line plus keys 1 to SupportedObjects; nothing else.
        EXPECT_EQ(section->keys.size(), count + 1);
        for (int k = 1; k <= count; ++k) {
            const QString object = section->value(QString::number(k));
            ASSERT_TRUE(object.startsWith(QStringLiteral("0x"))) << k;
            const QString header = object.mid(2);
            EXPECT_TRUE(headers.contains(header)) << "no section for " << object.toStdString();
            EXPECT_FALSE(listed.contains(header)) << "listed twice: " << object.toStdString();
            listed.insert(header);
        }
    }
    // 3 mandatory + 8 fixed optional + 6 per PDO slot (communication, mapping and data object in
    // each of the two directions) × 30 slots + 5 manufacturer indices (0x2000, 0x2001, 0x6FFF,
    // 0x701E, 0x706E).
    EXPECT_EQ(listed.size(), 3 + 8 + 6 * 30 + 5);
    EXPECT_EQ(valueOf(s, QStringLiteral("DeviceInfo"), "NrOfRXPDO"), QStringLiteral("30"));
    EXPECT_EQ(valueOf(s, QStringLiteral("DeviceInfo"), "NrOfTXPDO"), QStringLiteral("30"));

    // Every object section is listed; records have exactly SubNumber
    // sub-sections, numbered from 0; plain entries have none.
    for (const EdsSection &section : s) {
        const QString header = section.header;
        // Object sections have four-character headers starting with a digit, such as "1400".
        // Sub-sections are longer, and named sections such as DeviceInfo start with a letter.
        if (header.size() != 4 || !header.at(0).isDigit())
            continue;
        SCOPED_TRACE(header.toStdString());
        EXPECT_TRUE(listed.contains(header));
        QStringList subs;
        for (const EdsSection &other : s)
            if (other.header.startsWith(header + QStringLiteral("sub")))
                subs << other.header.mid(7);
        if (section.has(QStringLiteral("SubNumber"))) {
            EXPECT_EQ(subs.size(), section.value(QStringLiteral("SubNumber")).toInt());
            EXPECT_TRUE(subs.contains(QStringLiteral("0")));
        } else {
            EXPECT_TRUE(subs.isEmpty());
        }
    }

    // Every PDO's COB-ID: the row's, relative to the node ID for Add ID rows.
    for (int i = 0; i < 30; ++i) {
        // The COB-ID given in decimal comes back as 8 hex digits; for example, row 3 gives
        // $NODEID+0x00000203 because it has Add ID.
        const QString cobId = QStringLiteral("0x") + QString::number(0x200 + i, 16).toUpper().rightJustified(8, QLatin1Char('0'));
        const QString expected = i % 3 == 0 ? QStringLiteral("$NODEID+") + cobId : cobId;
        for (int base : {0x1400, 0x1800})
            EXPECT_EQ(valueOf(s, QString::number(base + i, 16).toUpper() + QStringLiteral("sub1"), "DefaultValue"),
                      expected);
    }

    // The variable letters are distinct within each direction.
    QSet<QString> rxLetters, txLetters;
    for (int i = 0; i < 30; ++i) {
        rxLetters.insert(valueOf(s, QString::number(0x7000 + i, 16).toUpper() + QStringLiteral("sub1"),
                                 "ParameterName"));
        txLetters.insert(valueOf(s, QString::number(0x7050 + i, 16).toUpper() + QStringLiteral("sub1"),
                                 "ParameterName"));
    }
    EXPECT_EQ(rxLetters.size(), 30);
    EXPECT_EQ(txLetters.size(), 30);
    // The tenth receive object gets i1, and the 30th in each direction has a two-letter name: av1
    // for receive and cv1 for transmit.
    EXPECT_EQ(valueOf(s, QStringLiteral("7009sub1"), "ParameterName"), QStringLiteral("i1"));
    EXPECT_EQ(valueOf(s, QStringLiteral("701Dsub1"), "ParameterName"), QStringLiteral("av1"));
    EXPECT_EQ(valueOf(s, QStringLiteral("706Dsub1"), "ParameterName"), QStringLiteral("cv1"));

    // The two rows per direction past the 30th are named for the check.
    QStringList left;
    // Rows 31 and 32 of each direction are past the limit. They are reported rather than written,
    // each with its table and row number.
    for (const devfiles::LeftOutRow &r : devfiles::leftOutRows(dir.path()))
        left << devfiles::describe(r);
    EXPECT_EQ(left, QStringList({
                        "PDO_CANopen.xml, Receive_PDO row 31: left out of the EDS (at most 30 PDOs per direction)",
                        "PDO_CANopen.xml, Receive_PDO row 32: left out of the EDS (at most 30 PDOs per direction)",
                        "PDO_CANopen.xml, Transmit_PDO row 31: left out of the EDS (at most 30 PDOs per direction)",
                        "PDO_CANopen.xml, Transmit_PDO row 32: left out of the EDS (at most 30 PDOs per direction)",
                    }));

    // The readers on bytes in memory give what the readers on the folder give.
    const QByteArray pdoBytes = readAll(dir.filePath(QStringLiteral("PDO_CANopen.xml")));
    const QByteArray sdoBytes = readAll(dir.filePath(QStringLiteral("SDO_Server_CANopen.xml")));
    // The in-memory readers must build the same input, and so the same text, as reading the folder
    // does.
    EXPECT_EQ(devfiles::edsText(devfiles::edsInputFromBytes(pdoBytes, sdoBytes), kFixedTime),
              devfiles::edsText(devfiles::readEdsInput(dir.path()), kFixedTime));
    QStringList leftFromBytes;
    // The first table is given as absent, and the PDO bytes alone must yield the same left-out
    // rows.
    for (const devfiles::LeftOutRow &r : devfiles::leftOutRowsFromBytes(std::nullopt, pdoBytes))
        leftFromBytes << devfiles::describe(r);
    EXPECT_EQ(leftFromBytes, left);
}

TEST_F(EdsTest, ReadersOnBytesTakeAnAbsentFileAsMissingAndNameTheFileOfAFault)
{
    QTemporaryDir empty;
    // An absent table (std::nullopt) counts as a missing file, so the result matches an empty
    // folder.
    EXPECT_EQ(devfiles::edsText(devfiles::edsInputFromBytes(std::nullopt, std::nullopt), kFixedTime),
              devfiles::edsText(devfiles::readEdsInput(empty.path()), kFixedTime));
    // Malformed tables give no left-out rows rather than an exception.
    EXPECT_TRUE(devfiles::leftOutRowsFromBytes(QByteArray("<broken"), QByteArray("<broken")).isEmpty());
    try {
        // Even when reading from bytes, the error names the SDO table's file name so the user can
        // find it.
        devfiles::edsInputFromBytes(std::nullopt, QByteArray("<SDO_Server><SDO_Read>"));
        ADD_FAILURE() << "a file that is not well-formed was read";
    } catch (const XmlError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("SDO_Server_CANopen.xml"))) << e.message().toStdString();
    }
}


// The object list the simulated gateway serves is what the written file
// says, as the EDS reader reads it back: every object, with its name, data
// type, size, access, PDO mapping and default; only the identity's entries,
// which have no DefaultValue in the file, hold the values of [DeviceInfo].
TEST_F(EdsTest, TheObjectListIsWhatTheReaderReadsFromTheWrittenFile)
{
    // Entries below 0x1000 are dropped, and the rest are sorted by index and sub-index, so that
    // model and file line up element by element.
    const auto byObject = [](QList<devfiles::EdsVariable> variables) {
        variables.removeIf([](const devfiles::EdsVariable &v) { return v.index < 0x1000; }); // [DummyUsage]
        std::sort(variables.begin(), variables.end(), [](const auto &a, const auto &b) {
            return std::pair(a.index, a.sub) < std::pair(b.index, b.sub);
        });
        return variables;
    };
    for (const char *project : {"/../canopen/rich", "/../canopen/full", "/../check/clean"}) {
        SCOPED_TRACE(project);
        const devfiles::EdsInput input = devfiles::readEdsInput(QLatin1String(TESSEL_TEST_DATA) + QLatin1String(project));
        ASSERT_FALSE(input.sdoObjects.isEmpty());
        const QList<devfiles::EdsVariable> model = byObject(devfiles::gatewayEdsDevice(input).variables);
        // This parseEds is the library's EDS reader, not the section parser used above. It reads
        // the text written for the same input.
        const QList<devfiles::EdsVariable> file = byObject(devfiles::parseEds(devfiles::edsText(input, kFixedTime)).variables);
        ASSERT_EQ(model.size(), file.size());
        int held = 0;
        for (qsizetype i = 0; i < model.size(); ++i) {
            const devfiles::EdsVariable &m = model[i];
            const devfiles::EdsVariable &f = file[i];
            SCOPED_TRACE(QStringLiteral("%1sub%2").arg(f.index, 4, 16).arg(f.sub).toStdString());
            // All fields are compared as one tuple, so a mismatch shows both objects in full.
            EXPECT_EQ(std::tuple(m.index, m.sub, m.name, m.dataType, m.bytes, m.access, m.pdoMappable, m.inRecord),
                      std::tuple(f.index, f.sub, f.name, f.dataType, f.bytes, f.access, f.pdoMappable, f.inRecord));
            // Identity entries under 0x1018 have no DefaultValue in the file. The model must hold
            // a number there instead, taken from [DeviceInfo]. Every other default must match
            // exactly.
            if (f.defaultValue.isEmpty() && m.index == 0x1018) {
                ++held;
                EXPECT_TRUE(devfiles::edsNumber(m.defaultValue).has_value()) << m.defaultValue.toStdString();
            } else {
                EXPECT_EQ(m.defaultValue, f.defaultValue);
            }
        }
        // All four identity entries must be counted for each project.
        EXPECT_EQ(held, 4) << "vendor, product code, revision and serial number";
    }
}

} // namespace
