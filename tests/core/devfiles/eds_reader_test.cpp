/*
 * Checks the EDS reader. parseEds reads text and readEdsFile reads a file into an EdsDevice, whose
 * variables hold one entry per variable or sub-object and whose warnings record each irregularity
 * read past, with its line. Input that is no EDS at all throws EdsReadError instead. The helpers
 * summary, objects and warningTexts flatten a device into strings, so each case compares whole
 * lists in order. Further tests cover $NODEID values, reading back the gateway's own edsText
 * output, data type names and messages taken from a StringTable.
 */
#include "DevFilesTestSupport.h"

#include "core/devfiles/Eds.h"
#include "core/devfiles/EdsImport.h"
#include "core/devfiles/EdsReader.h"
#include "core/lang/StringTable.h"

#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace devfilestest;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

using devfiles::EdsVariable;

QByteArray deviceEds()
{
    return readAll(QStringLiteral(TESSEL_TEST_DATA "/io-device.eds"));
}

// Returns a pointer into d.variables that stays valid while d lives, or nullptr. Several callers
// dereference it without a check, so the pair must exist there.
const EdsVariable *find(const devfiles::EdsDevice &d, quint16 index, quint8 sub)
{
    for (const EdsVariable &v : d.variables)
        if (v.index == index && v.sub == sub)
            return &v;
    return nullptr;
}

// index:sub name type bytes access pdo default, one text per variable.
QStringList summary(const devfiles::EdsDevice &d)
{
    QStringList out;
    // One line per variable: the index in upper-case hex without padding and the sub-index in
    // decimal, then the name, type code, bytes, access, pdo or -, and the default as written.
    // Index 0x1018, sub-index 1 gives "1018:1 Vendor-ID|7|4|ro|-|0x0000ABCD".
    for (const EdsVariable &v : d.variables)
        out << QStringLiteral("%1:%2 %3|%4|%5|%6|%7|%8")
                   .arg(QString::number(v.index, 16).toUpper(), QString::number(v.sub))
                   .arg(v.name)
                   .arg(v.dataType)
                   .arg(v.bytes)
                   .arg(v.access, v.pdoMappable ? QStringLiteral("pdo") : QStringLiteral("-"), v.defaultValue);
    return out;
}

TEST(EdsReader, HandWrittenDeviceWithRecordsArraysAndCompactSubObjects)
{
    const QByteArray text = deviceEds();
    ASSERT_FALSE(text.isEmpty());
    // The same objects whether the lines end in LF or CR LF.
    QByteArray crlf = text;
    crlf.replace("\n", "\r\n");
    // Both line endings must give the same device.
    for (const QByteArray &t : {text, crlf}) {
        const devfiles::EdsDevice d = devfiles::parseEds(t);
        EXPECT_EQ(d.productName, QStringLiteral("IO Module 8"));
        // Variables come in the order of the object lists, not by index, so 0x1018 stands before
        // 0x1008. Defaults are kept as text, $NODEID expressions and -5 included, and the string
        // and the domain have 0 bytes.
        const QStringList expected = {
            "1000:0 Device Type|7|4|ro|-|0x00030191",
            "1018:0 Number of Entries|5|1|ro|-|2",
            "1018:1 Vendor-ID|7|4|ro|-|0x0000ABCD",
            "1018:2 Product Code|7|4|ro|-|",
            "1008:0 Manufacturer Device Name|9|0|const|-|IO Module 8",
            "1016:0 Number of Entries|5|1|ro|-|2",
            "1016:1 Consumer Heartbeat Time 1|7|4|rw|-|0x00000000",
            "1016:2 Heartbeat of node 2|7|4|rw|-|0x00000000",
            "1400:0 Highest sub-index|5|1|ro|-|2",
            "1400:1 COB-ID|7|4|rw|-|$NODEID+0x200",
            "1400:2 Transmission type|5|1|rw|-|0xFF",
            "1600:0 Number of mapped objects|5|1|rw|-|2",
            "1600:1 Mapping 1|7|4|rw|-|0x60000008",
            "1600:2 Mapping 2|7|4|rw|-|0x20000010",
            "1800:0 Highest sub-index|5|1|ro|-|1",
            "1800:1 COB-ID|7|4|rw|-|0x180 + $NODEID",
            "1A00:0 Number of mapped objects|5|1|rw|-|1",
            "1A00:1 Mapping 1|7|4|rw|-|0x21000120",
            "2000:0 Setpoint|6|2|rww|pdo|0x1F4",
            "2001:0 Firmware image|15|0|wo|-|",
            QString::fromLatin1("2100:0 Number of entries|5|1|ro|-|1"),
            "2100:1 Sensor 1|4|4|rwr|pdo|-5",
            "6000:0 Digital inputs|5|1|ro|pdo|",
        };
        EXPECT_EQ(summary(d), expected);
        // Latin-1 text is read as such.
        EXPECT_EQ(find(d, 0x2100, 1)->inRecord, true);
        EXPECT_EQ(find(d, 0x2000, 0)->inRecord, false);
    }
}

TEST(EdsReader, ValuesWithTheNodeId)
{
    // node is the node ID, or none; value is the expected result, or none where the text cannot be
    // resolved.
    const struct
    {
        const char *text;
        std::optional<int> node;
        std::optional<quint32> value;
    } cases[] = {
        {"$NODEID+0x200", 5, 0x205},   {"$nodeid+0x200", 5, 0x205}, {"0x180 + $NODEID", 0x7F, 0x1FF},
        {"$NODEID+0x200", std::nullopt, std::nullopt},             {"$NODEID", 3, 3},
        {"0x1F4", std::nullopt, 0x1F4}, {"500", 1, 500},           {"010", std::nullopt, 8},
        {"0xFFFFFFFF", std::nullopt, 0xFFFFFFFFu},                 {"0x100000000", std::nullopt, std::nullopt},
        {"-5", std::nullopt, std::nullopt},                        {"", std::nullopt, std::nullopt},
        {"abc", 1, std::nullopt},      {"$NODEID+abc", 1, std::nullopt}, {"0x", 1, std::nullopt},
    };
    // 0x180 + 0x7F = 0x1FF, and $NODEID without a node gives none. 010 is read as octal and gives
    // 8. 0xFFFFFFFF is still taken, but 0x100000000 no longer fits in 32 bits. -5, an empty text,
    // a bare 0x and any text that is not a number all give none.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(devfiles::resolveEdsValue(QLatin1String(c.text), c.node), c.value);
    }
    // shownEdsDefault shows a resolved value in hex (0x180 + 2 = 0x182) and leaves the text as it
    // is when no node is given or the text holds no $NODEID.
    EXPECT_EQ(devfiles::shownEdsDefault(QStringLiteral("$NODEID+0x180"), 2), QStringLiteral("0x182"));
    EXPECT_EQ(devfiles::shownEdsDefault(QStringLiteral("$NODEID+0x180"), std::nullopt), QStringLiteral("$NODEID+0x180"));
    EXPECT_EQ(devfiles::shownEdsDefault(QStringLiteral("0x10"), 2), QStringLiteral("0x10"));
}

// The gateway's own EDS, as `tessel-cli eds` writes it, reads back with
// every object its lists name.
TEST(EdsReader, ReadsTheGatewaysOwnFile)
{
    // One receive PDO, one transmit PDO and object 0x2000 with sub-indexes 1 and 5. The fixed date
    // keeps the written text the same on every run.
    devfiles::EdsInput input;
    input.pdos.receive = {{0x201, 2, true}};
    input.pdos.transmit = {{0x181, 9, false}};
    input.sdoObjects = {{0x2000, {{1, 2, true}, {5, 4, false}}}};
    const QByteArray text = devfiles::edsText(input, QDateTime(QDate(2025, 7, 25), QTime(15, 5)));
    // The gateway's file is read back by the same parser that reads device files.
    const devfiles::EdsDevice d = devfiles::parseEds(text);
    ASSERT_NE(find(d, 0x1400, 1), nullptr);
    EXPECT_EQ(find(d, 0x1400, 1)->defaultValue, QStringLiteral("$NODEID+0x00000201"));
    EXPECT_EQ(find(d, 0x1014, 0)->defaultValue, QStringLiteral("$NODEID+0x80"));
    EXPECT_EQ(find(d, 0x1A00, 9)->defaultValue, QStringLiteral("0x70500908"));
    EXPECT_EQ(find(d, 0x2000, 5)->access, QStringLiteral("rw"));
    EXPECT_EQ(find(d, 0x2000, 5)->bytes, 4);
    // 0x2000:00 holds the highest sub-index, 5, not the count of sub-objects, which is 2.
    EXPECT_EQ(find(d, 0x2000, 0)->defaultValue, QStringLiteral("0x05"));
    EXPECT_EQ(find(d, 0x7000, 2)->access, QStringLiteral("rww"));
    EXPECT_TRUE(find(d, 0x7000, 2)->pdoMappable);
    EXPECT_EQ(find(d, 0x1008, 0)->bytes, 0);
    // Each variable or sub-object once: 21 in the fixed objects, 34 in the
    // two PDOs' six objects, 3 in [2000].
    QSet<QPair<int, int>> seen;
    // Each pair of index and sub-index may occur only once.
    for (const EdsVariable &v : d.variables) {
        EXPECT_FALSE(seen.contains({v.index, v.sub})) << v.index << ":" << int(v.sub);
        seen.insert({v.index, v.sub});
    }
    EXPECT_EQ(d.variables.size(), 21 + 34 + 3);
}

// Only what is not an EDS is refused, with the line and the reason.
TEST(EdsReader, RefusesOnlyWhatIsNotAnEds)
{
    const QByteArray lists = "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n";
    const QByteArray var = "[1000]\nParameterName=Device Type\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\n";
    const struct
    {
        // The size case is one byte over kEdsReadLimit, which the message gives as 4194304. The
        // UTF-16 case starts with a byte order mark and holds zero bytes.
        QByteArray text;
        const char *message;
    } cases[] = {
        {"Key=1\n" + lists + var, "line 1: \"Key=1\" stands before the first section"},
        {"just some notes\n" + lists + var, "line 1: \"just some notes\" stands before the first section"},
        {"[1000\n" + lists + var,
         "line 1: \"[1000\" has no closing bracket: the section and its keys up to the next section are left out"},
        // A broken header that hides the only list: first what is wrong and
        // where, then what follows from it.
        {"[FileInfo]\nFileName=x.eds\n[MandatoryObjects\nSupportedObjects=1\n1=0x1000\n" + var,
         "line 3: \"[MandatoryObjects\" has no closing bracket: the section and its keys up to the next section are "
         "left out; no object list: [MandatoryObjects], [OptionalObjects] or [ManufacturerObjects]"},
        {"[FileInfo]\nFileName=x.eds\n[1000\nParameterName=Device Type\nDataType=0x0007\n",
         "line 3: \"[1000\" has no closing bracket: the section and its keys up to the next section are left out; "
         "no object list: [MandatoryObjects], [OptionalObjects] or [ManufacturerObjects]"},
        {"[FileInfo]\nFileName=x.eds\n", "no object list: [MandatoryObjects], [OptionalObjects] or [ManufacturerObjects]"},
        {lists + var + QByteArray("Note=a\0b\n", 9), "line 9: bytes that are not text"},
        {QByteArray("\xFF\xFE[\0M\0", 6), "line 1: bytes that are not text"}, // UTF-16
        {QByteArray(devfiles::kEdsReadLimit + 1, ';'), "the file is larger than 4194304 bytes"},
    };
    // Every case must throw, and reaching ADD_FAILURE means the text was read. The message is
    // compared with what() in full.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            devfiles::parseEds(c.text);
            ADD_FAILURE() << "no error";
        } catch (const devfiles::EdsReadError &e) {
            EXPECT_EQ(QString::fromStdString(e.what()), QLatin1String(c.message));
        }
    }
    // A DOS end-of-file mark after the text is no reason to refuse it.
    EXPECT_EQ(devfiles::parseEds(lists + var + "\x1A").variables.size(), 1);
}

// Each warning is formatted with the default texts, with "line N: " first.
QStringList warningTexts(const devfiles::EdsDevice &d)
{
    QStringList out;
    for (const devfiles::EdsWarning &w : d.warnings)
        out << devfiles::edsWarningText(w);
    return out;
}

// Gives index:sub in the same form as summary, without the rest.
QStringList objects(const devfiles::EdsDevice &d)
{
    QStringList out;
    for (const EdsVariable &v : d.variables)
        out << QStringLiteral("%1:%2").arg(QString::number(v.index, 16).toUpper()).arg(v.sub);
    return out;
}

// Irregular files are read with a warning per irregularity, its line and
// what was done; everything else in them is read.
TEST(EdsReader, ReadsPastIrregularitiesWithWarnings)
{
    const QByteArray lists = "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n";
    const QByteArray var = "[1000]\nParameterName=Device Type\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\n";
    // Each case gives its warnings, joined with line breaks, and the objects still read.
    const struct
    {
        QByteArray text;
        const char *warning;
        QStringList objects;
    } cases[] = {
        {lists + var + "garbage line\n",
         "line 9: \"garbage line\" is neither a section, a key nor a comment; the line is left out", {"1000:0"}},
        {lists + "[1000\nDataType=7\n",
         "line 3: [MandatoryObjects] lists object 0x1000, which has no section; it is left out\n"
         "line 4: \"[1000\" has no closing bracket: the section and its keys up to the next section are left out", {}},
        {lists + var + "[1000] x\n",
         "line 9: \"[1000] x\" is neither a section, a key nor a comment; the line is left out", {"1000:0"}},
        {lists + var + "[1000]\n", "line 9: [1000] stands twice; the first, at line 4, counts", {"1000:0"}},
        {lists + var + "accesstype=rw\n", "line 9: [1000] accesstype stands twice; the first, at line 8, counts", {"1000:0"}},
        {lists, "line 3: [MandatoryObjects] lists object 0x1000, which has no section; it is left out", {}},
        {"[MandatoryObjects]\nSupportedObjects=2\n1=0x1000\n" + var,
         "line 2: SupportedObjects=2 in [MandatoryObjects] is read as 1", {"1000:0"}},
        {"[MandatoryObjects]\nSupportedObjects=x\n", "line 2: SupportedObjects=x in [MandatoryObjects] is read as 0", {}},
        {"[MandatoryObjects]\n1=0x1000\n" + var, "line 1: [MandatoryObjects] has no SupportedObjects; read as 1", {"1000:0"}},
        {"[MandatoryObjects]\nSupportedObjects=1\n1=0x10000\n",
         "line 3: 1=0x10000 in [MandatoryObjects] is not valid; it is left out", {}},
        {lists + "[1000]\nParameterName=X\nDataType=0x0007\nAccessType=readwrite\n",
         "line 7: AccessType=readwrite in [1000] is not valid; it is left out", {}},
        {lists + "[1000]\nParameterName=X\nAccessType=ro\n", "line 4: [1000] has no DataType; it is left out", {}},
        {lists + "[1000]\nParameterName=X\nDataType=0x0007\n", "line 4: [1000] has no AccessType; read as rw", {"1000:0"}},
        {lists + "[1000]\nParameterName=X\nDataType=seven\nAccessType=ro\n",
         "line 6: DataType=seven in [1000] is not valid; it is left out", {}},
        {lists + "[1000]\nObjectType=0x3\n", "line 5: ObjectType=0x3 in [1000] is not valid; it is left out", {}},
        {lists + "[1000]\nObjectType=0x9\nSubNumber=2\n[1000sub0]\nParameterName=N\nDataType=5\nAccessType=ro\n",
         "line 6: [1000] has SubNumber=2 but 1 sub-object sections; those are read", {"1000:0"}},
        {lists + "[1000]\nObjectType=0x9\n[1000sub0]\nDataType=5\nAccessType=ro\n",
         "line 4: [1000] has no SubNumber; read as 1", {"1000:0"}},
        {lists + "[1000]\nObjectType=0x9\n", "line 4: [1000] has no SubNumber; it is left out", {}},
        {lists + "[1000]\nObjectType=0x9\nCompactSubObj=many\nDataType=7\nAccessType=ro\n",
         "line 6: CompactSubObj=many in [1000] is not valid; it is left out", {}},
        {lists + "[1000]\nParameterName=X\nDataType=7\nAccessType=ro\nPDOMapping=2\n",
         "line 8: PDOMapping=2 in [1000] is read as 0", {"1000:0"}},
        {"[DummyUsage]\nDummy0008=1\nDummy0002=yes\n" + lists + var,
         "line 2: Dummy0008=1 in [DummyUsage] is not valid; it is left out\n"
         "line 3: Dummy0002=yes in [DummyUsage] is not valid; it is left out", {"1000:0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.warning);
        const devfiles::EdsDevice d = devfiles::parseEds(c.text);
        EXPECT_EQ(warningTexts(d).join(QLatin1Char('\n')), QLatin1String(c.warning));
        EXPECT_EQ(objects(d), c.objects);
    }
}

// Small device files of our own, one for each kind of irregularity met in
// files that devices ship: the objects read and the warnings given.
TEST(EdsReader, DeviceFilesWithIrregularities)
{
    // Each file is read from the tolerant test data, and every object read and every warning must
    // match in order.
    const struct
    {
        // In spelling.eds, spaces inside values are dropped: 0x 0006 is read as 0x0006 and R W as
        // RW. In compact.eds, a [1016Name] entry for sub-index 9 of an object with sub-indexes 0
        // to 3 is left out.
        const char *file;
        QStringList objects; // index:sub name|type|bytes|access|pdo|default
        QStringList warnings;
    } cases[] = {
        {"subnumber.eds",
         {"1000:0 Device Type|7|4|ro|-|0x00000191", "1018:0 Highest sub-index|5|1|ro|-|4", "1018:1 Vendor-ID|7|4|ro|-|",
          "1018:2 Product code|7|4|ro|-|", "1018:4 Serial number|7|4|ro|-|"},
         {"line 16: [1018] has SubNumber=5 but 4 sub-object sections; those are read"}},
        {"missing-section.eds",
         {"1000:0 Device Type|7|4|ro|-|", "6000:0 Read inputs|5|1|ro|pdo|"},
         {"line 8: [OptionalObjects] lists object 0x6505, which has no section; it is left out"}},
        {"defaults.eds", {"1000:0 Device Type|7|4|ro|-|"}, {}},
        {"spelling.eds",
         {"1000:0 Device Type|7|4|ro|-|", "2000:0 Setpoint|6|2|rw|pdo|", "2001:0 Limit|4|4|rww|-|",
          "2002:0 Mode|5|1|const|-|"},
         {"line 20: DataType=0x 0006 in [2000] is read as 0x0006", "line 21: AccessType=R W in [2000] is read as RW",
          "line 28: PDOMapping=2 in [2001] is read as 0"}},
        {"twice.eds",
         {"1000:0 Device Type|7|4|ro|-|", "2000:0 First|5|1|ro|-|"},
         {"line 14: [1000] AccessType stands twice; the first, at line 13, counts",
          "line 21: [2000] stands twice; the first, at line 16, counts"}},
        {"compact.eds",
         {"1000:0 Device Type|7|4|ro|-|", "1016:0 Number of Entries|5|1|ro|-|3",
          "1016:1 Heartbeat of node 1|7|4|rw|-|0", "1016:2 Consumer heartbeat time 2|7|4|rw|-|0x00050064",
          "1016:3 Heartbeat of node 3|7|4|rw|-|0"},
         {"line 27: 9=Heartbeat of node 9 in [1016Name] is not valid; it is left out"}},
        {"unusable.eds",
         {"1000:0 Device Type|7|4|ro|-|", "2003:0 Highest sub-index|5|1|ro|-|", "2003:1 No access|5|1|rw|-|",
          "2004:0 Still read|6|2|rw|-|"},
         {"line 19: [2000] has no DataType; it is left out",
          "line 25: DataType=UNSIGNED8 in [2001] is not valid; it is left out",
          "line 31: AccessType=readwrite in [2002] is not valid; it is left out",
          "line 43: [2003sub1] has no AccessType; read as rw",
          "line 51: \"this line is no key\" is neither a section, a key nor a comment; the line is left out"}},
        {"bom-utf8.eds", {QString::fromUtf8("1000:0 Ger\xC3\xA4tetyp|7|4|ro|-|")}, {}},
        {"latin1.eds", {QString::fromUtf8("1000:0 Temp\xC3\xA9rature \xC2\xB0" "C|7|4|ro|-|")}, {}},
        {"dummy-usage.eds",
         {"2:0 INTEGER8|2|1|ro|pdo|", "3:0 INTEGER16|3|2|ro|pdo|", "4:0 INTEGER32|4|4|ro|pdo|",
          "5:0 UNSIGNED8|5|1|ro|pdo|", "6:0 UNSIGNED16|6|2|ro|pdo|", "7:0 UNSIGNED32|7|4|ro|pdo|"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const devfiles::EdsDevice d = devfiles::readEdsFile(QStringLiteral(TESSEL_TEST_DATA "/tolerant/") + QLatin1String(c.file));
        QStringList read = summary(d);
        if (QLatin1String(c.file) == QLatin1String("dummy-usage.eds"))
            read = read.mid(0, 6); // the dummies come first; the PDOs are the import's tests
        EXPECT_EQ(read, c.objects);
        EXPECT_EQ(warningTexts(d), c.warnings);
    }
    // Product names are decoded alike from UTF-8 after a byte order mark and from Latin-1.
    const devfiles::EdsDevice bom = devfiles::readEdsFile(QStringLiteral(TESSEL_TEST_DATA "/tolerant/bom-utf8.eds"));
    EXPECT_EQ(bom.productName, QString::fromUtf8("Druckgeber \xC3\xBC"));
    const devfiles::EdsDevice latin1 = devfiles::readEdsFile(QStringLiteral(TESSEL_TEST_DATA "/tolerant/latin1.eds"));
    EXPECT_EQ(latin1.productName, QString::fromUtf8("Capteur \xC3\xA9l\xC3\xA9ment"));
}

// Messages come from the string table given, with their arguments.
TEST(EdsReader, MessagesComeFromTheStringTable)
{
    StringTable strings;
    // EdsLine builds the whole message, with %1 the line number and %2 the warning or error text.
    strings.setText(int(Str::EdsLine), QStringLiteral("Zeile %1: %2"));
    strings.setText(int(Str::EdsNoSection), QStringLiteral("[%1] nennt Objekt %2 ohne Abschnitt; es fehlt"));
    strings.setText(int(Str::EdsBeforeFirstSection), QStringLiteral("\"%1\" steht vor dem ersten Abschnitt"));
    const devfiles::EdsDevice d = devfiles::parseEds("[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n", strings);
    ASSERT_EQ(d.warnings.size(), 1);
    // A warning keeps its line as a number and is turned into text only by edsWarningText, with
    // the table given there.
    EXPECT_EQ(d.warnings[0].line, 3);
    EXPECT_EQ(devfiles::edsWarningText(d.warnings[0], strings),
              QStringLiteral("Zeile 3: [MandatoryObjects] nennt Objekt 0x1000 ohne Abschnitt; es fehlt"));
    try {
        // Errors are thrown already formatted, with the table given to parseEds.
        devfiles::parseEds("Notiz\n", strings);
        ADD_FAILURE() << "no error";
    } catch (const devfiles::EdsReadError &e) {
        EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("Zeile 1: \"Notiz\" steht vor dem ersten Abschnitt"));
    }
}

// readEdsFile puts the file's name before the line, without its folder.
TEST(EdsReader, FileErrorsNameTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.eds"));
    ASSERT_TRUE(writeAll(path, "Vendor notes\n[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n"));
    try {
        devfiles::readEdsFile(path);
        ADD_FAILURE() << "no error";
    } catch (const devfiles::EdsReadError &e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).startsWith(QStringLiteral("broken.eds: line 1: "))) << e.what();
    }
    // A file that cannot be opened also throws EdsReadError.
    EXPECT_THROW(devfiles::readEdsFile(dir.filePath(QStringLiteral("missing.eds"))), devfiles::EdsReadError);
    EXPECT_EQ(devfiles::readEdsFile(QStringLiteral(TESSEL_TEST_DATA "/io-device.eds")).variables.size(), 23);
    EXPECT_TRUE(devfiles::readEdsFile(QStringLiteral(TESSEL_TEST_DATA "/io-device.eds")).warnings.isEmpty());
}

// Known type codes get their names, and an unknown one is shown as four hex digits.
TEST(EdsReader, DataTypeNames)
{
    EXPECT_EQ(devfiles::edsTypeName(0x0006), QStringLiteral("UNSIGNED16"));
    EXPECT_EQ(devfiles::edsTypeName(0x0009), QStringLiteral("VISIBLE_STRING"));
    EXPECT_EQ(devfiles::edsTypeName(0x001B), QStringLiteral("UNSIGNED64"));
    EXPECT_EQ(devfiles::edsTypeName(0x0040), QStringLiteral("0x0040"));
}

// A drive whose object lists name 7 of its 40 object sections, as device
// files in the field do: the other 33 are read all the same, among them
// every PDO parameter, with one warning that counts and names them.
TEST(EdsReader, ObjectsThatNoListNamesAreReadWithOneWarning)
{
    const devfiles::EdsDevice d = devfiles::readEdsFile(QStringLiteral(TESSEL_TEST_DATA "/few-listed.eds"));
    QSet<quint16> indexes;
    for (const devfiles::EdsVariable &v : d.variables)
        indexes.insert(v.index);
    // 40 distinct indexes are read, although the lists name only 7 of them.
    EXPECT_EQ(indexes.size(), 40);
    for (quint16 index : {0x1400, 0x1403, 0x1600, 0x1603, 0x1800, 0x1803, 0x1A00, 0x1A03, 0x6048, 0x6049})
        EXPECT_TRUE(indexes.contains(index)) << std::hex << index;
    // All unlisted sections share one warning, in which runs of consecutive indexes are joined, as
    // in 0x1005-0x1007.
    EXPECT_EQ(warningTexts(d),
              QStringList{QStringLiteral(
                  "line 47: 33 object sections are named in no object list; they are read all the same: "
                  "0x1005-0x1007, 0x100C-0x100D, 0x1010-0x1011, 0x1014, 0x1016, 0x1029, 0x1400-0x1403, "
                  "0x1600-0x1603, 0x1800-0x1803, 0x1A00-0x1A03, 0x2001-0x2004, 0x6048-0x6049, 0x6401")});
    // The listed objects first, in the lists' order; then the others by index.
    EXPECT_EQ(d.variables.first().index, 0x1000);
    // The unlisted objects follow the listed ones sorted by index, so 0x6401 ends the list.
    EXPECT_EQ(d.variables.last().index, 0x6401);
    // So the device's PDOs are there to take.
    const QList<devfiles::DevicePdo> pdos = devfiles::devicePdos(d, 5);
    // Four receive PDOs (0x1400-0x1403) and four transmit PDOs (0x1800-0x1803) make 8. The
    // transmit ones come first: pdos[0] has 0x180 + 5 = 0x185, and pdos[4] has 0x205.
    ASSERT_EQ(pdos.size(), 8);
    EXPECT_EQ(pdos[0].cobId, 0x185u);
    EXPECT_TRUE(pdos[0].refusal.isEmpty()) << pdos[0].refusal.toStdString();
    EXPECT_EQ(pdos[4].cobId, 0x205u);
    EXPECT_TRUE(pdos[4].refusal.isEmpty()) << pdos[4].refusal.toStdString();
}

// A sub-object is named with its object: every record has a "Highest
// sub-index supported", and two objects may have a "Delta speed".
TEST(EdsReader, SubObjectsCarryTheirObjectsName)
{
    const devfiles::EdsDevice d = devfiles::readEdsFile(QStringLiteral(TESSEL_TEST_DATA "/few-listed.eds"));
    QMap<QString, QString> names; // "index:sub" -> full name
    for (const devfiles::EdsVariable &v : d.variables)
        names.insert(QStringLiteral("%1:%2").arg(v.index, 4, 16, QLatin1Char('0')).arg(v.sub), v.fullName());
    // Sub-objects of the two records share the name Delta speed and are told apart by their
    // object's name. A plain variable such as 0x1000 keeps its own name alone.
    EXPECT_EQ(names.value(QStringLiteral("6048:1")), QStringLiteral("vl velocity acceleration / Delta speed"));
    EXPECT_EQ(names.value(QStringLiteral("6049:1")), QStringLiteral("vl velocity deceleration / Delta speed"));
    EXPECT_EQ(names.value(QStringLiteral("1018:0")), QStringLiteral("Identity object / Highest sub-index supported"));
    EXPECT_EQ(names.value(QStringLiteral("1000:0")), QStringLiteral("Device type"));
}

} // namespace
