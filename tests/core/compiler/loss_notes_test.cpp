// What a project made from bank images could not take back: the command
// line names files and elements, New Configuration says it in the windows'
// words and language.
#include "core/compiler/LossNotes.h"
#include "core/lang/StringTable.h"

#include <gtest/gtest.h>

namespace {

using compiler::LossNote;
using K = LossNote::Kind;

// Only kind is set; every other field keeps its default, so each kind must still yield text with
// no rows, value or names.
LossNote note(K kind)
{
    LossNote n;
    n.kind = kind;
    return n;
}

// One note per kind, in the listed order, so a note's index is its place in that list: 4 is
// PortKept, 6 SyncRows, 8 CutTexts and 10 BeyondEditor. The tests index the returned texts the
// same way.
QList<LossNote> everyKind()
{
    QList<LossNote> notes;
    for (K kind : {K::Mnemonics, K::Numbers, K::AgentSettings, K::GatewayOff, K::PortKept, K::RestartRows, K::SyncRows,
                   K::DisabledSnmpRows, K::CutTexts, K::Substituted, K::BeyondEditor})
        notes.append(note(kind));
    notes[4].value = 2000;
    // Consecutive rows join into a run, so {1, 2, 3, 6} reads "1-3, 6" in both the window text and
    // the command line.
    notes[6].rows = {1, 2, 3, 6};
    // CutTexts names read rows through rows and write rows through writeRows. Each is printed as
    // its own list, even a single row ("rows 2").
    notes[8].rows = {1, 3};
    notes[8].writeRows = {2};
    // BeyondEditor uses value as the rows the file holds (40) and limit as the rows the window
    // shows (32).
    notes[10].file = QStringLiteral("NodeGuard.xml");
    notes[10].element = QStringLiteral("Node_Guarding");
    notes[10].value = 40;
    notes[10].limit = 32;
    return notes;
}

// The windows' words: no file, element or attribute name is left.
TEST(LossNotes, TheWindowsWordsNameNoFileOrElement)
{
    const StringTable english;
    const QStringList texts = compiler::windowTexts(everyKind(), english);
    // Asserted first so that the indexed checks below never read past the list; there is one text
    // per note, in order.
    ASSERT_EQ(texts.size(), 11);
    for (const QString &t : texts) {
        // "\"N\"" is how the command line writes an unticked box; the window text says "unticked"
        // instead.
        for (const char *name : {".xml", "PROFINET", "Transmit_PDO", "SNMP_Trap", "Send_Time", "On_Change",
                                 "CANopen_", "\"N\""})
            EXPECT_FALSE(t.contains(QLatin1String(name))) << t.toStdString();
        EXPECT_FALSE(t.trimmed().isEmpty());
    }
    EXPECT_EQ(texts[6], QStringLiteral("Set PDO Access, Transmit PDO rows 1-3, 6: these rows are sent on SYNC; their "
                                       "Send Time and On Change are not in the bank images and come back as 0 and "
                                       "unticked."));
    EXPECT_EQ(texts[8], QStringLiteral("Set SNMP Trap Access, SNMP Read rows 1, 3; SNMP Write rows 2: community names "
                                       "and descriptions keep only their first 16 characters; these rows fill the "
                                       "field and may have been longer."));
    EXPECT_EQ(texts[10], QStringLiteral("Node Guarding Access: the bank images hold 40 rows; the window shows the first "
                                        "32 (Update Device compiles them all)."));
    EXPECT_TRUE(texts[4].contains(QLatin1String("(2000)")));
    EXPECT_TRUE(texts[2].startsWith(QLatin1String("Set Communication: ")));
}

// The command line keeps its lines as they were.
TEST(LossNotes, TheCommandLineNamesTheFiles)
{
    // No StringTable is passed here: the command line's English is fixed and keeps file and
    // element names.
    const QStringList lines = compiler::englishTexts(everyKind());
    EXPECT_EQ(lines[6], QStringLiteral("PDO_CANopen.xml: Transmit_PDO rows 1-3, 6 are sent on SYNC; their Send_Time and "
                                       "On_Change are not in the images and come back as 0 and \"N\""));
    EXPECT_EQ(lines[8], QStringLiteral("SNMP_Trap.xml: community names and descriptions keep only their first 16 "
                                       "characters; SNMP_Trap_Read rows 1, 3, SNMP_Trap_Write rows 2 fill a field and "
                                       "may have been longer"));
    EXPECT_EQ(lines[10], QStringLiteral("NodeGuard.xml: Node_Guarding has 40 rows; its editor shows the first 32 (the "
                                        "compiler reads all)"));
}

// More than ten runs of rows: the rest is counted, in the window's language.
TEST(LossNotes, ManyRowsAreCountedInTheLanguage)
{
    // The odd rows 1 to 29 never touch, so each is its own run: fifteen runs. The first ten end at
    // 19 and the remaining five are counted.
    LossNote sync = note(K::SyncRows);
    for (int r = 1; r <= 30; r += 2)
        sync.rows.append(r); // fifteen runs
    StringTable german;
    // Replaces one entry of the table with a German pattern; %1 takes the last run shown and %2
    // the count left over.
    german.applyLanguageText(QStringLiteral("STR1902 = %1 und %2 weitere\r\n"));
    EXPECT_TRUE(compiler::windowText(sync, german).contains(QLatin1String("19 und 5 weitere")))
        << compiler::windowText(sync, german).toStdString();
    // englishText takes no table, so the same note is still counted in English.
    EXPECT_TRUE(compiler::englishText(sync).contains(QLatin1String("19 and 5 more")));
}

} // namespace
