// Reading bank images back and turning them into project files: the reader
// is the inverse of the builders, and compile -> decompile -> compile gives
// the same images for every project the compiler accepts.
#include "CompilerFixture.h"

#include "core/base/Xml.h"
#include "core/compiler/BankReader.h"
#include "core/compiler/Decompiler.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <functional>

using namespace compiler;

namespace {

// The root element shared by the SDO server, SDO client and PDO files.
const char *kSdoRoot = "EtherNetIP_to_SDO_CANopen";

// A table file built with the XML writer (so that any text is escaped):
// lists of rows, each row a list of (attribute, text).
using Attrs = QList<std::pair<QByteArray, QString>>;
// Each list becomes an element of that name holding one "row" element per entry. Attributes are
// written in the order given, so a test controls exactly which attributes a row has.
QByteArray tableFile(const char *root, const QList<std::pair<const char *, QList<Attrs>>> &lists)
{
    pugi::xml_document doc;
    pugi::xml_node r = xml::startDocument(doc, root);
    for (const auto &[list, rows] : lists) {
        // A null list name puts the rows directly under the root, which is how the flat NodeGuard
        // and restart files are shaped.
        pugi::xml_node parent = list ? r.append_child(list) : r;
        for (const Attrs &row : rows) {
            pugi::xml_node n = parent.append_child("row");
            for (const auto &[name, text] : row)
                xml::appendAttribute(n, name.constData(), text);
        }
    }
    return xml::serialize(doc);
}

// ParGen keeps each parameter as a text element under Par_Gen, not as rows. Only the elements
// passed in are written, so absent ones exercise the compiler's defaults.
QByteArray parGenFile(const QList<std::pair<QByteArray, QString>> &elements)
{
    pugi::xml_document doc;
    pugi::xml_node r = xml::startDocument(doc, "Par_Gen");
    for (const auto &[name, text] : elements)
        xml::appendTextElement(r, name.constData(), text);
    return xml::serialize(doc);
}

// The images of the decoded tables, built by the compiler's own builders.
std::pair<QByteArray, QByteArray> rebuilt(const BankContents &c)
{
    // Both images start zero-filled at their full layout sizes, so any byte a builder does not
    // write matches the compiler's zero fill.
    QByteArray bank1(layout::kBank1Size, '\0'), bank2(layout::kBank2Size, '\0');
    // Each bank1 builder returns the position after what it wrote, and the next one starts there.
    // The order is the parameter block, then node guarding, then SNMP.
    qsizetype pos = buildParGenBlock(c.record, bank1, 0);
    pos = buildNodeGuardImage(c.canopen, bank1, pos);
    buildSnmpImage(c.snmp, bank1, pos);
    // The access tables alone fill bank 2, from offset 0.
    buildAccessImage(c.canopen, bank2, 0);
    return {bank1, bank2};
}

// Compiles the project, reads the images back and checks both directions:
// the decoded tables build the same images, and the decompiled files compile
// to the same images.
DecodedProject roundTrip(const ProjectFolder &project, const std::string &what)
{
    const Compilation compiled = project.compile();
    std::unique_ptr<BankContents> contents;
    try {
        // The reader refusing an image the compiler produced is a failure in itself. The message
        // goes to gtest and the rest of the round trip is skipped.
        contents = readBankImages(compiled.bank1, compiled.bank2);
    } catch (const BankImageError &e) {
        ADD_FAILURE() << what << ": " << e.what();
        return {};
    }
    const auto [bank1, bank2] = rebuilt(*contents);
    // The first direction: the decoded structures must rebuild images identical to the compiled
    // ones.
    EXPECT_EQ(bank1, compiled.bank1) << what;
    EXPECT_EQ(bank2, compiled.bank2) << what;
    const DecodedProject decoded = decodeProject(*contents);
    // The second direction: compareRecompiled yields an empty string when the decoded project
    // compiles back to the same images. Otherwise it names the first differing byte, as the
    // refusal test further down shows.
    EXPECT_EQ(compareRecompiled(decoded, compiled.bank1, compiled.bank2, "bank1.bin", "bank2.bin"), QString())
        << what;
    return decoded;
}

// Calls make with each index from 0 to n-1, in order. The index lets row builders vary attribute
// values row by row.
QList<Attrs> rows(int n, const std::function<Attrs(int)> &make)
{
    QList<Attrs> out;
    for (int i = 0; i < n; ++i)
        out.append(make(i));
    return out;
}

QString num(qint64 v)
{
    return QString::number(v);
}

// Every editor feature: all communication fields off their defaults, every
// kind of row, every flag and conversion, disabled SNMP rows.
void everyFeature(ProjectFolder &p)
{
    // Every ParGen element is set off its default. PROFINET_EN_GAT 1 means no "default gateway"
    // note is expected, and CANopen_BAUDRATE 8 is read back later as 1000000 bits per second.
    p.write("ParGen.xml",
            parGenFile({{"PROFINET_IP1", "10"}, {"PROFINET_IP2", "1"}, {"PROFINET_IP3", "2"}, {"PROFINET_IP4", "3"},
                        {"PROFINET_SM1", "255"}, {"PROFINET_SM2", "255"}, {"PROFINET_SM3", "0"}, {"PROFINET_SM4", "0"},
                        {"PROFINET_GAT1", "10"}, {"PROFINET_GAT2", "1"}, {"PROFINET_GAT3", "2"}, {"PROFINET_GAT4", "254"},
                        {"PROFINET_EN_GAT", "1"}, {"PROFINET_PORT", "34964"}, {"PROFINET_NAME_STA", "gw-hall-3"},
                        {"PROFINET_NB_IN", "512"}, {"PROFINET_NB_OUT", "256"}, {"CANopen_IDDev", "17"},
                        {"CANopen_BAUDRATE", "8"}, {"CANopen_Set_Operational", "1"}, {"CANopen_Network_Start", "1"},
                        {"CANopen_Delay", "3"}, {"CANopen_SDO_TimeOut", "2500"}, {"CANopen_Sync_Enable", "1"},
                        {"CANopen_Sync_Time", "20"}, {"CANopen_Triggered_SDO_Enable", "1"},
                        {"CANopen_Triggered_SDO_Address_Input", "100"},
                        {"CANopen_Triggered_SDO_Address_Output", "101"}}));
    // The index appears in decimal, 0x and $ forms. NByte 1, 2 and 4 each come with only the
    // addresses their count uses, and the one Mnemonic is lost in the images.
    p.write("SDO_Server_CANopen.xml",
            tableFile(kSdoRoot, {{"SDO_Read",
                                  {{{"Index", "0x2000"}, {"SubIndex", "1"}, {"NByte", "1"}, {"Address_B1", "0"}},
                                   {{"Index", "8193"}, {"SubIndex", "2"}, {"NByte", "2"}, {"Address_B1", "1"}, {"Address_B2", "2"}},
                                   {{"Index", "$2002"}, {"SubIndex", "255"}, {"NByte", "4"}, {"Address_B1", "3"},
                                    {"Address_B2", "4"}, {"Address_B3", "5"}, {"Address_B4", "6"}, {"Mnemonic", "speed"}}}},
                                 {"SDO_Write",
                                  {{{"Index", "0x3000"}, {"SubIndex", "0"}, {"NByte", "2"}, {"Address_B1", "7"}, {"Address_B2", "8"}}}}}));
    p.write("SDO_Client_CANopen.xml",
            tableFile(kSdoRoot, {{"SDO_Read",
                                  {{{"Device_ID", "2"}, {"Index", "0x6000"}, {"SubIndex", "1"}, {"NByte", "4"}, {"Poll_Time", "100"},
                                    {"Address_B1", "9"}, {"Address_B2", "10"}, {"Address_B3", "11"}, {"Address_B4", "12"}}}},
                                 {"SDO_Write",
                                  {{{"Device_ID", "3"}, {"Index", "0x6200"}, {"SubIndex", "1"}, {"NByte", "1"}, {"Poll_Time", "0"},
                                    {"On_Change", "Y"}, {"Address_B1", "13"}},
                                   {{"Device_ID", "127"}, {"Index", "0x6201"}, {"SubIndex", "2"}, {"NByte", "2"}, {"Poll_Time", "50"},
                                    {"On_Change", "N"}, {"Address_B1", "14"}, {"Address_B2", "15"}}}}}));
    // The four transmit rows cover the On_Change, ADD_ID and EnableSync combinations. Rows 3 and 4
    // are sent on SYNC, which the notes test names as "rows 3-4".
    p.write("PDO_CANopen.xml",
            tableFile(kSdoRoot, {{"Receive_PDO",
                                  {{{"COB-ID", "0x201"}, {"ADD_ID", "N"}, {"Dimension", "2"}, {"Address_B1", "16"},
                                    {"Address_B2", "17"}, {"TimeOut", "100"}},
                                   {{"COB-ID", "0x202"}, {"ADD_ID", "Y"}, {"Dimension", "8"}, {"Address_B1", "18"}, {"Address_B2", "19"},
                                    {"Address_B3", "20"}, {"Address_B4", "21"}, {"Address_B5", "22"}, {"Address_B6", "23"},
                                    {"Address_B7", "24"}, {"Address_B8", "25"}, {"TimeOut", "0"}}}},
                                 {"Transmit_PDO",
                                  {{{"COB-ID", "0x181"}, {"ADD_ID", "N"}, {"Dimension", "1"}, {"Address_B1", "26"},
                                    {"Send_Time", "100"}, {"On_Change", "N"}, {"EnableSync", "N"}},
                                   {{"COB-ID", "0x182"}, {"ADD_ID", "Y"}, {"Dimension", "1"}, {"Address_B1", "27"},
                                    {"Send_Time", "10"}, {"On_Change", "Y"}, {"EnableSync", "N"}},
                                   {{"COB-ID", "0x183"}, {"ADD_ID", "Y"}, {"Dimension", "1"}, {"Address_B1", "28"},
                                    {"Send_Time", "10"}, {"On_Change", "Y"}, {"EnableSync", "Y"}, {"NumSync", "5"}},
                                   {{"COB-ID", "0x184"}, {"ADD_ID", "N"}, {"Dimension", "1"}, {"Address_B1", "29"},
                                    {"Send_Time", "10"}, {"On_Change", "N"}, {"EnableSync", "Y"}, {"NumSync", "1"}}}}}));
    p.write("NodeGuard.xml",
            tableFile("Node_Guarding", {{nullptr,
                                         {{{"NodeID", "2"}, {"GuardTime", "1000"}, {"LifeTimeFactor", "3"}},
                                          {{"NodeID", "127"}, {"GuardTime", "65535"}, {"LifeTimeFactor", "255"}}}}}));
    // 127 rows, as the editor writes, with bits 0, 9 and 126 set.
    p.write("ReStart_CANopen.xml", tableFile("Enable_ReStart_CANopen", {{nullptr, rows(127, [](int i) {
                                                                              return Attrs{{"Enable_ReStart", i == 0 || i == 9 || i == 126 ? "Y" : "N"}};
                                                                          })}}));
    // Eleven conversion texts. Taking i % 11 over 13 read rows uses every one of them at least
    // once.
    static const char *const kConversions[] = {"None", "Float", "Float * 10", "Float * 100", "Float * 1000", "Float / 10",
                                               "Float / 100", "Float / 1000", "Int * 10", "Int * 100", "Int * 1000"};
    p.write("SNMP_Trap.xml",
            tableFile("SNMP_Trap",
                      {{"SNMP_Trap_Read", rows(13, [](int i) {
                            // Row 4 is disabled. Time, Position, Bit and NumBits vary with i, and
                            // the flag bits of i give every On_Change, On_Command and On_Timer mix
                            // among rows 0-7.
                            return Attrs{{"Enable", i == 4 ? "N" : "Y"}, {"Community_Name", i % 2 ? "Public" : "Private"},
                                         {"Type", i % 3 ? "Int" : "String"}, {"On_Change", i & 1 ? "Y" : "N"},
                                         {"On_Command", i & 2 ? "Y" : "N"}, {"On_Timer", i & 4 ? "Y" : "N"},
                                         {"Time", num(1000 * i)}, {"Position", num(2 * i)}, {"Bit", num(i % 8)},
                                         {"NumBits", num(i + 1)}, {"Description", QStringLiteral("temp%1").arg(i)},
                                         {"IP_Address", QStringLiteral("127.0.0.%1").arg(i + 1)},
                                         {"Conversion", QString::fromLatin1(kConversions[i % 11])}, {"Mnemonic", "m"}};
                        })},
                       {"SNMP_Trap_Write", rows(12, [](int i) {
                            // Write row 0 is disabled. The conversions start three places along
                            // the list from the read rows.
                            return Attrs{{"Enable", i == 0 ? "N" : "Y"}, {"Community_Name", "Private"},
                                         {"Type", i % 2 ? "Int" : "String"}, {"Position", num(100 + i)}, {"Bit", "0"},
                                         {"NumBits", num(8 + i)}, {"Description", QStringLiteral("set%1").arg(i)},
                                         {"Conversion", QString::fromLatin1(kConversions[(i + 3) % 11])}};
                        })}}));
}

// Every table at its capacity, restart bits all set, SNMP texts of 16 bytes
// and longer.
void fullTables(ProjectFolder &p)
{
    // One row shape serves both SDO files. Every row has NByte 4 with all four addresses, so the
    // full-capacity entries use every address word.
    auto sdo = [](int i) {
        return Attrs{{"Device_ID", num(1 + i % 127)}, {"Index", num(0x2000 + i)}, {"SubIndex", num(i % 256)},
                     {"NByte", "4"},  {"Poll_Time", num(i)}, {"On_Change", i % 2 ? "Y" : "N"},
                     {"Address_B1", num(i)}, {"Address_B2", num(i + 1)}, {"Address_B3", num(i + 2)}, {"Address_B4", num(i + 3)}};
    };
    // The same row serves receive and transmit, so it carries TimeOut as well as Send_Time. Every
    // fifth row (i = 0, 5, 10, ...) has EnableSync Y, which gives 26 sync rows out of 128.
    auto pdo = [](int i) {
        Attrs a{{"COB-ID", num(0x180 + i)}, {"ADD_ID", i % 3 ? "N" : "Y"}, {"Dimension", "8"}, {"TimeOut", num(i)},
                {"Send_Time", num(i * 2)}, {"On_Change", i % 2 ? "Y" : "N"}, {"EnableSync", i % 5 ? "N" : "Y"}, {"NumSync", num(i)}};
        for (int k = 1; k <= 8; ++k)
            a.append({QByteArray("Address_B") + QByteArray::number(k), num(8 * i + k)});
        return a;
    };
    // A gateway address given while PROFINET_EN_GAT is 0 must produce the "default gateway is off"
    // note.
    p.write("ParGen.xml", parGenFile({{"PROFINET_EN_GAT", "0"}, {"PROFINET_GAT1", "10"}}));
    // The row counts 512, 256 and 128 are exactly the bank 2 capacities, so every slot is used.
    p.write("SDO_Server_CANopen.xml", tableFile(kSdoRoot, {{"SDO_Read", rows(512, sdo)}, {"SDO_Write", rows(512, sdo)}}));
    p.write("SDO_Client_CANopen.xml", tableFile(kSdoRoot, {{"SDO_Read", rows(256, sdo)}, {"SDO_Write", rows(256, sdo)}}));
    p.write("PDO_CANopen.xml", tableFile(kSdoRoot, {{"Receive_PDO", rows(128, pdo)}, {"Transmit_PDO", rows(128, pdo)}}));
    // 128 rows. GuardTime reaches 127 × 500 = 63500, which fits 16 bits, and LifeTimeFactor runs
    // from 255 down to 128.
    p.write("NodeGuard.xml", tableFile("Node_Guarding", {{nullptr, rows(128, [](int i) {
                                                             return Attrs{{"NodeID", num(i)}, {"GuardTime", num(i * 500)},
                                                                          {"LifeTimeFactor", num(255 - i)}};
                                                         })}}));
    // 128 rows, one more than the editor writes, so bit 127 of the restart mask is set too.
    p.write("ReStart_CANopen.xml",
            tableFile("Enable_ReStart_CANopen", {{nullptr, rows(128, [](int) { return Attrs{{"Enable_ReStart", "Y"}}; })}}));
    // Community and description texts are longer than 16 characters, so the notes must say they
    // keep only their first 16.
    auto snmpRow = [](int i) {
        return Attrs{{"Enable", "Y"}, {"Community_Name", QStringLiteral("community-%1-long").arg(i)}, {"Type", "Int"},
                     {"On_Timer", "Y"}, {"Time", num(i)}, {"Position", num(i)}, {"Bit", "7"}, {"NumBits", "32"},
                     {"Description", QStringLiteral("description-of-object-%1").arg(i)},
                     {"IP_Address", QStringLiteral("192.0.2.%1").arg(i % 256)}, {"Conversion", "Int * 1000"}};
    };
    p.write("SNMP_Trap.xml", tableFile("SNMP_Trap", {{"SNMP_Trap_Read", rows(256, snmpRow)}, {"SNMP_Trap_Write", rows(256, snmpRow)}}));
}

// Values the editors would refuse but the compiler takes, kept in their
// field's width: counts whose low byte is below the words in use, negative
// and 32-bit numbers, a replaced port, products that overflow, texts with
// characters beyond Latin-1 and zero low bytes.
void oddValues(ProjectFolder &p)
{
    // Out-of-range or odd forms: 300 and -1 for address bytes, "$1FF", " 1" with a leading space,
    // port 502, the minimum 32-bit integer, and a station name with U+0100 and U+0141, which lie
    // beyond Latin-1.
    p.write("ParGen.xml",
            parGenFile({{"PROFINET_IP1", "300"}, {"PROFINET_IP2", "-1"}, {"PROFINET_SM1", "$1FF"}, {"PROFINET_EN_GAT", " 1"},
                        {"PROFINET_PORT", "502"}, {"PROFINET_NAME_STA", QStringLiteral("ĀbÄ\u0141 \u00ff-sixteen-chars-and-more")},
                        {"PROFINET_NB_IN", "-5"}, {"PROFINET_NB_OUT", "0x7FFFFFFF"}, {"CANopen_IDDev", "-2147483648"},
                        {"CANopen_BAUDRATE", "12"}, {"CANopen_Delay", "4294967"}, {"CANopen_SDO_TimeOut", "-1"},
                        {"CANopen_Sync_Time", "-7"}, {"CANopen_Sync_Enable", "yes"},
                        {"CANopen_Triggered_SDO_Address_Input", "-100"}}));
    // Row 1 has NByte 257, whose low byte is 1, yet Address_B2 is used, and Address_B1 70000
    // overflows 16 bits. The other rows try NByte 3, 260 and -3.
    p.write("SDO_Server_CANopen.xml",
            tableFile(kSdoRoot, {{"SDO_Read",
                                  {{{"Index", "0x12345"}, {"SubIndex", "-1"}, {"NByte", "257"}, {"Address_B1", "70000"}, {"Address_B2", "9"},
                                    {"Address_B3", "0"}, {"Address_B4", "0"}},
                                   {{"Index", "-1"}, {"SubIndex", "256"}, {"NByte", "3"}, {"Address_B1", "1"}, {"Address_B2", "2"}},
                                   {{"Index", "0"}, {"SubIndex", "0"}, {"NByte", "260"}, {"Address_B1", "1"}, {"Address_B2", "0"},
                                    {"Address_B3", "0"}, {"Address_B4", "5"}},
                                   {{"Index", "0"}, {"SubIndex", "0"}, {"NByte", "-3"}, {"Address_B1", "65535"}}}},
                                 {"SDO_Write", {}}}));
    p.write("SDO_Client_CANopen.xml",
            tableFile(kSdoRoot, {{"SDO_Read",
                                  {{{"Device_ID", "300"}, {"Index", "1"}, {"SubIndex", "1"}, {"NByte", "0"}, {"Poll_Time", "-1"},
                                    {"Address_B1", "0"}}}},
                                 {"SDO_Write",
                                  {{{"Device_ID", "1"}, {"Index", "1"}, {"SubIndex", "1"}, {"NByte", "1"}, {"Poll_Time", "0x7FFFFFFF"},
                                    {"On_Change", "y"}, {"Address_B1", "0"}}}}}));
    // The receive rows hold a COB-ID of the minimum 32-bit integer, Dimension 259 and TimeOut -1,
    // plus a row that is all zeros. The transmit rows give NumSync as "bad" and as -9.
    p.write("PDO_CANopen.xml",
            tableFile(kSdoRoot, {{"Receive_PDO",
                                  {{{"COB-ID", "-2147483648"}, {"ADD_ID", "y"}, {"Dimension", "259"}, {"Address_B1", "1"},
                                    {"Address_B2", "2"}, {"Address_B3", "3"}, {"Address_B4", "4"}, {"Address_B5", "5"},
                                    {"Address_B6", "6"}, {"Address_B7", "7"}, {"Address_B8", "8"}, {"TimeOut", "-1"}},
                                   {{"COB-ID", "0"}, {"Dimension", "0"}, {"Address_B1", "0"}, {"TimeOut", "0"}}}},
                                 {"Transmit_PDO",
                                  {{{"COB-ID", "0x7FF"}, {"Dimension", "3"}, {"Address_B1", "1"}, {"Address_B2", "0"},
                                    {"Address_B3", "3"}, {"Send_Time", "1"}, {"EnableSync", "Y"}, {"NumSync", "bad"}},
                                   {{"COB-ID", "1"}, {"Dimension", "1"}, {"Address_B1", "1"}, {"Send_Time", "-2"},
                                    {"On_Change", "Y"}, {"ADD_ID", "Y"}, {"EnableSync", "Y"}, {"NumSync", "-9"}}}}}));
    // One row has only an unreadable NodeID. The other puts 513, -1 and 256 into fields narrower
    // than those values.
    p.write("NodeGuard.xml",
            tableFile("Node_Guarding", {{nullptr, {{{"NodeID", "x"}}, {{"NodeID", "513"}, {"GuardTime", "-1"}, {"LifeTimeFactor", "256"}}}}}));
    // 200 rows. Row 127 being "Y" makes the decoded restart list need a 128th row, and row 3's "y"
    // sets no bit.
    p.write("ReStart_CANopen.xml",
            tableFile("Enable_ReStart_CANopen", {{nullptr, rows(200, [](int i) {
                                                      return Attrs{{"Enable_ReStart", i == 127 || i == 150 ? "Y" : i == 3 ? "y" : "N"}};
                                                  })}}));
    // Lowercase flags and types, unreadable numbers, malformed IP addresses, padded or oddly
    // spaced conversion names, and texts with characters beyond Latin-1.
    p.write("SNMP_Trap.xml",
            tableFile("SNMP_Trap",
                      {{"SNMP_Trap_Read",
                        {{{"Enable", "y"}, {"Community_Name", QStringLiteral("a\u0100b")}, {"Type", "int"}, {"On_Change", "y"},
                          {"Time", "abc"}, {"Position", "70000"}, {"Bit", "-1"}, {"NumBits", "zz"}, {"Description", "  "},
                          {"IP_Address", "10.0.300.1"}, {"Conversion", " float / 100 "}},
                         {{"Enable", "Y"}, {"Type", "String"}, {"NumBits", "9000"}, {"IP_Address", "1.2.3"},
                          {"Conversion", "Int*10"}},
                         {{"Enable", "Y"}, {"Community_Name", ""}, {"Description", QStringLiteral("\u00e9t\u00e9")}}}},
                       {"SNMP_Trap_Write",
                        {{{"Enable", "Y"}, {"Type", "x"}, {"Position", "-1"}, {"NumBits", "-1"}, {"Conversion", "FLOAT"}}}}}));
}

// Each case fills a fresh project, and roundTrip makes all the checks. "no files" covers the
// compiler's defaults for every table.
TEST(BankReader, RoundTripOfProjectsGivesTheSameImages)
{
    const struct
    {
        const char *what;
        std::function<void(ProjectFolder &)> fill;
    } cases[] = {
        {"no files", [](ProjectFolder &) {}},
        {"a new project's files",
         [](ProjectFolder &p) {
             p.write("ParGen.xml", parGenFile({{"PROFINET_EN_GAT", "0"}, {"PROFINET_PORT", "34964"}}));
             p.write("ReStart_CANopen.xml", tableFile("Enable_ReStart_CANopen", {{nullptr, rows(127, [](int) {
                                                                                     return Attrs{{"Enable_ReStart", "N"}};
                                                                                 })}}));
         }},
        {"every editor feature", everyFeature},
        {"full tables", fullTables},
        {"odd values", oddValues},
    };
    for (const auto &c : cases) {
        ProjectFolder project;
        c.fill(project);
        roundTrip(project, c.what);
    }
}

TEST(BankReader, DecodedRowsUseTheEditorsTextsAndNotesNameEachKindOfLoss)
{
    ProjectFolder project;
    everyFeature(project);
    const DecodedProject d = roundTrip(project, "every editor feature");
    // The decoded lists used below are 0 for SDO server read, 5 for transmit PDO, 7 for restart, 8
    // for SNMP read and 9 for SNMP write.
    ASSERT_EQ(d.lists.size(), 10);
    // SDO server read row 3: Index in hex, NByte 4 with all four addresses.
    const DecodedRow &server = d.lists[0].rows.at(2);
    // "$2002" comes back in the editor's 0x form. The Mnemonic is not in the images, so it comes
    // back empty.
    EXPECT_EQ(server.value(u"Index"), QStringLiteral("0x2002"));
    EXPECT_EQ(server.value(u"Address_B4"), QStringLiteral("6"));
    EXPECT_EQ(server.value(u"Mnemonic"), QString());
    // A transmit PDO sent on SYNC with ADD_ID: its count comes back, the send time cannot.
    const DecodedRow &sync = d.lists[5].rows.at(2);
    EXPECT_EQ(sync.value(u"COB-ID"), QStringLiteral("0x183"));
    EXPECT_EQ(sync.value(u"EnableSync"), QStringLiteral("Y"));
    EXPECT_EQ(sync.value(u"NumSync"), QStringLiteral("5"));
    EXPECT_EQ(sync.value(u"ADD_ID"), QStringLiteral("Y"));
    // A sync row's time field holds NumSync, so Send_Time has nothing to come back from and reads
    // 0.
    EXPECT_EQ(sync.value(u"Send_Time"), QStringLiteral("0"));
    // Disabled SNMP rows take no entry: 12 of 13 read rows, 11 of 12 write rows.
    EXPECT_EQ(d.lists[8].rows.size(), 12);
    EXPECT_EQ(d.lists[9].rows.size(), 11);
    // Source row 4 is disabled and dropped, so decoded row 4 is source row 5 ("temp5").
    EXPECT_EQ(d.lists[8].rows.at(4).value(u"Description"), QStringLiteral("temp5"));
    // Row 1 used kConversions[1], which is "Float".
    EXPECT_EQ(d.lists[8].rows.at(1).value(u"Conversion"), QStringLiteral("Float"));
    // Restart: all editor rows, "Y" where the bit is set.
    ASSERT_EQ(d.lists[7].rows.size(), 127);
    EXPECT_EQ(d.lists[7].rows.at(9).value(u"Enable_ReStart"), QStringLiteral("Y"));
    EXPECT_EQ(d.lists[7].rows.at(10).value(u"Enable_ReStart"), QStringLiteral("N"));

    const QString notes = d.notes.join(QLatin1Char('\n'));
    // Each kind of loss must be named in the notes at least once.
    for (const char *kind : {"Mnemonic", "SNMP agent settings", "CANopen_HeartBeat_Time", "disabled rows",
                             "ReStart_CANopen.xml", "Transmit_PDO rows 3-4 are sent on SYNC", "numbers"})
        EXPECT_TRUE(notes.contains(QLatin1StringView(kind))) << kind << "\n" << notes.toStdString();
    EXPECT_FALSE(notes.contains(QLatin1StringView("default gateway"))) << notes.toStdString();
    // No note may appear twice: the list and its set must be the same size.
    EXPECT_EQ(d.notes.size(), QSet<QString>(d.notes.begin(), d.notes.end()).size());

    // Parameters by their element names, in the dialog's form.
    auto param = [&d](const char *name) {
        for (const DecodedValue &v : d.parameters)
            if (v.name == QLatin1StringView(name))
                return v.text;
        return QStringLiteral("<missing>");
    };
    EXPECT_EQ(param("PROFINET_GAT4"), QStringLiteral("254"));
    EXPECT_EQ(param("PROFINET_EN_GAT"), QStringLiteral("1"));
    EXPECT_EQ(param("PROFINET_PORT"), QStringLiteral("34964"));
    EXPECT_EQ(param("CANopen_BAUDRATE"), QStringLiteral("8"));
    EXPECT_EQ(param("CANopen_Delay"), QStringLiteral("3"));
    EXPECT_EQ(param("CANopen_Sync_Time"), QStringLiteral("20"));
    EXPECT_EQ(param("SNMP_Port"), QStringLiteral("<missing>"));
}

TEST(BankReader, FullAndOddTablesNoteWhatTheEditorsCannotShow)
{
    ProjectFolder full, odd;
    fullTables(full);
    oddValues(odd);
    const QString fullNotes = roundTrip(full, "full").notes.join(QLatin1Char('\n'));
    EXPECT_TRUE(fullNotes.contains(QStringLiteral("PDO_CANopen.xml: Receive_PDO has 128 rows; its editor shows the first 30")))
        << fullNotes.toStdString();
    EXPECT_TRUE(fullNotes.contains(QStringLiteral("keep only their first 16 characters; SNMP_Trap_Read rows 1-256, "
                                                  "SNMP_Trap_Write rows 1-256 fill")))
        << fullNotes.toStdString();
    // The note lists the first ten sync rows and counts the rest: 26 rows - 10 = 16 more.
    EXPECT_TRUE(fullNotes.contains(QStringLiteral("Transmit_PDO rows 1, 6, 11, 16, 21, 26, 31, 36, 41, 46 and 16 more are sent on SYNC")))
        << fullNotes.toStdString();
    EXPECT_TRUE(fullNotes.contains(QStringLiteral("default gateway is off"))) << fullNotes.toStdString();

    const DecodedProject d = roundTrip(odd, "odd");
    const QString notes = d.notes.join(QLatin1Char('\n'));
    // Port 502 differs from the 34964 the other projects use and is reported by its value.
    EXPECT_TRUE(notes.contains(QStringLiteral("PROFINET_PORT is 502"))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("U+0100"))) << notes.toStdString();
    // NByte 257 keeps its low byte 1 but took Address_B2: it comes back as 257.
    EXPECT_EQ(d.lists[0].rows.at(0).value(u"NByte"), QStringLiteral("257"));
    // 70000 & 0xFFFF is 4464, since 70000 - 65536 = 4464.
    EXPECT_EQ(d.lists[0].rows.at(0).value(u"Address_B1"), QStringLiteral("4464")); // 70000 & 0xFFFF
    // Restart bit 127 needs a 128th row.
    EXPECT_EQ(d.lists[7].rows.size(), 128);
}

// Random project files of every table (numbers in every form the whole-number
// rule reads, flags in any case, texts with any characters) compile, decompile
// and compile to the same images.
TEST(BankReader, SeededRandomProjectsRoundTrip)
{
    // A fixed seed gives the same twelve projects on every run, so a failure can be reproduced.
    QRandomGenerator rng(20240611);
    auto pick = [&rng](int n) { return int(rng.bounded(n)); };
    // Draws a value evenly from lo to hi inclusive and writes it as 0x hex or $ hex (half the time
    // for non-negative values) or in decimal. Negative values are always decimal.
    auto number = [&](qint64 lo, qint64 hi) {
        // For the widest range, hi - lo + 1 is 2^32, which still fits the quint64 argument.
        const qint64 v = lo + qint64(rng.bounded(quint64(hi - lo + 1)));
        switch (pick(4)) {
        case 0: return v >= 0 ? QStringLiteral("0x%1").arg(v, 0, 16) : QString::number(v);
        case 1: return v >= 0 ? QStringLiteral("$%1").arg(v, 0, 16).toUpper() : QString::number(v);
        default: return QString::number(v);
        }
    };
    auto anyNumber = [&]() {
        switch (pick(3)) {
        case 0: return number(0, 300);
        case 1: return number(0, 70000);
        default: return number(-2147483647LL - 1, 2147483647LL);
        }
    };
    // Among the flag forms, "y" and an empty string appear, and earlier tests show the compiler
    // does not read "y" as "Y".
    auto yn = [&]() { return QStringList{"Y", "N", "y", "", "yes"}.at(pick(5)); };
    auto text = [&](int maxLength) {
        // The characters include ones XML must escape and ones beyond Latin-1, such as U+0100 and
        // U+20AC.
        static const QString kChars = QStringLiteral("abcXYZ09 -_<&\"'\u00e9\u00ff\u0100\u0141\u20ac");
        QString t;
        // The length is drawn from 0 to maxLength, so empty texts occur.
        for (int i = pick(maxLength + 1); i > 0; --i)
            t += kChars.at(pick(int(kChars.size())));
        return t;
    };

    for (int round = 0; round < 12; ++round) {
        ProjectFolder p;
        QList<std::pair<QByteArray, QString>> par;
        // Each numeric element is written with probability 3/4, and one in eight of those gets the
        // unreadable "n/a".
        for (const char *e : {"PROFINET_IP1", "PROFINET_IP2", "PROFINET_IP3", "PROFINET_IP4", "PROFINET_SM1", "PROFINET_SM4",
                              "PROFINET_GAT1", "PROFINET_GAT3", "PROFINET_PORT", "PROFINET_NB_IN", "PROFINET_NB_OUT",
                              "CANopen_IDDev", "CANopen_BAUDRATE", "CANopen_Delay", "CANopen_SDO_TimeOut",
                              "CANopen_Sync_Time", "CANopen_Triggered_SDO_Address_Input",
                              "CANopen_Triggered_SDO_Address_Output"})
            if (pick(4))
                par.append({e, pick(8) ? anyNumber() : QStringLiteral("n/a")});
        // The five switches are always written, as 0 or 1.
        for (const char *e : {"PROFINET_EN_GAT", "CANopen_Set_Operational", "CANopen_Network_Start",
                              "CANopen_Sync_Enable", "CANopen_Triggered_SDO_Enable"})
            par.append({e, pick(2) ? QStringLiteral("1") : QStringLiteral("0")});
        if (pick(4))
            par.append({"PROFINET_NAME_STA", text(20)});
        p.write("ParGen.xml", parGenFile(par));

        auto sdo = [&](int) {
            return Attrs{{"Device_ID", anyNumber()}, {"Index", anyNumber()}, {"SubIndex", anyNumber()},
                         {"NByte", number(-2, 600)}, {"Poll_Time", anyNumber()}, {"On_Change", yn()},
                         {"Address_B1", anyNumber()}, {"Address_B2", anyNumber()}, {"Address_B3", anyNumber()},
                         {"Address_B4", anyNumber()}};
        };
        auto pdo = [&](int) {
            Attrs a{{"COB-ID", anyNumber()}, {"ADD_ID", yn()}, {"Dimension", number(-2, 600)}, {"TimeOut", anyNumber()},
                    {"Send_Time", anyNumber()}, {"On_Change", yn()}, {"EnableSync", yn()}};
            if (pick(4))
                a.append({"NumSync", pick(6) ? anyNumber() : QStringLiteral("-")});
            for (int k = 1; k <= 8; ++k)
                a.append({QByteArray("Address_B") + QByteArray::number(k), pick(3) ? anyNumber() : QStringLiteral("0")});
            return a;
        };
        // Row counts run from 0 up to one below pick's bound. The server read count can reach its
        // 512-entry capacity, and the other tables stay well short of theirs.
        p.write("SDO_Server_CANopen.xml", tableFile(kSdoRoot, {{"SDO_Read", rows(pick(513), sdo)}, {"SDO_Write", rows(pick(40), sdo)}}));
        p.write("SDO_Client_CANopen.xml", tableFile(kSdoRoot, {{"SDO_Read", rows(pick(40), sdo)}, {"SDO_Write", rows(pick(257), sdo)}}));
        p.write("PDO_CANopen.xml", tableFile(kSdoRoot, {{"Receive_PDO", rows(pick(129), pdo)}, {"Transmit_PDO", rows(pick(129), pdo)}}));
        p.write("NodeGuard.xml", tableFile("Node_Guarding", {{nullptr, rows(pick(129), [&](int) {
                                                                  return Attrs{{"NodeID", anyNumber()}, {"GuardTime", anyNumber()},
                                                                               {"LifeTimeFactor", anyNumber()}};
                                                              })}}));
        // pick(140) allows up to 139 restart rows, more than the 128 the mask holds.
        p.write("ReStart_CANopen.xml", tableFile("Enable_ReStart_CANopen", {{nullptr, rows(pick(140), [&](int) {
                                                                                 return Attrs{{"Enable_ReStart", yn()}};
                                                                             })}}));
        auto snmpRow = [&](int) {
            Attrs a{{"Enable", yn()}, {"Community_Name", text(18)}, {"Type", QStringList{"Int", "String", "INT", ""}.at(pick(4))},
                    {"On_Change", yn()}, {"On_Command", yn()}, {"On_Timer", yn()}, {"Description", text(20)},
                    {"IP_Address", QStringLiteral("%1.%2.%3.%4").arg(pick(300)).arg(pick(256)).arg(pick(256)).arg(pick(256))},
                    {"Conversion", QStringList{"None", "Float * 10", "int * 100", "Float / 1000", "?"}.at(pick(5))}};
            // Each numeric SNMP attribute is present with probability 4/5, and one in eight of
            // those is the unreadable "x".
            for (const char *n : {"Time", "Position", "Bit", "NumBits"})
                if (pick(5))
                    a.append({n, pick(8) ? anyNumber() : QStringLiteral("x")});
            return a;
        };
        p.write("SNMP_Trap.xml", tableFile("SNMP_Trap", {{"SNMP_Trap_Read", rows(pick(300), snmpRow)},
                                                         {"SNMP_Trap_Write", rows(pick(60), snmpRow)}}));
        roundTrip(p, "round " + std::to_string(round));
        // Stop at the first failing round so that one bad project does not bury the report under
        // eleven more.
        if (HasFailure())
            return;
    }
}

// A pair of images of a small project, with the block checksum made right
// again after each change.
struct Images
{
    QByteArray bank1, bank2;

    // The images of everyFeature, compiled once per Images object, so that each case spoils a
    // fresh copy.
    Images()
    {
        ProjectFolder p;
        everyFeature(p);
        const Compilation c = p.compile();
        bank1 = c.bank1;
        bank2 = c.bank2;
    }
    // Writes v little-endian into bank1. It then recomputes the checksum, the byte sum of offsets
    // 0 to 2043 stored little-endian at 2044, so that the reader gets past the checksum to the
    // value under test.
    void setU32(qsizetype offset, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            bank1[offset + i] = char(v >> (8 * i));
        quint32 sum = 0;
        for (int i = 0; i < 2044; ++i)
            sum += quint8(bank1[i]);
        for (int i = 0; i < 4; ++i)
            bank1[2044 + i] = char(sum >> (8 * i));
    }
};

TEST(BankReader, RefusesImagesWithTheFileTheOffsetAndTheReason)
{
    struct Case
    {
        const char *what;
        std::function<void(Images &)> spoil;
        const char *file;
        qint64 offset;
        const char *reason;
    };
    const QList<Case> cases = {
        {"bank 1 short", [](Images &i) { i.bank1.chop(1); }, "bank1.bin", 27135, "27135 bytes; a bank 1 image has 27136"},
        {"bank 1 long", [](Images &i) { i.bank1.append('\0'); }, "bank1.bin", 27136, "27137 bytes; a bank 1 image has 27136"},
        {"bank 1 empty", [](Images &i) { i.bank1.clear(); }, "bank1.bin", 0, "0 bytes"},
        {"bank 2 of bank 1's size", [](Images &i) { i.bank2 = i.bank1; }, "bank2.bin", 27136, "a bank 2 image has 57344"},
        {"checksum", [](Images &i) { i.bank1[100] = char(i.bank1[100] + 1); }, "bank1.bin", 2044, "checksum is 0x"},
        {"checksum itself", [](Images &i) { i.bank1[2047] = char(0x80); }, "bank1.bin", 2044, "add up to 0x"},
        {"SDO server read count", [](Images &i) { i.setU32(172, 513); }, "bank1.bin", 172,
         "the SDO server read table counts 513 entries, it has only 512"},
        {"SDO client write count", [](Images &i) { i.setU32(184, 257); }, "bank1.bin", 184, "counts 257 entries, it has only 256"},
        {"transmit PDO count", [](Images &i) { i.setU32(192, 0xFFFFFFFF); }, "bank1.bin", 192, "counts 4294967295 entries"},
        {"SNMP write count", [](Images &i) { i.setU32(420, 257); }, "bank1.bin", 420, "SNMP write table counts 257"},
        {"node guarding count", [](Images &i) { i.setU32(556, 129); }, "bank1.bin", 556, "node guarding table counts 129"},
        {"SDO server read address", [](Images &i) { i.setU32(224, 0x56004); }, "bank1.bin", 224,
         "the SDO server read table's address is 0x56004, not 0x56000"},
        {"receive PDO address", [](Images &i) { i.setU32(240, 0); }, "bank1.bin", 240, "receive PDO table's address is 0x0, not 0x62000"},
        {"SNMP read address", [](Images &i) { i.setU32(424, 0x6BA00); }, "bank1.bin", 424, "not 0x68A00"},
        {"node guarding address", [](Images &i) { i.setU32(560, 0x68000); }, "bank1.bin", 560, "not 0x68800"},
    };
    for (const Case &c : cases) {
        Images images;
        c.spoil(images);
        try {
            readBankImages(images.bank1, images.bank2);
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const BankImageError &e) {
            EXPECT_EQ(e.file(), QLatin1StringView(c.file)) << c.what;
            EXPECT_EQ(e.offset(), c.offset) << c.what;
            EXPECT_TRUE(e.reason().contains(QLatin1StringView(c.reason))) << c.what << ": " << e.what();
            // The message starts with the file, the decimal offset, then the offset in hex inside
            // parentheses.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("%1: offset %2 (0x").arg(QLatin1StringView(c.file)).arg(c.offset)))
                << e.what();
        }
    }
}

TEST(BankReader, ReadsFilesOnlyByTheInputRules)
{
    QTemporaryDir dir;
    const Images images;
    const QString bank1 = dir.filePath("bank1.bin"), bank2 = dir.filePath("bank2.bin");
    ASSERT_TRUE(testsupport::writeAll(bank1, images.bank1));
    ASSERT_TRUE(testsupport::writeAll(bank2, images.bank2));
    // A valid pair reads back, and nodeId 17 comes from CANopen_IDDev in everyFeature.
    EXPECT_EQ(readBankFiles(bank1, bank2)->record.nodeId, 17u);

    const QString folder = dir.filePath("folder"), large = dir.filePath("large.bin");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file is one byte past kBankFileLimit.
    ASSERT_TRUE(testsupport::writeAll(large, QByteArray(kBankFileLimit + 1, '\0')));
    // A folder, an oversized file and a missing file are each refused at offset 0 with the path as
    // given and some reason.
    for (const QString &bad : {folder, large, dir.filePath("missing.bin")}) {
        try {
            readBankFiles(bank1, bad);
            ADD_FAILURE() << bad.toStdString();
        } catch (const BankImageError &e) {
            EXPECT_EQ(e.file(), bad);
            EXPECT_EQ(e.offset(), 0);
            EXPECT_FALSE(e.reason().isEmpty());
        }
    }
}

TEST(BankReader, UsedEntriesAndRestartBitsOfTheContents)
{
    const Images images;
    const auto c = readBankImages(images.bank1, images.bank2);
    // Only the used entries are returned: 3 server reads and 4 transmit PDOs. The third transmit
    // row, sent on SYNC with ADD_ID, has mode 13.
    EXPECT_EQ(c->used(SdoServerRead).size(), 3u);
    EXPECT_EQ(c->used(TransmitPdo).size(), 4u);
    EXPECT_EQ(c->used(TransmitPdo)[2].mode, 13);
    EXPECT_EQ(c->usedNodeGuard().size(), 2u);
    // The disabled SNMP rows took no entry, leaving 12 of 13 read rows and 11 of 12 write rows.
    EXPECT_EQ(c->usedSnmpRead().size(), 12u);
    EXPECT_EQ(c->usedSnmpWrite().size(), 11u);
    EXPECT_TRUE(c->restartEnabled(0));
    EXPECT_TRUE(c->restartEnabled(126));
    EXPECT_FALSE(c->restartEnabled(1));
    // Rows 0, 9 and 126 were enabled. Index 1 is off, and 128 lies past every row written.
    EXPECT_FALSE(c->restartEnabled(128));
    // CANopen_BAUDRATE 8 in the project reads back as 1000000 bits per second.
    EXPECT_EQ(c->record.canBitRate, 1000000u);
    EXPECT_EQ((c->record.ipAddress), (std::array<quint8, 4>{10, 1, 2, 3}));
}

// Images that no project compiles to are refused by decompile, at the first
// byte that cannot come back.
TEST(BankReader, ImagesNoProjectGivesNameTheirFirstByte)
{
    // Each case writes one byte at an offset in bank 1 or bank 2. The expected message names the
    // table, the 1-based entry, the byte within it and that byte's field.
    const struct
    {
        const char *what;
        int bank;
        qsizetype offset;
        quint8 value;
        const char *place;
    } cases[] = {
        {"SDO server read mode 2", 2, 29, 2, "SDO server read table entry 1, byte 29 (mode)"},
        {"entry past the count", 2, 3 * 32 + 12, 0, "SDO server read table entry 4, byte 12 (address words)"},
        {"reserved bytes", 2, 0xC000 + 30, 1, "receive PDO table entry 1, byte 30 (reserved)"},
        {"SNMP flag bit 4", 1, 0x0A00 + 7, 0x18, "SNMP read table entry 1, byte 7 (flags)"},
        {"SNMP write IP address", 1, 0x3A00 + 44, 1, "SNMP write table entry 1, byte 44 (trap IP address)"},
        {"node guarding past the count", 1, 0x0800 + 8, 1, "node guarding table entry 3, byte 0 (guard time)"},
    };
    for (const auto &c : cases) {
        Images images;
        (c.bank == 1 ? images.bank1 : images.bank2)[c.offset] = char(c.value);
        const auto contents = readBankImages(images.bank1, images.bank2);
        const QString mismatch =
            compareRecompiled(decodeProject(*contents), images.bank1, images.bank2, "bank1.bin", "bank2.bin");
        EXPECT_TRUE(mismatch.startsWith(QStringLiteral("bank%1.bin: offset %2 ").arg(c.bank).arg(c.offset)))
            << c.what << ": " << mismatch.toStdString();
        EXPECT_TRUE(mismatch.contains(QLatin1StringView(c.place))) << c.what << ": " << mismatch.toStdString();
    }
    // A parameter block field with no project form (bit rate 12345).
    Images images;
    // setU32 keeps the checksum valid, so the images are read and the mismatch shows only on
    // recompiling.
    images.setU32(0, 12345);
    const auto contents = readBankImages(images.bank1, images.bank2);
    EXPECT_TRUE(compareRecompiled(decodeProject(*contents), images.bank1, images.bank2, "b1", "b2")
                    .startsWith(QStringLiteral("b1: offset 0 (0x0): general parameter block offset 0 (CAN bit rate)")));
}

TEST(BankReader, DecompileWritesTheSevenFilesIntoANewOrEmptyFolderOnly)
{
    QTemporaryDir dir;
    const Images images;
    const QString bank1 = dir.filePath("bank1.bin"), bank2 = dir.filePath("bank2.bin");
    ASSERT_TRUE(testsupport::writeAll(bank1, images.bank1));
    ASSERT_TRUE(testsupport::writeAll(bank2, images.bank2));

    QStringList notes;
    QString error;
    const QString fresh = dir.filePath("fresh");
    ASSERT_TRUE(decompileBankFiles(bank1, bank2, fresh, &notes, &error)) << error.toStdString();
    EXPECT_EQ(QDir(fresh).entryList(QDir::Files, QDir::Name),
              (QStringList{"NodeGuard.xml", "PDO_CANopen.xml", "ParGen.xml", "ReStart_CANopen.xml", "SDO_Client_CANopen.xml",
                           "SDO_Server_CANopen.xml", "SNMP_Trap.xml"}));
    EXPECT_FALSE(notes.isEmpty());
    // The written files must compile back to the very images they came from.
    const Compilation again = compileProject(ProjectPaths::inFolder(fresh));
    EXPECT_EQ(again.bank1, images.bank1);
    EXPECT_EQ(again.bank2, images.bank2);
    // The files are what the editors write: the dialog's defaults for what
    // the images lack, every column of a row, the version comment.
    const QByteArray parGen = testsupport::readAll(fresh + "/ParGen.xml");
    EXPECT_TRUE(parGen.contains("<SNMP_Port>161</SNMP_Port>")) << parGen.constData();
    EXPECT_TRUE(parGen.contains("<CANopen_HeartBeat_Time>1000</CANopen_HeartBeat_Time>"));
    // Columns the row does not use are still written, as empty attributes.
    EXPECT_TRUE(testsupport::readAll(fresh + "/SDO_Server_CANopen.xml")
                    .contains(R"(<row Index="0x2000" SubIndex="1" NByte="1" Address_B1="0" Address_B2="" Address_B3="" Address_B4="" Mnemonic="" />)"))
        << testsupport::readAll(fresh + "/SDO_Server_CANopen.xml").constData();
    EXPECT_TRUE(testsupport::readAll(fresh + "/NodeGuard.xml").endsWith("<!--SW_VERSION = 1.002-->\n"));

    // An empty folder is filled.
    const QString empty = dir.filePath("empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    EXPECT_TRUE(decompileBankFiles(bank1, bank2, empty, nullptr, &error)) << error.toStdString();
    EXPECT_EQ(QDir(empty).entryList(QDir::Files).size(), 7);

    // A folder holding anything (a hidden file too) is refused and left as it was.
    const QString used = dir.filePath("used");
    ASSERT_TRUE(QDir().mkpath(used));
    // Even a hidden file makes the folder count as used.
    ASSERT_TRUE(testsupport::writeAll(used + "/.keep", "x"));
    EXPECT_FALSE(decompileBankFiles(bank1, bank2, used, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not empty"))) << error.toStdString();
    EXPECT_EQ(QDir(used).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{".keep"});

    // Refused images, or images no project gives, write nothing.
    QByteArray spoiled = images.bank2;
    // Byte 29 of bank 2 is the first server read entry's mode. The value 2 reads fine but does not
    // compile back.
    spoiled[29] = 2;
    const QString spoiledPath = dir.filePath("spoiled.bin");
    ASSERT_TRUE(testsupport::writeAll(spoiledPath, spoiled));
    const QString notMade = dir.filePath("not-made");
    EXPECT_FALSE(decompileBankFiles(bank1, spoiledPath, notMade, nullptr, &error));
    // The message names the file by the path passed in, not by "bank2.bin".
    EXPECT_TRUE(error.startsWith(spoiledPath + QStringLiteral(": offset 29 (0x1D): SDO server read table entry 1")))
        << error.toStdString();
    // Swapping the paths is caught by bank 1's size check before anything is written.
    EXPECT_FALSE(decompileBankFiles(bank2, bank1, notMade, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("a bank 1 image has 27136"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(notMade));
    EXPECT_FALSE(decompileBankFiles(bank1, bank2, dir.filePath("no/such/parent"), nullptr, &error));
    // Exactly six entries remain: bank1.bin, bank2.bin, fresh, empty, used and spoiled.bin.
    // Neither "not-made" nor the missing parent chain was created.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 6)
        << QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();

    // A link to an empty folder, or a file, where the folder should be.
    const QString link = dir.filePath("link"), emptyTarget = dir.filePath("empty-target");
    ASSERT_TRUE(QDir().mkpath(emptyTarget));
    ASSERT_TRUE(QFile::link(emptyTarget, link));
    // A symbolic link is refused even when it points at an empty folder, and nothing is written
    // into its target.
    EXPECT_FALSE(decompileBankFiles(bank1, bank2, link, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();
    EXPECT_TRUE(QDir(emptyTarget).isEmpty());
    EXPECT_FALSE(decompileBankFiles(bank1, bank2, bank1, nullptr, &error));
    EXPECT_EQ(error, bank1 + QStringLiteral(": not a folder"));
    // The bank1 file passed as the output folder is left untouched.
    EXPECT_EQ(testsupport::readAll(bank1), images.bank1);
}

} // namespace
