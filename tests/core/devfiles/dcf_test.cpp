// The DCF of one gateway: its EDS with the node's values filled in.
#include "core/devfiles/Dcf.h"

#include <gtest/gtest.h>

TEST(Dcf, NodeIdValuesAreResolvedAndTheCommissioningSectionAdded)
{
    // One EDS with CR LF line ends. It holds an upper-case and a lower-case $NODEID, an expression
    // that cannot be resolved, a plain value and three blank lines at the end.
    const QByteArray eds = "[1014]\r\nParameterName=COB-ID EMCY\r\nDefaultValue=$NODEID+0x80\r\n\r\n"
                           "[1200sub1]\r\nDefaultValue=0x600+$nodeid\r\n\r\n"
                           "[1400sub1]\r\nDefaultValue=$NODEID+nonsense\r\n\r\n"
                           "[2000]\r\nDefaultValue=0x10\r\n\r\n\r\n";
    // Node 11 gives 0x80 + 11 = 0x8B and 0x600 + 11 = 0x60B. The unresolvable value and 0x10 stay
    // as written, the trailing blank lines shrink to one, and the commissioning section follows.
    const QByteArray dcf = devfiles::dcfText(eds, QStringLiteral("pump-north"), 11, 250);
    EXPECT_EQ(dcf, QByteArray("[1014]\r\nParameterName=COB-ID EMCY\r\nDefaultValue=0x8B\r\n\r\n"
                              "[1200sub1]\r\nDefaultValue=0x60B\r\n\r\n"
                              "[1400sub1]\r\nDefaultValue=$NODEID+nonsense\r\n\r\n"
                              "[2000]\r\nDefaultValue=0x10\r\n"
                              "\r\n[DeviceComissioning]\r\nNodeID=11\r\nNodeName=pump-north\r\nBaudrate=250\r\n\r\n"));
}

TEST(Dcf, LineEndsStayAsTheEdsHasThem)
{
    // A file with LF line ends keeps LF in its own lines, where node 1 gives 0x81, while the
    // appended section is always written with CR LF.
    const QByteArray dcf = devfiles::dcfText("[1014]\nDefaultValue=$NODEID+0x80\n", QStringLiteral("n"), 1, 125);
    EXPECT_TRUE(dcf.startsWith("[1014]\nDefaultValue=0x81\n")) << dcf.constData();
    EXPECT_TRUE(dcf.endsWith("NodeID=1\r\nNodeName=n\r\nBaudrate=125\r\n\r\n"));
}
