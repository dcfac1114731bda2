/*
 * Checks how a parsed EDS becomes gateway import rows. device() parses the io-device.eds test
 * file, optionally with one text replaced, so a case can break a single object. Chosen variables
 * go through sdoClientRows, which gives one row per variable that fits and a refusal text for each
 * one that does not. devicePdos reads the device's PDOs for a node from their communication and
 * mapping objects, and pdoRows turns them into rows. Each list of rows takes consecutive addresses
 * from its own start, and labels and refusals come from a StringTable when one is given.
 */
#include "DevFilesTestSupport.h"

#include "core/devfiles/EdsImport.h"
#include "core/lang/StringTable.h"

#include <gtest/gtest.h>

using testsupport::readAll;

namespace {

using devfiles::ImportRow;

// Every occurrence of edit is replaced by with; an empty edit leaves the file as it is.
devfiles::EdsDevice device(const QByteArray &edit = {}, const QByteArray &with = {})
{
    QByteArray text = readAll(QStringLiteral(TESSEL_TEST_DATA "/io-device.eds"));
    if (!edit.isEmpty())
        text.replace(edit, with);
    return devfiles::parseEds(text);
}

// On a miss the failure is recorded and a shared, default-built variable is returned, so the test
// goes on without a dangling reference.
const devfiles::EdsVariable &variable(const devfiles::EdsDevice &d, quint16 index, quint8 sub)
{
    for (const devfiles::EdsVariable &v : d.variables)
        if (v.index == index && v.sub == sub)
            return v;
    static devfiles::EdsVariable none;
    ADD_FAILURE() << "no variable " << index << ":" << int(sub);
    return none;
}

// Writes the list number, then the attribute=text pairs in the row's own order, so the comparisons
// check the order of the cells too.
QString cells(const ImportRow &row)
{
    QStringList out;
    for (const auto &[attribute, text] : row.cells)
        out << attribute + QLatin1Char('=') + text;
    return QString::number(row.list) + QLatin1Char(' ') + out.join(QLatin1Char(' '));
}

TEST(EdsImport, SdoClientRowsTakeTheSizeFromTheTypeAndConsecutiveAddressesPerDataArea)
{
    const devfiles::EdsDevice d = device();
    // SDO Read and SDO Write address different data areas: each list counts
    // on from its own first address.
    const devfiles::ImportPlan plan = devfiles::sdoClientRows(
        {{variable(d, 0x6000, 0), 0}, {variable(d, 0x2000, 0), 1}, {variable(d, 0x1008, 0), 0},
         {variable(d, 0x1018, 1), 0}, {variable(d, 0x2001, 0), 1}, {variable(d, 0x2100, 1), 1}},
        5, {100, 300});
    // Six variables go in and four rows come out: the string 0x1008 and the domain 0x2001 are
    // refused and take no address. List 0 starts at 100, where the 1-byte 0x6000 takes 100 and the
    // 4-byte 0x1018:01 takes 101 to 104. List 1 starts at 300, where 0x2000 takes 300 and 301, so
    // 0x2100:01 begins at 302. Device_ID is the node given, 5.
    ASSERT_EQ(plan.rows.size(), 4);
    EXPECT_EQ(cells(plan.rows[0]), QStringLiteral("0 Device_ID=5 Index=0x6000 SubIndex=0 NByte=1 Address_B1=100 "
                                                  "Mnemonic=Digital inputs"));
    EXPECT_EQ(cells(plan.rows[1]), QStringLiteral("1 Device_ID=5 Index=0x2000 SubIndex=0 NByte=2 Address_B1=300 "
                                                  "Address_B2=301 Mnemonic=Setpoint"));
    // A sub-object's mnemonic is its object's name, a slash and its own name.
    EXPECT_EQ(cells(plan.rows[2]), QStringLiteral("0 Device_ID=5 Index=0x1018 SubIndex=1 NByte=4 Address_B1=101 "
                                                  "Address_B2=102 Address_B3=103 Address_B4=104 "
                                                  "Mnemonic=Identity Object / Vendor-ID"));
    EXPECT_EQ(plan.rows[3].list, 1);
    EXPECT_EQ(plan.rows[3].cell(QStringLiteral("Address_B1")), QStringLiteral("302"));
    // No Poll_Time text is set in an SDO client row.
    EXPECT_EQ(plan.rows[3].cell(QStringLiteral("Poll_Time")), QString());
    EXPECT_EQ(plan.refused,
              QStringList({"0x1008:00 Manufacturer Device Name: a string, domain or type of no fixed size",
                           "0x2001:00 Firmware image: a string, domain or type of no fixed size"}));

    // Sizes the gateway cannot move are refused with the reason.
    devfiles::EdsVariable wide = variable(d, 0x2000, 0);
    // Type 0x001B is UNSIGNED64, as the type-name test shows. 8 bytes are refused, and so are 3,
    // because only 1, 2 or 4 bytes are moved.
    wide.dataType = 0x001B;
    wide.bytes = 8;
    EXPECT_EQ(devfiles::sdoRefusal(wide), QStringLiteral("0x2000:00 Setpoint: 8 bytes; the gateway reads and writes 1, 2 or 4"));
    wide.bytes = 3;
    EXPECT_FALSE(devfiles::sdoRefusal(wide).isEmpty());
}

TEST(EdsImport, DevicePdosBecomeTheGatewaysOppositePdos)
{
    // Node 5 resolves the COB-IDs: TPDO1's 0x180 + $NODEID gives 0x185 and RPDO1's $NODEID+0x200
    // gives 0x205. Sizes come from the mapping entries: TPDO1's 0x21000120 maps 0x20 = 32 bits, or
    // 4 bytes, and RPDO1's 0x60000008 and 0x20000010 map 8 and 16 bits, or 3 bytes.
    const QList<devfiles::DevicePdo> pdos = devfiles::devicePdos(device(), 5);
    ASSERT_EQ(pdos.size(), 2);
    // The device's TPDO1 is a receive PDO of the gateway, and the other way round.
    EXPECT_EQ(pdos[0].list, 0);
    EXPECT_EQ(pdos[0].cobId, 0x185u);
    EXPECT_EQ(pdos[0].bytes, 4);
    EXPECT_EQ(pdos[1].list, 1);
    EXPECT_EQ(pdos[1].cobId, 0x205u);
    EXPECT_EQ(pdos[1].bytes, 3);
    EXPECT_EQ(pdos[0].label(), QStringLiteral("TPDO1 (0x185, bytes: 4)"));

    // Receive and transmit PDOs address different data areas.
    const devfiles::ImportPlan plan = devfiles::pdoRows(pdos, {20, 40});
    // Receive PDOs count from 20 and transmit PDOs from 40. Dimension is the PDO's byte count, and
    // each byte gets its own address.
    ASSERT_EQ(plan.rows.size(), 2);
    EXPECT_EQ(cells(plan.rows[0]), QStringLiteral("0 COB-ID=0x185 ADD_ID=N Dimension=4 Address_B1=20 Address_B2=21 "
                                                  "Address_B3=22 Address_B4=23"));
    EXPECT_EQ(cells(plan.rows[1]), QStringLiteral("1 COB-ID=0x205 ADD_ID=N Dimension=3 Address_B1=40 Address_B2=41 "
                                                  "Address_B3=42"));
    EXPECT_TRUE(plan.refused.isEmpty());
}

// Each edit breaks only the device's TPDO1. With both start addresses at 0, the unbroken RPDO1
// keeps address 0 in list 1.
TEST(EdsImport, PdosThatCannotBeTakenAreRefusedWithTheReason)
{
    const struct
    {
        QByteArray edit, with;
        // 0x21000101 maps 1 bit, and 0x80000180 sets bit 31 of the COB-ID. An empty default leaves
        // the COB-ID unknown, and 0x1A00:00 set to 0 maps nothing. 0x21000148 maps 0x48 = 72 bits,
        // or 9 bytes, and a default of x counts as no default.
        const char *refusal;
    } cases[] = {
        {"DefaultValue=0x21000120", "DefaultValue=0x21000101", "TPDO1: mapping entry 0x1A00:01 maps 1 bits, not whole bytes"},
        {"DefaultValue=0x180 + $NODEID", "DefaultValue=0x80000180", "TPDO1: it is not valid by default (bit 31 of its COB-ID)"},
        {"DefaultValue=0x180 + $NODEID", "DefaultValue=", "TPDO1: 0x1800:01 has no default value"},
        {"AccessType=rw\nDefaultValue=1\n", "AccessType=rw\nDefaultValue=0\n", "TPDO1: it maps 0 bytes; a PDO carries 1 to 8"},
        {"DefaultValue=0x21000120", "DefaultValue=0x21000148", "TPDO1: it maps 9 bytes; a PDO carries 1 to 8"},
        {"AccessType=rw\nDefaultValue=1\n", "AccessType=rw\nDefaultValue=x\n", "TPDO1: 0x1A00:00 has no default value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        const QList<devfiles::DevicePdo> pdos = devfiles::devicePdos(device(c.edit, c.with), 5);
        ASSERT_EQ(pdos.size(), 2);
        const devfiles::ImportPlan plan = devfiles::pdoRows(pdos, {0, 0});
        EXPECT_EQ(plan.refused, QStringList{QLatin1String(c.refusal)});
        ASSERT_EQ(plan.rows.size(), 1); // the device's RPDO1 is still taken
        EXPECT_EQ(plan.rows[0].list, 1);
        EXPECT_EQ(plan.rows[0].cell(QStringLiteral("Address_B1")), QStringLiteral("0"));
    }
}

// Dummy objects fill bytes of a PDO: the gateway sends them without an
// address of their own, and refuses to receive them, as it would store them.
TEST(EdsImport, DummyEntriesOfAPdo)
{
    const devfiles::EdsDevice d =
        devfiles::readEdsFile(QStringLiteral(TESSEL_TEST_DATA "/tolerant/dummy-usage.eds"));
    const QList<devfiles::DevicePdo> pdos = devfiles::devicePdos(d, 3);
    ASSERT_EQ(pdos.size(), 2);
    // A refused PDO's label is its refusal text, which is also what pdoRows lists under refused.
    EXPECT_EQ(pdos[0].label(), QStringLiteral("TPDO1: mapping entry 0x1A00:02 maps the dummy object 0x0006: the "
                                              "gateway would store its bytes"));
    EXPECT_EQ(pdos[1].label(), QStringLiteral("RPDO1 (0x203, bytes: 4)"));
    // One flag per mapped byte: the first and the last are filler, so 2 of the 4 bytes carry data.
    EXPECT_EQ(pdos[1].filler, QList<bool>({true, false, false, true}));
    EXPECT_EQ(pdos[1].dataBytes(), 2);
    const devfiles::ImportPlan plan = devfiles::pdoRows(pdos, {10, 50});
    ASSERT_EQ(plan.rows.size(), 1);
    // Dimension 4, the length the device expects; the two data bytes take
    // 50 and 51 and the filler repeats the first of them.
    EXPECT_EQ(cells(plan.rows[0]), QStringLiteral("1 COB-ID=0x203 ADD_ID=N Dimension=4 Address_B1=50 Address_B2=50 "
                                                  "Address_B3=51 Address_B4=50"));
    EXPECT_EQ(plan.refused, QStringList{pdos[0].label()});
    // The dummy objects themselves are no SDO objects.
    EXPECT_EQ(devfiles::sdoRefusal(d.variables.at(0)), QStringLiteral("0x0002:00 INTEGER8: index below 0x1000"));
}

// Refusals and labels come from the string table given.
TEST(EdsImport, TextsComeFromTheStringTable)
{
    // Only the two texts set here are replaced. In the label, %1, %2 and %3 take the PDO's name,
    // COB-ID and byte count; in the refusal, %1 takes the object's index and name.
    StringTable strings;
    strings.setText(int(Str::EdsPdoLabel), QStringLiteral("%1 (%2, Bytes: %3)"));
    strings.setText(int(Str::EdsNoFixedSize), QStringLiteral("%1: Zeichenkette oder Typ ohne feste Gr\u00f6\u00dfe"));
    const devfiles::EdsDevice d = device();
    EXPECT_EQ(devfiles::devicePdos(d, 5, strings).at(0).label(strings), QStringLiteral("TPDO1 (0x185, Bytes: 4)"));
    EXPECT_EQ(devfiles::sdoRefusal(variable(d, 0x1008, 0), strings),
              QStringLiteral("0x1008:00 Manufacturer Device Name: Zeichenkette oder Typ ohne feste Gr\u00f6\u00dfe"));
}

} // namespace
