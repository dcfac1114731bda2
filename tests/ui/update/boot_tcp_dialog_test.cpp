/*
 * Tests the dialog that checks a device's IPv4 address with ICMP echo requests, then writes an
 * update parameter file and runs an external update program. Each test gets a new temporary
 * program folder, a Workspace rooted there, a ScriptedPrompter that records every message, and a
 * dialog whose pinger factory is replaced so checks stay off the network. The tests drive the
 * dialog the way a user does: fill the four address fields, press Ping, press Next to reach the
 * options page, then press Execute. A PingLog is shared between the fixture and every FakePinger
 * one injection creates, so after a check a test can read what was opened and sent.
 */
#include "UiTestSupport.h"
#include "core/project/Workspace.h"
#include "core/base/Prompter.h"
#include "ui/update/BootTcpDialog.h"
#include "core/update/ConnectionCheck.h"
#include "core/update/UpdateParameters.h"
#include "core/params/CommParams.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "UpdateExpected.h"

namespace {

using Reply = IcmpPinger::Reply;

// What the injected pingers saw, shared with the test after the check.
struct PingLog
{
    // Incremented by every open call, including refused ones.
    int opens = 0;
    // Address given to the latest open, first octet in the top byte.
    quint32 address = 0;
    // Every payload sent, in order. Its size is the request number that FakePinger passes to the
    // answer function.
    QList<QByteArray> payloads;
};

// A pinger that never touches the network: request N (from 1) gets the
// reply `answer(N)`.
class FakePinger : public IcmpPinger
{
public:
    // log is shared with the fixture, answer decides each poll's reply, and opens decides whether
    // open succeeds.
    FakePinger(std::shared_ptr<PingLog> log, std::function<Reply(int)> answer, bool opens)
        : m_log(std::move(log))
        , m_answer(std::move(answer))
        , m_opens(opens)
    {
    }
    // Records the call and the address before deciding, so a refused socket still shows as tried.
    // The error text is only filled when the caller passed somewhere to put it.
    bool open(quint32 address, QString *error) override
    {
        ++m_log->opens;
        m_log->address = address;
        if (!m_opens && error)
            *error = QStringLiteral("refused");
        return m_opens;
    }
    // Never fails. Only the count of sends matters, because it picks the reply that poll gives.
    bool send(const QByteArray &payload, QString *) override
    {
        m_log->payloads << payload;
        return true;
    }
    // The request number is the number of payloads sent so far. After the first send poll returns
    // answer(1), after the second answer(2), and a poll before any send would ask answer(0).
    Reply poll() override { return m_answer(int(m_log->payloads.size())); }

private:
    // Shared ownership lets the fixture read the log whatever happens to the pinger itself.
    std::shared_ptr<PingLog> m_log;
    std::function<Reply(int)> m_answer;
    bool m_opens;
};

// Members are destroyed in reverse declaration order, so the dialog goes before the prompter, the
// workspace and the temporary folder it was built from.
class BootTcpDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every file the tests write goes inside this folder, so without it the test stops at
        // once.
        ASSERT_TRUE(m_folder.isValid());
        // The parameter file, the update program and the test program's log files all end up in
        // this folder, which inFolder resolves names against.
        m_ws.setProgramFolder(m_folder.path());
        m_ws.projectsFolder = m_folder.filePath(QStringLiteral("PROJECTS"));
        m_ws.setActiveProject(QStringLiteral("Demo"));
        // The project folder is passed as a lambda, so the dialog reads m_ws.projectFolder each
        // time it needs it. Tests see Next write the checked address back into m_ws.lastIpAddress.
        m_dialog = std::make_unique<TFBootTCP>(
            UpdatePlaces{m_ws.programFolder, m_ws.masterFolder, [this] { return m_ws.projectFolder; }}, m_ws.lastIpAddress,
            m_ws.strings, m_prompter);
        // Short waits: no test depends on how long a check takes.
        m_dialog->setCheckTiming({20, 1, 200, 2});
        // By default every poll answers, so a plain ping finds the device. A test that needs
        // another outcome injects again, which also replaces m_log.
        inject([](int) { return Reply::Answered; });
        // The firmware image the parameter file names is there (Execute
        // asks first when it is not).
        ASSERT_TRUE(testsupport::writeAll(firmwareImage(), "firmware"));
    }
    // The image named by kFirmwareImageName inside the master folder, which Execute looks for when
    // the firmware option is ticked.
    QString firmwareImage() const { return QDir(m_ws.masterFolder).filePath(QString::fromLatin1(kFirmwareImageName)); }

    // Hides a dialog a test left showing before the members are torn down.
    void TearDown() override
    {
        if (m_dialog->isVisible())
            m_dialog->hide();
    }

    // A new log for each injection keeps counts from earlier checks out of later assertions. The
    // factory lambda holds the log by shared pointer, so every pinger it makes writes into that
    // same log.
    void inject(std::function<Reply(int)> answer, bool opens = true)
    {
        m_log = std::make_shared<PingLog>();
        m_dialog->setPingerFactory([log = m_log, answer, opens] { return std::make_unique<FakePinger>(log, answer, opens); });
    }

    // Opens the dialog the way the main window does (without a modal loop).
    void open()
    {
        // Hiding first makes show deliver a new show event. The tests rely on that event to reset
        // the page and the check, and to reload the fields.
        if (m_dialog->isVisible())
            m_dialog->hide();
        m_dialog->show();
        // Lets show and layout handling finish before the test reads widgets.
        QApplication::processEvents();
    }

    // Finds a child by object name. If it is missing, this records a non-fatal failure naming it
    // and returns null.
    template<typename T> T *w(const char *name) const
    {
        T *widget = m_dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The fields are named E_IP1 to E_IP4, first octet first.
    QLineEdit *field(int n) const { return w<QLineEdit>(QStringLiteral("E_IP%1").arg(n).toLatin1().constData()); }
    QStringList fields() const
    {
        return {field(1)->text(), field(2)->text(), field(3)->text(), field(4)->text()};
    }
    // texts must hold four entries, and entry i goes to field i+1.
    void setFields(const QStringList &texts)
    {
        for (int i = 0; i < 4; ++i)
            field(i + 1)->setText(texts[i]);
    }
    QString result() const { return w<QLabel>("LPing")->text(); }
    // The text colour of the result label. CheckOutcomes expects green (0,128,0) when the device
    // was found and red (255,0,0) otherwise.
    QColor resultColor() const { return w<QLabel>("LPing")->palette().color(QPalette::WindowText); }
    void ping() { w<QPushButton>("Btn_Ping")->click(); }
    void next() { w<QPushButton>("Btn_Next")->click(); }

    // Puts a copy of the stand-in update program into the program folder.
    QString installStandIn()
    {
        // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
        // The owner permission bits are then added so the copy can be run.
        const QString target = m_dialog->updateProgramPath();
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TESSEL_TEST_DATA "/Ethernet_Update.exe"), target));
        EXPECT_TRUE(QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ReadOwner));
        return target;
    }
    // Resolves a name in the temporary program folder.
    QString inFolder(const char *name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    // From the address page through a successful check to the options page.
    void reachOptionsPage()
    {
        open();
        ping();
        next();
        ASSERT_TRUE(m_dialog->onOptionsPage());
    }

    QTemporaryDir m_folder;
    Workspace m_ws;
    // Records each message and question the dialog raises, and returns the scripted answer to
    // questions.
    ScriptedPrompter m_prompter;
    std::unique_ptr<TFBootTCP> m_dialog;
    // Replaced by each inject, so it only describes checks made after the latest injection.
    std::shared_ptr<PingLog> m_log;
};

// Checks the default captions, and that Set_Lang reloads them from the workspace string table
// while the dialog is open.
TEST_F(BootTcpDialogTest, WindowSizeAndCaptionsFromTheStringTable)
{
    open();
    EXPECT_EQ(m_dialog->size(), QSize(350, 233));
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Update Firmware from Etherner (UDP)"));
    EXPECT_EQ(w<QLabel>("L_IP_Address")->text(), QStringLiteral("Insert the IP Address of VH48203"));
    EXPECT_EQ(w<QLabel>("L_Ping")->text(), QStringLiteral("Check the Connection the device"));
    EXPECT_EQ(w<QPushButton>("Btn_Ping")->text(), QStringLiteral("Ping"));
    EXPECT_EQ(w<QPushButton>("Btn_Cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(w<QPushButton>("Btn_Next")->text(), QStringLiteral("Next"));
    EXPECT_EQ(w<QLabel>("L_Options")->text(), QStringLiteral("Update Device Options"));
    EXPECT_EQ(w<QCheckBox>("CB_Read_Conf")->text(), QStringLiteral("Read Project when finish"));
    EXPECT_EQ(w<QPushButton>("Btn_Update")->text(), QStringLiteral("Execute update firmware"));

    // Entry 73 of the table feeds the Ping button, so changing it and calling Set_Lang relabels
    // the button without reopening the dialog.
    m_ws.strings.setText(73, QStringLiteral("Prova"));
    m_dialog->Set_Lang();
    EXPECT_EQ(w<QPushButton>("Btn_Ping")->text(), QStringLiteral("Prova"));
}

// On each opening the fields load from lastIpAddress only when it parses as four octets. Otherwise
// they keep their previous text, which for a new dialog is 0 in each field.
TEST_F(BootTcpDialogTest, FieldsComeFromTheLastAddressOnlyWhenItIsValid)
{
    m_ws.lastIpAddress = QStringLiteral("1.2.3");
    open();
    EXPECT_EQ(fields(), QStringList({"0", "0", "0", "0"}));
    EXPECT_TRUE(result().isEmpty());

    m_ws.lastIpAddress = QStringLiteral("192.168.2.205");
    open();
    EXPECT_EQ(fields(), QStringList({"192", "168", "2", "205"}));

    setFields({"7", "7", "7", "7"});
    m_ws.lastIpAddress = QStringLiteral("1.2.3");
    open();
    EXPECT_EQ(fields(), QStringList({"7", "7", "7", "7"})); // kept from the last showing

    // Spaces around octets and dots are accepted: " 10 . 0 . 0 . 1 " gives 10, 0, 0, 1.
    m_ws.lastIpAddress = QStringLiteral(" 10 . 0 . 0 . 1 ");
    open();
    EXPECT_EQ(fields(), QStringList({"10", "0", "0", "1"}));
}

// In fields 1 to 3 a typed dot is not inserted and moves focus to the next field; in field 4 it is
// kept. keyClicks still sends every key to the field it names, so "1.2" in field 2 leaves 12 there
// with focus on field 3.
TEST_F(BootTcpDialogTest, FullStopMovesToTheNextFieldExceptInTheLast)
{
    open();
    setFields({"", "", "", ""});
    QTest::keyClicks(field(1), QStringLiteral("10."));
    QTest::keyClicks(field(2), QStringLiteral("1.2"));
    QTest::keyClicks(field(4), QStringLiteral("4.5"));
    EXPECT_EQ(fields(), QStringList({"10", "12", "", "4.5"}));
    EXPECT_EQ(m_dialog->focusWidget(), field(3));

    // When the next field is disabled, the dot is still not inserted.
    field(3)->setEnabled(false);
    QTest::keyClicks(field(2), QStringLiteral("."));
    EXPECT_EQ(field(2)->text(), QStringLiteral("12"));
}

TEST_F(BootTcpDialogTest, NextNeedsASuccessfulCheckAndStoresTheAddress)
{
    m_ws.lastIpAddress = QStringLiteral("127.0.0.1");
    open();
    // Next without a check raises an error prompt and leaves the page and the stored address as
    // they were.
    next();
    EXPECT_EQ(m_prompter.texts(), QStringList({"Device not found in network"}));
    EXPECT_EQ(m_prompter.messages().last().kind, ScriptedPrompter::Kind::Error);
    EXPECT_FALSE(m_dialog->onOptionsPage());
    EXPECT_EQ(m_ws.lastIpAddress, QStringLiteral("127.0.0.1"));

    ping();
    EXPECT_TRUE(m_dialog->deviceFound());
    EXPECT_EQ(result(), QStringLiteral("Device Found!"));
    EXPECT_EQ(resultColor(), QColor(0, 128, 0));
    EXPECT_EQ(m_log->address, 0x7F000001u);

    // A failing check after a successful one makes Next refuse again.
    inject([](int) { return Reply::Pending; });
    // A pinger that never replies makes this check fail, and that failure clears the earlier
    // success.
    ping();
    EXPECT_FALSE(m_dialog->deviceFound());
    m_prompter.clear();
    next();
    EXPECT_EQ(m_prompter.texts(), QStringList({"Device not found in network"}));

    // An address edited after a successful check needs a check of its own;
    // the address checked is the one stored.
    inject([](int) { return Reply::Answered; });
    ping();
    // Any edit clears the found state and the result label, even one that keeps the same octet
    // value.
    field(4)->setText(QStringLiteral("010"));
    EXPECT_FALSE(m_dialog->deviceFound());
    EXPECT_TRUE(result().isEmpty());
    m_prompter.clear();
    next();
    EXPECT_EQ(m_prompter.texts(), QStringList({"Device not found in network"}));
    EXPECT_FALSE(m_dialog->onOptionsPage());
    ping();
    next();
    EXPECT_TRUE(m_dialog->onOptionsPage());
    EXPECT_FALSE(w<QPushButton>("Btn_Next")->isVisible());
    EXPECT_FALSE(w<QPushButton>("Btn_Cancel")->isVisible());
    EXPECT_TRUE(w<QPushButton>("Btn_Update")->isVisible());
    // The address is stored as typed, leading zero included, not normalised to 127.0.0.10.
    EXPECT_EQ(m_ws.lastIpAddress, QStringLiteral("127.0.0.010"));

    // Each opening starts again on the address page, without a check.
    open();
    EXPECT_FALSE(m_dialog->onOptionsPage());
    EXPECT_FALSE(m_dialog->deviceFound());
    EXPECT_TRUE(result().isEmpty());
    m_prompter.clear();
    next();
    EXPECT_EQ(m_prompter.texts(), QStringList({"Device not found in network"}));
}

// Return in an address field runs the check. Once the device is found, focus rests where a second
// Return acts as Next, and no prompt is raised.
TEST_F(BootTcpDialogTest, EnterChecksThenGoesOn)
{
    m_ws.lastIpAddress = QStringLiteral("127.0.0.1");
    open();
    QTest::keyClick(field(4), Qt::Key_Return);
    EXPECT_TRUE(m_dialog->deviceFound());
    ASSERT_NE(m_dialog->focusWidget(), nullptr);
    QTest::keyClick(m_dialog->focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(m_dialog->onOptionsPage());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(BootTcpDialogTest, CheckOutcomes)
{
    struct Case
    {
        const char *name;
        QStringList fields;
        std::function<Reply(int)> answer;
        bool opens;
        const char *label;
        bool found;
        // A count of -1 is used where the number of polls before giving up depends on the timing,
        // so only one send or more is asserted.
        int requests; // -1: at least one
    };
    // Traces: always Answered stops after the second send, so 2 requests. Answering only request 1
    // is not enough. A refused socket or an address that does not parse sends nothing and shows
    // the error label.
    const Case cases[] = {
        {"two answers end the check", {"127", "0", "0", "1"}, [](int) { return Reply::Answered; }, true, "Device Found!", true, 2},
        {"never answers", {"127", "0", "0", "1"}, [](int) { return Reply::Pending; }, true, "Device Not Found!", false, -1},
        {"answers with errors", {"127", "0", "0", "1"}, [](int) { return Reply::Failed; }, true, "Device Not Found!", false, -1},
        {"only the first answered", {"127", "0", "0", "1"}, [](int n) { return n == 1 ? Reply::Answered : Reply::Pending; },
         true, "Device Not Found!", false, -1},
        {"socket refused", {"127", "0", "0", "1"}, [](int) { return Reply::Answered; }, false, "Error!!! Check the Ip Address", false, 0},
        {"not a number", {"127", "0", "0", "one"}, [](int) { return Reply::Answered; }, true, "Error!!! Check the Ip Address", false, 0},
        {"out of range", {"127", "0", "0", "256"}, [](int) { return Reply::Answered; }, true, "Error!!! Check the Ip Address", false, 0},
        {"dot in a field", {"127", "0", "0", "1.5"}, [](int) { return Reply::Answered; }, true, "Error!!! Check the Ip Address", false, 0},
        {"a host name", {"localhost", "", "", ""}, [](int) { return Reply::Answered; }, true, "Error!!! Check the Ip Address", false, 0},
    };
    // Each case reopens the dialog, fills the fields, then injects its own pinger before pressing
    // Ping.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        setFields(c.fields);
        inject(c.answer, c.opens);
        ping();
        EXPECT_EQ(result(), QString::fromLatin1(c.label));
        EXPECT_EQ(resultColor(), c.found ? QColor(0, 128, 0) : QColor(255, 0, 0));
        EXPECT_EQ(m_dialog->deviceFound(), c.found);
        if (c.requests >= 0)
            EXPECT_EQ(m_log->payloads.size(), c.requests);
        else
            EXPECT_GE(m_log->payloads.size(), 1);
        // Every request carries the same payload.
        for (const QByteArray &payload : m_log->payloads)
            EXPECT_EQ(payload, QByteArray("abcdefghijklmnopqrstuvwa"));
        // After any outcome, Ping is enabled again and the dialog is no longer busy.
        EXPECT_TRUE(w<QPushButton>("Btn_Ping")->isEnabled());
        EXPECT_FALSE(m_dialog->isBusy());
    }
}

// ping() returns only when the check ends, so the timer fires inside the check's own event
// processing. It sees the busy state with Ping disabled, then clicks Cancel, which ends the check
// and closes the dialog.
TEST_F(BootTcpDialogTest, WindowStaysResponsiveDuringTheCheckAndCancelEndsIt)
{
    open();
    setFields({"127", "0", "0", "1"});
    inject([](int) { return Reply::Pending; });
    m_dialog->setCheckTiming({400, 10, 600000, 2}); // far longer than the test runs
    bool sawBusy = false;
    QTimer::singleShot(30, m_dialog.get(), [&] {
        sawBusy = m_dialog->isBusy() && !w<QPushButton>("Btn_Ping")->isEnabled();
        w<QPushButton>("Btn_Cancel")->click();
    });
    ping();
    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_FALSE(m_dialog->deviceFound());
}

TEST_F(BootTcpDialogTest, CheckAgainstLoopbackFindsTheDevice)
{
    {
        QString why;
        // The probe pinger is a temporary and is gone before the dialog creates its own.
        if (!makeSystemPinger()->open(0x7F000001, &why))
            GTEST_SKIP() << "this machine refuses both ICMP socket kinds (" << why.toStdString()
                         << "); allow ping sockets (net.ipv4.ping_group_range) or run as root";
    }
    m_dialog->setPingerFactory(&makeSystemPinger);
    m_dialog->setCheckTiming({}); // the real waits
    open();
    setFields({"127", "0", "0", "1"});
    ping();
    // The label's tooltip is printed with a failure, to show the reason the dialog recorded.
    EXPECT_EQ(result(), QStringLiteral("Device Found!")) << w<QLabel>("LPing")->toolTip().toStdString();
    EXPECT_TRUE(m_dialog->deviceFound());
}

// For every combination from expected::allChoices, Compile_XML_Parameter rewrites
// Ethernet_Update.xml in the program folder. Its text must equal the expected builder's output for
// the address stored by Next.
TEST_F(BootTcpDialogTest, ParameterFileForEveryChoiceOfOptions)
{
    m_ws.lastIpAddress = QStringLiteral("127.0.0.1");
    reachOptionsPage();
    for (const expected::Choice &c : expected::allChoices()) {
        w<QCheckBox>("CB_Firmware")->setChecked(c.firmware);
        w<QCheckBox>("CB_Conf")->setChecked(c.project);
        w<QCheckBox>("CB_Read_Firm")->setChecked(c.readFirmware);
        w<QCheckBox>("CB_Read_Conf")->setChecked(c.readProject);
        ASSERT_TRUE(m_dialog->Compile_XML_Parameter());
        EXPECT_EQ(QString::fromUtf8(testsupport::readAll(inFolder("Ethernet_Update.xml"))),
                  expected::parameterFile(c, QStringLiteral("127.0.0.1"), m_ws.masterFolder, m_ws.projectFolder))
            << "firmware " << c.firmware << " project " << c.project;
    }
    // No prompt is raised for any combination, because SetUp wrote the firmware image.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// All four boxes start ticked. Their state survives hide and show, although each opening resets
// the page and the check.
TEST_F(BootTcpDialogTest, CheckBoxesKeepTheirStateBetweenOpenings)
{
    open();
    const char *names[] = {"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"};
    for (const char *name : names)
        EXPECT_TRUE(w<QCheckBox>(name)->isChecked()) << name;
    w<QCheckBox>("CB_Read_Firm")->setChecked(false);
    w<QCheckBox>("CB_Conf")->setChecked(false);
    m_dialog->hide();
    open();
    EXPECT_EQ(QList<bool>({w<QCheckBox>(names[0])->isChecked(), w<QCheckBox>(names[1])->isChecked(),
                           w<QCheckBox>(names[2])->isChecked(), w<QCheckBox>(names[3])->isChecked()}),
              QList<bool>({true, false, false, true}));
}

TEST_F(BootTcpDialogTest, ExecuteWritesTheFileThenRunsTheUpdateProgram)
{
    installStandIn();
    m_ws.lastIpAddress = QStringLiteral("127.0.0.1");
    reachOptionsPage();
    w<QCheckBox>("CB_Firmware")->setChecked(false);
    w<QCheckBox>("CB_Conf")->setChecked(false);

    // While the program runs the window keeps working, shows that it waits
    // and takes no input.
    ASSERT_TRUE(testsupport::writeAll(inFolder("hold"), "x"));
    bool waitingShown = false, inputDisabled = false, stayedOpen = false;
    QTimer::singleShot(20, m_dialog.get(), [&] {
        waitingShown = w<QLabel>("L_Waiting")->isVisible();
        inputDisabled = !w<QPushButton>("Btn_Update")->isEnabled() && !w<QCheckBox>("CB_Firmware")->isEnabled();
        m_dialog->reject();
        stayedOpen = m_dialog->isVisible();
        QFile::remove(inFolder("hold"));
    });
    // click returns only after the program ends, because the dialog waits for it while still
    // processing events.
    w<QPushButton>("Btn_Update")->click();

    EXPECT_TRUE(waitingShown);
    EXPECT_TRUE(inputDisabled);
    EXPECT_TRUE(stayedOpen);
    // Lines the test program writes: no command-line arguments, the parameter file was complete
    // when it was read, and the program ended.
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(inFolder("stand_in.log"))),
              QStringLiteral("started with 0 arguments\nparameter file complete\nended\n"));
    // The program found the whole file: no operations, as chosen.
    const QByteArray written = testsupport::readAll(inFolder("Ethernet_Update.xml"));
    // seen.xml is the program's copy of the file it read, so it must equal what the dialog wrote.
    EXPECT_EQ(testsupport::readAll(inFolder("seen.xml")), written);
    EXPECT_TRUE(written.contains("<Operations />"));
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastText().toStdString();
    EXPECT_FALSE(w<QLabel>("L_Waiting")->isVisible());
    EXPECT_TRUE(w<QPushButton>("Btn_Update")->isEnabled());
    EXPECT_TRUE(m_dialog->onOptionsPage());

    // Pressing Execute again writes the file again and starts the program again.
    QFile::remove(inFolder("stand_in.log"));
    // With the project box ticked again, the file the program reads names bank2.bin.
    w<QCheckBox>("CB_Conf")->setChecked(true);
    w<QPushButton>("Btn_Update")->click();
    EXPECT_TRUE(testsupport::readAll(inFolder("stand_in.log")).startsWith("started with 0 arguments\nparameter file complete"));
    EXPECT_TRUE(testsupport::readAll(inFolder("seen.xml")).contains("bank2.bin"));
}

TEST_F(BootTcpDialogTest, WaitForTheUpdateProgramIsBounded)
{
    installStandIn();
    reachOptionsPage();
    // A 100 ms limit. While "hold" exists the program never ends, so the dialog stops waiting,
    // becomes usable again and reports nothing.
    m_dialog->setUpdateProgramTimeout(100);
    ASSERT_TRUE(testsupport::writeAll(inFolder("hold"), "x")); // the stand-in would wait for ever
    w<QPushButton>("Btn_Update")->click();
    EXPECT_FALSE(m_dialog->isBusy());
    EXPECT_TRUE(w<QPushButton>("Btn_Update")->isEnabled());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    // The program was left running; let it end before its folder goes.
    EXPECT_FALSE(testsupport::readAll(inFolder("stand_in.log")).contains("ended"));
    QFile::remove(inFolder("hold"));
    // Waits up to 10 s for the program to end before the temporary folder is removed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return testsupport::readAll(inFolder("stand_in.log")).contains("ended"); }, 10000));
}

TEST_F(BootTcpDialogTest, MissingOrUnstartableUpdateProgramIsReported)
{
    // No program was installed, so Execute finds nothing at updateProgramPath.
    reachOptionsPage();
    w<QPushButton>("Btn_Update")->click();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages()[0].kind, ScriptedPrompter::Kind::Error);
    EXPECT_TRUE(m_prompter.lastText().startsWith(QStringLiteral("The update program was not found:")));
    EXPECT_TRUE(m_prompter.lastText().contains(m_dialog->updateProgramPath()));
    // The parameter file is written before the program is looked for.
    EXPECT_TRUE(QFile::exists(inFolder("Ethernet_Update.xml"))); // written all the same

    // There, but not a program that can run.
    m_prompter.clear();
    ASSERT_TRUE(testsupport::writeAll(m_dialog->updateProgramPath(), "not a program"));
    // With no execute permission the file exists but cannot start, which gives a different message
    // from a missing program.
    QFile::setPermissions(m_dialog->updateProgramPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    w<QPushButton>("Btn_Update")->click();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastText().startsWith(QStringLiteral("The update program could not be started:")));
}

TEST_F(BootTcpDialogTest, UnwritableParameterFileIsReportedAndNothingStarts)
{
    installStandIn();
    reachOptionsPage();
    // A folder where the file should go makes the write fail.
    ASSERT_TRUE(QDir().mkpath(inFolder("Ethernet_Update.xml")));
    w<QPushButton>("Btn_Update")->click();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages()[0].kind, ScriptedPrompter::Kind::Error);
    EXPECT_FALSE(QFile::exists(inFolder("stand_in.log")));
}

TEST_F(BootTcpDialogTest, UpdateProgramStartsInTheProgramFolder)
{
    installStandIn();
    reachOptionsPage();
    // The configurator itself was started somewhere else.
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    // The process starts from an unrelated folder, so only the dialog can set the program's
    // working directory.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    w<QPushButton>("Btn_Update")->click();
    // Restored before the assertions so that a failure cannot leave the process inside a folder
    // that is deleted when elsewhere goes.
    QDir::setCurrent(before);
    // cwd.log holds the working directory the program saw. Canonical paths are compared because
    // the temporary path may run through a symbolic link.
    EXPECT_EQ(QString::fromLocal8Bit(testsupport::readAll(inFolder("cwd.log"))).trimmed(),
              QFileInfo(m_folder.path()).canonicalFilePath());
    EXPECT_TRUE(testsupport::readAll(inFolder("stand_in.log")).contains("parameter file complete"));
}

TEST_F(BootTcpDialogTest, EditingTheAddressAfterTheCheckNeedsANewCheck)
{
    m_ws.lastIpAddress = QStringLiteral("127.0.0.1");
    open();
    ping();
    ASSERT_TRUE(m_dialog->deviceFound());
    // Typed as the user does: a leading zero before the last octet.
    field(1)->setFocus();
    field(1)->home(false);
    QTest::keyClicks(field(1), QStringLiteral("0"));
    // Home then "0" puts the zero before the existing text, which gives 0127.
    EXPECT_EQ(field(1)->text(), QStringLiteral("0127"));
    EXPECT_FALSE(m_dialog->deviceFound());
    next();
    EXPECT_FALSE(m_dialog->onOptionsPage());
    // Next was refused, so the stored address is still the one loaded at opening.
    EXPECT_EQ(m_ws.lastIpAddress, QStringLiteral("127.0.0.1"));

    // Back to the checked text is still another edit: checked again, it goes on.
    field(1)->setText(QStringLiteral("127"));
    EXPECT_FALSE(m_dialog->deviceFound());
    ping();
    m_prompter.clear();
    next();
    EXPECT_TRUE(m_dialog->onOptionsPage());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// The fields start from the last address used; the project's own address
// (the device this project configures) is one click away while it differs.
TEST_F(BootTcpDialogTest, ProjectAddressIsOfferedBesideTheLastOneWhileItDiffers)
{
    // The project's parameter file, whose four IP values are offered.
    const QString parGen = QDir(m_ws.projectFolder).filePath(QString::fromLatin1(params::kFileName));
    ASSERT_TRUE(QDir().mkpath(m_ws.projectFolder));
    params::CommParams values;
    values.ip = {QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    ASSERT_TRUE(params::save(parGen, values));
    // Looked up before opening; the button exists whether it is shown or not.
    auto *offer = w<QToolButton>("Btn_Project_IP");
    ASSERT_NE(offer, nullptr);

    m_ws.lastIpAddress = QStringLiteral("127.0.0.1");
    open();
    EXPECT_EQ(fields(), QStringList({"127", "0", "0", "1"}));
    ASSERT_TRUE(offer->isVisible());
    EXPECT_TRUE(offer->text().contains(QStringLiteral("10.1.2.3"))) << offer->text().toStdString();
    EXPECT_EQ(offer->toolTip(), QStringLiteral("Use the IP address of the active project: 10.1.2.3"));

    // A check of the last address does not carry over to the project's.
    ping();
    ASSERT_TRUE(m_dialog->deviceFound());
    // Clicking fills the fields with the project address and hides the offer. It also clears the
    // found state, because the check was for another address.
    offer->click();
    EXPECT_EQ(fields(), QStringList({"10", "1", "2", "3"}));
    EXPECT_FALSE(offer->isVisible());
    EXPECT_FALSE(m_dialog->deviceFound());
    next();
    EXPECT_FALSE(m_dialog->onOptionsPage());

    // Typing another address offers it again; the project's address as the
    // last one used needs no offer.
    field(4)->setText(QStringLiteral("4"));
    EXPECT_TRUE(offer->isVisible());
    m_ws.lastIpAddress = QStringLiteral("10.1.2.3");
    open();
    EXPECT_FALSE(offer->isVisible());

    // A project whose parameter file is not readable offers nothing.
    m_ws.lastIpAddress = QStringLiteral("127.0.0.1");
    // A truncated file cannot be read as parameters, so no project address is known.
    ASSERT_TRUE(testsupport::writeAll(parGen, "<Par_Gen><IP1>10"));
    open();
    EXPECT_FALSE(offer->isVisible());
}

struct ExitCase
{
    const char *what;
    // Its content becomes the test program's exit status.
    const char *exitCode; // content of the stand-in's exit_code file (nullptr: none)
    // When true, a "crash" file is written and the test program ends abnormally.
    bool crash;
    QString expected;     // the message, empty for none
};

TEST_F(BootTcpDialogTest, UpdateProgramEndingBadlyIsReportedWithItsCode)
{
    const ExitCase cases[] = {
        {"exit status 0", nullptr, false, QString()},
        {"exit status 2", "2", false, QStringLiteral("The update program ended with an error. Exit code: 2")},
        {"exit status 255", "255", false, QStringLiteral("The update program ended with an error. Exit code: 255")},
        {"crash", nullptr, true, QStringLiteral("The update program stopped abnormally. Code: 11")},
    };
    installStandIn();
    m_ws.lastIpAddress = QStringLiteral("127.0.0.1");
    reachOptionsPage();
    for (const ExitCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Control files left by the previous case are removed, so only this case's files steer the
        // run.
        QFile::remove(inFolder("exit_code"));
        QFile::remove(inFolder("crash"));
        if (c.exitCode) {
            ASSERT_TRUE(testsupport::writeAll(inFolder("exit_code"), c.exitCode));
        }
        if (c.crash) {
            ASSERT_TRUE(testsupport::writeAll(inFolder("crash"), "x"));
        }
        m_prompter.clear();
        w<QPushButton>("Btn_Update")->click();
        EXPECT_TRUE(testsupport::readAll(inFolder("stand_in.log")).contains("ended"));
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastText().toStdString();
            continue;
        }
        ASSERT_EQ(m_prompter.messages().size(), 1);
        EXPECT_EQ(m_prompter.messages()[0].kind, ScriptedPrompter::Kind::Error);
        // Only the first line is compared; the rest of the message names the program path.
        EXPECT_EQ(m_prompter.lastText().section(u'\n', 0, 0), c.expected);
        EXPECT_TRUE(m_prompter.lastText().contains(m_dialog->updateProgramPath()));
    }
}

TEST_F(BootTcpDialogTest, ExecuteAsksBeforeNamingAMissingFirmwareImage)
{
    installStandIn();
    ASSERT_TRUE(QFile::remove(firmwareImage()));
    m_ws.lastIpAddress = QStringLiteral("127.0.0.1");
    reachOptionsPage();
    // The firmware box is ticked and the image was removed above, so Execute must ask first.
    ASSERT_TRUE(w<QCheckBox>("CB_Firmware")->isChecked());

    // No: nothing written, nothing started.
    m_prompter.answer(false);
    w<QPushButton>("Btn_Update")->click();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages()[0].kind, ScriptedPrompter::Kind::Question);
    EXPECT_TRUE(m_prompter.lastText().startsWith(QStringLiteral("The firmware file is not in the MASTER folder:\n") +
                                                 firmwareImage()));
    EXPECT_FALSE(QFile::exists(inFolder("Ethernet_Update.xml")));
    EXPECT_FALSE(QFile::exists(inFolder("stand_in.log")));

    // Yes: the update goes on as asked.
    m_prompter.clear();
    m_prompter.answer(true);
    w<QPushButton>("Btn_Update")->click();
    // A Yes answer still costs exactly one question, after which the program runs to its end.
    EXPECT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(testsupport::readAll(inFolder("stand_in.log")).contains("ended"));

    // Without the firmware ticked there is nothing to ask.
    m_prompter.clear();
    // With firmware unticked the image is not needed, so no question is asked.
    w<QCheckBox>("CB_Firmware")->setChecked(false);
    w<QPushButton>("Btn_Update")->click();
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

} // namespace

