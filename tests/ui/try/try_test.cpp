// The Try window with the real tessel-sim as its child, on ports of
// 127.0.0.1 that it chose: a manager reads the area's value while it runs and
// gets nothing once it closed; bytes typed in reach the simulator; a failing
// start is reported with the simulator's reason.
#include "SimTestSupport.h"
#include "UiTestSupport.h"

#include "core/base/StringIds.h"
#include "core/project/Workspace.h"
#include "core/base/Prompter.h"
#include "core/check/ProjectCheck.h"
#include "ui/overview/ProjectOverviewWindow.h"
#include "ui/try/TryCanPage.h"
#include "ui/try/TryDataPage.h"
#include "ui/try/TryObjectsPage.h"
#include "ui/try/TryWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTabWidget>
#include <QTcpServer>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Upper bound in milliseconds for every wait on the simulator; qWaitFor returns as soon as its
// condition holds, so the bound only decides how long a failing wait takes.
constexpr int kStartBound = 30000;

// Read object 1 "temp" (16 bits at output byte 0, community public, also on
// command), write object 1 "setpoint" (8 bits at input byte 4).
const QByteArray kSnmpTable = R"(<SNMP_Trap><SNMP_Trap_Read>
<row Enable="Y" Community_Name="public" Type="Int" On_Change="N" On_Command="Y" On_Timer="N" Time="" Position="0" Bit="0" NumBits="16" Description="temp" IP_Address="192.168.1.20" Conversion="None" Mnemonic=""/>
</SNMP_Trap_Read><SNMP_Trap_Write>
<row Enable="Y" Community_Name="private" Type="Int" Position="4" Bit="0" NumBits="8" Description="setpoint" Conversion="None" Mnemonic=""/>
</SNMP_Trap_Write></SNMP_Trap>)";

// Each test starts from a project with version 2 general parameters, a 40-byte area and the SNMP
// table above; single tests overwrite ParGen.xml or add files before building their window.
class TryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project.write("ParGen.xml", simtest::parGen(simtest::versionElements(2), 40));
        project.write("SNMP_Trap.xml", kSnmpTable);
    }

    // The identifier of read object k from the simulator's object line.
    static QString readOid(const TryWindow &w, int k)
    {
        // Matches, on any line of the event log, "object read k" followed by one word and then the
        // identifier; the space after k keeps k = 1 from matching object 10. With no such line the
        // captured text is empty, which callers check.
        const QRegularExpression line(QStringLiteral("^object read %1 \\S+ (\\S+) ").arg(k),
                                      QRegularExpression::MultilineOption);
        return line.match(w.eventLog()->toPlainText()).captured(1);
    }

    // Every window of these tests listens on a port the test chose, with no CAN bus.
    static void ownPorts(TryWindow &w, const QString &canBus = QStringLiteral("none"))
    {
        w.setAddresses(simtest::local(simtest::freeUdpPort()), canBus);
    }

    simtest::ToolRun get(const QString &address, const QString &oid)
    {
        // snmpget with version 2c and community public, one-second timeout, one retry and numeric
        // identifiers in the output; a stopped agent shows up as Timeout in the result.
        return simtest::runTool(QStringLiteral("snmpget"),
                                {QStringLiteral("-v2c"), QStringLiteral("-c"), QStringLiteral("public"),
                                 QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("1"),
                                 QStringLiteral("-On"), address, oid},
                                simtest::toolEnvironment(tools.path()));
    }

    simtest::Project project;
    QTemporaryDir tools;
    Workspace ws;
};

// Binding the port taken from the text after the colon succeeds only when no process holds it;
// used to see that a closed window's child let go of the agent port.
bool portFree(const QString &address)
{
    QUdpSocket s;
    return s.bind(QHostAddress::LocalHost, quint16(address.section(QLatin1Char(':'), 1).toUInt()));
}

// One whole run: start on a chosen port, read and write the output area through the window and a
// manager, send a trap, then close with Escape and check that the child and its port are gone.
TEST_F(TryTest, AManagerReadsTheAreaWhileItRunsAndNothingAfterItClosed)
{
    TryWindow w(fixedSource(project.path()), simtest::simProgram(), ws.strings);
    ownPorts(w);
    const QString chosen = w.snmpSetting();
    w.show();
    w.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.state() == TryWindow::State::Running; }, kStartBound))
        << w.statusText().toStdString();
    // The address chosen, never the gateway's configured ones.
    EXPECT_EQ(w.snmpAddress(), chosen);
    // The trap address is a different local port, so agent and notifications never share one.
    EXPECT_TRUE(w.trapAddress().startsWith(QStringLiteral("127.0.0.1:")));
    EXPECT_NE(w.snmpAddress(), w.trapAddress());
    EXPECT_TRUE(w.statusText().contains(w.snmpAddress()));
    // 40 bytes at 16 a row need 3 rows: 16, 16 and 8.
    EXPECT_EQ(w.inputTable()->rowCount(), 3); // 40 bytes, 16 a row
    const QString oid = readOid(w, 1);
    ASSERT_FALSE(oid.isEmpty()) << w.eventLog()->toPlainText().toStdString();

    // setBytes(false, ...) writes the output area: 34 to byte 0 and 12 to byte 1. The 16-bit read
    // object at byte 0 reads them low byte first, 0x1234 = 4660, and the grid shows byte 1 in
    // column 1.
    w.setBytes(false, 0, QByteArray::fromHex("3412"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.areaBytes(false).left(2) == QByteArray::fromHex("3412"); }, kStartBound));
    EXPECT_EQ(w.outputTable()->item(0, 1)->text(), QStringLiteral("12"));
    const auto running = get(w.snmpAddress(), oid);
    EXPECT_TRUE(running.out.contains(QStringLiteral("INTEGER: 4660"))) << running.all().toStdString();
    // A byte typed into the output map, keyboard only, is what the manager reads next.
    QTableWidget *out = w.outputTable();
    out->setFocus();
    out->setCurrentCell(0, 1);
    // Typing 5 opens the cell's editor holding 5; 6 and Return make it hex 56, so byte 1 becomes
    // 0x56 and the object reads 0x5634 = 22068.
    QTest::keyClick(out, Qt::Key_5);
    QApplication::processEvents();
    // The editor exists only once the key event is handled, hence processEvents before looking it
    // up.
    auto *editor = out->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_6);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quint8(w.areaBytes(false).at(1)) == 0x56; }, kStartBound));
    const auto typed = get(w.snmpAddress(), oid);
    EXPECT_TRUE(typed.out.contains(QStringLiteral("INTEGER: 22068"))) << typed.all().toStdString();

    // A notification on command shows in the events.
    w.trapNumber()->setValue(1);
    // Trap 1, set as the number just above, is the read object marked On_Command="Y" in the table.
    w.findChild<QPushButton *>(QStringLiteral("Btn_Try_Trap"))->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w.eventLog()->toPlainText().contains(QStringLiteral("trap 1 sent on command")); }, kStartBound));

    // Kept before closing, since after Stopped processId() reads 0.
    const qint64 pid = w.processId();
    ASSERT_GT(pid, 0);
    const QString address = w.snmpAddress();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.state(), TryWindow::State::Stopped);
    EXPECT_EQ(w.processId(), 0);
    // Signal 0 only checks whether the pid still exists; failure means the child ended and was
    // collected.
    EXPECT_NE(::kill(pid_t(pid), 0), 0); // the child is gone (and reaped)
    EXPECT_TRUE(portFree(address));
    const auto closed = get(address, oid);
    EXPECT_TRUE(closed.all().contains(QStringLiteral("Timeout"))) << closed.all().toStdString();
}

// The input area's path: a byte typed in the grid, a bad entry refused, and a manager's SET with
// the write object's private community.
TEST_F(TryTest, ATypedByteReachesTheAreaAndAManagersWriteShows)
{
    TryWindow w(fixedSource(project.path()), simtest::simProgram(), ws.strings);
    ownPorts(w);
    w.show();
    w.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.state() == TryWindow::State::Running; }, kStartBound))
        << w.statusText().toStdString();
    // Typed into the input map, as a user does: byte 4 (the write object's field).
    QTableWidget *in = w.inputTable();
    in->setCurrentCell(0, 4);
    in->setFocus();
    // A then 5 make hex A5 in column 4, which is input byte 4, the write object's field.
    QTest::keyClick(in, Qt::Key_A);
    QApplication::processEvents();
    auto *editor = in->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_5);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quint8(w.areaBytes(true).at(4)) == quint8(0xa5); }, kStartBound));
    // Not a byte: nothing is sent, the cell shows the value read.
    in->item(0, 5)->setText(QStringLiteral("zz"));
    // The item was set directly with non-hex text, bypassing the editor; nothing is written and
    // the cell goes back to the area's value, here 00.
    EXPECT_EQ(in->item(0, 5)->text(), QStringLiteral("00"));
    // A manager's SET lands in the input area and in the window.
    const QString writeOid = [&] {
        // The same event-log match as readOid, for write object 1.
        const QRegularExpression line(QStringLiteral("^object write 1 \\S+ (\\S+) "), QRegularExpression::MultilineOption);
        return line.match(w.eventLog()->toPlainText()).captured(1);
    }();
    ASSERT_FALSE(writeOid.isEmpty());
    // Integer 7 as type i with the private community; exit code 0 means the agent accepted the
    // SET.
    const auto set = simtest::runTool(QStringLiteral("snmpset"),
                                      {QStringLiteral("-v2c"), QStringLiteral("-c"), QStringLiteral("private"),
                                       QStringLiteral("-t"), QStringLiteral("2"), w.snmpAddress(), writeOid,
                                       QStringLiteral("i"), QStringLiteral("7")},
                                      simtest::toolEnvironment(tools.path()));
    EXPECT_EQ(set.exitCode, 0) << set.all().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quint8(w.areaBytes(true).at(4)) == quint8(7); }, kStartBound));
    EXPECT_EQ(in->item(0, 4)->text(), QStringLiteral("07"));
    EXPECT_TRUE(w.eventLog()->toPlainText().contains(QStringLiteral("set 1 from 127.0.0.1")));
    w.close();
    EXPECT_EQ(w.state(), TryWindow::State::Stopped);
}

// Each case breaks the start in one way, a ParGen.xml cut off mid-element or a simulator path that
// does not exist, and the status must name what failed.
TEST_F(TryTest, AFailedStartIsReportedWithItsReason)
{
    const struct
    {
        const char *name;
        QByteArray parGen;
        QString program;
        QString expected;
    } cases[] = {
        {"project not readable", "<Par_Gen><PROFINET_NB_IN>", simtest::simProgram(), QStringLiteral("ParGen.xml")},
        {"no simulator", simtest::parGen(simtest::versionElements(2)), QStringLiteral("/nonexistent/tessel-sim"),
         QStringLiteral("/nonexistent/tessel-sim")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the window is built, so each case starts from its own file.
        project.write("ParGen.xml", c.parGen);
        TryWindow w(fixedSource(project.path()), c.program, ws.strings);
        ownPorts(w);
        w.show();
        w.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.state() == TryWindow::State::Failed; }, kStartBound));
        const QString shown = w.findChild<QLabel *>(QStringLiteral("L_Try_Status"))->text();
        // The cannot-start text, formatted with an empty argument, must open the status, and the
        // case's expected text must appear in it too.
        EXPECT_TRUE(shown.startsWith(ws.strings.text(Str::TryCannotStart).arg(QString()))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.expected)) << shown.toStdString();
        // A failed start leaves the trap button disabled.
        EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("Btn_Try_Trap"))->isEnabled());
    }
}

// The objects page lists the read object first and the write object after it: row 0 is temp, row 1
// setpoint.
TEST_F(TryTest, TheObjectsTableShowsWhatAManagerGetsAndSetsLikeOne)
{
    TryWindow w(fixedSource(project.path()), simtest::simProgram(), ws.strings);
    ownPorts(w);
    w.show();
    w.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.state() == TryWindow::State::Running; }, kStartBound))
        << w.statusText().toStdString();
    QTableWidget *objects = w.objectsTable();
    ASSERT_TRUE(QTest::qWaitFor([&] { return objects->rowCount() == 2; }, kStartBound));
    EXPECT_EQ(objects->item(0, TryObjectsPage::ObjDescription)->text(), QStringLiteral("temp"));
    EXPECT_EQ(objects->item(0, TryObjectsPage::ObjCommunity)->text(), QStringLiteral("public"));
    EXPECT_EQ(objects->item(0, TryObjectsPage::ObjOid)->text(), readOid(w, 1));
    EXPECT_EQ(objects->item(1, TryObjectsPage::ObjCommunity)->text(), QStringLiteral("private"));
    // A read object's value is read, not written.
    EXPECT_FALSE(objects->item(0, TryObjectsPage::ObjValue)->flags() & Qt::ItemIsEditable);
    // The write row's value cell is editable, unlike the read row's.
    EXPECT_TRUE(objects->item(1, TryObjectsPage::ObjValue)->flags() & Qt::ItemIsEditable);

    // Bytes written into the area come back through the agent.
    w.setBytes(false, 0, QByteArray::fromHex("3412"));
    // The same 34 12 at output bytes 0 and 1 as before show as 4660 in the read row.
    EXPECT_TRUE(QTest::qWaitFor([&] { return objects->item(0, TryObjectsPage::ObjValue)->text() == QStringLiteral("4660"); },
                                kStartBound))
        << objects->item(0, TryObjectsPage::ObjValue)->text().toStdString();

    // A value typed into the write object's cell, keyboard only, is an SNMP
    // SET: the agent reports a manager's write and the byte lands in the area.
    w.pages()->setCurrentIndex(TryWindow::ObjectsPage);
    // The objects page was made current just above, so the keys reach a visible table.
    objects->setFocus();
    objects->setCurrentCell(1, TryObjectsPage::ObjValue);
    // Values here are decimal: 4 then 2 give 42 in input byte 4, sent as a SET, with the agent's
    // answer reported in lastSetAnswer.
    QTest::keyClick(objects, Qt::Key_4);
    QApplication::processEvents();
    auto *editor = objects->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_2);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quint8(w.areaBytes(true).at(4)) == 42; }, kStartBound));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w.eventLog()->toPlainText().contains(QStringLiteral("set 1 from 127.0.0.1")); }, kStartBound));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.lastSetAnswer().isEmpty(); }, kStartBound));
    EXPECT_EQ(w.lastSetAnswer(), ws.strings.text(Str::TrySetDone).arg(ws.strings.text(Str::TryObjWrite).arg(1), "42"));

    // Out of the field's range: the agent refuses, nothing changes.
    w.setObjectValue(1, QStringLiteral("300"));
    // 300 does not fit the 8-bit field (0 to 255) and is refused with wrongValue; the expected
    // text drops its last character before the prefix check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lastSetAnswer().contains(QStringLiteral("300")); }, kStartBound));
    EXPECT_TRUE(w.lastSetAnswer().startsWith(
        ws.strings.text(Str::TrySetRefused).arg(ws.strings.text(Str::TryObjWrite).arg(1), "300", "wrongValue").chopped(1)))
        << w.lastSetAnswer().toStdString();
    // Three poll intervals give a wrongly written byte time to show before the check that byte 4
    // is still 42.
    QTest::qWait(3 * TryDataPage::kPollInterval);
    EXPECT_EQ(quint8(w.areaBytes(true).at(4)), 42);

    // A notification on command shows on its object's row.
    w.sendTrap(1);
    // The trap carries the read object's current value, 4660.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return objects->item(0, TryObjectsPage::ObjNotification)->text().contains(QStringLiteral("4660")); }, kStartBound));

    // Each byte names the table rows that use it, as the overview does.
    const projectcheck::Report report = projectcheck::checkProject(project.path(), ws.strings);
    // Output byte 0's tooltip names the first table row that the project check finds using it;
    // byte 10's tooltip does not name that row and shows the byte hint for 10.
    ASSERT_FALSE(report.output.uses.isEmpty());
    const QString row = tableRowLabel(ws.strings, report.output.uses.first().row);
    EXPECT_TRUE(w.outputTable()->item(0, 0)->toolTip().contains(row)) << w.outputTable()->item(0, 0)->toolTip().toStdString();
    EXPECT_FALSE(w.outputTable()->item(0, 10)->toolTip().contains(row));
    EXPECT_TRUE(w.outputTable()->item(0, 10)->toolTip().contains(ws.strings.text(Str::TryByteHint).arg(10)));
    w.close();
}

// The port stays held by this socket for the whole test, so the simulator's bind fails and the
// status names the address and says it is in use.
TEST_F(TryTest, ThePortTakenIsTheReasonShown)
{
    QUdpSocket taken;
    // Port 0 lets the system pick a free port; taken keeps it until the test ends.
    ASSERT_TRUE(taken.bind(QHostAddress::LocalHost, 0));
    TryWindow w(fixedSource(project.path()), simtest::simProgram(), ws.strings);
    w.setAddresses(simtest::local(taken.localPort()), QStringLiteral("none"));
    w.show();
    w.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.state() == TryWindow::State::Failed; }, kStartBound));
    EXPECT_TRUE(w.statusText().contains(simtest::local(taken.localPort()))) << w.statusText().toStdString();
    EXPECT_TRUE(w.statusText().contains(QStringLiteral("in use"))) << w.statusText().toStdString();

    // No such CAN plugin: the simulator's reason.
    w.setAddresses(simtest::local(simtest::freeUdpPort()), QStringLiteral("nosuchplugin:can0"));
    // The same window is started again after its failure, now on a free port with an unknown CAN
    // plugin.
    w.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.state() == TryWindow::State::Failed; }, kStartBound));
    EXPECT_TRUE(w.statusText().contains(QStringLiteral("nosuchplugin"))) << w.statusText().toStdString();
}

// A guarded node 2 from NodeGuard.xml and an EDS device at node 6 share a virtual CAN bus reached
// over TCP.
TEST_F(TryTest, TheCanSideShowsTheNodesTheFramesAndADeviceFromItsEds)
{
    project.write("NodeGuard.xml", R"(<Node_Guarding><row NodeID="2" GuardTime="1000" LifeTimeFactor="3" Mnemonic=""/></Node_Guarding>)");
    // Listening on port 0 and closing again finds a free TCP port for the virtual bus.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 busPort = probe.serverPort();
    probe.close();
    TryWindow w(fixedSource(project.path()), simtest::simProgram(), ws.strings);
    ownPorts(w, QStringLiteral("virtualcan:tcp://127.0.0.1:%1/can0").arg(busPort));
    const QString eds = QStringLiteral(TESSEL_TEST_DATA "/../devfiles/io-device.eds");
    // Node 5 is refused as the gateway's own, 6 is accepted once and refused the second time, and
    // 128 is refused, being past CANopen's 1 to 127 node range.
    EXPECT_FALSE(w.addDevice(eds, 5)); // the gateway's
    EXPECT_TRUE(w.addDevice(eds, 6));
    EXPECT_FALSE(w.addDevice(eds, 6)); // taken
    EXPECT_FALSE(w.addDevice(eds, 128));
    w.show();
    w.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.state() == TryWindow::State::Running; }, kStartBound))
        << w.statusText().toStdString();
    QTableWidget *nodes = w.nodesTable();
    // The row of a node id in the nodes table, or -1 when it is absent.
    auto rowOf = [&](int id) {
        for (int r = 0; r < nodes->rowCount(); ++r)
            if (nodes->item(r, TryCanPage::NodeId)->text() == QString::number(id))
                return r;
        return -1;
    };
    ASSERT_GE(rowOf(2), 0);
    EXPECT_EQ(nodes->item(rowOf(2), TryCanPage::NodeRole)->text(), ws.strings.text(Str::TryRoleGuarded));
    ASSERT_GE(rowOf(6), 0);
    EXPECT_EQ(nodes->item(rowOf(6), TryCanPage::NodeRole)->text(), ws.strings.text(Str::TryRoleDevice));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.gatewayNmtState().isEmpty(); }, kStartBound));
    // The device's boot-up is heard on the bus, and its state follows.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return nodes->item(rowOf(6), TryCanPage::NodeState)->text() != ws.strings.text(Str::TryStateNotHeard);
    }, kStartBound));
    // In CANopen, 0x700 plus the node id carries error control, so 706 is device 6 and 705 the
    // gateway's node 5; one byte 00 sent on 705 is its boot-up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.frameLog()->toPlainText().contains(QStringLiteral(" 706 ")); }, kStartBound))
        << w.frameLog()->toPlainText().toStdString();
    EXPECT_TRUE(w.frameLog()->toPlainText().contains(QStringLiteral(" 705 [1] 00 (sent)")))
        << w.frameLog()->toPlainText().toStdString() << w.eventLog()->toPlainText().toStdString();
    // Frames are not events.
    EXPECT_FALSE(w.eventLog()->toPlainText().contains(QStringLiteral("can 70")));

    // The filter keeps the frames that contain its text.
    w.frameFilter()->setText(QStringLiteral("706"));
    // Every line left contains the filter text; a text no frame has leaves the log empty.
    const QStringList shown = w.frameLog()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(shown.isEmpty());
    for (const QString &l : shown)
        EXPECT_TRUE(l.contains(QStringLiteral("706"))) << l.toStdString();
    w.frameFilter()->setText(QStringLiteral("no such frame"));
    EXPECT_TRUE(w.frameLog()->toPlainText().isEmpty());
    w.close();
}

TEST_F(TryTest, TheKeyboardAloneDrivesTheWindow)
{
    TryWindow w(fixedSource(project.path()), simtest::simProgram(), ws.strings);
    ownPorts(w);
    // Counts each time the window reports the addresses it started with.
    QSignalSpy used(&w, &TryWindow::addressesUsed);
    w.show();
    // Enter in the agent's field starts the simulation there.
    auto *snmp = w.findChild<QLineEdit *>(QStringLiteral("E_Try_Snmp"));
    ASSERT_NE(snmp, nullptr);
    const QString address = simtest::local(simtest::freeUdpPort());
    snmp->setText(address);
    // Return in the agent field starts the simulation on that address and reports it once.
    QTest::keyClick(snmp, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.state() == TryWindow::State::Running; }, kStartBound))
        << w.statusText().toStdString();
    EXPECT_EQ(w.snmpAddress(), address);
    ASSERT_EQ(used.count(), 1);
    EXPECT_EQ(used.first().at(0).toString(), address);
    // Enter in a grid or the filter does not start it again.
    const qint64 pid = w.processId();
    w.inputTable()->setCurrentCell(0, 0);
    QTest::keyClick(w.inputTable(), Qt::Key_Return);
    QTest::keyClick(w.frameFilter(), Qt::Key_Return);
    QTest::qWait(2 * TryDataPage::kPollInterval);
    EXPECT_EQ(w.processId(), pid);
    EXPECT_EQ(used.count(), 1);
    // Tab leaves a grid (arrows move in it) and reaches the next control.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.inputTable()->setFocus();
    QTest::keyClick(w.inputTable(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.outputTable());
    // Enter on the focused Close button closes the window and stops the simulation.
    auto *close = w.findChild<QPushButton *>(QStringLiteral("Btn_Try_Close"));
    // Return on the focused Close button acts as a click: the window is hidden and the simulator
    // stopped.
    QTest::keyClick(close, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.state(), TryWindow::State::Stopped);
}

// For SNMP v1 and three v3 security setups, the window's own manager must read and write the
// objects with no warning in the events.
TEST_F(TryTest, TheWindowIsAManagerOfEveryVersionTheProjectCanChoose)
{
    // The v3 settings shared by the cases, user and authentication pass; each case adds its level
    // and modes.
    const QByteArray v3 = simtest::versionElements(3) + "<SNMP_VER3_USER>bob</SNMP_VER3_USER><SNMP_VER3_AUTHORITY>authpass1</SNMP_VER3_AUTHORITY>";
    const struct
    {
        const char *name;
        QByteArray settings;
    } cases[] = {
        {"v1", simtest::versionElements(1)},
        {"v3 authPriv SHA AES", v3 + "<SNMP_VER3_SECURITY_LEVEL>Auth Priv</SNMP_VER3_SECURITY_LEVEL><SNMP_VER3_AUTHORITY_MODE>SHA"
                                     "</SNMP_VER3_AUTHORITY_MODE><SNMP_VER3_PRIVACY>priv pass 2</SNMP_VER3_PRIVACY>"
                                     "<SNMP_VER3_PRIVACY_MODE>AES</SNMP_VER3_PRIVACY_MODE>"},
        {"v3 authPriv MD5 DES", v3 + "<SNMP_VER3_SECURITY_LEVEL>Auth Priv</SNMP_VER3_SECURITY_LEVEL><SNMP_VER3_AUTHORITY_MODE>MD5"
                                     "</SNMP_VER3_AUTHORITY_MODE><SNMP_VER3_PRIVACY>priv pass 2</SNMP_VER3_PRIVACY>"
                                     "<SNMP_VER3_PRIVACY_MODE>DES</SNMP_VER3_PRIVACY_MODE>"},
        {"v3 authNoPriv", v3 + "<SNMP_VER3_SECURITY_LEVEL>Auth No Priv</SNMP_VER3_SECURITY_LEVEL>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        project.write("ParGen.xml", simtest::parGen(c.settings, 40));
        TryWindow w(fixedSource(project.path()), simtest::simProgram(), ws.strings);
        ownPorts(w);
        w.show();
        w.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.state() == TryWindow::State::Running; }, kStartBound))
        << w.statusText().toStdString();
        EXPECT_FALSE(w.eventLog()->toPlainText().contains(QStringLiteral("warning"))) << w.eventLog()->toPlainText().toStdString();
        // 02 01 at output bytes 0 and 1, read low byte first, give 0x0102 = 258.
        w.setBytes(false, 0, QByteArray::fromHex("0201"));
        QTableWidget *objects = w.objectsTable();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return objects->rowCount() == 2 && objects->item(0, TryObjectsPage::ObjValue)->text() == QStringLiteral("258"); },
            kStartBound))
            << (objects->rowCount() ? objects->item(0, TryObjectsPage::ObjValue)->text().toStdString() : std::string());
        // A SET of 17 through the window lands in input byte 4 under each version.
        w.setObjectValue(1, QStringLiteral("17"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return quint8(w.areaBytes(true).at(4)) == 17; }, kStartBound))
            << w.lastSetAnswer().toStdString();
        w.close();
    }
}

// Adding a device asks for an EDS file and then a node id; both dialogs are answered by handlers
// set before the button is clicked.
TEST_F(TryTest, AddDeviceFromEdsAsksForTheFileAndTheNodeId)
{
    ScriptedPrompter prompter;
    TryWindow w(fixedSource(project.path()), simtest::simProgram(), ws.strings);
    w.setPrompter(&prompter);
    w.setAddresses(simtest::local(simtest::freeUdpPort()), QStringLiteral("none"));
    // Without a CAN bus there is nothing to put a device on.
    w.findChild<QPushButton *>(QStringLiteral("Btn_Try_AddDevice"))->click();
    // With the CAN bus set to none, the click only tells that a bus is needed.
    EXPECT_EQ(prompter.lastText(), ws.strings.text(Str::TryDeviceNeedsBus));

    // Port 1 with no listener; the window is never started, so the bus is not reached, and added
    // devices are listed all the same.
    w.setAddresses(w.snmpSetting(), QStringLiteral("virtualcan:tcp://127.0.0.1:1/can0")); // not started here
    const QString eds = QStringLiteral(TESSEL_TEST_DATA "/../devfiles/io-device.eds");
    auto answer = [&](int node) {
        // The first modal is expected to be the file dialog, and anything else is closed so the
        // click returns. The node dialog's handler is registered before the file dialog is
        // accepted, so it is in place when that dialog opens.
        testsupport::onNextModal([eds, node](QWidget *first) {
            auto *files = qobject_cast<QFileDialog *>(first);
            if (!files) {
                first->close();
                return;
            }
            files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(eds);
            testsupport::onNextModal([node](QWidget *second) {
                if (auto *spin = second->findChild<QSpinBox *>())
                    spin->setValue(node);
                QMetaObject::invokeMethod(second, "accept");
            });
            QMetaObject::invokeMethod(files, "accept");
        });
        w.findChild<QPushButton *>(QStringLiteral("Btn_Try_AddDevice"))->click();
    };
    prompter.clear();
    answer(9);
    ASSERT_EQ(w.nodesTable()->rowCount(), 1);
    EXPECT_EQ(w.nodesTable()->item(0, TryCanPage::NodeId)->text(), QStringLiteral("9"));
    EXPECT_EQ(w.nodesTable()->item(0, TryCanPage::NodeRole)->text(), ws.strings.text(Str::TryRoleDevice));
    EXPECT_TRUE(prompter.messages().isEmpty());
    // The same node again, and the gateway's own node (5): refused with the reason.
    for (int node : {9, 5}) {
        // Node 9 again and the gateway's node 5 are both refused with the taken text, and the
        // table keeps one row.
        answer(node);
        EXPECT_EQ(prompter.lastText(), ws.strings.text(Str::TryDeviceNodeTaken).arg(node));
    }
    EXPECT_EQ(w.nodesTable()->rowCount(), 1);
}

} // namespace
