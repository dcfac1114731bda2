#include "DevFilesTestSupport.h"

#include "core/devfiles/EdsImport.h"

#include <gtest/gtest.h>

using testsupport::readAll;

namespace {

using devfiles::ImportRow;

devfiles::EdsDevice device(const QByteArray &edit = {}, const QByteArray &with = {})
{
    QByteArray text = readAll(QStringLiteral(TESSEL_TEST_DATA "/io-device.eds"));
    if (!edit.isEmpty())
        text.replace(edit, with);
    return devfiles::parseEds(text);
}

const devfiles::EdsVariable &variable(const devfiles::EdsDevice &d, quint16 index, quint8 sub)
{
    for (const devfiles::EdsVariable &v : d.variables)
        if (v.index == index && v.sub == sub)
            return v;
    static devfiles::EdsVariable none;
    ADD_FAILURE() << "no variable " << index << ":" << int(sub);
    return none;
}

QString cells(const ImportRow &row)
{
    QStringList out;
    for (const auto &[attribute, text] : row.cells)
        out << attribute + QLatin1Char('=') + text;
    return QString::number(row.list) + QLatin1Char(' ') + out.join(QLatin1Char(' '));
}

TEST(EdsImport, SdoClientRowsTakeTheSizeFromTheTypeAndConsecutiveAddresses)
{
    const devfiles::EdsDevice d = device();
    const devfiles::ImportPlan plan = devfiles::sdoClientRows(
        {{variable(d, 0x6000, 0), 0}, {variable(d, 0x2000, 0), 1}, {variable(d, 0x1008, 0), 0},
         {variable(d, 0x1018, 1), 0}, {variable(d, 0x2001, 0), 1}, {variable(d, 0x2100, 1), 1}},
        5, 100);
    ASSERT_EQ(plan.rows.size(), 4);
    EXPECT_EQ(cells(plan.rows[0]), QStringLiteral("0 Device_ID=5 Index=0x6000 SubIndex=0 NByte=1 Address_B1=100 "
                                                  "Mnemonic=Digital inputs"));
    EXPECT_EQ(cells(plan.rows[1]), QStringLiteral("1 Device_ID=5 Index=0x2000 SubIndex=0 NByte=2 Address_B1=101 "
                                                  "Address_B2=102 Mnemonic=Setpoint"));
    EXPECT_EQ(cells(plan.rows[2]), QStringLiteral("0 Device_ID=5 Index=0x1018 SubIndex=1 NByte=4 Address_B1=103 "
                                                  "Address_B2=104 Address_B3=105 Address_B4=106 Mnemonic=Vendor-ID"));
    EXPECT_EQ(plan.rows[3].cell(QStringLiteral("Address_B1")), QStringLiteral("107"));
    EXPECT_EQ(plan.rows[3].cell(QStringLiteral("Poll_Time")), QString());
    EXPECT_EQ(plan.refused,
              QStringList({"0x1008:00 Manufacturer Device Name: a string, domain or type of no fixed size",
                           "0x2001:00 Firmware image: a string, domain or type of no fixed size"}));

    // Sizes the gateway cannot move are refused with the reason.
    devfiles::EdsVariable wide = variable(d, 0x2000, 0);
    wide.dataType = 0x001B;
    wide.bytes = 8;
    EXPECT_EQ(devfiles::sdoRefusal(wide), QStringLiteral("0x2000:00 Setpoint: 8 bytes; the gateway reads and writes 1, 2 or 4"));
    wide.bytes = 3;
    EXPECT_FALSE(devfiles::sdoRefusal(wide).isEmpty());
}

TEST(EdsImport, DevicePdosBecomeTheGatewaysOppositePdos)
{
    const QList<devfiles::DevicePdo> pdos = devfiles::devicePdos(device(), 5);
    ASSERT_EQ(pdos.size(), 2);
    // The device's TPDO1 is a receive PDO of the gateway, and the other way round.
    EXPECT_EQ(pdos[0].list, 0);
    EXPECT_EQ(pdos[0].cobId, 0x185u);
    EXPECT_EQ(pdos[0].bytes, 4);
    EXPECT_EQ(pdos[1].list, 1);
    EXPECT_EQ(pdos[1].cobId, 0x205u);
    EXPECT_EQ(pdos[1].bytes, 3);
    EXPECT_EQ(pdos[0].label(), QStringLiteral("TPDO1 (0x185, 4 bytes)"));

    const devfiles::ImportPlan plan = devfiles::pdoRows(pdos, 20);
    ASSERT_EQ(plan.rows.size(), 2);
    EXPECT_EQ(cells(plan.rows[0]), QStringLiteral("0 COB-ID=0x185 ADD_ID=N Dimension=4 Address_B1=20 Address_B2=21 "
                                                  "Address_B3=22 Address_B4=23"));
    EXPECT_EQ(cells(plan.rows[1]), QStringLiteral("1 COB-ID=0x205 ADD_ID=N Dimension=3 Address_B1=24 Address_B2=25 "
                                                  "Address_B3=26"));
    EXPECT_TRUE(plan.refused.isEmpty());
}

TEST(EdsImport, PdosThatCannotBeTakenAreRefusedWithTheReason)
{
    const struct
    {
        QByteArray edit, with;
        const char *refusal;
    } cases[] = {
        {"DefaultValue=0x21000120", "DefaultValue=0x21000101", "TPDO1: mapping entry 0x1A00:01 maps 1 bits, not whole bytes"},
        {"DefaultValue=0x180 + $NODEID", "DefaultValue=0x80000180", "TPDO1: it is not valid by default (bit 31 of its COB-ID)"},
        {"DefaultValue=0x180 + $NODEID", "DefaultValue=", "TPDO1: its COB-ID has no default value"},
        {"AccessType=rw\nDefaultValue=1\n", "AccessType=rw\nDefaultValue=0\n", "TPDO1: it maps no data"},
        {"DefaultValue=0x21000120", "DefaultValue=0x21000148", "TPDO1: it maps 9 bytes, more than 8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        const QList<devfiles::DevicePdo> pdos = devfiles::devicePdos(device(c.edit, c.with), 5);
        ASSERT_EQ(pdos.size(), 2);
        const devfiles::ImportPlan plan = devfiles::pdoRows(pdos, 0);
        EXPECT_EQ(plan.refused, QStringList{QLatin1String(c.refusal)});
        ASSERT_EQ(plan.rows.size(), 1); // the device's RPDO1 is still taken
        EXPECT_EQ(plan.rows[0].list, 1);
        EXPECT_EQ(plan.rows[0].cell(QStringLiteral("Address_B1")), QStringLiteral("0"));
    }
}

} // namespace
