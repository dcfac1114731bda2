/*
 * Tests the SNMP trap read and write tables in bank 1, built from SNMP_Trap.xml. Only enabled rows
 * take 48-byte entries, packed from the start of each table, and the counts at 416 and 420 say how
 * many. The tests check the entry layout, which attributes each kind of entry keeps, case folding,
 * fallbacks for missing or unreadable attributes, conversionCode's texts and how an IP address
 * text becomes its 4 bytes. They also check that both tables are zero without the file.
 */
#include "CompilerFixture.h"

using namespace compiler;

namespace {

// 256 read entries of 48 bytes take 0x3000 bytes, so the write table starts at 0x0A00 + 0x3000 =
// 0x3A00. Its own 0x3000 bytes end at 0x6A00, the end of bank 1.
constexpr qsizetype kRead = 0x0A00, kWrite = 0x3A00, kEntry = 48;

QByteArray readRow(const char *type, const char *numBits)
{
    // Only the type and NumBits change between rows.
    return QByteArray(R"(Enable="Y" Community_Name="public" Type=")") + type
        + R"(" On_Change="Y" On_Command="" On_Timer="Y" Time="1000" Position="10" Bit="0" NumBits=")" + numBits
        + R"(" Description="temp1" IP_Address="192.168.1.20" Conversion="Float * 10")";
}

QByteArray snmpXml(const QList<QByteArray> &readRows, const QList<QByteArray> &writeRows = {})
{
    return tableXml("SNMP_Trap", {{"SNMP_Trap_Read", readRows}, {"SNMP_Trap_Write", writeRows}});
}

} // namespace

TEST(SnmpTables, ReadEntryAndItsStringVariant)
{
    ProjectFolder project;
    project.write("SNMP_Trap.xml", snmpXml({readRow("Int", "16"), readRow("String", "4")}));
    const Compilation c = project.compile();
    // Position 10 sits at +0, Bit at +2, NumBits 16 at +4, the conversion code 2 for "Float * 10"
    // at +6 and Time 1000 at +8. Then come the community name and the description, each
    // zero-padded to 16 bytes, and the IP address as a little-endian number at +44.
    EXPECT_EQ(bytesAt(c.bank1, kRead, kEntry),
              hex("0a00 0000 1000 02 0d e8030000") + "public" + QByteArray(10, '\0') + "temp1" + QByteArray(11, '\0')
                  + hex("1401a8c0"));
    // A String's NumBits of 4 becomes 32, that is 4 x 8.
    EXPECT_EQ(bytesAt(c.bank1, kRead + kEntry + 4, 4), hex("2000 02 05"));
    EXPECT_EQ(u32At(c.bank1, 416), 2u);
    // There are no write rows, so the write count stays zero.
    EXPECT_EQ(u32At(c.bank1, 420), 0u);
}

TEST(SnmpTables, DisabledRowsTakeNoEntry)
{
    ProjectFolder project;
    QByteArray second = readRow("Int", "8");
    second.replace(R"(Enable="Y")", R"(Enable="N")");
    QByteArray third = readRow("Int", "8");
    third.replace("Position=\"10\"", "Position=\"33\"");
    // Lower-case "y" still enables the row once upper-cased.
    third.replace(R"(Enable="Y")", R"(Enable="y")");
    QByteArray fourth = readRow("Int", "8");
    // With no Enable attribute the row is disabled.
    fourth.replace(R"(Enable="Y" )", "");
    project.write("SNMP_Trap.xml", snmpXml({readRow("Int", "8"), second, third, fourth}));
    const Compilation c = project.compile();
    // Only the first and third rows count.
    EXPECT_EQ(u32At(c.bank1, 416), 2u);
    // The third row's Position 33 is in the second entry: the disabled row left no gap.
    EXPECT_EQ(u16At(c.bank1, kRead + kEntry), 33u);
    EXPECT_EQ(bytesAt(c.bank1, kRead + 2 * kEntry, kEntry), QByteArray(kEntry, '\0'));
}

TEST(SnmpTables, WriteEntriesCarryNoTimeNorAddress)
{
    ProjectFolder project;
    project.write("SNMP_Trap.xml",
                  snmpXml({}, {R"(Enable="Y" Community_Name="private" Type="INT" Position="$100" Bit="3" NumBits="12" Description="set1" Conversion="int * 100" Time="77" IP_Address="1.2.3.4" On_Change="Y")",
                               R"(Enable="Y" Community_Name="abcdefghijklmnopqrs" Type="String" NumBits="" Description="0123456789abcdefXYZ")"}));
    const Compilation c = project.compile();
    // "$100" is read as hex 0x100, and "int * 100" gives code 9 whatever its case. Time and
    // IP_Address are ignored for write entries, so both stay 0.
    EXPECT_EQ(bytesAt(c.bank1, kWrite, kEntry),
              hex("0001 0300 0c00 09 08 00000000") + "private" + QByteArray(9, '\0') + "set1" + QByteArray(12, '\0')
                  + hex("00000000"));
    // Unreadable NumBits counts 1 (x 8 for a String); long texts stop at 16 bytes.
    EXPECT_EQ(bytesAt(c.bank1, kWrite + kEntry, kEntry),
              hex("0000 0000 0800 00 00 00000000") + "abcdefghijklmnop" + "0123456789abcdef" + hex("00000000"));
    EXPECT_EQ(u32At(c.bank1, 420), 2u);
}

TEST(SnmpTables, UpperCasingFollowsUnicode)
{
    // U+0131 (dotless i) upper-cases to I, so the type reads as INT; U+00FF
    // upper-cases to U+0178 and never matches "Y". Non-ASCII text keeps the
    // low 8 bits of each character in the community name.
    ProjectFolder project;
    project.write("SNMP_Trap.xml",
                  snmpXml({"Enable=\"Y\" Type=\"\xc4\xb1nt\" NumBits=\"3\" Community_Name=\"p\xc3\xbc" "b\" On_Change=\"y\" "
                           "On_Timer=\"\xc3\xbf" "\" Conversion=\" \tfloat / 1000\"",
                           "Enable=\"\xc3\xbf" "\""}));
    const Compilation c = project.compile();
    // NumBits is 3, and the conversion text, trimmed of its leading space and tab and read without
    // case, gives code 7.
    EXPECT_EQ(bytesAt(c.bank1, kRead + 4, 4), hex("0300 07 09"));
    // ü is U+00FC and keeps 0xFC.
    EXPECT_EQ(bytesAt(c.bank1, kRead + 12, 4), hex("70fc6200"));
    EXPECT_EQ(u32At(c.bank1, 416), 1u);
}

TEST(SnmpTables, MissingAttributesFallBack)
{
    ProjectFolder project;
    project.write("SNMP_Trap.xml", snmpXml({R"(Enable="Y")", R"(Enable="Y" NumBits="7" Position="-1" Time="abc")"}));
    const Compilation c = project.compile();
    // A row with only Enable gets an all-zero entry.
    EXPECT_EQ(bytesAt(c.bank1, kRead, kEntry), QByteArray(kEntry, '\0'));
    // Position -1 is stored as 0xFFFF, NumBits 7 with no Type comes out as 0x38 = 56 (7 x 8), and
    // the unreadable Time as 0.
    EXPECT_EQ(bytesAt(c.bank1, kRead + kEntry, 12), hex("ffff 0000 3800 00 00 00000000"));
}

TEST(SnmpTables, ConversionCodes)
{
    const struct
    {
        const char *text;
        quint8 code;
    } cases[] = {
        {"Float", 1},        {"Float * 10", 2},   {"Float * 100", 3}, {"Float / 10", 4}, {"Float / 100", 5},
        {"float / 100", 5},  {" Float / 100 ", 5}, {"Float * 1000", 6}, {"Float / 1000", 7}, {"Int * 1000", 8},
        {"Int * 100", 9},    {"Int * 10", 10},     {"None", 0},       {"", 0},           {"Float*10", 0},
    };
    // Matching trims the text and ignores case but needs the spaces around the operator:
    // "Float*10" gives 0, as do "None" and empty text.
    for (const auto &c : cases)
        EXPECT_EQ(conversionCode(QString::fromLatin1(c.text)), c.code) << c.text;
}

TEST(SnmpTables, IpAddressParts)
{
    const struct
    {
        const char *text;
        const char *bytes; // little-endian a.b.c.d number as in the image
    } cases[] = {
        {"10.0.300.1", "0100000a"}, {"192.168.1.20", "1401a8c0"}, {"192.168.1", "0100a8c0"},
        {"1.2.3.4.5", "00030201"},  {"", "00000000"},             {"0x0A.1.1.$FF", "ff01010a"},
    };
    // A part above 255 becomes 0. With three parts the last goes to the low byte and the third
    // byte is 0, while a fifth part leaves the low byte 0. The 0x and $ prefixes read hex.
    for (const auto &c : cases) {
        ProjectFolder project;
        project.write("SNMP_Trap.xml", snmpXml({QByteArray(R"(Enable="Y" IP_Address=")") + c.text + "\""}));
        EXPECT_EQ(bytesAt(project.compile().bank1, kRead + 44, 4), hex(c.bytes)) << c.text;
    }
}

TEST(SnmpTables, WithoutTheFileTheTablesAreZero)
{
    ProjectFolder project;
    const Compilation c = project.compile();
    // With no file, both tables, 0x6000 bytes from 0x0A00, are zero.
    EXPECT_EQ(bytesAt(c.bank1, 0x0A00, 0x6A00 - 0x0A00), QByteArray(0x6000, '\0'));
    // The table addresses are still written.
    EXPECT_EQ(u32At(c.bank1, 424), 0x68A00u);
    EXPECT_EQ(u32At(c.bank1, 428), 0x6BA00u);
}
