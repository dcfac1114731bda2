// "Add from EDS..." in the SDO client and PDO editors, driven offscreen and
// checked through the saved file.
#include "core/base/Prompter.h"
#include "core/project/Workspace.h"
#include "core/tables/GridModel.h"
#include "ui/canopen/EdsImportDialog.h"
#include "core/tables/GridUndo.h"
#include "ui/canopen/PdoDialog.h"
#include "ui/canopen/SdoClientDialog.h"
#include "ui/canopen/SdoServerDialog.h"
#include "ui/widgets/GridView.h"
#include "UiTestSupport.h"

#include "core/canopen/CanopenTables.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The fixture device file lives in a devfiles folder next to the test data folder; cleanPath folds
// away the "..".
const QString kDeviceEds = QDir::cleanPath(QStringLiteral(TESSEL_TEST_DATA "/../devfiles/io-device.eds"));

// Ends a modal window a failed expectation left open, so the test ends.
void close(QWidget *w)
{
    // Only a QDialog can be ended here; any other modal widget is left as it is.
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
}

// Same per-test setup as the editor tests: a temporary project folder, a workspace pointing at it
// and a recording prompter.
class EdsImportEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The editors get their file's path: the project is just a folder.
        ws.projectFolder = m_dir.path();
        ws.files = ProjectFiles::inFolder(ws.projectFolder);
    }

    // Fills the import dialog when it opens: the fixture EDS, node 5, the
    // first address of each list, the objects to tick; then OK.
    void answerImport(devfiles::FirstAddresses firstAddress, const QStringList &objects, int *ticked = nullptr,
                      int *shown = nullptr)
    {
        // Must be called before the click that opens the import dialog, because the timer polls
        // for the modal window while the click blocks in its exec(). The lambda copies its
        // arguments, so the variables behind `ticked` and `shown` must outlive that click.
        testsupport::onNextModal([=](QWidget *w) {
            auto *d = qobject_cast<EdsImportDialog *>(w);
            // When loadFile fails, the dialog is closed so the editor's own exec() can carry on.
            if (!d || !d->loadFile(kDeviceEds)) {
                ADD_FAILURE() << "the EDS import dialog did not open or could not read the file";
                return close(w);
            }
            d->nodeIdBox()->setValue(5);
            // Box 0 sets the first address of the editor's first list and box 1 that of its
            // second; in PDO mode these are the receive and transmit lists.
            d->firstAddressBox(0)->setValue(firstAddress[0]);
            d->firstAddressBox(1)->setValue(firstAddress[1]);
            int n = 0;
            for (const QString &o : objects)
                n += d->tick(o) ? 1 : 0;
            if (ticked)
                *ticked = n;
            // Number of entries listed after loading, hidden or not.
            if (shown)
                *shown = d->list()->topLevelItemCount();
            d->okButton()->click();
        });
    }

    QTemporaryDir m_dir;
    Workspace ws;
    ScriptedPrompter prompter;
};

TEST_F(EdsImportEditors, SdoClientAppendsReadAndWriteRows)
{
    // One row of the user's own stays first.
    ASSERT_TRUE(testsupport::writeAll(
        ws.files.sdoClient, "<EtherNetIP_to_SDO_CANopen><SDO_Read><row Device_ID=\"1\" Index=\"0x1000\" SubIndex=\"0\" "
                            "NByte=\"1\" Poll_Time=\"10\" Address_B1=\"5\" Mnemonic=\"\"/></SDO_Read><SDO_Write/>"
                            "</EtherNetIP_to_SDO_CANopen>"));
    prompter.answer(false); // the read-write object goes to SDO Write
    TFSet_SDO_Client_Access dialog(fixedSource(ws.files.sdoClient), ws.strings, prompter);
    int ticked = -1;
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        // A failed ASSERT here leaves only this lambda; the editor stays open and runModal rejects
        // it.
        ASSERT_NE(dialog.addFromEdsButton(), nullptr);
        EXPECT_NE(dialog.view(0)->findChild<QAction *>(QStringLiteral("Act_AddFromEds")), nullptr);
        // The string object is listed but cannot be ticked.
        answerImport({200, 300}, {"0x6000:00", "0x2000:00", "0x1018:01", "0x1008:00"}, &ticked);
        dialog.addFromEdsButton()->click();
        // Poll Time is the user's to give; OK refuses the rows without it.
        dialog.okButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        // Grid row 1 is the user's own row, so the imported read rows are 2 and 3 and the write
        // row is 1; column 5 is Poll_Time.
        dialog.table().grid(0).setText(2, 5, QStringLiteral("50"));
        dialog.table().grid(0).setText(3, 5, QStringLiteral("60"));
        dialog.table().grid(1).setText(1, 5, QStringLiteral("0"));
        dialog.okButton()->click();
    });
    EXPECT_EQ(ticked, 3);
    ASSERT_EQ(result, QDialog::Accepted) << prompter.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_GE(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Question);
    EXPECT_EQ(prompter.messages()[0].text, ws.str(Str::EdsReadWriteToRead));
    EXPECT_EQ(prompter.messages()[1].kind, ScriptedPrompter::Kind::Error); // Poll Time of row 2
    const QByteArray file = testsupport::readAll(ws.files.sdoClient);
    // Trace: 0x1018:01 has 4 bytes and takes 200 to 203, and 0x6000:00 has one byte at 204;
    // 0x2000:00 has 2 bytes and takes 300 and 301 in the write list. Node 5 becomes Device_ID, and
    // a sub-object's mnemonic is its object's name, a slash and its own name.
    for (const char *row : {
             R"(<row Device_ID="1" Index="0x1000" SubIndex="0" NByte="1" Poll_Time="10" Address_B1="5")",
             R"(<row Device_ID="5" Index="0x1018" SubIndex="1" NByte="4" Poll_Time="50" Address_B1="200" Address_B2="201" Address_B3="202" Address_B4="203" Mnemonic="Identity Object / Vendor-ID" />)",
             R"(<row Device_ID="5" Index="0x6000" SubIndex="0" NByte="1" Poll_Time="60" Address_B1="204" Address_B2="" Address_B3="" Address_B4="" Mnemonic="Digital inputs" />)",
             R"(<row Device_ID="5" Index="0x2000" SubIndex="0" NByte="2" Poll_Time="0" On_Change="" Address_B1="300" Address_B2="301" Address_B3="" Address_B4="" Mnemonic="Setpoint" />)",
         })
        EXPECT_TRUE(file.contains(row)) << row << "\n" << file.toStdString();
    // The objects come in the order of the device's object lists.
    EXPECT_LT(file.indexOf("0x1018"), file.indexOf("0x6000"));
    EXPECT_LT(file.indexOf("0x6000"), file.indexOf("<SDO_Write"));
}

TEST_F(EdsImportEditors, PdoEditorTakesTheDevicesPdosTheOtherWayRound)
{
    TFSet_PDO_Access dialog(fixedSource(ws.files.pdo), ws.strings, prompter);
    int shown = -1;
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        // In PDO mode the device's transmit PDO 0x1800 lands in the gateway's receive list and its
        // receive PDO 0x1400 in the transmit list; node 5 makes their COB-IDs 0x185 and 0x205.
        answerImport({30, 40}, {"0x1800", "0x1400"}, nullptr, &shown);
        dialog.addFromEdsButton()->click();
        dialog.table().grid(0).setText(1, 12, QStringLiteral("100")); // TimeOut
        dialog.table().grid(1).setText(1, 12, QStringLiteral("200")); // Send_Time
        dialog.okButton()->click();
    });
    // PDO mode lists only PDO entries, two for this device.
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(result, QDialog::Accepted) << prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
    const QByteArray file = testsupport::readAll(ws.files.pdo);
    const qsizetype transmit = file.indexOf("<Transmit_PDO");
    // Dimension 4 fills addresses 30 to 33 and Dimension 3 fills 40 to 42; the next address
    // attribute stays empty.
    const qsizetype rx = file.indexOf(R"(<row COB-ID="0x185" ADD_ID="N" Dimension="4" Address_B1="30" Address_B2="31" Address_B3="32" Address_B4="33" Address_B5="")");
    const qsizetype tx = file.indexOf(R"(<row COB-ID="0x205" ADD_ID="N" Dimension="3" Address_B1="40" Address_B2="41" Address_B3="42" Address_B4="")");
    EXPECT_GT(rx, 0) << file.toStdString();
    // A position before <Transmit_PDO puts the row in the receive list.
    EXPECT_LT(rx, transmit);
    EXPECT_GT(tx, transmit) << file.toStdString();
}

TEST_F(EdsImportEditors, OneUndoTakesBackEveryAddedRow)
{
    TFSet_PDO_Access dialog(fixedSource(ws.files.pdo), ws.strings, prompter);
    QStringList afterImport, afterUndo, afterRedo;
    testsupport::runModal(&dialog, [&](QDialog *) {
        answerImport({30, 40}, {"0x1800", "0x1400"});
        dialog.addFromEdsButton()->click();
        // Row 1 of each list is where the import put its PDO, since both grids start empty.
        auto cobIds = [&] {
            return QStringList{dialog.table().grid(0).text(1, 1), dialog.table().grid(1).text(1, 1)};
        };
        afterImport = cobIds();
        // One undo removes the rows added to both lists, so both cells read empty.
        dialog.undoStack().undo();
        afterUndo = cobIds();
        dialog.undoStack().redo();
        afterRedo = cobIds();
        dialog.cancelButton()->click();
    });
    EXPECT_EQ(afterImport, QStringList({QStringLiteral("0x185"), QStringLiteral("0x205")}));
    EXPECT_EQ(afterUndo, QStringList({QString(), QString()}));
    EXPECT_EQ(afterRedo, afterImport);
}

TEST_F(EdsImportEditors, RefusedAndFullListsAreNamed)
{
    // A mapping that is not whole bytes: the PDO is listed but not taken.
    QByteArray eds = testsupport::readAll(kDeviceEds);
    eds.replace("DefaultValue=0x21000120", "DefaultValue=0x21000104");
    // The altered copy is written to the project folder and loaded from there, leaving the fixture
    // file unchanged.
    const QString path = m_dir.filePath(QStringLiteral("bits.eds"));
    ASSERT_TRUE(testsupport::writeAll(path, eds));
    TFSet_PDO_Access dialog(fixedSource(ws.files.pdo), ws.strings, prompter);
    bool tickedRefused = true;
    testsupport::runModal(&dialog, [&](QDialog *) {
        // Every transmit row is taken.
        for (int r = 1; r <= 30; ++r)
            dialog.table().grid(1).setText(r, 1, QStringLiteral("0x300"));
        // Used instead of answerImport because this test loads the altered file and checks the
        // filter.
        testsupport::onNextModal([&](QWidget *w) {
            auto *d = qobject_cast<EdsImportDialog *>(w);
            if (!d || !d->loadFile(path)) {
                ADD_FAILURE() << "the EDS import dialog did not open or could not read the file";
                return close(w);
            }
            // The whole-byte check refuses the transmit PDO, so its tick is not taken.
            tickedRefused = d->tick(QStringLiteral("0x1800"));
            // The filter hides the TPDO entry at the top and keeps the RPDO entry shown.
            d->filterEdit()->setText(QStringLiteral("RPDO"));
            EXPECT_TRUE(d->list()->topLevelItem(0)->isHidden());
            EXPECT_FALSE(d->list()->topLevelItem(1)->isHidden());
            // The dialog accepts the RPDO, but the editor has no free transmit row for it.
            d->tick(QStringLiteral("0x1400"));
            d->okButton()->click();
        });
        dialog.addFromEdsButton()->click();
        dialog.cancelButton()->click();
    });
    EXPECT_FALSE(tickedRefused);
    // One warning names what was not added, using the entry's label: the node ID is left as it
    // opened, giving COB-ID 0x201, and the mapping counts 3 bytes.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Warning);
    EXPECT_TRUE(prompter.lastText().startsWith(ws.str(Str::EdsNotAdded))) << prompter.lastText().toStdString();
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("RPDO1 (0x201, bytes: 3): "))) << prompter.lastText().toStdString();
}

// Only the PDO and SDO client editors offer the import; the server editor has neither the button
// nor the grid's action.
TEST_F(EdsImportEditors, OnlyTheSdoClientAndPdoEditorsOfferIt)
{
    TFSet_SDO_Server_Access server(fixedSource(ws.files.sdoServer), ws.strings, prompter);
    EXPECT_EQ(server.addFromEdsButton(), nullptr);
    EXPECT_EQ(server.view(0)->findChild<QAction *>(QStringLiteral("Act_AddFromEds")), nullptr);

    // A file that is not an EDS is reported and lists nothing.
    TFSet_PDO_Access pdo(fixedSource(ws.files.pdo), ws.strings, prompter);
    // The import dialog can be built directly from an editor's schema, without the editor opening
    // it.
    EdsImportDialog d(EdsImportMode::Pdo, pdo.table().schema(), ws.projectFolder, ws.strings, prompter);
    const QString path = m_dir.filePath(QStringLiteral("notes.eds"));
    ASSERT_TRUE(testsupport::writeAll(path, "just some notes\n"));
    EXPECT_FALSE(d.loadFile(path));
    EXPECT_EQ(d.list()->topLevelItemCount(), 0);
    // The message gives the file name without its folder, the line and the offending text.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("notes.eds: line 1: \"just some notes\" stands before the first section"));
}

// Finds a listed entry by the object text in column 1. On a miss it records a failure and returns
// a shared empty item, so the calling expectation fails without a null dereference.
QTreeWidgetItem *itemOf(const EdsImportDialog &d, const QString &object)
{
    for (int i = 0; i < d.list()->topLevelItemCount(); ++i)
        if (d.list()->topLevelItem(i)->text(1) == object)
            return d.list()->topLevelItem(i);
    ADD_FAILURE() << "no entry " << object.toStdString();
    static QTreeWidgetItem none;
    return &none;
}

TEST_F(EdsImportEditors, ChangingTheNodeIdKeepsTheTicks)
{
    EdsImportDialog d(EdsImportMode::Pdo, canopen::pdoSchema(), ws.projectFolder, ws.strings, prompter);
    d.show();
    ASSERT_TRUE(d.loadFile(kDeviceEds));
    ASSERT_TRUE(d.tick(QStringLiteral("0x1800")));
    d.nodeIdBox()->setFocus();
    // One Up step on the node box gives node 2, and the labels are rebuilt: TPDO1's COB-ID becomes
    // 0x182 while the ticks stay as they were.
    QTest::keyClick(d.nodeIdBox(), Qt::Key_Up);
    EXPECT_EQ(d.nodeIdBox()->value(), 2);
    EXPECT_EQ(itemOf(d, QStringLiteral("0x1800"))->text(0), QStringLiteral("TPDO1 (0x182, bytes: 4)"));
    EXPECT_EQ(itemOf(d, QStringLiteral("0x1800"))->checkState(0), Qt::Checked);
    EXPECT_EQ(itemOf(d, QStringLiteral("0x1400"))->checkState(0), Qt::Unchecked);
    // A new file starts with nothing ticked.
    ASSERT_TRUE(d.loadFile(kDeviceEds));
    EXPECT_EQ(itemOf(d, QStringLiteral("0x1800"))->checkState(0), Qt::Unchecked);
}

TEST_F(EdsImportEditors, OkWithNothingTickedSaysSoAndStaysOpen)
{
    EdsImportDialog d(EdsImportMode::Pdo, canopen::pdoSchema(), ws.projectFolder, ws.strings, prompter);
    d.show();
    ASSERT_TRUE(d.loadFile(kDeviceEds));
    // A real mouse click, so the button's own handler runs as it would for a user.
    QTest::mouseClick(d.okButton(), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    // result() keeps its initial Rejected because the dialog did not close.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Information);
    EXPECT_EQ(prompter.lastText(), ws.str(Str::EdsNothingTicked));
    // With a tick, OK takes it.
    d.tick(QStringLiteral("0x1800"));
    QTest::mouseClick(d.okButton(), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The one ticked transmit PDO becomes one planned row.
    EXPECT_EQ(d.plan().rows.size(), 1);
}

TEST_F(EdsImportEditors, SpaceActsOnlyOnAnEntryTheFilterShows)
{
    EdsImportDialog d(EdsImportMode::SdoClient, canopen::sdoClientSchema(), ws.projectFolder, ws.strings, prompter);
    d.show();
    ASSERT_TRUE(d.loadFile(kDeviceEds));
    QTreeWidgetItem *deviceType = itemOf(d, QStringLiteral("0x1000:00"));
    d.list()->setFocus();
    // The current item is set before filtering, so it is still current once the filter hides it.
    d.list()->setCurrentItem(deviceType);
    QTest::keyClicks(d.filterEdit(), QStringLiteral("Setpoint"));
    ASSERT_TRUE(deviceType->isHidden());
    d.list()->setFocus();
    // Space on the list acts on the shown entry, not on the hidden current one.
    QTest::keyClick(d.list(), Qt::Key_Space);
    EXPECT_EQ(deviceType->checkState(0), Qt::Unchecked);
    // The key went to the entry that is shown.
    EXPECT_EQ(itemOf(d, QStringLiteral("0x2000:00"))->checkState(0), Qt::Checked);
}

TEST_F(EdsImportEditors, EachListCountsFromTheLastUsedByteOfItsDataArea)
{
    // Output area: the saved receive PDO uses 30-33 and an SDO client read
    // row 20. Input area: an SDO server read row uses 0-3, and the editor
    // holds a transmit PDO at 9 that is not saved yet.
    ASSERT_TRUE(testsupport::writeAll(
        ws.files.pdo, R"(<EtherNetIP_to_SDO_CANopen><Receive_PDO><row COB-ID="0x181" ADD_ID="N" Dimension="4" )"
                      R"(Address_B1="30" Address_B2="31" Address_B3="32" Address_B4="33" TimeOut="100" Mnemonic=""/>)"
                      R"(</Receive_PDO><Transmit_PDO/></EtherNetIP_to_SDO_CANopen>)"));
    // The SDO client's read row at 20 lies below 33, so it does not move the receive list's start.
    ASSERT_TRUE(testsupport::writeAll(
        ws.files.sdoClient, R"(<EtherNetIP_to_SDO_CANopen><SDO_Read><row Device_ID="1" Index="0x1000" SubIndex="0" )"
                            R"(NByte="1" Poll_Time="10" Address_B1="20" Mnemonic=""/></SDO_Read><SDO_Write/>)"
                            R"(</EtherNetIP_to_SDO_CANopen>)"));
    // The saved server file uses input bytes 0 to 3.
    ASSERT_TRUE(testsupport::writeAll(
        ws.files.sdoServer, R"(<EtherNetIP_to_SDO_CANopen><SDO_Read><row Index="0x2000" SubIndex="1" NByte="4" )"
                            R"(Address_B1="0" Address_B2="1" Address_B3="2" Address_B4="3" Mnemonic=""/></SDO_Read>)"
                            R"(<SDO_Write/></EtherNetIP_to_SDO_CANopen>)"));
    TFSet_PDO_Access dialog(fixedSource(ws.files.pdo), ws.strings, prompter);
    int receiveFirst = -1, transmitFirst = -1;
    testsupport::runModal(&dialog, [&](QDialog *) {
        // An unsaved transmit row with COB-ID, Dimension 1 and Address_B1 9, so the input area's
        // last used byte becomes 9.
        dialog.table().grid(1).setText(1, 1, QStringLiteral("0x300"));
        dialog.table().grid(1).setText(1, 3, QStringLiteral("1"));
        dialog.table().grid(1).setText(1, 4, QStringLiteral("9"));
        testsupport::onNextModal([&](QWidget *w) {
            if (auto *d = qobject_cast<EdsImportDialog *>(w)) {
                receiveFirst = d->firstAddressBox(0)->value();
                transmitFirst = d->firstAddressBox(1)->value();
            }
            // The import dialog is closed either way; only its first addresses are read.
            close(w);
        });
        dialog.addFromEdsButton()->click();
        dialog.cancelButton()->click();
    });
    // Trace: the output area ends at 33 and the input area at 9, so the lists start at 34 and 10.
    EXPECT_EQ(receiveFirst, 34);
    EXPECT_EQ(transmitFirst, 10);

    // Without the editor's rows, its saved file counts.
    EdsImportDialog alone(EdsImportMode::Pdo, canopen::pdoSchema(), ws.projectFolder, ws.strings, prompter);
    // Built without the editor, the dialog counts only the saved files: the unsaved 9 is gone, so
    // input starts after the server's 3, at 4.
    EXPECT_EQ(alone.firstAddressBox(0)->value(), 34);
    EXPECT_EQ(alone.firstAddressBox(1)->value(), 4);
}

TEST_F(EdsImportEditors, APathTypedIntoTheFileFieldIsRead)
{
    EdsImportDialog d(EdsImportMode::SdoClient, canopen::sdoClientSchema(), ws.projectFolder, ws.strings, prompter);
    d.show();
    d.fileEdit()->setFocus();
    // A full path typed in and ended with Return loads the file, giving 23 entries in SDO client
    // mode.
    QTest::keyClicks(d.fileEdit(), kDeviceEds);
    QTest::keyClick(d.fileEdit(), Qt::Key_Return);
    EXPECT_EQ(d.list()->topLevelItemCount(), 23);
    EXPECT_TRUE(d.isVisible()); // Enter read the file; it did not press OK
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
    // A name relative to the project folder, and a file that is not there.
    ASSERT_TRUE(QFile::copy(kDeviceEds, QDir(ws.projectFolder).filePath(QStringLiteral("device.eds"))));
    d.fileEdit()->clear();
    QTest::keyClicks(d.fileEdit(), QStringLiteral("device.eds"));
    // The keypad Enter loads as well, and a bare name is looked up in the project folder.
    QTest::keyClick(d.fileEdit(), Qt::Key_Enter);
    EXPECT_EQ(d.list()->topLevelItemCount(), 23);
    d.fileEdit()->clear();
    QTest::keyClicks(d.fileEdit(), QStringLiteral("absent.eds"));
    // A missing file empties the list and gives one message that starts with the typed name.
    QTest::keyClick(d.fileEdit(), Qt::Key_Return);
    EXPECT_EQ(d.list()->topLevelItemCount(), 0);
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("absent.eds: "))) << prompter.lastText().toStdString();
}

TEST_F(EdsImportEditors, DataTypesShowTheirNames)
{
    EdsImportDialog d(EdsImportMode::SdoClient, canopen::sdoClientSchema(), ws.projectFolder, ws.strings, prompter);
    ASSERT_TRUE(d.loadFile(kDeviceEds));
    // Column 2 shows the name of the entry's data type.
    EXPECT_EQ(itemOf(d, QStringLiteral("0x2000:00"))->text(2), QStringLiteral("UNSIGNED16"));
    EXPECT_EQ(itemOf(d, QStringLiteral("0x1008:00"))->text(2), QStringLiteral("VISIBLE_STRING"));
    EXPECT_EQ(itemOf(d, QStringLiteral("0x2001:00"))->text(2), QStringLiteral("DOMAIN"));
}

// A device whose object lists name few of its objects: its PDOs are listed
// all the same (the reader's one warning says why they were not named), and
// sub-objects show their object's name.
TEST_F(EdsImportEditors, ObjectsOfNoListAreOfferedAndSubObjectsNameTheirObject)
{
    const QString fewListed = QDir::cleanPath(QStringLiteral(TESSEL_TEST_DATA "/../devfiles/few-listed.eds"));
    EdsImportDialog pdos(EdsImportMode::Pdo, canopen::pdoSchema(), ws.projectFolder, ws.strings, prompter);
    pdos.show();
    ASSERT_TRUE(pdos.loadFile(fewListed));
    // Eight PDO entries, and both the transmit and the receive PDO can be ticked.
    EXPECT_EQ(pdos.list()->topLevelItemCount(), 8);
    EXPECT_TRUE(pdos.tick(QStringLiteral("0x1800"))) << "the device's first transmit PDO can be taken";
    EXPECT_TRUE(pdos.tick(QStringLiteral("0x1400")));
    // The reader's single warning is shown unfolded.
    EXPECT_EQ(pdos.warningsButton()->text(), QStringLiteral("Warnings: 1"));
    EXPECT_TRUE(pdos.warningsBox()->isVisible());
    EXPECT_TRUE(pdos.warningsBox()->toPlainText().contains(QLatin1String("33 object sections")));

    EdsImportDialog sdo(EdsImportMode::SdoClient, canopen::sdoClientSchema(), ws.projectFolder, ws.strings, prompter);
    ASSERT_TRUE(sdo.loadFile(fewListed));
    // A sub-object's label is its object's name, a slash and the sub-object's own name.
    EXPECT_EQ(itemOf(sdo, QStringLiteral("0x6048:01"))->text(0), QStringLiteral("vl velocity acceleration / Delta speed"));
    EXPECT_EQ(itemOf(sdo, QStringLiteral("0x6049:01"))->text(0), QStringLiteral("vl velocity deceleration / Delta speed"));
    EXPECT_EQ(itemOf(sdo, QStringLiteral("0x1400:00"))->text(0),
              QStringLiteral("Receive PDO communication parameter 1 / Highest sub-index supported"));
    // The filter finds a sub-object by its object's name.
    sdo.filterEdit()->setText(QStringLiteral("deceleration"));
    // Counts the entries the filter leaves shown, wherever they stand in the list.
    int shown = 0;
    for (int i = 0; i < sdo.list()->topLevelItemCount(); ++i)
        shown += sdo.list()->topLevelItem(i)->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 3);
}

TEST_F(EdsImportEditors, WarningsStandAboveTheListFoldedWhenMany)
{
    const QString folder = QDir::cleanPath(QStringLiteral(TESSEL_TEST_DATA "/../devfiles/tolerant/"));
    EdsImportDialog d(EdsImportMode::SdoClient, canopen::sdoClientSchema(), ws.projectFolder, ws.strings, prompter);
    d.show();
    // Two warnings are shown unfolded, in the reader's wording with line numbers.
    ASSERT_TRUE(d.loadFile(folder + QStringLiteral("/twice.eds")));
    EXPECT_TRUE(d.warningsButton()->isVisible());
    EXPECT_EQ(d.warningsButton()->text(), QStringLiteral("Warnings: 2"));
    ASSERT_TRUE(d.warningsBox()->isVisible());
    EXPECT_EQ(d.warningsBox()->toPlainText(),
              QStringLiteral("line 14: [1000] AccessType stands twice; the first, at line 13, counts\n"
                             "line 21: [2000] stands twice; the first, at line 16, counts"));
    // The warnings box sits above the list.
    EXPECT_GE(d.list()->geometry().top(), d.warningsBox()->geometry().bottom());
    EXPECT_EQ(d.list()->topLevelItemCount(), 2);

    // Five warnings start folded; clicking the button unfolds them, one per line, hence four line
    // breaks.
    ASSERT_TRUE(d.loadFile(folder + QStringLiteral("/unusable.eds")));
    EXPECT_EQ(d.warningsButton()->text(), QStringLiteral("Warnings: 5"));
    EXPECT_FALSE(d.warningsBox()->isVisible());
    QTest::mouseClick(d.warningsButton(), Qt::LeftButton);
    EXPECT_TRUE(d.warningsBox()->isVisible());
    EXPECT_EQ(d.warningsBox()->toPlainText().count(QLatin1Char('\n')), 4);

    // A file with no warnings hides both the button and the box.
    ASSERT_TRUE(d.loadFile(kDeviceEds));
    EXPECT_FALSE(d.warningsButton()->isVisible());
    EXPECT_FALSE(d.warningsBox()->isVisible());
}

// In a translated window the reader's errors, warnings, refusals and labels
// are translated too.
TEST_F(EdsImportEditors, TextsFollowTheChosenLanguage)
{
    // The language file is applied before the dialog is built and is read from the build tree.
    ASSERT_TRUE(ws.strings.applyLanguageFile(QStringLiteral(TESSEL_BINARY_DIR "/share/tessel/LANGUAGE/Deutsch.lng")));
    EdsImportDialog d(EdsImportMode::Pdo, canopen::pdoSchema(), ws.projectFolder, ws.strings, prompter);
    const QString notes = m_dir.filePath(QStringLiteral("notes.eds"));
    ASSERT_TRUE(testsupport::writeAll(notes, "just some notes\n"));
    EXPECT_FALSE(d.loadFile(notes));
    // The reader's error text is translated too, keeping the same file name, line and quoted text.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("notes.eds: Zeile 1: \"just some notes\" steht vor dem ersten Abschnitt"));
    ASSERT_TRUE(d.loadFile(QDir::cleanPath(QStringLiteral(TESSEL_TEST_DATA "/../devfiles/tolerant/dummy-usage.eds"))));
    // Entry labels use the translated word for bytes.
    EXPECT_EQ(itemOf(d, QStringLiteral("0x1400"))->text(0), QStringLiteral("RPDO1 (0x201, Bytes: 4)"));
    // The TPDO entry's tooltip explains its dummy mapping entry in the chosen language.
    EXPECT_EQ(itemOf(d, QStringLiteral("0x1800"))->toolTip(0),
              QStringLiteral("Mapping-Eintrag 0x1A00:02 bildet das Dummy-Objekt 0x0006 ab: das Gateway w\u00fcrde "
                             "dessen Bytes speichern"));
    // isVisibleTo() asks whether the button would show once the unshown dialog is shown; for this
    // file it stays hidden.
    EXPECT_FALSE(d.warningsButton()->isVisibleTo(&d));
}

} // namespace
