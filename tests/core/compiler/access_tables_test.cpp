/*
 * Checks how the compiler lays out the six CANopen access tables in bank 2, one 32-byte entry per
 * row, and where it counts them in bank 1. Each test writes project files into a ProjectFolder,
 * compiles, and compares raw bytes at fixed offsets. Slots past a table's count must hold the
 * cleared pattern. The file also checks node guarding entries and the restart bit mask in bank 1,
 * and which bad attributes stop the compile with the file path and row in the message.
 */
#include "CompilerFixture.h"

using namespace compiler;

namespace {

// The expected entries below have this layout: bytes 0-3 COB-ID, 4-5 index (little-endian), 6
// subindex, 7 device, 8-11 a time, 12-27 two groups of 16-bit address words, 28 byte count or
// dimension, 29 mode, 30-31 zero.
constexpr qsizetype kEntry = 32;
// Bank 2 offsets of the six access tables.
constexpr qsizetype kServerRead = 0x0000, kServerWrite = 0x4000, kClientRead = 0x8000, kClientWrite = 0xA000,
                    kReceive = 0xC000, kTransmit = 0xD000;

// Every byte is zero except bytes 12-27, the address words, which are all 0xFF.
const QByteArray kCleared = hex("000000000000000000000000ffffffffffffffffffffffffffffffff00000000");

const char *kSdoRoot = "EtherNetIP_to_SDO_CANopen";

} // namespace

TEST(AccessTables, SdoServerReadEntry)
{
    ProjectFolder project;
    project.write("SDO_Server_CANopen.xml",
                  tableXml(kSdoRoot, {{"SDO_Read", {R"(Index="8192" SubIndex="1" NByte="2" Address_B1="10" )"
                                                    R"(Address_B2="11" Address_B3="" Address_B4="" Mnemonic="Speed")"}},
                                      {"SDO_Write", {}}}));
    const Compilation c = project.compile();
    // Index 8192 is 0x2000 and is stored as 00 20. The two addresses 10 and 11 go into bytes 20-23
    // as 0a00 0b00. NByte 2 is at byte 28, and read mode 0 is at byte 29.
    EXPECT_EQ(bytesAt(c.bank2, kServerRead, kEntry),
              hex("00000000 0020 01 00 00000000 0000000000000000 0a000b0000000000 02 00 0000"));
    EXPECT_EQ(bytesAt(c.bank2, kServerRead + kEntry, kEntry), kCleared);
    // Bank1 offsets 172 and 176 hold the server read and write counts.
    EXPECT_EQ(u32At(c.bank1, 172), 1u);
    EXPECT_EQ(u32At(c.bank1, 176), 0u);
}

TEST(AccessTables, EntriesPastTheCountAreCleared)
{
    ProjectFolder project;
    const Compilation c = project.compile();
    // With no project files every table is empty, so each of the 1792 slots in the 57344 bytes
    // must be the cleared pattern.
    ASSERT_EQ(c.bank2.size(), 57344);
    for (qsizetype off = 0; off < c.bank2.size(); off += kEntry)
        ASSERT_EQ(bytesAt(c.bank2, off, kEntry), kCleared) << off;
}

TEST(AccessTables, SdoServerWriteAndAddressWordsByByteCount)
{
    ProjectFolder project;
    // NByte 1 reads only Address_B1 (the others may be absent); NByte 4
    // reads all four; NByte 3 from a hand-edited file leaves word 7 at 0.
    project.write("SDO_Server_CANopen.xml",
                  tableXml(kSdoRoot, {{"SDO_Read", {}},
                                      {"SDO_Write", {R"(Index="0x2001" SubIndex="$10" NByte="1" Address_B1="300")",
                                                     R"(Index="0x2002" SubIndex="0" NByte="4" Address_B1="1" Address_B2="2" Address_B3="3" Address_B4="4")",
                                                     R"(Index="0x2003" SubIndex="0" NByte="3" Address_B1="5" Address_B2="6" Address_B3="7" Address_B4="8")"}}}));
    const Compilation c = project.compile();
    EXPECT_EQ(bytesAt(c.bank2, kServerWrite, kEntry),
              hex("00000000 0120 10 00 00000000 0000000000000000 2c01000000000000 01 01 0000"));
    EXPECT_EQ(bytesAt(c.bank2, kServerWrite + kEntry, kEntry),
              hex("00000000 0220 00 00 00000000 0000000000000000 0100020003000400 04 01 0000"));
    EXPECT_EQ(bytesAt(c.bank2, kServerWrite + 2 * kEntry, kEntry),
              hex("00000000 0320 00 00 00000000 0000000000000000 0500060000000000 03 01 0000"));
    EXPECT_EQ(u32At(c.bank1, 172), 0u);
    EXPECT_EQ(u32At(c.bank1, 176), 3u);
}

TEST(AccessTables, SdoClientEntries)
{
    ProjectFolder project;
    project.write("SDO_Client_CANopen.xml",
                  tableXml(kSdoRoot,
                           {{"SDO_Read", {R"(Device_ID="5" Index="0x1017" SubIndex="0" NByte="2" Poll_Time="100000" Address_B1="0" Address_B2="1" Mnemonic="")"}},
                            {"SDO_Write", {R"(Device_ID="6" Index="0x6000" SubIndex="1" NByte="1" Poll_Time="0" On_Change="Y" Address_B1="7")",
                                           R"(Device_ID="7" Index="0x6000" SubIndex="2" NByte="1" Poll_Time="50" On_Change="y" Address_B1="8")",
                                           R"(Device_ID="8" Index="0x6000" SubIndex="3" NByte="1" Poll_Time="50" Address_B1="9")"}}}));
    const Compilation c = project.compile();
    // Poll_Time 100000 is 0x000186A0 and lands in bytes 8-11 as a0860100. Device_ID 5 is at byte
    // 7, and addresses 0 and 1 are in bytes 20-23.
    EXPECT_EQ(bytesAt(c.bank2, kClientRead, kEntry),
              hex("00000000 1710 00 05 a0860100 0000000000000000 0000010000000000 02 00 0000"));
    // On_Change "Y" gives mode 3. The next two rows, with "y" and with no On_Change, stay at mode
    // 1.
    EXPECT_EQ(bytesAt(c.bank2, kClientWrite, kEntry),
              hex("00000000 0060 01 06 00000000 0000000000000000 0700000000000000 01 03 0000"));
    EXPECT_EQ(quint8(c.bank2[kClientWrite + kEntry + 29]), 1); // "y" is not "Y"
    EXPECT_EQ(quint8(c.bank2[kClientWrite + 2 * kEntry + 29]), 1);
    // Bank1 offsets 180 and 184 hold the client read and write counts.
    EXPECT_EQ(u32At(c.bank1, 180), 1u);
    EXPECT_EQ(u32At(c.bank1, 184), 3u);
}

TEST(AccessTables, MissingSdoClientFileGivesZeroCounts)
{
    ProjectFolder project;
    project.write("SDO_Server_CANopen.xml",
                  tableXml(kSdoRoot, {{"SDO_Read", {R"(Index="1" SubIndex="1" NByte="1" Address_B1="1")"}}}));
    const Compilation c = project.compile();
    // Bank 2 keeps its full size even when a whole file is absent.
    EXPECT_EQ(c.bank2.size(), 57344);
    EXPECT_EQ(u32At(c.bank1, 180), 0u);
    EXPECT_EQ(u32At(c.bank1, 184), 0u);
    // A missing SDO_Write list is an empty list.
    EXPECT_EQ(u32At(c.bank1, 172), 1u);
    EXPECT_EQ(u32At(c.bank1, 176), 0u);
    EXPECT_EQ(bytesAt(c.bank2, kClientRead, kEntry), kCleared);
}

TEST(AccessTables, TransmitPdoModes)
{
    ProjectFolder project;
    const QByteArray addr = R"(Dimension="1" Address_B1="20")";
    project.write("PDO_CANopen.xml",
                  tableXml(kSdoRoot,
                           {{"Receive_PDO", {}},
                            {"Transmit_PDO", {R"(COB-ID="0x181" ADD_ID="Y" )" + addr + R"( Send_Time="100" On_Change="Y" EnableSync="Y" NumSync="5")",
                                              R"(COB-ID="0x182" ADD_ID="N" )" + addr + R"( Send_Time="100" On_Change="N" EnableSync="N" NumSync="")",
                                              R"(COB-ID="0x183" )" + addr + R"( Send_Time="100" On_Change="Y")",
                                              R"(COB-ID="0x184" ADD_ID="Y" )" + addr + R"( Send_Time="100" On_Change="N" EnableSync="Y" NumSync="x")"}}}));
    const Compilation c = project.compile();
    EXPECT_EQ(bytesAt(c.bank2, kTransmit, kEntry),
              hex("81010000 0000 00 00 05000000 1400000000000000 0000000000000000 01 0d 0000"));
    const struct
    {
        quint8 mode;
        quint32 time;
    } expected[] = {{13, 5}, {1, 100}, {3, 100}, {13, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quint8(c.bank2[kTransmit + i * kEntry + 29]), expected[i].mode) << i;
        EXPECT_EQ(u32At(c.bank2, kTransmit + i * kEntry + 8), expected[i].time) << i;
    }
    // Offset 192 holds the transmit count and 188 the receive count.
    EXPECT_EQ(u32At(c.bank1, 192), 4u);
}

TEST(AccessTables, ReceivePdoTakesTheAddressesItsDimensionCallsFor)
{
    ProjectFolder project;
    project.write("PDO_CANopen.xml",
                  tableXml(kSdoRoot,
                           {{"Receive_PDO", {R"(COB-ID="0x201" ADD_ID="N" Dimension="3" Address_B1="1" Address_B2="2" Address_B3="3" Address_B4="99" TimeOut="250")",
                                             R"(COB-ID="$202" ADD_ID="Y" Dimension="8" Address_B1="1" Address_B2="2" Address_B3="3" Address_B4="4" Address_B5="5" Address_B6="6" Address_B7="7" Address_B8="8" TimeOut="0")"}}}));
    const Compilation c = project.compile();
    EXPECT_EQ(bytesAt(c.bank2, kReceive, kEntry),
              hex("01020000 0000 00 00 fa000000 0100020003000000 0000000000000000 03 00 0000"));
    EXPECT_EQ(bytesAt(c.bank2, kReceive + kEntry, kEntry),
              hex("02020000 0000 00 00 00000000 0100020003000400 0500060007000800 08 04 0000"));
    EXPECT_EQ(u32At(c.bank1, 188), 2u);
    EXPECT_EQ(u32At(c.bank1, 192), 0u);
}

// Each case must raise a ConversionError whose text starts with the file's path and contains the
// named list, the 1-based row and the cause.
TEST(AccessTables, RequiredAttributeStopsTheCompile)
{
    const struct
    {
        const char *file;
        QByteArray content;
        const char *needle; // part of the error text
    } cases[] = {
        {"SDO_Server_CANopen.xml",
         tableXml(kSdoRoot, {{"SDO_Read", {R"(Index="1" SubIndex="1" NByte="2" Address_B1="1")"}}}),
         "SDO_Read row 1: attribute Address_B2 is missing"},
        {"SDO_Server_CANopen.xml",
         tableXml(kSdoRoot, {{"SDO_Read", {}}, {"SDO_Write", {R"(Index="1" SubIndex="1" NByte="1" Address_B1="1")",
                                                              R"(Index="0x2g" SubIndex="1" NByte="1" Address_B1="1")"}}}),
         "SDO_Write row 2: attribute Index is not a whole number (\"0x2g\")"},
        {"SDO_Client_CANopen.xml",
         tableXml(kSdoRoot, {{"SDO_Read", {R"(Index="1" SubIndex="1" NByte="1" Address_B1="1" Poll_Time="1")"}}}),
         "attribute Device_ID is missing"},
        {"PDO_CANopen.xml",
         tableXml(kSdoRoot, {{"Transmit_PDO", {R"(COB-ID="1" Dimension="2" Address_B1="1" Address_B2="2")"}}}),
         "Transmit_PDO row 1: attribute Send_Time is missing"},
        {"PDO_CANopen.xml",
         tableXml(kSdoRoot, {{"Receive_PDO", {R"(COB-ID="1" Dimension="2" Address_B1="1" Address_B2=" 2 " TimeOut="1")"}}}),
         "attribute Address_B2 is not a whole number"},
    };
    for (const auto &c : cases) {
        ProjectFolder project;
        project.write(c.file, c.content);
        try {
            project.compile();
            ADD_FAILURE() << "no error for " << c.needle;
        } catch (const ConversionError &e) {
            const QString text = QString::fromStdString(e.what());
            EXPECT_TRUE(text.startsWith(project.file(c.file))) << e.what();
            EXPECT_TRUE(text.contains(QLatin1String(c.needle))) << e.what();
        }
    }
}

TEST(NodeGuardTable, RowsFillEntriesAndAreAlwaysCounted)
{
    ProjectFolder project;
    project.write("NodeGuard.xml", flatXml("Node_Guarding", {R"(NodeID="5" GuardTime="1000" LifeTimeFactor="3" Mnemonic="a")",
                                                             R"(NodeID="6" GuardTime="0x200")",
                                                             R"(NodeID="x" GuardTime="" LifeTimeFactor="70000")"}));
    const Compilation c = project.compile();
    // Each row takes 4 bytes: a 16-bit guard time, then NodeID, then LifeTimeFactor. Row 3 turns
    // "x" and "" into 0 and keeps only 0x70 of 70000, yet it is still counted: offset 556 holds 3.
    EXPECT_EQ(bytesAt(c.bank1, 0x800, 16), hex("e8030503 00020600 00000070 00000000"));
    EXPECT_EQ(u32At(c.bank1, 556), 3u);
    // The rest of the 512-byte node guarding area stays zero, unlike the 0xFF address words of
    // cleared bank 2 entries.
    EXPECT_EQ(bytesAt(c.bank1, 0x80C, 512 - 12), QByteArray(500, '\0'));
}

TEST(RestartMask, EnabledRowsSetTheirBits)
{
    ProjectFolder project;
    QList<QByteArray> rows;
    for (int i = 0; i < 127; ++i)
        rows << (i == 0 || i == 9 ? R"(Enable_ReStart="Y" Mnemonic="")" : (i == 3 ? R"(Enable_ReStart="y")" : R"(Enable_ReStart="N")"));
    project.write("ReStart_CANopen.xml", flatXml("Enable_ReStart_CANopen", rows));
    // Rows 0 and 9 set bits 0 and 9, giving bytes 01 02. Lowercase "y" on row 3 sets nothing.
    EXPECT_EQ(bytesAt(project.compile().bank1, 540, 16), hex("01020000000000000000000000000000"));

    rows.clear();
    for (int i = 0; i < 127; ++i)
        rows << R"(Enable_ReStart="Y")";
    project.write("ReStart_CANopen.xml", flatXml("Enable_ReStart_CANopen", rows));
    // 127 rows set bits 0 to 126. Bit 127 stays clear, so the last byte is 0x7f.
    EXPECT_EQ(bytesAt(project.compile().bank1, 540, 16), hex("ffffffffffffffffffffffffffffff7f"));
}
