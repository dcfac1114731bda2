// tessel-sim as the configurator's child: its JSON lines as simlink lines,
// each control line's answer to whoever asked, a stop that leaves nothing
// behind, and every other end reported with its reason.
#include "SimTestSupport.h"

#include "online/simulator/SimulatorProcess.h"

#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using online::SimulatorEnd;
using online::SimulatorProcess;
using simlink::Line;

// The bound in milliseconds for every wait in this file; a wait that runs past it fails its
// assertion instead of hanging the run.
constexpr int kBound = 20000;

// Records what a simulator process says.
struct Listener
{
    // Both connections take the process as their context, so they last only as long as the process
    // does, and lines and ends are appended in the order the process emits them.
    explicit Listener(SimulatorProcess &process)
    {
        QObject::connect(&process, &SimulatorProcess::lineRead, &process, [this](const Line &l) { lines.append(l); });
        QObject::connect(&process, &SimulatorProcess::ended, &process, [this](const SimulatorEnd &e) { ends.append(e); });
    }
    // True once any recorded line is of the Ready kind, wherever it lies in the list.
    bool ready() const
    {
        return std::any_of(lines.cbegin(), lines.cend(), [](const Line &l) { return l.kind == simlink::EventKind::Ready; });
    }
    QList<Line> lines;
    QList<SimulatorEnd> ends;
};

// The SNMP address the caller chose, a trap address on another free UDP port, the CAN bus switched
// off with "none", and the project folder last.
QStringList arguments(const QString &snmp, const QString &project)
{
    return {QStringLiteral("--snmp"), snmp, QStringLiteral("--traps"), simtest::local(simtest::freeUdpPort()),
            QStringLiteral("--can"), QStringLiteral("none"), project};
}

TEST(SimulatorProcess, ReadyAnswersInOrderAndAStopThatLeavesNothingBehind)
{
    simtest::Project project;
    // The 16 given here is the output size that the ready line must report below.
    project.write("ParGen.xml", simtest::parGen(simtest::versionElements(2), 16));
    const QString snmp = simtest::local(simtest::freeUdpPort());
    SimulatorProcess sim;
    Listener heard(sim);
    // Refused because no process runs yet.
    EXPECT_FALSE(sim.send(QStringLiteral("get output 0 2"))); // none runs
    sim.start(simtest::simProgram(), arguments(snmp, project.path()));
    // Waits for ready or for an end, so a simulator that fails stops the wait early; the next
    // assertion then prints the end's reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.ready() || !heard.ends.isEmpty(); }, kBound));
    ASSERT_TRUE(heard.ready()) << heard.ends.first().reason().toStdString();
    const Line &ready = heard.lines.first();
    EXPECT_EQ(ready.kind, simlink::EventKind::Ready);
    EXPECT_EQ(ready.json.value(simlink::key::kSnmp).toString(), snmp);
    EXPECT_EQ(ready.json.value(simlink::key::kOutputSize).toInt(), 16);

    // Each control line's answer reaches the one who asked, in order.
    QStringList answers;
    // Makes one callback per caller that records the caller's name and then "error" for an Error
    // line or the answer field otherwise, e.g. "set ok".
    const auto note = [&answers](const QString &who) {
        return [&answers, who](const Line &answer) {
            answers << who + QLatin1Char(' ')
                           + (answer.type == Line::Type::Error ? QStringLiteral("error")
                                                               : answer.json.value(simlink::key::kAnswer).toString());
        };
    };
    QString bytes;
    // Writes bytes 34 and 12 from output byte 0; the "get output 0 2" below must read back "34
    // 12".
    EXPECT_TRUE(sim.send(QStringLiteral("set output 0 3412"), note(QStringLiteral("set"))));
    EXPECT_FALSE(sim.send(QStringLiteral("  "))); // nothing to send, nothing to answer
    EXPECT_TRUE(sim.send(QStringLiteral("nonsense"), note(QStringLiteral("nonsense"))));
    EXPECT_TRUE(sim.send(QStringLiteral("get output 0 2"), [&](const Line &answer) {
        answers << QStringLiteral("get");
        bytes = answer.json.value(simlink::key::kBytes).toString();
    }));
    // Ending the simulator is left to stop(), so a quit line is refused here.
    EXPECT_FALSE(sim.send(QStringLiteral("quit")));     // stop() ends it
    EXPECT_FALSE(sim.send(QStringLiteral("get\nquit"))); // one line at a time
    // Only the three accepted sends carry callbacks, so exactly three answers are awaited; if the
    // wait times out, the answers heard so far are printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 3; }, kBound)) << answers.join(u',').toStdString();
    // The error answer keeps its place between the others: answers arrive in the order the lines
    // were sent.
    EXPECT_EQ(answers, QStringList({QStringLiteral("set ok"), QStringLiteral("nonsense error"), QStringLiteral("get")}));
    EXPECT_EQ(bytes, QStringLiteral("34 12"));
    // Every line came as a line too, its human text with it.
    EXPECT_TRUE(std::any_of(heard.lines.cbegin(), heard.lines.cend(), [](const Line &l) {
        // The same error answer also came through lineRead, with the simulator's own text in it.
        return l.type == Line::Type::Error
               && l.json.value(simlink::key::kText).toString() == QStringLiteral("error: unknown command: nonsense");
    }));

    // Kept before the stop, because processId() reads 0 afterwards.
    const qint64 pid = sim.processId();
    ASSERT_GT(pid, 0);
    sim.stop();
    EXPECT_FALSE(sim.isRunning());
    EXPECT_EQ(sim.processId(), 0);
    // Signal 0 only tests whether the process exists; a child that was not reaped would still be
    // found, so a failing call shows it is both ended and reaped.
    EXPECT_NE(::kill(pid_t(pid), 0), 0); // gone and reaped
    QUdpSocket port;
    // The bind succeeds only if the simulator has let go of its SNMP port.
    EXPECT_TRUE(port.bind(QHostAddress::LocalHost, quint16(snmp.section(u':', 1).toUInt())));
    // Gives any queued ended signal time to be delivered before the check that none came.
    QTest::qWait(100);
    EXPECT_TRUE(heard.ends.isEmpty()); // a stop asked for is no end to report
    EXPECT_FALSE(sim.send(QStringLiteral("get output 0 2")));
}

TEST(SimulatorProcess, EveryOtherEndIsReportedWithItsReason)
{
    simtest::Project broken;
    // Cut-off XML: the simulator cannot read the project and exits with status 1, naming the file
    // in its reason.
    broken.write("ParGen.xml", "<Par_Gen><PROFINET_NB_IN>");
    simtest::Project good;
    good.write("ParGen.xml", simtest::parGen(simtest::versionElements(2)));
    // An ordinary program that exits with status 1 and never writes a line.
    const QString falseProgram = QStandardPaths::findExecutable(QStringLiteral("false"));
    const struct
    {
        const char *name;
        QString program;
        QString project;
        bool kill; // killed once ready
        SimulatorEnd::How how;
        // The exit status for Exited, the signal number for Signalled, 0 for FailedToStart.
        int code;
        // An empty text is contained in any reason, so for the start failure only the checks for
        // non-empty text and equality with the error apply.
        QString reason; // contained in reason()
    } cases[] = {
        {"a project it cannot read", simtest::simProgram(), broken.path(), false, SimulatorEnd::How::Exited, 1,
         QStringLiteral("ParGen.xml")},
        {"ends without a word", falseProgram, good.path(), false, SimulatorEnd::How::Exited, 1,
         QStringLiteral("exit status 1")},
        {"killed", simtest::simProgram(), good.path(), true, SimulatorEnd::How::Signalled, SIGKILL,
         QStringLiteral("signal %1 (%2)").arg(SIGKILL).arg(QString::fromLocal8Bit(::strsignal(SIGKILL)))},
        {"no such program", QStringLiteral("/nonexistent/tessel-sim"), good.path(), false,
         SimulatorEnd::How::FailedToStart, 0, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh process and listener for each case, so no case sees another case's end.
        SimulatorProcess sim;
        Listener heard(sim);
        sim.start(c.program, arguments(simtest::local(simtest::freeUdpPort()), c.project));
        if (c.kill) {
            // The kill waits for ready, so it hits a running simulator and not one still starting
            // up.
            ASSERT_TRUE(QTest::qWaitFor([&] { return heard.ready(); }, kBound));
            ::kill(pid_t(sim.processId()), SIGKILL);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.ends.isEmpty(); }, kBound));
        const SimulatorEnd &end = heard.ends.first();
        EXPECT_EQ(end.how, c.how);
        EXPECT_EQ(end.code, c.code);
        EXPECT_FALSE(end.reason().isEmpty());
        EXPECT_TRUE(end.reason().contains(c.reason)) << end.reason().toStdString();
        // When the start fails, reason() is exactly the error text.
        if (c.how == SimulatorEnd::How::FailedToStart) {
            EXPECT_EQ(end.reason(), end.error);
        }
        EXPECT_FALSE(sim.isRunning());
        // One run gives exactly one end, never a second report.
        EXPECT_EQ(heard.ends.size(), 1);
    }
}

} // namespace
