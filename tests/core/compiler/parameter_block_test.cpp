/*
 * Checks the general parameter block that opens bank 1. A project folder holding one ParGen.xml,
 * or nothing, is compiled and the block's bytes are read back at fixed offsets. The tests cover
 * the values an absent file leaves, how each element's text is parsed with its fallback for
 * missing or unreadable input, and how long texts and large numbers are cut to their fields. They
 * also check the 32-bit checksum at 2044. byteSum recomputes that checksum, and blockFor runs one
 * fresh compile per call, so no case sees another's files.
 */
#include "CompilerFixture.h"

#include "core/compiler/ByteWriter.h"

using namespace compiler;

namespace {

// Adds bytes as unsigned 0 to 255 over the half-open range [from, to); 2044 bytes of 255 give at
// most 521220, well inside 32 bits.
quint32 byteSum(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    quint32 sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum += quint8(bytes[i]);
    return sum;
}

QByteArray blockFor(const QByteArray &parGen)
{
    ProjectFolder project;
    project.write("ParGen.xml", parGen);
    // Only the block is kept; the node guarding and SNMP tables that follow it in bank 1 are cut
    // off.
    return project.compile().bank1.left(layout::kBlockSize);
}

} // namespace

TEST(ParameterBlock, EmptyProjectHoldsInitialValuesAndChecksum)
{
    ProjectFolder project;
    const Compilation c = project.compile();
    const QByteArray block = c.bank1.left(2048);

    EXPECT_EQ(bytesAt(block, 0, 4), hex("48e80100"));
    // With no ParGen.xml the IP address, subnet mask and gateway are all zero. A file that merely
    // lacks those elements instead gets the defaults checked in AddressesAndSizesFromTheFile.
    EXPECT_EQ(bytesAt(block, 40, 12), QByteArray(12, '\0'));
    EXPECT_EQ(bytesAt(block, 96, 4), hex("02000002"));
    EXPECT_EQ(bytesAt(block, 560, 4), hex("00880600"));
    // The fixed fields.
    EXPECT_EQ(u32At(block, 12), 9600u);
    EXPECT_EQ(u16At(block, 16), 8u);
    EXPECT_EQ(u16At(block, 52), 10000u);
    EXPECT_EQ(u16At(block, 54), 10001u);
    EXPECT_EQ(u16At(block, 56), 10001u);
    EXPECT_EQ(u32At(block, 60), 9600u);
    EXPECT_EQ(u16At(block, 64), 8u);
    // Counts zero, table addresses set.
    for (int off : {172, 176, 180, 184, 188, 192, 416, 420, 556})
        EXPECT_EQ(u32At(block, off), 0u) << off;
    // The table addresses are written even though every table is empty.
    const quint32 accessAddresses[] = {0x56000, 0x5A000, 0x5E000, 0x60000, 0x62000, 0x63000};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(u32At(block, 224 + 4 * i), accessAddresses[i]);
    EXPECT_EQ(u32At(block, 424), 0x68A00u);
    EXPECT_EQ(u32At(block, 428), 0x6BA00u);
    // The restart mask: with no restart rows, no bit is set.
    EXPECT_EQ(bytesAt(block, 540, 16), QByteArray(16, '\0'));
    // The record tail and the gap are zero; the checksum closes the block.
    EXPECT_EQ(bytesAt(block, 720, 2044 - 720), QByteArray(2044 - 720, '\0'));
    EXPECT_EQ(u32At(block, 2044), byteSum(block, 0, 2044));
    // Worked out by hand from the initial values and the table addresses.
    EXPECT_EQ(bytesAt(block, 2044, 4), hex("65070000"));

    // Every byte not listed above is zero.
    QByteArray rest = block.left(2044);
    // Each pair is (offset, length). {12, 6} covers the u32 at 12 and the u16 at 16, {52, 6} the
    // three u16 fields and {60, 6} the u32 at 60 and the u16 at 64. Zeroing these leaves any stray
    // byte elsewhere to fail the comparison.
    for (auto [off, n] : std::initializer_list<std::pair<int, int>>{
             {0, 4}, {12, 6}, {52, 6}, {60, 6}, {96, 4}, {224, 24}, {424, 8}, {560, 4}})
        rest.replace(off, n, QByteArray(n, '\0'));
    EXPECT_EQ(rest, QByteArray(2044, '\0'));
}

TEST(ParameterBlock, BitRateComesFromTheIndexTable)
{
    // Indexes 0 to 8 pick a rate, and "0x6" is read as hex and picks index 6. An index out of
    // range (9, 12, -1), text that is not a number and a missing element all give 250000.
    const struct
    {
        const char *text; // nullptr: element missing
        quint32 bitRate;
    } cases[] = {
        {"0", 10000},   {"1", 20000},   {"2", 50000},    {"3", 100000},   {"4", 125000},
        {"5", 250000},  {"6", 500000},  {"7", 800000},   {"8", 1000000},  {"0x6", 500000},
        {"12", 250000}, {"-1", 250000}, {"abc", 250000}, {nullptr, 250000}, {"9", 250000},
    };
    for (const auto &c : cases) {
        // The missing case still writes one unrelated element, so the file has content but no
        // CANopen_BAUDRATE.
        const QByteArray file = c.text ? parGenXml({{"CANopen_BAUDRATE", c.text}}) : parGenXml({{"CANopen_IDDev", "3"}});
        EXPECT_EQ(u32At(blockFor(file), 0), c.bitRate) << (c.text ? c.text : "(missing)");
    }
}

TEST(ParameterBlock, ServicePortRule)
{
    const struct
    {
        const char *text;
        quint16 port;
    } cases[] = {{"34964", 10002}, {"34962", 10002}, {"34963", 10002}, {"10000", 10002},
                 {"502", 502},     {"abc", 10002},   {"10001", 10001}, {"65536", 0}};
    // The port sits at 104. 34962, 34963, 34964 and 10000 are replaced by 10002, as are unreadable
    // text and a missing element. Other values such as 502 and 10001 stay, and 65536, too big for
    // the 16-bit field, comes out as 0.
    for (const auto &c : cases)
        EXPECT_EQ(u16At(blockFor(parGenXml({{"PROFINET_PORT", c.text}})), 104), c.port) << c.text;
    EXPECT_EQ(u16At(blockFor(parGenXml({})), 104), 10002u);
}

TEST(ParameterBlock, DefaultGatewayOnlyWhenEnabled)
{
    auto withGateway = [](const char *enabled) {
        return parGenXml({{"PROFINET_GAT1", "192"}, {"PROFINET_GAT2", "168"}, {"PROFINET_GAT3", "1"},
                          {"PROFINET_GAT4", "1"}, {"PROFINET_EN_GAT", enabled}});
    };
    // The gateway is enabled only by the exact text "1". With "0" or " 1" (leading space) the
    // field is all 0xFF; with "1" the four octets are stored in written order.
    EXPECT_EQ(bytesAt(blockFor(withGateway("0")), 48, 4), hex("ffffffff"));
    EXPECT_EQ(bytesAt(blockFor(withGateway("1")), 48, 4), hex("c0a80101"));
    EXPECT_EQ(bytesAt(blockFor(withGateway(" 1")), 48, 4), hex("ffffffff"));
    // Enabled with the octets missing: their defaults 192.168.0.1.
    EXPECT_EQ(bytesAt(blockFor(parGenXml({{"PROFINET_EN_GAT", "1"}})), 48, 4), hex("c0a80001"));
}

TEST(ParameterBlock, AddressesAndSizesFromTheFile)
{
    const QByteArray block = blockFor(parGenXml({
        {"PROFINET_IP1", "10"}, {"PROFINET_IP2", "1"}, {"PROFINET_IP3", "x"}, {"PROFINET_IP4", "300"},
        {"PROFINET_SM1", "255"}, {"PROFINET_SM2", "255"}, {"PROFINET_SM3", "0"},
        {"PROFINET_NB_IN", "100"}, {"PROFINET_NB_OUT", "$20"}, {"CANopen_IDDev", "5"},
        {"CANopen_SDO_TimeOut", "2500"}, {"CANopen_Triggered_SDO_Address_Input", "7"},
        {"CANopen_Triggered_SDO_Address_Output", "9"},
    }));
    // IP3 unreadable: its default 0; IP4 300: low 8 bits (44); SM4 missing: 0.
    EXPECT_EQ(bytesAt(block, 40, 8), hex("0a01002cffff0000"));
    // "$20" is read as hex, so the output size at 120 is 32.
    EXPECT_EQ(u32At(block, 116), 100u);
    EXPECT_EQ(u32At(block, 120), 32u);
    EXPECT_EQ(u32At(block, 156), 5u);
    EXPECT_EQ(u32At(block, 168), 2500u);
    EXPECT_EQ(u32At(block, 580), 7u);
    EXPECT_EQ(u32At(block, 584), 9u);

    const QByteArray defaults = blockFor(parGenXml({}));
    EXPECT_EQ(bytesAt(defaults, 40, 8), hex("c0a80005ffffff00"));
    EXPECT_EQ(u32At(defaults, 116), 1440u);
    EXPECT_EQ(u32At(defaults, 120), 1440u);
    EXPECT_EQ(u32At(defaults, 156), 1u);
    EXPECT_EQ(u32At(defaults, 168), 10000u);
    EXPECT_EQ(u32At(defaults, 360), 1000000u);
}

TEST(ParameterBlock, StationNameIsCutToItsField)
{
    QByteArray block = blockFor(parGenXml({{"PROFINET_NAME_STA", "gw1"}}));
    EXPECT_EQ(bytesAt(block, 80, 3), hex("677731"));
    // "gw1" takes three bytes, and the rest of the 16-byte field is zero-filled.
    EXPECT_EQ(bytesAt(block, 83, 13), QByteArray(13, '\0'));

    // Missing element: "devicename1"; empty element: nothing.
    EXPECT_EQ(bytesAt(blockFor(parGenXml({})), 80, 16), QByteArray("devicename1") + QByteArray(5, '\0'));
    // An empty element gives an empty name, not the default.
    EXPECT_EQ(bytesAt(blockFor(parGenXml({{"PROFINET_NAME_STA", ""}})), 80, 16), QByteArray(16, '\0'));

    // A hand-edited name longer than the field stops at 16 bytes; offset 96 keeps its 2.
    block = blockFor(parGenXml({{"PROFINET_NAME_STA", "abcdefghijklmnopqrstuvwxyz"}}));
    EXPECT_EQ(bytesAt(block, 80, 16), QByteArray("abcdefghijklmnop"));
    // The fixed byte at 96, right after the field, still holds 2, so the cut name never runs over.
    EXPECT_EQ(quint8(block[96]), 2);
    // Characters keep the low 8 bits of their code unit.
    block = blockFor(parGenXml({{"PROFINET_NAME_STA", "g\xc5\x81\xc3\xa9"}})); // g, U+0141, U+00E9
    // U+0141 keeps 0x41 and U+00E9 keeps 0xE9; the fourth byte is padding.
    EXPECT_EQ(bytesAt(block, 80, 4), hex("6741e900"));
}

TEST(ParameterBlock, TimesAreStoredInThousands)
{
    const QByteArray block = blockFor(parGenXml({{"CANopen_Sync_Time", "20"}, {"CANopen_Delay", "3"}}));
    // The sync time at 360 and the delay at 164 are the file values multiplied by 1000: 20 gives
    // 20000 and 3 gives 3000.
    EXPECT_EQ(u32At(block, 360), 20000u);
    EXPECT_EQ(u32At(block, 164), 3000u);
    // 32-bit arithmetic: 4000000 x 1000 wraps; a negative delay stays two's complement.
    const QByteArray big = blockFor(parGenXml({{"CANopen_Sync_Time", "4000000"}, {"CANopen_Delay", "-2"}}));
    // 4000000000 is past the signed 32-bit maximum of 2147483647, yet read back as unsigned it is
    // exact.
    EXPECT_EQ(u32At(big, 360), quint32(4000000000u));
    // -2 x 1000 = -2000, stored as its 32-bit two's complement.
    EXPECT_EQ(u32At(big, 164), quint32(-2000));
}

TEST(ParameterBlock, OptionFlagsNeedExactlyOne)
{
    const QByteArray all = blockFor(parGenXml({{"CANopen_Set_Operational", "1"}, {"CANopen_Network_Start", "1"},
                                               {"CANopen_Sync_Enable", "1"}, {"CANopen_Triggered_SDO_Enable", "1"},
                                               {"CANopen_Enable_Restart", "1"}}));
    EXPECT_EQ(u32At(all, 160), 0x27u);
    // Only the exact text "1" sets a flag: "Y" and "1 " (trailing space) do not. Of these three,
    // only CANopen_Network_Start counts, and the word is 0x02.
    const QByteArray some = blockFor(parGenXml({{"CANopen_Set_Operational", "Y"}, {"CANopen_Network_Start", "1"},
                                                {"CANopen_Sync_Enable", "1 "}}));
    EXPECT_EQ(u32At(some, 160), 0x02u);
}

TEST(ParameterBlock, ChecksumIsThePlainSumOfTheBlock)
{
    // Large values and a -1 timeout put many 0xFF bytes into the block, so the sum runs well past
    // single-byte range.
    const QByteArray block = blockFor(parGenXml({{"PROFINET_IP1", "255"}, {"PROFINET_IP2", "255"},
                                                 {"PROFINET_NAME_STA", "zzzzzzzzzzzzzzz"}, {"PROFINET_EN_GAT", "1"},
                                                 {"CANopen_SDO_TimeOut", "-1"}}));
    EXPECT_EQ(u32At(block, 2044), byteSum(block, 0, 2044));

    // The record tail lands after the gap: a non-zero value there is
    // checked by serialising a record by hand.
    ParGenRecord record;
    record.nodeGuardCount = 0x01020304;
    // Prefilled with 0xAA so that any byte the builder skipped would show.
    QByteArray image(2048, char(0xAA));
    // The return value is the position after the block, 2048.
    EXPECT_EQ(buildParGenBlock(record, image, 0), 2048);
    // 0x01020304 lands at 556 little-endian.
    EXPECT_EQ(bytesAt(image, 556, 4), hex("04030201"));
    EXPECT_EQ(bytesAt(image, 720, 2044 - 720), QByteArray(2044 - 720, '\0'));
    EXPECT_EQ(u32At(image, 2044), byteSum(image, 0, 2044));
}

TEST(ParameterBlock, CommentBeforeTheRootReadsAsAllMissing)
{
    const QByteArray block =
        blockFor("<!--x--><Par_Gen><CANopen_BAUDRATE>8</CANopen_BAUDRATE><PROFINET_EN_GAT>1</PROFINET_EN_GAT></Par_Gen>");
    // With a comment before the root nothing is read: CANopen_BAUDRATE 8 would give 1000000, but
    // the fallback 250000 comes out.
    EXPECT_EQ(u32At(block, 0), 250000u);
    // The address and mask get the same defaults as a file without the elements, and the gateway
    // stays 0xFF although PROFINET_EN_GAT is 1.
    EXPECT_EQ(bytesAt(block, 40, 12), hex("c0a80005ffffff00ffffffff"));
}
