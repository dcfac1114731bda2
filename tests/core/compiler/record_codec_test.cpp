// The general parameter record's one field list: the compiler's image, the
// reader's record and the names in the reader's messages come from it.
#include "CompilerFixture.h"

#include "core/compiler/BankReader.h"
#include "core/compiler/EntryCodec.h"

using namespace compiler;

namespace {

// A record whose every byte of every field is set (0x11, 0x12, ... in field
// order), so that a field written to the wrong place or not at all shows;
// `bytes` is how many bytes the fields take.
ParGenRecord filledRecord(int &bytes)
{
    ParGenRecord r;
    // next is a quint8. If the fields took more than 238 bytes it would wrap past 0xFF to 0, a
    // zero byte would look unwritten and bytes would come out wrong.
    quint8 next = 0x11;
    auto fill = [&next](auto &field) {
        // Bytes are set in memory order, so a multi-byte field holds host-order values; only their
        // being non-zero and distinct matters.
        auto *bytes = reinterpret_cast<quint8 *>(&field);
        for (std::size_t i = 0; i < sizeof(field); ++i)
            bytes[i] = next++;
    };
    fill(r.canBitRate), fill(r.fixed12), fill(r.fixed16), fill(r.ipAddress), fill(r.subnetMask);
    fill(r.defaultGateway), fill(r.fixed52), fill(r.fixed54), fill(r.fixed56), fill(r.fixed60), fill(r.fixed64);
    fill(r.stationName), fill(r.fixed96), fill(r.fixed97), fill(r.fixed98), fill(r.fixed99), fill(r.port);
    fill(r.inputSize), fill(r.outputSize), fill(r.nodeId), fill(r.canopenFlags), fill(r.canopenDelay);
    fill(r.sdoTimeout), fill(r.accessCounts), fill(r.accessAddresses), fill(r.syncTime), fill(r.snmpReadCount);
    fill(r.snmpWriteCount), fill(r.snmpReadAddress), fill(r.snmpWriteAddress), fill(r.restartMask);
    fill(r.nodeGuardCount), fill(r.nodeGuardAddress), fill(r.triggeredSdoInput), fill(r.triggeredSdoOutput);
    // next advanced once per byte filled.
    bytes = next - 0x11;
    return r;
}

} // namespace

TEST(RecordCodec, EveryByteWrittenBelongsToANamedFieldAndReadsBack)
{
    int bytes = 0;
    const ParGenRecord r = filledRecord(bytes);
    const std::array<quint8, layout::kRecordSize> image = recordImage(r);
    int written = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
        // Only the record's head carries fields, so every byte past kRecordHeadSize has no name.
        const char *name = i < entry::kRecordHeadSize ? entry::fieldNameAt<ParGenRecord>(i) : nullptr;
        // A byte is non-zero exactly when a named field covers it, so the encoder writes every
        // field and leaves every gap zero.
        EXPECT_EQ(image[i] != 0, name != nullptr) << "record byte " << i;
        written += image[i] != 0;
    }
    // The fill bytes are distinct, so a field written twice, or over another, would change this
    // count.
    EXPECT_EQ(written, bytes); // no fill byte is zero: every field was written
    ParGenRecord back;
    // Decoding the head and encoding again must reproduce the image, so the encoder and decoder
    // use the same offsets.
    entry::decode(entry::ConstRecordHeadBytes(image.data(), entry::kRecordHeadSize), back);
    EXPECT_EQ(recordImage(back), image);
    EXPECT_EQ(back.stationName, r.stationName);
    EXPECT_EQ(back.accessAddresses, r.accessAddresses);
}

TEST(RecordCodec, FieldsAreNamedAndPlacedAsTheImageHasThem)
{
    struct Case
    {
        std::size_t offset;
        const char *name; // null: no field
    };
    // 0 and 3 are the first and last bytes of the 4-byte bit rate, and 4 is the gap before offset
    // 12. 97 and 98 are two fixed bytes under one name, 106 follows the 2-byte port, and 247 is
    // the last byte of the six 4-byte addresses at 224. 587 ends the triggered SDO output address
    // at 584, and 588 to 719 hold no field.
    const Case cases[] = {{0, "CAN bit rate"},        {3, "CAN bit rate"},      {4, nullptr},
                          {43, "IP address"},         {97, "fixed value 0"},    {98, "fixed value 0"},
                          {104, "port"},              {106, nullptr},           {188, "access table counts"},
                          {247, "access table addresses"}, {423, "SNMP table counts"}, {555, "restart mask"},
                          {587, "triggered SDO output address"}, {588, nullptr}, {719, nullptr}};
    for (const Case &c : cases) {
        const char *name = entry::fieldNameAt<ParGenRecord>(c.offset);
        EXPECT_STREQ(name ? name : "(none)", c.name ? c.name : "(none)") << c.offset;
    }
    const ParGenRecord r;
    // recordOffsetOf maps a member's address to its image offset: the counts start at 172, so
    // element 4 lies at 172 + 4 x 4 = 188. An address outside the record throws std::logic_error.
    EXPECT_EQ(entry::recordOffsetOf(r, &r.accessCounts[4]), 188u);
    EXPECT_EQ(entry::recordOffsetOf(r, &r.snmpWriteAddress), 428u);
    EXPECT_EQ(entry::recordOffsetOf(r, &r.nodeGuardCount), 556u);
    EXPECT_THROW(entry::recordOffsetOf(r, &r + 1), std::logic_error);
}

TEST(RecordCodec, TheReaderNamesBlockBytesByTheSameList)
{
    EXPECT_EQ(describeImageOffset(1, 104), QStringLiteral("general parameter block offset 104 (port)"));
    EXPECT_EQ(describeImageOffset(1, 97), QStringLiteral("general parameter block offset 97 (fixed value 0)"));
    // Offset 1000 is inside the block but in no field, so no name follows.
    EXPECT_EQ(describeImageOffset(1, 1000), QStringLiteral("general parameter block offset 1000"));
    // The checksum covers offsets 2044 to 2047.
    EXPECT_EQ(describeImageOffset(1, 2046), QStringLiteral("general parameter block offset 2046 (checksum)"));
    // Bank 2 offset 61 is entry 2, byte 29, of the SDO server read table: entries are 32 bytes
    // from offset 0, counted from 1.
    EXPECT_EQ(describeImageOffset(2, 32 + 29), QStringLiteral("SDO server read table entry 2, byte 29 (mode)"));
    // SNMP read entries are 48 bytes, so 48 + 44 is entry 2, byte 44.
    EXPECT_EQ(describeImageOffset(1, layout::kSnmpReadOffset + 48 + 44),
              QStringLiteral("SNMP read table entry 2, byte 44 (trap IP address)"));
    EXPECT_EQ(describeImageOffset(1, layout::kNodeGuardOffset + 3),
              QStringLiteral("node guarding table entry 1, byte 3 (life time factor)"));
}
