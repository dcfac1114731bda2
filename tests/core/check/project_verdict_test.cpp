// The project's verdict: the check, then the compile, the MIB and the EDS.
#include "TestSupport.h"

#include "core/check/ProjectVerdict.h"
#include "core/lang/StringTable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace projectcheck;

namespace {

// SDO_Server_CANopen.xml with `rows` read objects, the last of index `lastIndex`.
QByteArray sdoServerRows(int rows, const char *lastIndex)
{
    // Each row but the last gets Index 0x2000 and SubIndex i % 256, so for rows = 3 and lastIndex
    // "0x7000" the indexes are 0x2000, 0x2000, 0x7000 with subindexes 1, 2, 3, and row 256 of a
    // longer table gets SubIndex 0.
    QByteArray out = "<EtherNetIP_to_SDO_CANopen><SDO_Read>";
    for (int i = 1; i <= rows; ++i)
        out += QByteArray("<row Index=\"") + (i == rows ? lastIndex : "0x2000") + "\" SubIndex=\""
               + QByteArray::number(i % 256) + "\" NByte=\"1\" Address_B1=\"0\" Mnemonic=\"\"/>";
    return out + "</SDO_Read><SDO_Write/></EtherNetIP_to_SDO_CANopen>";
}

// PDO_CANopen.xml with `rows` receive PDOs.
QByteArray receivePdos(int rows)
{
    // Row i gets COB-ID 0x201 + i in lower-case hex (row 0 is 0x201, row 30 is 0x21f) and
    // Address_B1 i, so no two rows share a COB-ID or a byte.
    QByteArray out = "<EtherNetIP_to_SDO_CANopen><Receive_PDO>";
    for (int i = 0; i < rows; ++i)
        out += "<row COB-ID=\"0x" + QByteArray::number(0x201 + i, 16)
               + "\" ADD_ID=\"N\" Dimension=\"1\" Address_B1=\"" + QByteArray::number(i) + "\" TimeOut=\"0\"/>";
    return out + "</Receive_PDO><Transmit_PDO/></EtherNetIP_to_SDO_CANopen>";
}

} // namespace

// Runs one project per case through judgeProject and checks whether it passes, how many failure
// lines it gives and how the line starts, and whether description notes appear.
TEST(ProjectVerdict, EachStageFailsTheProjectWithItsOwnLine)
{
    struct Case
    {
        const char *what;
        const char *file;
        QByteArray bytes;
        bool passes;
        const char *failure; // the start of the one failure line
        bool notes;          // the MIB or the EDS leaves rows out
    };
    // The 513-row case is one row more than the 512 rows that inspect shows as the SDO_Read
    // capacity, and the editor case puts Address_B1 at 5000 in an otherwise valid one-row table.
    const QList<Case> cases = {
        {"an empty project", nullptr, {}, true, nullptr, false},
        {"a row its editor refuses", "SDO_Server_CANopen.xml",
         sdoServerRows(1, "0x2000").replace("Address_B1=\"0\"", "Address_B1=\"5000\""), false,
         "SDO_Server_CANopen.xml: ", false},
        {"a row the compile drops", "SDO_Server_CANopen.xml", sdoServerRows(513, "0x2000"), false, "compile: ", false},
        {"a row the EDS refuses", "SDO_Server_CANopen.xml", sdoServerRows(501, "0x7000"), false,
         "description files: EDS: ", false},
        {"a description the MIB refuses", "SNMP_Trap.xml",
         "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\" Community_Name=\"public\" Type=\"Int\" Position=\"0\" Bit=\"0\" "
         "NumBits=\"8\" Description=\"countin\" IP_Address=\"10.0.0.1\" Conversion=\"None\"/></SNMP_Trap_Read>"
         "<SNMP_Trap_Write/></SNMP_Trap>",
         false, "description files: MIB: ", false},
        {"PDOs the EDS leaves out: a note", "PDO_CANopen.xml", receivePdos(31), true, nullptr, true},
    };
    const StringTable strings;
    for (const Case &c : cases) {
        // A fresh directory per case keeps one case's file out of the next, and the empty-project
        // case writes nothing into it.
        QTemporaryDir dir;
        if (c.file) {
            ASSERT_TRUE(testsupport::writeAll(dir.filePath(QLatin1String(c.file)), c.bytes));
        }
        const Verdict v = judgeProject(dir.path(), strings);
        EXPECT_EQ(v.passes(), c.passes) << c.what;
        const QStringList failures = v.failures();
        // A failing case must give exactly one line and a passing one none, and the joined lines
        // are printed when the count is wrong.
        EXPECT_EQ(failures.size(), c.failure ? 1 : 0) << c.what << ": " << failures.join(u'|').toStdString();
        // Guarded so that first() is never called on an empty list after the count expectation has
        // already failed.
        if (c.failure && !failures.isEmpty()) {
            EXPECT_TRUE(failures.first().startsWith(QLatin1String(c.failure)))
                << c.what << ": " << failures.first().toStdString();
        }
        // Notes are checked apart from passes(): the 31-PDO case must pass and still carry notes.
        EXPECT_EQ(!v.descriptionNotes.isEmpty(), c.notes) << c.what;
    }
}
