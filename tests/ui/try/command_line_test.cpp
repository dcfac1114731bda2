// tessel --project NAME [--try], run as a user runs it (offscreen): a name
// that is no project is refused on the terminal; with --try the project runs
// at once on the agent address of the settings file, and the simulator ends
// with the configurator. In the window: a project opened by name, the Try
// addresses kept in the settings file, an editor's save offering a restart.
#include "SimTestSupport.h"
#include "UiTestSupport.h"

#include "core/base/Prompter.h"
#include "core/base/StringIds.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/params/ParGenDialog.h"
#include "ui/try/TryWindow.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kBound = 30000;

const QByteArray kSnmpTable = R"(<SNMP_Trap><SNMP_Trap_Read>
<row Enable="Y" Community_Name="public" Type="Int" On_Change="N" On_Command="Y" On_Timer="N" Time="" Position="0" Bit="0" NumBits="16" Description="temp" IP_Address="192.168.1.20" Conversion="None" Mnemonic=""/>
</SNMP_Trap_Read></SNMP_Trap>)";

// A program folder with the project "Plant" (station name "plant7") and the
// Try window's agent on a port of the test's choosing.
class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString project = home.filePath(QStringLiteral("PROJECTS/Plant"));
        QDir().mkpath(project);
        testsupport::writeAll(project + QStringLiteral("/ParGen.xml"),
                              "<Par_Gen><PROFINET_NAME_STA>plant7</PROFINET_NAME_STA><SNMP_VERSION2>1</SNMP_VERSION2>"
                              "<PROFINET_NB_IN>16</PROFINET_NB_IN><PROFINET_NB_OUT>16</PROFINET_NB_OUT></Par_Gen>");
        testsupport::writeAll(project + QStringLiteral("/SNMP_Trap.xml"), kSnmpTable);
        port = simtest::freeUdpPort();
        testsupport::writeAll(home.filePath(QStringLiteral("Tessel.xml")),
                              QStringLiteral("<Conf_Settings><lasttry><snmpaddress>127.0.0.1:%1</snmpaddress>"
                                             "<canbus>none</canbus></lasttry></Conf_Settings>")
                                  .arg(port)
                                  .toUtf8());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // The station name as a manager reads it on the agent's port.
    simtest::ToolRun station()
    {
        return simtest::runTool(QStringLiteral("snmpgetnext"),
                                {QStringLiteral("-v2c"), QStringLiteral("-c"), QStringLiteral("public"),
                                 QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("0"),
                                 QStringLiteral("-On"), simtest::local(port), QStringLiteral(".1.3.6.1.4.1")},
                                simtest::toolEnvironment(tools.path()));
    }

    QTemporaryDir home;
    QTemporaryDir tools;
    quint16 port = 0;
};

const QString kTessel = QStringLiteral(TESSEL_BINARY_DIR "/tessel");

TEST_F(CommandLine, WhatIsNotThereIsRefusedOnTheTerminal)
{
    const struct
    {
        QStringList args;
        QString expected;
    } cases[] = {
        {{QStringLiteral("--project"), QStringLiteral("Nope")}, QStringLiteral("--project Nope:")},
        {{QStringLiteral("--project"), QStringLiteral("../PROJECTS/Plant")}, QStringLiteral("holds no project")},
        {{QStringLiteral("--try")}, QStringLiteral("--try: no project is active")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(kTessel, QStringList{QStringLiteral("--home"), home.path()} + c.args);
        ASSERT_TRUE(p.waitForFinished(kBound));
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.contains(c.expected)) << err.toStdString();
    }
}

TEST_F(CommandLine, TryRunsTheProjectUntilTheConfiguratorEnds)
{
    EXPECT_TRUE(station().all().contains(QStringLiteral("Timeout")));
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(kTessel, {QStringLiteral("--home"), home.path(), QStringLiteral("--project"), QStringLiteral("Plant"),
                      QStringLiteral("--try")});
    ASSERT_TRUE(p.waitForStarted(kBound));
    simtest::ToolRun answer;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (answer = station()).out.contains(QStringLiteral("\"plant7\"")); }, kBound))
        << answer.all().toStdString() << p.readAllStandardError().toStdString();
    // However the configurator ends, its simulator ends too and frees the port.
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(kBound));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QUdpSocket s;
        return s.bind(QHostAddress::LocalHost, port);
    }, kBound));
    EXPECT_TRUE(station().all().contains(QStringLiteral("Timeout")));
}

TEST_F(CommandLine, TheWindowOpensAProjectByNameKeepsTheAddressesAndOffersARestart)
{
    ScriptedPrompter prompter;
    MainWindow w(prompter, home.path());
    EXPECT_FALSE(w.openProjectNamed(QStringLiteral("Nope")));
    EXPECT_FALSE(w.openProjectNamed(QStringLiteral("../PROJECTS/Plant")));
    EXPECT_FALSE(w.workspace().hasProject());
    ASSERT_TRUE(w.openProjectNamed(QStringLiteral("Plant")));
    EXPECT_EQ(w.workspace().projectName, QStringLiteral("Plant"));

    w.tryConfiguration();
    auto *t = w.findChild<TryWindow *>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->snmpSetting(), simtest::local(port));
    EXPECT_EQ(t->canSetting(), QStringLiteral("none"));
    // The first start ran tessel-sim beside the test program, not there.
    t->setProgram(simtest::simProgram());
    const quint16 other = simtest::freeUdpPort();
    t->setAddresses(simtest::local(other), QStringLiteral("none"));
    t->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->state() == TryWindow::State::Running; }, kBound)) << t->statusText().toStdString();
    EXPECT_EQ(w.workspace().trySnmpAddress, simtest::local(other));
    EXPECT_TRUE(testsupport::readAll(home.filePath(QStringLiteral("Tessel.xml")))
                    .contains(QStringLiteral("<snmpaddress>127.0.0.1:%1</snmpaddress>").arg(other).toUtf8()));

    // An editor's save while it runs: the user is asked; yes restarts it.
    // The editor is made after the start (the main window makes its dialogs
    // on first use) and heard from when it is made, before it ever shows.
    ASSERT_EQ(w.findChild<TFParGen *>(), nullptr);
    TFParGen *editor = w.dialog<TFParGen>();
    ASSERT_NE(editor, nullptr);
    const qint64 before = t->processId();
    prompter.answer(true);
    emit editor->saved();
    EXPECT_EQ(prompter.lastText(), w.workspace().strings.text(Str::TryRestartQuestion));
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->state() == TryWindow::State::Running; }, kBound));
    EXPECT_NE(t->processId(), before);
    // No: it runs on as it was.
    const qint64 restarted = t->processId();
    prompter.answer(false);
    emit editor->saved();
    EXPECT_EQ(t->processId(), restarted);
    t->close();
    EXPECT_EQ(t->state(), TryWindow::State::Stopped);
}

} // namespace
