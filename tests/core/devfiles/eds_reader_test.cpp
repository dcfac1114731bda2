#include "DevFilesTestSupport.h"

#include "core/devfiles/Eds.h"
#include "core/devfiles/EdsReader.h"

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
    for (const QByteArray &t : {text, crlf}) {
        const devfiles::EdsDevice d = devfiles::parseEds(t);
        EXPECT_EQ(d.productName, QStringLiteral("IO Module 8"));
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(devfiles::resolveEdsValue(QLatin1String(c.text), c.node), c.value);
    }
    EXPECT_EQ(devfiles::shownEdsDefault(QStringLiteral("$NODEID+0x180"), 2), QStringLiteral("0x182"));
    EXPECT_EQ(devfiles::shownEdsDefault(QStringLiteral("$NODEID+0x180"), std::nullopt), QStringLiteral("$NODEID+0x180"));
    EXPECT_EQ(devfiles::shownEdsDefault(QStringLiteral("0x10"), 2), QStringLiteral("0x10"));
}

// The gateway's own EDS, as `tessel-cli eds` writes it, reads back with
// every object its lists name.
TEST(EdsReader, ReadsTheGatewaysOwnFile)
{
    devfiles::EdsInput input;
    input.pdos.receive = {{0x201, 2, true}};
    input.pdos.transmit = {{0x181, 9, false}};
    input.sdoObjects = {{0x2000, {{1, 2, true}, {5, 4, false}}}};
    const QByteArray text = devfiles::edsText(input, QDateTime(QDate(2025, 7, 25), QTime(15, 5)));
    const devfiles::EdsDevice d = devfiles::parseEds(text);
    ASSERT_NE(find(d, 0x1400, 1), nullptr);
    EXPECT_EQ(find(d, 0x1400, 1)->defaultValue, QStringLiteral("$NODEID+0x00000201"));
    EXPECT_EQ(find(d, 0x1014, 0)->defaultValue, QStringLiteral("$NODEID+0x80"));
    EXPECT_EQ(find(d, 0x1A00, 9)->defaultValue, QStringLiteral("0x70500908"));
    EXPECT_EQ(find(d, 0x2000, 5)->access, QStringLiteral("rw"));
    EXPECT_EQ(find(d, 0x2000, 5)->bytes, 4);
    EXPECT_EQ(find(d, 0x2000, 0)->defaultValue, QStringLiteral("0x05"));
    EXPECT_EQ(find(d, 0x7000, 2)->access, QStringLiteral("rww"));
    EXPECT_TRUE(find(d, 0x7000, 2)->pdoMappable);
    EXPECT_EQ(find(d, 0x1008, 0)->bytes, 0);
    // Each variable or sub-object once: 21 in the fixed objects, 34 in the
    // two PDOs' six objects, 3 in [2000].
    QSet<QPair<int, int>> seen;
    for (const EdsVariable &v : d.variables) {
        EXPECT_FALSE(seen.contains({v.index, v.sub})) << v.index << ":" << int(v.sub);
        seen.insert({v.index, v.sub});
    }
    EXPECT_EQ(d.variables.size(), 21 + 34 + 3);
}

TEST(EdsReader, BrokenFilesGiveTheLineAndTheReason)
{
    const QByteArray lists = "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n";
    const QByteArray var = "[1000]\nParameterName=Device Type\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\n";
    const struct
    {
        QByteArray text;
        const char *message;
    } cases[] = {
        {lists + var + "garbage line\n", "line 9: \"garbage line\" is neither a section, a key nor a comment"},
        {"Key=1\n" + lists + var, "line 1: \"Key=1\" stands before the first section"},
        {lists + "[1000\n", "line 4: \"[1000\" is not a section header"},
        {lists + var + "[1000]\n", "line 9: section [1000] stands twice (first at line 4)"},
        {lists + var + "accesstype=rw\n", "line 9: accesstype stands twice in [1000]"},
        {lists, "line 3: [MandatoryObjects] lists object 0x1000, which has no section [1000]"},
        {"[MandatoryObjects]\nSupportedObjects=2\n1=0x1000\n" + var, "[MandatoryObjects] has SupportedObjects=2 but no entry 2"},
        {"[MandatoryObjects]\nSupportedObjects=x\n", "line 2: SupportedObjects \"x\" in [MandatoryObjects] is not a number"},
        {"[MandatoryObjects]\nSupportedObjects=1\n1=0x10000\n", "line 3: \"0x10000\" in [MandatoryObjects] is not an object index"},
        {lists + "[1000]\nParameterName=X\nDataType=0x0007\nAccessType=readwrite\n",
         "line 7: AccessType \"readwrite\" in [1000] is not ro, wo, rw, rwr, rww or const"},
        {lists + "[1000]\nParameterName=X\nAccessType=ro\n", "line 4: [1000] has no DataType"},
        {lists + "[1000]\nParameterName=X\nDataType=0x0007\n", "line 4: [1000] has no AccessType"},
        {lists + "[1000]\nParameterName=X\nDataType=seven\nAccessType=ro\n", "line 6: DataType \"seven\" in [1000] is not a number"},
        {lists + "[1000]\nObjectType=0x3\n", "line 5: ObjectType 0x3 in [1000] is not known"},
        {lists + "[1000]\nObjectType=0x9\nSubNumber=2\n[1000sub0]\nParameterName=N\nDataType=5\nAccessType=ro\n",
         "line 6: [1000] has SubNumber 2 but 1 sub-object sections"},
        {lists + "[1000]\nObjectType=0x9\n", "line 4: [1000] has no SubNumber"},
        {lists + "[1000]\nParameterName=X\nDataType=7\nAccessType=ro\nPDOMapping=2\n", "line 8: PDOMapping \"2\" in [1000] is not a number from 0 to 1"},
        {"[FileInfo]\nFileName=x.eds\n", "no object list"},
        {QByteArray(devfiles::kEdsReadLimit + 1, ';'), "larger than"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            devfiles::parseEds(c.text);
            ADD_FAILURE() << "no error";
        } catch (const devfiles::EdsReadError &e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(QLatin1String(c.message))) << e.what();
        }
    }
}

TEST(EdsReader, FileErrorsNameTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.eds"));
    ASSERT_TRUE(writeAll(path, "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n"));
    try {
        devfiles::readEdsFile(path);
        ADD_FAILURE() << "no error";
    } catch (const devfiles::EdsReadError &e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).startsWith(QStringLiteral("broken.eds: line 3: "))) << e.what();
    }
    EXPECT_THROW(devfiles::readEdsFile(dir.filePath(QStringLiteral("missing.eds"))), devfiles::EdsReadError);
    EXPECT_EQ(devfiles::readEdsFile(QStringLiteral(TESSEL_TEST_DATA "/io-device.eds")).variables.size(), 23);
}

} // namespace
