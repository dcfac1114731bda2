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

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QAction>
#include <gtest/gtest.h>

namespace {

const QString kDeviceEds = QDir::cleanPath(QStringLiteral(TESSEL_TEST_DATA "/../devfiles/io-device.eds"));

// Ends a modal window a failed expectation left open, so the test ends.
void close(QWidget *w)
{
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
}

class EdsImportEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ws.setProgramFolder(m_dir.path());
        ws.setActiveProject(QStringLiteral("P"));
        ASSERT_TRUE(QDir().mkpath(ws.projectFolder));
    }

    // Fills the import dialog when it opens: the fixture EDS, node 5, the
    // first address, the objects to tick; then OK.
    void answerImport(int firstAddress, const QStringList &objects, int *ticked = nullptr, int *shown = nullptr)
    {
        testsupport::onNextModal([=](QWidget *w) {
            auto *d = qobject_cast<EdsImportDialog *>(w);
            if (!d || !d->loadFile(kDeviceEds)) {
                ADD_FAILURE() << "the EDS import dialog did not open or could not read the file";
                return close(w);
            }
            d->nodeIdBox()->setValue(5);
            d->firstAddressBox()->setValue(firstAddress);
            int n = 0;
            for (const QString &o : objects)
                n += d->tick(o) ? 1 : 0;
            if (ticked)
                *ticked = n;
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
    TFSet_SDO_Client_Access dialog(ws, prompter);
    int ticked = -1;
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        ASSERT_NE(dialog.addFromEdsButton(), nullptr);
        EXPECT_NE(dialog.view(0)->findChild<QAction *>(QStringLiteral("Act_AddFromEds")), nullptr);
        // The string object is listed but cannot be ticked.
        answerImport(200, {"0x6000:00", "0x2000:00", "0x1018:01", "0x1008:00"}, &ticked);
        dialog.addFromEdsButton()->click();
        // Poll Time is the user's to give; OK refuses the rows without it.
        dialog.okButton()->click();
        EXPECT_TRUE(dialog.isVisible());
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
    for (const char *row : {
             R"(<row Device_ID="1" Index="0x1000" SubIndex="0" NByte="1" Poll_Time="10" Address_B1="5")",
             R"(<row Device_ID="5" Index="0x1018" SubIndex="1" NByte="4" Poll_Time="50" Address_B1="200" Address_B2="201" Address_B3="202" Address_B4="203" Mnemonic="Vendor-ID" />)",
             R"(<row Device_ID="5" Index="0x6000" SubIndex="0" NByte="1" Poll_Time="60" Address_B1="204" Address_B2="" Address_B3="" Address_B4="" Mnemonic="Digital inputs" />)",
             R"(<row Device_ID="5" Index="0x2000" SubIndex="0" NByte="2" Poll_Time="0" On_Change="" Address_B1="200" Address_B2="201" Address_B3="" Address_B4="" Mnemonic="Setpoint" />)",
         })
        EXPECT_TRUE(file.contains(row)) << row << "\n" << file.toStdString();
    // The objects come in the order of the device's object lists.
    EXPECT_LT(file.indexOf("0x1018"), file.indexOf("0x6000"));
    EXPECT_LT(file.indexOf("0x6000"), file.indexOf("<SDO_Write"));
}

TEST_F(EdsImportEditors, PdoEditorTakesTheDevicesPdosTheOtherWayRound)
{
    TFSet_PDO_Access dialog(ws, prompter);
    int shown = -1;
    const int result = testsupport::runModal(&dialog, [&](QDialog *) {
        answerImport(30, {"0x1800", "0x1400"}, nullptr, &shown);
        dialog.addFromEdsButton()->click();
        dialog.table().grid(0).setText(1, 12, QStringLiteral("100")); // TimeOut
        dialog.table().grid(1).setText(1, 12, QStringLiteral("200")); // Send_Time
        dialog.okButton()->click();
    });
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(result, QDialog::Accepted) << prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
    const QByteArray file = testsupport::readAll(ws.files.pdo);
    const qsizetype transmit = file.indexOf("<Transmit_PDO");
    const qsizetype rx = file.indexOf(R"(<row COB-ID="0x185" ADD_ID="N" Dimension="4" Address_B1="30" Address_B2="31" Address_B3="32" Address_B4="33" Address_B5="")");
    const qsizetype tx = file.indexOf(R"(<row COB-ID="0x205" ADD_ID="N" Dimension="3" Address_B1="30" Address_B2="31" Address_B3="32" Address_B4="")");
    EXPECT_GT(rx, 0) << file.toStdString();
    EXPECT_LT(rx, transmit);
    EXPECT_GT(tx, transmit) << file.toStdString();
}

TEST_F(EdsImportEditors, OneUndoTakesBackEveryAddedRow)
{
    TFSet_PDO_Access dialog(ws, prompter);
    QStringList afterImport, afterUndo, afterRedo;
    testsupport::runModal(&dialog, [&](QDialog *) {
        answerImport(30, {"0x1800", "0x1400"});
        dialog.addFromEdsButton()->click();
        auto cobIds = [&] {
            return QStringList{dialog.table().grid(0).text(1, 1), dialog.table().grid(1).text(1, 1)};
        };
        afterImport = cobIds();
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
    const QString path = m_dir.filePath(QStringLiteral("bits.eds"));
    ASSERT_TRUE(testsupport::writeAll(path, eds));
    TFSet_PDO_Access dialog(ws, prompter);
    bool tickedRefused = true;
    testsupport::runModal(&dialog, [&](QDialog *) {
        // Every transmit row is taken.
        for (int r = 1; r <= 30; ++r)
            dialog.table().grid(1).setText(r, 1, QStringLiteral("0x300"));
        testsupport::onNextModal([&](QWidget *w) {
            auto *d = qobject_cast<EdsImportDialog *>(w);
            if (!d || !d->loadFile(path)) {
                ADD_FAILURE() << "the EDS import dialog did not open or could not read the file";
                return close(w);
            }
            tickedRefused = d->tick(QStringLiteral("0x1800"));
            d->filterEdit()->setText(QStringLiteral("RPDO"));
            EXPECT_TRUE(d->list()->topLevelItem(0)->isHidden());
            EXPECT_FALSE(d->list()->topLevelItem(1)->isHidden());
            d->tick(QStringLiteral("0x1400"));
            d->okButton()->click();
        });
        dialog.addFromEdsButton()->click();
        dialog.cancelButton()->click();
    });
    EXPECT_FALSE(tickedRefused);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, ScriptedPrompter::Kind::Warning);
    EXPECT_TRUE(prompter.lastText().startsWith(ws.str(Str::EdsNotAdded))) << prompter.lastText().toStdString();
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("RPDO1 (0x201, bytes: 3): "))) << prompter.lastText().toStdString();
}

TEST_F(EdsImportEditors, OnlyTheSdoClientAndPdoEditorsOfferIt)
{
    TFSet_SDO_Server_Access server(ws, prompter);
    EXPECT_EQ(server.addFromEdsButton(), nullptr);
    EXPECT_EQ(server.view(0)->findChild<QAction *>(QStringLiteral("Act_AddFromEds")), nullptr);

    // A file that is not an EDS is reported and lists nothing.
    TFSet_PDO_Access pdo(ws, prompter);
    EdsImportDialog d(pdo.table().schema(), ws, prompter);
    const QString path = m_dir.filePath(QStringLiteral("notes.eds"));
    ASSERT_TRUE(testsupport::writeAll(path, "just some notes\n"));
    EXPECT_FALSE(d.loadFile(path));
    EXPECT_EQ(d.list()->topLevelItemCount(), 0);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("notes.eds: line 1: \"just some notes\" stands before the first section"));
}

} // namespace
