/*
 * Tests the communication-parameters dialog (TFParGen) by running it modally against a temporary
 * project folder, driving its widgets by object name and checking the ParGen.xml it writes. The
 * fixture builds a Workspace whose ParGen path lies in a fresh temporary folder, a
 * ScriptedPrompter that records each message and gives the scripted answer to each question, and
 * the dialog, which asks for the file path through a lambda. Each test calls runModal with a
 * callback that acts on the open dialog and ends it through OK, Cancel, the close box or done().
 * The checks after runModal read the result and the written file through params::load or raw
 * bytes.
 */
#include "UiTestSupport.h"
#include "core/project/Workspace.h"
#include "core/base/Prompter.h"
#include "core/params/CommParams.h"
#include "ui/params/ParGenDialog.h"
#include "ui/widgets/LengthCounter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using params::CommParams;
using testsupport::runModal;

namespace {

// Each test gets a new fixture, so every test starts with an empty folder and no ParGen.xml unless
// it calls writeFile first.
class ParGenDialogTest : public ::testing::Test
{
protected:
    ParGenDialogTest()
    {
        ws.projectFolder = dir.path();
        ws.files.parGen = dir.filePath(QStringLiteral("ParGen.xml"));
        // A screen tall enough for every layout: the geometry the tests
        // below check is the natural one, without scrolling.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The fixture's fit area keeps the real screen's top left corner.
        // TallLayoutScrollsAndKeepsButtonsAndWindowOnTheScreen replaces it with its own areas.
        dialog.setFitArea(QRect(screen.topLeft(), QSize(1920, 2400)));
    }

    // Looks a child up by object name and type. A missing widget is recorded as a non-fatal
    // failure that names it, and null is returned.
    template<typename T>
    T *w(const char *name)
    {
        T *found = dialog.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Widget names are a prefix plus the element name: edit("SNMP_Port") looks for "E_SNMP_Port".
    QLineEdit *edit(const char *element) { return w<QLineEdit>(QByteArray("E_").append(element).constData()); }
    QComboBox *list(const char *element) { return w<QComboBox>(QByteArray("CB_").append(element).constData()); }
    // list() and check() share the "CB_" prefix. findChild also filters by type, so the requested
    // class decides which widget matches.
    QCheckBox *check(const char *element) { return w<QCheckBox>(QByteArray("CB_").append(element).constData()); }
    QLabel *label(const char *element) { return w<QLabel>(QByteArray("L_").append(element).constData()); }
    void clickOk() { w<QPushButton>("Btn_OK")->click(); }
    void clickCancel() { w<QPushButton>("Btn_Cancel")->click(); }
    // selectAll first, so the keys replace the whole text. keyClicks sends one key at a time, so
    // validators, lower-casing and length limits act on each key, which setText would bypass.
    void typeInto(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    QByteArray file() const { return testsupport::readAll(ws.files.parGen); }
    // Parses the saved file. file() compares raw bytes instead.
    CommParams saved() const { return params::load(ws.files.parGen); }
    // ASSERT_TRUE in a void helper returns only from the helper. The test itself goes on after a
    // failed save.
    void writeFile(const CommParams &p) { ASSERT_TRUE(params::save(ws.files.parGen, p)); }

    QTemporaryDir dir;
    Workspace ws;
    ScriptedPrompter prompter;
    // The dialog member is built before the constructor body sets ws.files.parGen. The lambda
    // reads the path each time it is called, so it sees the value set in the body.
    TFParGen dialog{[this] { return ws.files.parGen; }, ws.strings, prompter, nullptr};
};

// No ParGen.xml exists here, so the dialog shows its defaults, and OK writes them unchanged.
TEST_F(ParGenDialogTest, NewProjectShowsTheDefaultsAndOkWritesTheDefaultsFile)
{
    const int result = runModal(&dialog, [&](QDialog *) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Communication"));
        const char *octets[] = {"PROFINET_IP1", "PROFINET_IP2", "PROFINET_IP3", "PROFINET_IP4", "PROFINET_SM1", "PROFINET_SM2",
                                "PROFINET_SM3", "PROFINET_SM4", "PROFINET_GAT1", "PROFINET_GAT2", "PROFINET_GAT3", "PROFINET_GAT4"};
        const char *expected[] = {"192", "168", "0", "5", "255", "255", "255", "0", "192", "168", "0", "1"};
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(edit(octets[i])->text(), QLatin1String(expected[i])) << octets[i];
        EXPECT_FALSE(check("PROFINET_EN_GAT")->isChecked());
        EXPECT_EQ(edit("PROFINET_NAME_STA")->text(), QStringLiteral("devicename1"));
        EXPECT_EQ(list("SNMP_Version")->currentText(), QStringLiteral("3"));
        EXPECT_EQ(list("SNMP_VER3_SECURITY_LEVEL")->currentText(), QStringLiteral("NoAuth NoPriv"));
        EXPECT_EQ(edit("SNMP_Port")->text(), QStringLiteral("161"));
        EXPECT_EQ(edit("SNMP_Port_Trap")->text(), QStringLiteral("162"));
        EXPECT_EQ(edit("CANopen_IDDev")->text(), QStringLiteral("1"));
        EXPECT_EQ(list("CANopen_BAUDRATE")->currentText(), QStringLiteral("250K"));
        EXPECT_EQ(edit("CANopen_SDO_TimeOut")->text(), QStringLiteral("10000"));
        EXPECT_FALSE(check("CANopen_Sync_Enable")->isChecked());
        EXPECT_EQ(edit("CANopen_Sync_Time")->text(), QStringLiteral("1000"));
        EXPECT_EQ(edit("CANopen_HeartBeat_Time")->text(), QStringLiteral("1000"));
        EXPECT_FALSE(check("CANopen_Triggered_SDO_Enable")->isChecked());
        EXPECT_EQ(edit("CANopen_Triggered_SDO_Address_Input")->text(), QStringLiteral("0"));
        EXPECT_EQ(edit("CANopen_Triggered_SDO_Address_Output")->text(), QStringLiteral("0"));
        // 415 is the port row's top with the two version-3 rows that NoAuth NoPriv shows (see the
        // layout cases).
        EXPECT_EQ(label("SNMP_Port")->y(), 415);
        // Loading the defaults is not a change, so Cancel would not ask.
        EXPECT_FALSE(dialog.isChanged());
        clickOk();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(prompter.messages().isEmpty());
    // Byte-for-byte equality with the reference file also fixes element order and formatting.
    EXPECT_EQ(file(), testsupport::readAll(QStringLiteral(TESSEL_TEST_DATA "/defaults.xml")));
}

// Where the rows, the groups and the buttons go for each SNMP choice.
struct LayoutCase
{
    const char *what;
    // 0, 1 and 2 select versions 1, 2 and 3. The default text "3" is index 2.
    int version; // list index
    int level;
    int privacyMode;
    bool hex;
    // 347 plus 34 for each shown version-3 row: 347 with none, 415 with two, 483 with four, 551
    // with six.
    int portTop; // label top of the port row in the SNMP group
    QList<const char *> shownRows;
    QList<const char *> hiddenRows;
};

TEST_F(ParGenDialogTest, RowsGroupsAndButtonsFollowVersionLevelAndPrivacyMode)
{
    const QList<const char *> allRows = {"SNMP_VER3_USER", "SNMP_VER3_SECURITY_LEVEL", "SNMP_VER3_AUTHORITY",
                                         "SNMP_VER3_AUTHORITY_MODE", "SNMP_VER3_PRIVACY", "SNMP_VER3_PRIVACY_MODE"};
    const LayoutCase cases[] = {
        {"version 1", 0, 2, 1, true, 347, {}, allRows},
        {"version 2", 1, 1, 0, false, 347, {}, allRows},
        {"version 3, NoAuth NoPriv", 2, 0, 1, true, 415, {"SNMP_VER3_USER", "SNMP_VER3_SECURITY_LEVEL"}, allRows.mid(2)},
        {"version 3, Auth NoPriv", 2, 1, 1, true, 483, allRows.mid(0, 4), allRows.mid(4)},
        {"version 3, Auth Priv, DES", 2, 2, 0, true, 551, allRows, {}},
        {"version 3, Auth Priv, AES", 2, 2, 1, false, 551, allRows, {}},
        {"version 3, Auth Priv, AES, hex", 2, 2, 1, true, 551, allRows, {}},
    };
    // All cases run in one modal session, one after another, so each case starts from the previous
    // case's widget state. Privacy mode, Hex and level are set before the version, so the final
    // layout follows the version change.
    runModal(&dialog, [&](QDialog *) {
        for (const LayoutCase &c : cases) {
            list("SNMP_VER3_PRIVACY_MODE")->setCurrentIndex(c.privacyMode);
            check("SNMP_VER3_PRIVACY_HEX")->setChecked(c.hex);
            list("SNMP_VER3_SECURITY_LEVEL")->setCurrentIndex(c.level);
            list("SNMP_Version")->setCurrentIndex(c.version);

            const int p = c.portTop;
            EXPECT_EQ(label("SNMP_Port")->y(), p) << c.what;
            // The edit sits 3 px above its label's top and is 90 px wide. The trap row follows 34
            // px below.
            EXPECT_EQ(edit("SNMP_Port")->geometry(), QRect(184, p - 3, 90, 21)) << c.what;
            EXPECT_EQ(label("SNMP_Port_Trap")->y(), p + 34) << c.what;
            EXPECT_EQ(edit("SNMP_Port_Trap")->y(), p + 31) << c.what;
            // Shown version-3 rows start at 347 and are 34 px apart, in the order of allRows.
            int top = 347;
            for (const char *row : c.shownRows) {
                EXPECT_FALSE(label(row)->isHidden()) << c.what << " " << row;
                EXPECT_EQ(label(row)->y(), top) << c.what << " " << row;
                top += 34;
            }
            for (const char *row : c.hiddenRows)
                EXPECT_TRUE(label(row)->isHidden()) << c.what << " " << row;

            const QGroupBox *snmp = w<QGroupBox>("GB_PROFINET");
            const QGroupBox *canopen = w<QGroupBox>("GB_CANopen");
            // The group's height is p + 67 and the CANopen group starts 6 px below it. For p = 415
            // that is height 482, CANopen top 558 and CANopen bottom 988.
            EXPECT_EQ(snmp->geometry(), QRect(8, 70, 296, p + 67)) << c.what;
            EXPECT_EQ(canopen->geometry(), QRect(8, 70 + p + 67 + 6, 296, 431)) << c.what;
            // bottom is one past the CANopen group's last pixel: 989 for p = 415, so the buttons
            // sit at 1002 and the dialog is 1043 high (13 + 28 + 13 below bottom). With p = 347
            // the dialog is 975 high, with p = 551 it is 1179.
            const int bottom = canopen->geometry().bottom() + 1;
            EXPECT_EQ(w<QPushButton>("Btn_OK")->geometry(), QRect(68, bottom + 13, 112, 28)) << c.what;
            EXPECT_EQ(w<QPushButton>("Btn_Cancel")->geometry(), QRect(192, bottom + 13, 112, 28)) << c.what;
            EXPECT_EQ(dialog.size(), QSize(312, bottom + 54)) << c.what;

            // The Hex box only with privacy in AES; it moves the privacy field.
            const bool aesPrivacy = c.version == 2 && c.level == 2 && c.privacyMode == 1;
            QCheckBox *hex = check("SNMP_VER3_PRIVACY_HEX");
            EXPECT_EQ(!hex->isHidden(), aesPrivacy) << c.what;
            if (aesPrivacy) {
                // In AES the Hex box takes the privacy row's left side. The privacy edit starts 28
                // px further right and is 28 px narrower than without it (110/164 against 82/192).
                EXPECT_EQ(hex->pos(), QPoint(64, 482)) << c.what;
                EXPECT_EQ(edit("SNMP_VER3_PRIVACY")->geometry(), QRect(110, 480, 164, 21)) << c.what;
            } else if (c.level == 2 && c.version == 2) {
                EXPECT_EQ(edit("SNMP_VER3_PRIVACY")->geometry(), QRect(82, 480, 192, 21)) << c.what;
            }
        }
        // Changing only the widgets counts as a change.
        EXPECT_TRUE(dialog.isChanged());
        // done() ends the session without the question Cancel asks after a change.
        dialog.done(QDialog::Rejected);
    });
}

// In hex form the privacy pass phrase holds 32 characters, otherwise 16.
TEST_F(ParGenDialogTest, HexFormDoublesThePrivacyLimitAndAShorterLimitKeepsTheText)
{
    runModal(&dialog, [&](QDialog *) {
        typeInto(edit("SNMP_VER3_AUTHORITY"), QStringLiteral("authpass"));
        list("SNMP_VER3_SECURITY_LEVEL")->setCurrentIndex(2);
        list("SNMP_VER3_PRIVACY_MODE")->setCurrentIndex(1);
        check("SNMP_VER3_PRIVACY_HEX")->setChecked(true);
        QLineEdit *privacy = edit("SNMP_VER3_PRIVACY");
        // 40 characters are typed and the first 32 are kept.
        typeInto(privacy, QString(40, u'a'));
        EXPECT_EQ(privacy->text(), QString(32, u'a'));

        // Turning Hex off lowers the limit to 16 but keeps the 32 characters. A further key is
        // refused, and nothing is cut.
        check("SNMP_VER3_PRIVACY_HEX")->setChecked(false);
        QTest::keyClicks(privacy, QStringLiteral("b"));
        EXPECT_EQ(privacy->text(), QString(32, u'a')); // no room, nothing cut
        // OK checks the length, reports the error and leaves the dialog open.
        clickOk();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(prompter.lastText(), QStringLiteral("Error SNMP!! Privacy Password must have at max 16 characters"));

        // 20 characters typed over the selection, 16 kept. This time OK saves.
        typeInto(privacy, QString(20, u'c'));
        EXPECT_EQ(privacy->text(), QString(16, u'c'));
        clickOk();
    });
    EXPECT_EQ(saved().privacyPassPhrase, QString(16, u'c'));
}

// The files fix the length of the text fields: each shows how many
// characters it holds of how many, and a text typed or pasted beyond the
// limit is cut with a word (red counter, the field's tooltip), never
// silently.
TEST_F(ParGenDialogTest, TextFieldsShowTheirLimitAndSayWhatWasCut)
{
    runModal(&dialog, [&](QDialog *) {
        struct FieldCase
        {
            const char *element;
            int limit;
        };
        // Limits per field: the station name 15, contact and location 16, the version-3 user 19.
        const FieldCase fields[] = {{"PROFINET_NAME_STA", 15}, {"SNMP_Contact", 16}, {"SNMP_Location", 16},
                                    {"SNMP_VER3_USER", 19}};
        for (const FieldCase &f : fields) {
            SCOPED_TRACE(f.element);
            QLineEdit *e = edit(f.element);
            auto *counter = e->findChild<LengthCounter *>();
            ASSERT_NE(counter, nullptr);
            EXPECT_TRUE(counter->isVisibleTo(&dialog));
            // The counter child shows "current/limit", here for whatever text the defaults put in
            // the field.
            EXPECT_EQ(counter->text(), QStringLiteral("%1/%2").arg(e->text().size()).arg(f.limit));
            EXPECT_EQ(e->toolTip(), ws.str(Str::LengthLimitHint).arg(f.limit));
        }

        // Typed: "Halle Sud, Raum 4" is 17 characters, one too many.
        QLineEdit *location = edit("SNMP_Location");
        auto *counter = location->findChild<LengthCounter *>();
        // 17 characters typed into a 16-character field. The last key is cut, and the cut is
        // counted as 1.
        typeInto(location, QStringLiteral("Halle Sud, Raum 4"));
        // Pending events run before the counter and the tooltip are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(location->text(), QStringLiteral("Halle Sud, Raum "));
        EXPECT_EQ(counter->text(), QStringLiteral("16/16"));
        EXPECT_EQ(counter->lastCut(), 1);
        EXPECT_EQ(location->toolTip(), ws.str(Str::LengthCut).arg(16).arg(1));
        // A counter that just cut text carries the red colour in its style sheet.
        EXPECT_TRUE(counter->styleSheet().contains(QLatin1String("#c00000")));

        // Pasted into a full field: nothing of it is taken, and that is said.
        location->setCursorPosition(location->text().size());
        // insert() at the end of a full field: all 8 characters are refused and counted as cut.
        location->insert(QStringLiteral("4, Tor 2"));
        QCoreApplication::processEvents();
        EXPECT_EQ(location->text(), QStringLiteral("Halle Sud, Raum "));
        EXPECT_EQ(counter->lastCut(), 8);
        EXPECT_EQ(location->toolTip(), ws.str(Str::LengthCut).arg(16).arg(8));

        // The next edit that fits clears the note.
        QTest::keyClick(location, Qt::Key_Backspace);
        EXPECT_EQ(counter->text(), QStringLiteral("15/16"));
        // A pasted text beyond the room: the rest is taken, the cut is said.
        location->selectAll();
        // The replacing paste has 17 characters, "ü" counting as one. The first 16 are taken.
        location->insert(QStringLiteral("Halle Süd, Raum 4"));
        QCoreApplication::processEvents();
        EXPECT_EQ(location->text(), QStringLiteral("Halle Süd, Raum "));
        EXPECT_EQ(counter->lastCut(), 1);
        // An edit that fits sets the cut back to 0, restores the limit tooltip and drops the red
        // colour.
        QTest::keyClick(location, Qt::Key_Backspace);
        EXPECT_EQ(counter->lastCut(), 0);
        EXPECT_EQ(location->toolTip(), ws.str(Str::LengthLimitHint).arg(16));
        EXPECT_FALSE(counter->styleSheet().contains(QLatin1String("#c00000")));

        // The pass phrase's limit follows its form (hex: twice as long).
        list("SNMP_VER3_SECURITY_LEVEL")->setCurrentIndex(2);
        list("SNMP_VER3_PRIVACY_MODE")->setCurrentIndex(1);
        check("SNMP_VER3_PRIVACY_HEX")->setChecked(true);
        QLineEdit *privacy = edit("SNMP_VER3_PRIVACY");
        EXPECT_EQ(privacy->findChild<LengthCounter *>()->text(), QStringLiteral("%1/32").arg(privacy->text().size()));
        // Cancel asks after the changes above. True answers that question, so the dialog closes
        // without saving.
        prompter.answer(true); // leave without saving
        clickCancel();
    });
}

// Values of rows that version 1 hides stay in the dialog and are written unchanged. Only
// snmpVersion differs from what was loaded.
TEST_F(ParGenDialogTest, HiddenSnmpValuesAreStillSaved)
{
    CommParams p;
    p.user = QStringLiteral("operator");
    p.securityLevel = params::SecurityLevel::AuthPriv;
    // The leading and trailing spaces must survive the round trip: saved() is compared with p
    // field by field.
    p.authPassPhrase = QStringLiteral(" pass phrase ");
    p.privacyMode = params::PrivacyMode::AES;
    p.privacyPassPhrase = QStringLiteral("secret");
    writeFile(p);
    runModal(&dialog, [&](QDialog *) {
        list("SNMP_Version")->setCurrentIndex(0);
        // 347 confirms that version 1 shows none of the version-3 rows.
        EXPECT_EQ(label("SNMP_Port")->y(), 347);
        clickOk();
    });
    p.snmpVersion = 1;
    EXPECT_EQ(saved(), p);
}

TEST_F(ParGenDialogTest, CollapsedGroupsAreCheckedAndSavedAndStayCollapsed)
{
    runModal(&dialog, [&](QDialog *) {
        // 300 is out of range for an octet. The error only comes at OK.
        typeInto(edit("PROFINET_IP4"), QStringLiteral("300"));
        typeInto(edit("CANopen_IDDev"), QStringLiteral("12"));
        w<QToolButton>("Btn_GB_PROFINET_Collapse")->click();
        w<QToolButton>("Btn_GB_CANopen_Collapse")->click();
        // A collapsed group is 26 px high. CANopen then starts at 70 + 26 + 6 = 102.
        EXPECT_EQ(w<QGroupBox>("GB_PROFINET")->geometry(), QRect(8, 70, 296, 26));
        EXPECT_EQ(w<QGroupBox>("GB_CANopen")->geometry(), QRect(8, 102, 296, 26));
        // 128 is one past the collapsed CANopen group's bottom (102 + 26). The same 54 px as
        // expanded hold the buttons.
        EXPECT_EQ(dialog.height(), 128 + 54);
        EXPECT_FALSE(label("IP")->isVisible());
        EXPECT_FALSE(edit("CANopen_IDDev")->isVisible());
        // The expand button's name is "Btn_GB_PROFINET_Expande", as the dialog names it.
        EXPECT_TRUE(w<QToolButton>("Btn_GB_PROFINET_Expande")->isVisible());
        EXPECT_FALSE(w<QToolButton>("Btn_GB_PROFINET_Collapse")->isVisible());

        // OK checks the values of hidden widgets too, so the collapsed octet still blocks saving.
        clickOk(); // the hidden octet is still checked
        EXPECT_EQ(prompter.lastText(), QStringLiteral("Error SNMP!! IP Address 4 must be between 0 and 255"));
        EXPECT_TRUE(dialog.isVisible());
        // setText replaces the value directly, without focus or selection.
        edit("PROFINET_IP4")->setText(QStringLiteral("7"));
        clickOk();
    });
    EXPECT_EQ(saved().ip[3], QStringLiteral("7"));
    EXPECT_EQ(saved().deviceId, QStringLiteral("12"));

    // The same dialog object is run again, so the collapsed state seen here is the one left by the
    // first session.
    runModal(&dialog, [&](QDialog *) {
        EXPECT_FALSE(dialog.snmpExpanded());
        EXPECT_EQ(w<QGroupBox>("GB_PROFINET")->height(), 26);
        w<QToolButton>("Btn_GB_PROFINET_Expande")->click();
        EXPECT_TRUE(label("IP")->isVisible());
        // The group's height is back to 415 + 67 = 482, and CANopen is back at 70 + 482 + 6.
        EXPECT_EQ(w<QGroupBox>("GB_PROFINET")->height(), 415 + 67);
        EXPECT_EQ(w<QGroupBox>("GB_CANopen")->y(), 70 + 482 + 6);
        EXPECT_FALSE(dialog.isChanged()); // collapsing changes no value
        clickCancel();
    });
}

TEST_F(ParGenDialogTest, CancelAsksOnlyAfterAChangeAndNoKeepsTheDialogOpen)
{
    // With no change, Cancel closes at once and asks nothing.
    EXPECT_EQ(runModal(&dialog, [&](QDialog *) { clickCancel(); }), QDialog::Rejected);
    EXPECT_TRUE(prompter.messages().isEmpty());

    const int result = runModal(&dialog, [&](QDialog *) {
        QLineEdit *name = edit("PROFINET_NAME_STA");
        typeInto(name, QStringLiteral("x"));
        // Typing a change and then typing back the original text still counts as a change.
        typeInto(name, QStringLiteral("devicename1")); // changed back: still a change
        // False keeps the dialog open and every typed value in place. The second Cancel, answered
        // true, closes it.
        prompter.answer(false);
        clickCancel();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("Do you want to exit without saving changes?"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(name->text(), QStringLiteral("devicename1"));
        prompter.answer(true);
        clickCancel();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // The two messages are the two questions. No file is written.
    EXPECT_EQ(prompter.messages().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(ws.files.parGen));
}

// The close box ends the dialog as Rejected without asking, even after an edit.
TEST_F(ParGenDialogTest, CloseBoxLeavesWithoutAQuestionAndWritesNothing)
{
    const int result = runModal(&dialog, [&](QDialog *) {
        typeInto(edit("CANopen_IDDev"), QStringLiteral("5"));
        dialog.close();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ws.files.parGen));
}

TEST_F(ParGenDialogTest, FullStopMovesThroughTheOctetsAndNeverEntersAField)
{
    runModal(&dialog, [&](QDialog *) {
        QLineEdit *ip4 = edit("PROFINET_IP4");
        ip4->setFocus();
        // A full stop in an octet moves focus to the next octet and adds nothing: IP4 goes to SM1,
        // SM4 goes to GAT1.
        QTest::keyClick(ip4, Qt::Key_Period, Qt::NoModifier);
        EXPECT_EQ(ip4->text(), QStringLiteral("5"));
        EXPECT_EQ(dialog.focusWidget(), edit("PROFINET_SM1"));

        QLineEdit *sm4 = edit("PROFINET_SM4");
        sm4->setFocus();
        QTest::keyClick(sm4, Qt::Key_Period, Qt::NoModifier);
        EXPECT_EQ(dialog.focusWidget(), edit("PROFINET_GAT1"));

        // A full stop in the last gateway octet and in both triggered-SDO addresses is refused,
        // and focus stays in the field.
        for (const char *name : {"PROFINET_GAT4", "CANopen_Triggered_SDO_Address_Input", "CANopen_Triggered_SDO_Address_Output"}) {
            QLineEdit *e = edit(name);
            e->setFocus();
            const QString before = e->text();
            QTest::keyClick(e, Qt::Key_Period, Qt::NoModifier);
            EXPECT_EQ(e->text(), before) << name;
            EXPECT_EQ(dialog.focusWidget(), e) << name;
        }
        QLineEdit *delay = edit("CANopen_Delay"); // other fields take a full stop
        typeInto(delay, QStringLiteral("1.5"));
        EXPECT_EQ(delay->text(), QStringLiteral("1.5"));
        dialog.done(QDialog::Rejected);
    });
}

// Loaded text is shown as it is, but typed text is filtered: letters turn to lower case in the
// station name, and only digits reach the port fields.
TEST_F(ParGenDialogTest, PortsTakeDigitsAndStationNameTurnsTypedLettersToLowerCase)
{
    CommParams p;
    p.stationName = QStringLiteral("BigName");
    p.snmpPort = QStringLiteral("16x");
    writeFile(p);
    runModal(&dialog, [&](QDialog *) {
        QLineEdit *name = edit("PROFINET_NAME_STA");
        EXPECT_EQ(name->text(), QStringLiteral("BigName")); // loaded text is shown as it is
        name->setFocus();
        name->end(false);
        QTest::keyClicks(name, QStringLiteral("XY"));
        EXPECT_EQ(name->text(), QStringLiteral("BigNamexy"));
        // 17 letters typed: lower-cased, and cut at the name's limit of 15.
        typeInto(name, QStringLiteral("ABCDEFGHIJKLMNOPQ"));
        EXPECT_EQ(name->text(), QStringLiteral("abcdefghijklmno"));

        QLineEdit *port = edit("SNMP_Port");
        EXPECT_EQ(port->text(), QStringLiteral("16x"));
        // Only the digits of "1a6-1 " are kept, giving 161.
        typeInto(port, QStringLiteral("1a6-1 "));
        EXPECT_EQ(port->text(), QStringLiteral("161"));
        QLineEdit *trap = edit("SNMP_Port_Trap");
        trap->setFocus();
        trap->end(false);
        // Typed at the end of "162": the "x" is dropped, so the text becomes 1622. OK accepts it
        // and it is saved.
        QTest::keyClicks(trap, QStringLiteral("x2"));
        EXPECT_EQ(trap->text(), QStringLiteral("1622"));
        clickOk();
    });
    EXPECT_EQ(saved().stationName, QStringLiteral("abcdefghijklmno"));
    EXPECT_EQ(saved().trapPort, QStringLiteral("1622"));
}

TEST_F(ParGenDialogTest, FailedCheckShowsItsMessageAndKeepsEverything)
{
    runModal(&dialog, [&](QDialog *) {
        check("CANopen_Triggered_SDO_Enable")->setChecked(true);
        // 1435 is one above the limit in the message.
        typeInto(edit("CANopen_Triggered_SDO_Address_Output"), QStringLiteral("1435"));
        clickOk();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(prompter.lastText(), QStringLiteral("Error CANopen!! Triggered SDO Address Output must be between 0 and 1434"));
        // The refused value stays in the field, and no file is written.
        EXPECT_EQ(edit("CANopen_Triggered_SDO_Address_Output")->text(), QStringLiteral("1435"));
        dialog.done(QDialog::Rejected);
    });
    EXPECT_FALSE(QFileInfo::exists(ws.files.parGen));
}

// Two sessions: in the second the pass phrase is masked again. It is revealed before each OK, and
// the saved text keeps its spaces both times.
TEST_F(ParGenDialogTest, PassPhrasesAreMaskedUntilRevealedAndSavedAsTyped)
{
    CommParams p;
    p.securityLevel = params::SecurityLevel::AuthNoPriv;
    p.authPassPhrase = QStringLiteral("  my secret  ");
    writeFile(p);
    for (int showing = 0; showing < 2; ++showing) {
        runModal(&dialog, [&](QDialog *) {
            QLineEdit *auth = edit("SNMP_VER3_AUTHORITY");
            EXPECT_EQ(auth->echoMode(), QLineEdit::Password);
            EXPECT_EQ(edit("SNMP_VER3_PRIVACY")->echoMode(), QLineEdit::Password);
            // The reveal action is found by its own object name, not by the edit's prefix scheme.
            QAction *reveal = dialog.findChild<QAction *>(QStringLiteral("E_SNMP_VER3_AUTHORITY_Reveal"));
            ASSERT_NE(reveal, nullptr);
            reveal->trigger();
            EXPECT_EQ(auth->echoMode(), QLineEdit::Normal);
            EXPECT_EQ(auth->text(), QStringLiteral("  my secret  "));
            clickOk();
        });
    }
    EXPECT_EQ(saved().authPassPhrase, QStringLiteral("  my secret  "));
}

// A stored rate outside the list gets an extra entry (10 instead of 9). OK keeps the stored 12.
TEST_F(ParGenDialogTest, BaudRateOutsideTheListIsShownAndKeptUntilARateIsPicked)
{
    CommParams p;
    p.baudRate = 12;
    writeFile(p);
    runModal(&dialog, [&](QDialog *) {
        QComboBox *baud = list("CANopen_BAUDRATE");
        EXPECT_EQ(baud->count(), 10);
        EXPECT_TRUE(baud->currentText().startsWith(QStringLiteral("12 ")));
        clickOk();
    });
    EXPECT_TRUE(file().contains("<CANopen_BAUDRATE>12</CANopen_BAUDRATE>"));
    runModal(&dialog, [&](QDialog *) {
        // Picking index 8 saves 8, which the list shows as "1000K". On reopening, the extra entry
        // is gone.
        list("CANopen_BAUDRATE")->setCurrentIndex(8);
        clickOk();
    });
    EXPECT_TRUE(file().contains("<CANopen_BAUDRATE>8</CANopen_BAUDRATE>"));
    runModal(&dialog, [&](QDialog *) {
        EXPECT_EQ(list("CANopen_BAUDRATE")->count(), 9);
        EXPECT_EQ(list("CANopen_BAUDRATE")->currentText(), QStringLiteral("1000K"));
        clickCancel();
    });
}

// A file that does not parse is reported on opening with its path and a byte position, and the
// dialog shows the defaults.
TEST_F(ParGenDialogTest, BrokenFileIsNamedAndReplacedOnlyWithConsent)
{
    const QByteArray broken = "<Par_Gen><PROFINET_IP1>10</PROFINET_IP2>";
    ASSERT_TRUE(testsupport::writeAll(ws.files.parGen, broken));
    runModal(&dialog, [&](QDialog *) {
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages().first().kind, ScriptedPrompter::Kind::Error);
        EXPECT_TRUE(prompter.lastText().contains(ws.files.parGen));
        EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("byte")));
        EXPECT_EQ(edit("PROFINET_IP1")->text(), QStringLiteral("192"));

        // Before replacing the broken file, OK asks. False keeps the dialog and leaves the file
        // untouched. True writes the defaults, so the file loads as CommParams{}.
        prompter.answer(false);
        clickOk();
        EXPECT_EQ(prompter.messages().last().kind, ScriptedPrompter::Kind::Question);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(file(), broken);
        prompter.answer(true);
        clickOk();
    });
    EXPECT_EQ(saved(), CommParams{});
}

// The dialog is moved 300 px above the available area. A WindowActivate event brings its frame top
// back to exactly the area's top.
TEST_F(ParGenDialogTest, DialogAboveTheScreenMovesDownWhenActivated)
{
    runModal(&dialog, [&](QDialog *) {
        const int top = dialog.screen()->availableGeometry().top();
        EXPECT_GE(dialog.frameGeometry().top(), top);
        dialog.move(dialog.x(), top - 300);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&dialog, &activate);
        EXPECT_EQ(dialog.frameGeometry().top(), top);
        dialog.done(QDialog::Rejected);
    });
}

struct ScreenCase
{
    const char *what;
    QRect area; // available area of the screen, in device-independent pixels
    // 975 is the dialog height from the layout rule above with p = 347. It fits the 1040-high area
    // but none of the other areas.
    bool versionOneFits; // version 1 needs 975 px of client height
};

TEST_F(ParGenDialogTest, TallLayoutScrollsAndKeepsButtonsAndWindowOnTheScreen)
{
    const ScreenCase cases[] = {
        {"1920 x 1080, task bar 40", QRect(0, 0, 1920, 1040), true},
        {"1366 x 768, task bar 40", QRect(0, 0, 1366, 728), false},
        {"1920 x 1080 at 2x scaling", QRect(0, 0, 960, 520), false},
        {"second screen right of the first, 1366 x 768", QRect(1920, 0, 1366, 768), false},
    };
    for (const ScreenCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the fixture's tall fit area before the modal run.
        dialog.setFitArea(c.area);
        runModal(&dialog, [&](QDialog *) {
            list("SNMP_Version")->setCurrentIndex(0);
            QApplication::processEvents();
            EXPECT_EQ(dialog.isScrolling(), !c.versionOneFits);
            EXPECT_TRUE(c.area.contains(dialog.frameGeometry()));
            // Moved partly off the area, the dialog must come back inside it when the layout
            // grows.
            dialog.move(c.area.right() - 100, c.area.bottom() - 100); // partly off the screen

            // Switching to version 3, Auth Priv makes the content 1179 px high.
            list("SNMP_Version")->setCurrentIndex(2);
            list("SNMP_VER3_SECURITY_LEVEL")->setCurrentIndex(2);
            QApplication::processEvents();
            EXPECT_TRUE(dialog.isScrolling());
            EXPECT_TRUE(c.area.contains(dialog.frameGeometry()))
                << dialog.frameGeometry().y() << " + " << dialog.frameGeometry().height();
            const QRect client = dialog.rect();
            // The buttons stay within the dialog's client rectangle while the body scrolls.
            for (const char *name : {"Btn_OK", "Btn_Cancel"}) {
                auto *b = w<QPushButton>(name);
                EXPECT_TRUE(b->isVisibleTo(&dialog)) << name;
                EXPECT_TRUE(client.contains(b->geometry())) << name;
            }

            // The last field is reached with the keyboard and scrolled into view,
            // above the buttons and below the header.
            QLineEdit *last = edit("CANopen_HeartBeat_Time");
            last->setFocus();
            QApplication::processEvents();
            // A field counts as in view when it lies below the header and above the OK button's
            // top.
            auto inView = [&](QWidget *field) {
                const QRect shown(field->mapTo(&dialog, QPoint(0, 0)), field->size());
                return shown.top() >= BaseDialog::kHeaderHeight && shown.bottom() < w<QPushButton>("Btn_OK")->y();
            };
            EXPECT_TRUE(inView(last));
            // Focusing the last field scrolls the body down. Focusing the first field scrolls it
            // back, so the last field leaves the view.
            EXPECT_GT(w<QScrollBar>("SB_Body_Bar")->value(), 0);
            edit("PROFINET_IP1")->setFocus();
            QApplication::processEvents();
            EXPECT_TRUE(inView(edit("PROFINET_IP1")));
            EXPECT_FALSE(inView(last));
            dialog.done(QDialog::Rejected);
        });
    }
}

TEST_F(ParGenDialogTest, LanguageChangeSelectsVersionThree)
{
    runModal(&dialog, [&](QDialog *) {
        list("SNMP_Version")->setCurrentIndex(0);
        // The label shows string 980 after Set_Lang, and Set_Lang also puts the version back to
        // index 2 with the layout of version 3 NoAuth NoPriv (port row at 415).
        ws.strings.setText(980, QStringLiteral("Versione"));
        dialog.Set_Lang();
        EXPECT_EQ(list("SNMP_Version")->currentIndex(), 2);
        EXPECT_EQ(label("SNMP_Version")->text(), QStringLiteral("Versione"));
        EXPECT_EQ(label("SNMP_Port")->y(), 415);
        dialog.done(QDialog::Rejected);
    });
}

} // namespace
