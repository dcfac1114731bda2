// tessel-sim as a process: ports taken, junk on the wire, ending, JSON lines.
#include "SimGateway.h"
#include "core/compiler/Compiler.h"
#include "core/project/ProjectFiles.h"

#include <QJsonDocument>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QRegularExpression>
#include <QSet>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using simtest::SimGateway;

// A UDP socket bound to a loopback port the system picks holds that port, and the port is then
// given to the simulator as its SNMP address. Within 15 seconds the simulator must end with code 1
// and print nothing on standard output, so no ready line. Its standard error must name the address
// and say it is in use.
TEST(SimProcess, APortAlreadyTakenEndsItAtOnceNamingThePort)
{
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress::LocalHost, 0));
    simtest::Project project;
    project.write("ParGen.xml", simtest::parGen(simtest::versionElements(2)));
    QProcess p;
    p.start(simtest::simProgram(), {QStringLiteral("--snmp"), simtest::local(taken.localPort()), QStringLiteral("--traps"),
                                    simtest::local(simtest::freeUdpPort()), QStringLiteral("--can"), QStringLiteral("none"),
                                    project.path()});
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.contains(simtest::local(taken.localPort()))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("in use"))) << err.toStdString();
}

TEST(SimProcess, WrongArgumentsAndProjectsAreRefusedWithAReason)
{
    simtest::Project broken;
    // The unterminated element makes SNMP_Trap.xml unreadable, so any run that loads this project
    // fails on that file.
    broken.write("SNMP_Trap.xml", "<SNMP_Trap");
    // Each row is a command line and the text that standard error must contain: the option or path
    // being refused. Every row must end with a nonzero code.
    const struct
    {
        QStringList args;
        const char *says;
    } cases[] = {
        {{"--snmp", "localhost:1161", broken.path()}, "--snmp"},
        {{"--snmp", "127.0.0.1:0", broken.path()}, "--snmp"},
        {{"--traps", "127.0.0.1", broken.path()}, "--traps"},
        {{"--can", "virtualcan", broken.path()}, "--can"},
        {{}, "PROJECT_DIR"},
        {{"/nonexistent/project"}, "/nonexistent/project"},
        {{broken.path()}, "SNMP_Trap.xml"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QProcess p;
        // Off the bus (a later --can in the case counts).
        p.start(simtest::simProgram(), QStringList{QStringLiteral("--can"), QStringLiteral("none")} + c.args);
        // Each run has 15 seconds to end; a run still going fails the test.
        ASSERT_TRUE(p.waitForFinished(15000));
        EXPECT_NE(p.exitCode(), 0);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QLatin1String(c.says))) << err.toStdString();
    }
}

// Without --can the gateway joins virtualcan:can0, so a simulated device
// needs no --can; `--can none` leaves it off the bus. The project fails to
// load in both runs, before any bus is opened.
TEST(SimProcess, TheCanBusIsTheVirtualBusUnlessNone)
{
    // The first row uses the default virtual bus, so it passes the device check and ends with code
    // 1 at the missing project. The second turns the bus off, and a device without a bus is
    // refused with code 2.
    const struct
    {
        QStringList args;
        int exitCode;
        const char *says;
    } cases[] = {
        {{"--device", "dev.eds@7", "/nonexistent/project"}, 1, "/nonexistent/project"},
        {{"--can", "none", "--device", "dev.eds@7", "/nonexistent/project"}, 2, "needs a CAN bus"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QProcess p;
        p.start(simtest::simProgram(), c.args);
        ASSERT_TRUE(p.waitForFinished(15000));
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QLatin1String(c.says))) << err.toStdString();
    }
}

// A simulated device on the gateway's own node ID (5), or two devices on one
// node ID, would answer COB-IDs another node answers: refused at the start,
// as the Try window refuses them.
TEST(SimProcess, DevicesOnTheGatewaysNodeOrTwiceOnOneNodeAreRefused)
{
    simtest::Project project;
    project.write("ParGen.xml", simtest::parGen(simtest::versionElements(2)));
    // The device description comes from the test data, one folder up from TESSEL_TEST_DATA.
    const QString eds = QDir::cleanPath(QStringLiteral(TESSEL_TEST_DATA "/../devfiles/io-device.eds"));
    const struct
    {
        QStringList devices;
        const char *says;
    } cases[] = {
        {{eds + QStringLiteral("@5")}, "node 5 is the gateway's own node ID"},
        {{eds + QStringLiteral("@7"), eds + QStringLiteral("@9"), eds + QStringLiteral("@7")}, "node 7 is taken by --device"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        // Each run gets its own free UDP ports for SNMP and traps, plus a virtual bus address
        // built on another free port number. Each --device is added before the project path.
        QStringList args{QStringLiteral("--snmp"), simtest::local(simtest::freeUdpPort()), QStringLiteral("--traps"),
                         simtest::local(simtest::freeUdpPort()), QStringLiteral("--can"),
                         QStringLiteral("virtualcan:tcp://127.0.0.1:%1/can0").arg(simtest::freeUdpPort())};
        for (const QString &d : c.devices)
            args << QStringLiteral("--device") << d;
        QProcess p;
        p.start(simtest::simProgram(), args << project.path());
        // A run still going after 10 seconds has got past the node checks. It is killed and
        // counted as a failure, and the next row is tried.
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "it started";
            continue;
        }
        // Code 2 naming the node, together with an empty standard output, means the refusal came
        // before any ready line.
        EXPECT_EQ(p.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QLatin1String(c.says))) << err.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << "no ready line";
    }
}

TEST(SimProcess, JunkDatagramsNeverStopTheAgent)
{
    SimGateway gw(simtest::versionElements(2));
    ASSERT_TRUE(gw.ok());
    QUdpSocket s;
    // Seven datagrams of different lengths, from empty to 1400 bytes.
    const QList<QByteArray> junk = {
        QByteArray(), QByteArray(1, '\0'), QByteArray(1400, '\xff'), QByteArray::fromHex("3082ffff0201"),
        QByteArray::fromHex("300302010a"), QByteArray::fromHex("302902010104067075626c6963a01c0204"),
        QByteArray::fromHex("3081") + QByteArray(200, 'A'),
    };
    // 20 rounds send 140 datagrams without waiting for any answer.
    for (int round = 0; round < 20; ++round)
        for (const QByteArray &d : junk)
            s.writeDatagram(d, QHostAddress::LocalHost, gw.snmpPort());
    // A well-formed get sent afterwards must still be answered, with the value gw1.
    const auto r = gw.tool("snmpget", {QStringLiteral("-v2c"), QStringLiteral("-c"), QStringLiteral("public")},
                           {QStringLiteral(".1.3.6.1.4.1.32473.1.1.1.1.0")}, false);
    EXPECT_TRUE(r.out.contains(QStringLiteral("\"gw1\""))) << r.all().toStdString();
    // The junk must also have left output byte 0 at zero.
    EXPECT_EQ(gw.control(QStringLiteral("get output 0 1")), QStringLiteral("output 0: 00"));
}

TEST(SimProcess, QuitAndCtrlCEndCleanlyAndFreeThePort)
{
    // Both ways of ending are tried, each with its own gateway: SIGINT sent to the process, or
    // quit written to its input.
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGINT" : "quit");
        SimGateway gw(simtest::versionElements(2));
        ASSERT_TRUE(gw.ok());
        if (bySignal)
            ::kill(pid_t(gw.sim().process().processId()), SIGINT);
        else
            gw.sim().send(QStringLiteral("quit"));
        // Either way the process must end within 10 seconds with a normal exit and code 0. Binding
        // the SNMP port again afterwards shows the port was released.
        ASSERT_TRUE(gw.sim().process().waitForFinished(10000));
        EXPECT_EQ(gw.sim().process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(gw.sim().process().exitCode(), 0) << gw.sim().stderrText().toStdString();
        QUdpSocket again;
        EXPECT_TRUE(again.bind(QHostAddress::LocalHost, gw.snmpPort()));
    }
}

// The sockets of process `pid` as "tcp 0100007F:1F90 0A" (protocol, local
// address and port in the kernel's hex, state), from /proc.
QStringList socketsOf(qint64 pid)
{
    // Collects the inode numbers of the process's sockets from the targets of its /proc fd links,
    // which read socket:[inode]. Descriptors that are not sockets do not match and are skipped.
    QSet<QString> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        static const QRegularExpression socket(QStringLiteral("socket:\\[(\\d+)\\]$"));
        const auto m = socket.match(target);
        if (m.hasMatch())
            inodes.insert(m.captured(1));
    }
    QStringList found;
    // The /proc net tables list every socket of the process's network namespace, so a row is kept
    // only when its inode column, field 9, is one of this process's. Field 1 is the local address
    // and port, and field 3 is the state. A table that cannot be opened is skipped.
    for (const char *proto : {"tcp", "tcp6", "udp", "udp6"}) {
        QFile table(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(QLatin1String(proto)));
        if (!table.open(QIODevice::ReadOnly))
            continue;
        table.readLine(); // the heading
        while (!table.atEnd()) {
            // simplified collapses the runs of spaces that align the columns, so a plain split
            // gives one field per column. Rows with too few fields fail the size check.
            const QStringList f = QString::fromLatin1(table.readLine()).simplified().split(QLatin1Char(' '));
            if (f.size() > 9 && inodes.contains(f[9]))
                found << QStringLiteral("%1 %2 %3").arg(QLatin1String(proto), f[1], f[3]);
        }
    }
    return found;
}

// The agent opens the port it was given and the notification socket, both on
// the loopback address, and nothing else: no extra listener of the agent
// library's own (such as its multiplexing port on every interface), so that
// two simulators run side by side without a word.
TEST(SimProcess, OnlyTheGivenPortsAndOnlyOnTheLoopbackAddress)
{
    // Two gateways run at the same time, so any fixed listener they both opened would collide.
    SimGateway first(simtest::versionElements(2));
    SimGateway second(simtest::versionElements(2));
    ASSERT_TRUE(first.ok()) << first.sim().stderrText().toStdString();
    ASSERT_TRUE(second.ok()) << second.sim().stderrText().toStdString();
    for (SimGateway *gw : {&first, &second}) {
        const QStringList sockets = socketsOf(gw->sim().process().processId());
        const QString snmp = QStringLiteral("udp 0100007F:%1 07")
                                 .arg(QString::number(gw->snmpPort(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        EXPECT_TRUE(sockets.contains(snmp))
            << sockets.join(QLatin1String("; ")).toStdString();
        // Every socket found must be UDP and bound to 127.0.0.1. A TCP socket or any other local
        // address, IPv6 ones included, fails.
        for (const QString &s : sockets) {
            EXPECT_FALSE(s.startsWith(QLatin1String("tcp"))) << s.toStdString();
            EXPECT_TRUE(s.section(QLatin1Char(' '), 1, 1).startsWith(QLatin1String("0100007F:"))) << s.toStdString();
        }
    }
    // Both ran their agent without a warning.
    first.sim().send(QStringLiteral("quit"));
    second.sim().send(QStringLiteral("quit"));
    for (SimGateway *gw : {&first, &second}) {
        // The empty body only drains lines, waiting up to 5 seconds for each, until nextLine
        // returns null.
        while (!gw->sim().nextLine(5000).isNull()) {
        }
        gw->sim().process().waitForFinished(10000);
        ASSERT_EQ(gw->sim().process().state(), QProcess::NotRunning);
        const QString all = gw->sim().lines().join(QLatin1Char('\n')) + gw->sim().stderrText();
        EXPECT_FALSE(all.contains(QLatin1String("warning"))) << all.toStdString();
    }
}

TEST(SimProcess, JsonMakesEveryLineAnObject)
{
    // --json turns output lines into JSON objects. The ready line gives the event, the SNMP
    // address, can and node as fields.
    SimGateway gw(simtest::versionElements(2), {QStringLiteral("--json")});
    // A ready line that is not JSON parses to an empty object, so the checks below fail instead of
    // crashing.
    const QJsonObject ready = QJsonDocument::fromJson(gw.readyLine().toUtf8()).object();
    EXPECT_EQ(ready.value(QStringLiteral("event")).toString(), QStringLiteral("ready"));
    EXPECT_EQ(ready.value(QStringLiteral("snmp")).toString(), simtest::local(gw.snmpPort()));
    EXPECT_EQ(ready.value(QStringLiteral("can")).toString(), QStringLiteral("none"));
    EXPECT_EQ(ready.value(QStringLiteral("node")).toInt(), 5);
    // One set, one get and one unknown command. The get must return 01 00, the byte just set and
    // the untouched one after it, and nonsense must produce an error event.
    gw.sim().send(QStringLiteral("set output 0 01"));
    gw.sim().send(QStringLiteral("get output 0 2"));
    gw.sim().send(QStringLiteral("nonsense"));
    const QString error = gw.sim().waitFor(QStringLiteral("\"error\""));
    EXPECT_FALSE(error.isNull());
    const QString get = gw.sim().waitFor(QStringLiteral("\"get\""));
    EXPECT_EQ(QJsonDocument::fromJson(get.toUtf8()).object().value(QStringLiteral("bytes")).toString(),
              QStringLiteral("01 00"));
    // Every line seen so far, these answers included, must parse without error into an object.
    for (const QString &line : gw.sim().lines()) {
        SCOPED_TRACE(line.toStdString());
        QJsonParseError e;
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &e);
        EXPECT_EQ(e.error, QJsonParseError::NoError);
        EXPECT_TRUE(doc.isObject());
    }
}

// The ready line says what a front end would else read from the project:
// the areas' sizes, the nodes the gateway guards and polls, the simulated
// devices; the settings line says the agent's SNMPv3 user, level and
// protocols. Every JSON line carries its human text, and no line says a
// pass phrase.
TEST(SimProcess, TheReadyLineCarriesTheRunsFactsAndNoLineAPassPhrase)
{
    // Version 3 settings in which both pass phrases contain Xyzzy, so a single search catches a
    // leak of either one.
    const QByteArray v3 = simtest::versionElements(3)
                          + "<SNMP_VER3_USER>bob</SNMP_VER3_USER><SNMP_VER3_AUTHORITY>Xyzzy-auth1</SNMP_VER3_AUTHORITY>"
                            "<SNMP_VER3_SECURITY_LEVEL>Auth Priv</SNMP_VER3_SECURITY_LEVEL><SNMP_VER3_AUTHORITY_MODE>SHA"
                            "</SNMP_VER3_AUTHORITY_MODE><SNMP_VER3_PRIVACY>Xyzzy-priv2</SNMP_VER3_PRIVACY>"
                            "<SNMP_VER3_PRIVACY_MODE>AES</SNMP_VER3_PRIVACY_MODE>";
    // Node 2 guarded; node 3 listed without a guard time, so not guarded.
    const QByteArray guarding = R"(<Node_Guarding><row NodeID="3" GuardTime="0" LifeTimeFactor="3" Mnemonic=""/>
<row NodeID="2" GuardTime="1000" LifeTimeFactor="3" Mnemonic=""/></Node_Guarding>)";
    // The SDO tables read from node 9 and write to node 7. The ready line must list the polled
    // nodes as 7, 9 in that order, although the table names 9 first.
    const QByteArray client = R"(<SDO><SDO_Read>
<row Device_ID="9" Index="0x2000" SubIndex="0" NByte="2" Poll_Time="100" Address_B1="10" Address_B2="11"/>
</SDO_Read><SDO_Write>
<row Device_ID="7" Index="0x2000" SubIndex="0" NByte="2" Poll_Time="100" On_Change="N" Address_B1="16" Address_B2="17"/>
</SDO_Write></SDO>)";
    // A listening TCP socket on loopback gets a port number from the system. The socket is closed
    // at once, and the number is used only to build the virtual bus address.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString bus = QStringLiteral("virtualcan:tcp://127.0.0.1:%1/can0").arg(probe.serverPort());
    probe.close();
    const QString eds = QDir::cleanPath(QStringLiteral(TESSEL_TEST_DATA "/../devfiles/io-device.eds"));
    // The simulated device sits on node 6, and the two extra project files add the guarding and
    // SDO tables.
    SimGateway gw(v3, {QStringLiteral("--json"), QStringLiteral("--can"), bus, QStringLiteral("--device"), eds + QStringLiteral("@6")},
                  {{"NodeGuard.xml", guarding}, {"SDO_Client_CANopen.xml", client}});
    const QJsonObject ready = QJsonDocument::fromJson(gw.readyLine().toUtf8()).object();
    ASSERT_EQ(ready.value(QStringLiteral("event")).toString(), QStringLiteral("ready"))
        << gw.readyLine().toStdString() << gw.sim().stderrText().toStdString();
    // The text field carries the same human-readable line that plain output prints, here with the
    // bus address in it.
    EXPECT_EQ(ready.value(QStringLiteral("text")).toString(),
              QStringLiteral("ready snmp=%1 traps=%2 can=%3 node=5").arg(simtest::local(gw.snmpPort()),
                                                                           simtest::local(gw.trapPort()), bus));
    EXPECT_EQ(ready.value(QStringLiteral("inputSize")).toInt(), 64);
    EXPECT_EQ(ready.value(QStringLiteral("outputSize")).toInt(), 64);
    // Node 3 is left out because its guard time is 0.
    EXPECT_EQ(ready.value(QStringLiteral("guarded")).toArray(), QJsonArray({2}));
    EXPECT_EQ(ready.value(QStringLiteral("polled")).toArray(), QJsonArray({7, 9}));
    const QJsonArray devices = ready.value(QStringLiteral("devices")).toArray();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices.first().toObject().value(QStringLiteral("node")).toInt(), 6);
    EXPECT_EQ(devices.first().toObject().value(QStringLiteral("file")).toString(), eds);

    // The agent event must turn the project's Auth Priv into authPriv and keep SHA and AES. Only
    // the start of text is compared, because the engine value follows it.
    const QJsonObject agent = QJsonDocument::fromJson(gw.sim().waitFor(QStringLiteral("\"event\":\"snmp\"")).toUtf8()).object();
    EXPECT_EQ(agent.value(QStringLiteral("version")).toString(), QStringLiteral("v3"));
    EXPECT_EQ(agent.value(QStringLiteral("user")).toString(), QStringLiteral("bob"));
    EXPECT_EQ(agent.value(QStringLiteral("level")).toString(), QStringLiteral("authPriv"));
    EXPECT_EQ(agent.value(QStringLiteral("auth")).toString(), QStringLiteral("SHA"));
    EXPECT_EQ(agent.value(QStringLiteral("priv")).toString(), QStringLiteral("AES"));
    EXPECT_TRUE(agent.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("snmp v3 user=bob level=authPriv auth=SHA priv=AES engine=")))
        << agent.value(QStringLiteral("text")).toString().toStdString();
    // Gives the simulator up to 1.5 seconds to print further event lines, so that more lines come
    // under the checks below.
    gw.sim().countWithin(QStringLiteral("\"event\""), 1500);
    for (const QString &line : gw.sim().lines()) {
        SCOPED_TRACE(line.toStdString());
        // No line may contain either pass phrase, and every line must carry its text as a string.
        EXPECT_FALSE(line.contains(QStringLiteral("Xyzzy")));
        EXPECT_TRUE(QJsonDocument::fromJson(line.toUtf8()).object().value(QStringLiteral("text")).isString());
    }
}

TEST(SimProcess, BankImagesRunWithTheEditorsDefaultsOrGivenSettingsAndTheProjectIsNeverWritten)
{
    simtest::Project project;
    project.write("ParGen.xml", simtest::parGen(simtest::versionElements(2)));
    project.write("SNMP_Trap.xml", simtest::testSnmpTable());
    // A run from the project leaves it as it was: no bin/ appears.
    {
        // A first run straight from the project, ended with quit, must leave no bin folder in it.
        simtest::LineProcess sim;
        sim.start(simtest::simProgram(), {QStringLiteral("--snmp"), simtest::local(simtest::freeUdpPort()),
                                          QStringLiteral("--traps"), simtest::local(simtest::freeUdpPort()),
                                          QStringLiteral("--can"), QStringLiteral("none"), project.path()});
        ASSERT_TRUE(sim.nextLine().startsWith(QStringLiteral("ready ")));
        sim.send(QStringLiteral("quit"));
        ASSERT_TRUE(sim.process().waitForFinished(10000));
    }
    EXPECT_FALSE(QFileInfo::exists(project.path() + QStringLiteral("/bin")));

    // The project is compiled in memory, and its two bank images are written to a temporary folder
    // outside the project.
    const compiler::Compilation c = compiler::compileProject(ProjectFiles::inFolder(project.path()));
    QTemporaryDir banks;
    ASSERT_TRUE(testsupport::writeAll(banks.filePath(QStringLiteral("b1.bin")), c.bank1));
    ASSERT_TRUE(testsupport::writeAll(banks.filePath(QStringLiteral("b2.bin")), c.bank2));
    simtest::LineProcess sim;
    const quint16 port = simtest::freeUdpPort();
    // Started from the images alone, without --params, the agent uses defaults: an SNMPv3 agent,
    // plus a warning that the images carry no agent settings.
    sim.start(simtest::simProgram(), {QStringLiteral("--snmp"), simtest::local(port), QStringLiteral("--traps"),
                                      simtest::local(simtest::freeUdpPort()), QStringLiteral("--can"),
                                      QStringLiteral("none"), QStringLiteral("--banks"),
                                      banks.filePath(QStringLiteral("b1.bin")), banks.filePath(QStringLiteral("b2.bin"))});
    ASSERT_TRUE(sim.nextLine().startsWith(QStringLiteral("ready ")));
    EXPECT_TRUE(sim.waitFor(QStringLiteral("snmp v3")).contains(QStringLiteral("settings=defaults")));
    EXPECT_FALSE(sim.waitFor(QStringLiteral("warning: bank images carry no SNMP agent settings")).isNull());
    // The tables come from the images: the same objects, the same areas.
    EXPECT_FALSE(sim.waitFor(QStringLiteral("object read 4 tick .1.3.6.1.4.1.32473.1.1.1.4.9.4.0 community=public int "
                                            "output 30.0/8 none traps=timer period=300ms"))
                     .isNull());
    EXPECT_FALSE(sim.waitFor(QStringLiteral("object write 3 level .1.3.6.1.4.1.32473.1.1.1.5.9.3.0 community=secret2 int "
                                            "input 16.0/16 int*10"))
                     .isNull());
    // Byte 63 is the last of the 64-byte input area, so it can be read, and it is still zero.
    sim.send(QStringLiteral("get input 63 1"));
    EXPECT_EQ(sim.waitFor(QStringLiteral("input 63")), QStringLiteral("input 63: 00"));
    // The communities of the images are not served: the defaults are SNMPv3.
    const QTemporaryDir tools;
    // One second and no retry keep the expected timeout short. The v2c community public gets no
    // answer from the default v3 agent.
    const auto r = simtest::runTool(QStringLiteral("snmpget"),
                                    {QStringLiteral("-v2c"), QStringLiteral("-c"), QStringLiteral("public"), QStringLiteral("-t"),
                                     QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("0"), simtest::local(port),
                                     QStringLiteral(".1.3.6.1.4.1.32473.1.1.1.1.0")},
                                    simtest::toolEnvironment(tools.path()));
    EXPECT_TRUE(r.all().contains(QStringLiteral("Timeout"))) << r.all().toStdString();
    sim.send(QStringLiteral("quit"));
    ASSERT_TRUE(sim.process().waitForFinished(10000));

    // With --params the settings come from a communication parameters file:
    // here SNMP v2c, so the images' communities answer.
    simtest::LineProcess withParams;
    const quint16 paramsPort = simtest::freeUdpPort();
    // With --params pointing at the project's ParGen.xml, the agent takes the v2c settings from
    // that file, so public is answered.
    withParams.start(simtest::simProgram(),
                     {QStringLiteral("--snmp"), simtest::local(paramsPort), QStringLiteral("--traps"),
                      simtest::local(simtest::freeUdpPort()), QStringLiteral("--can"), QStringLiteral("none"),
                      QStringLiteral("--params"),
                      project.path() + QStringLiteral("/ParGen.xml"), QStringLiteral("--banks"),
                      banks.filePath(QStringLiteral("b1.bin")), banks.filePath(QStringLiteral("b2.bin"))});
    ASSERT_TRUE(withParams.nextLine().startsWith(QStringLiteral("ready ")));
    EXPECT_TRUE(withParams.waitFor(QStringLiteral("snmp v2c")).contains(QStringLiteral("settings=project")));
    // Two seconds and one retry, since an answer is expected here, and its value must be a string.
    const auto served = simtest::runTool(
        QStringLiteral("snmpget"),
        {QStringLiteral("-v2c"), QStringLiteral("-c"), QStringLiteral("public"), QStringLiteral("-t"), QStringLiteral("2"),
         QStringLiteral("-r"), QStringLiteral("1"), simtest::local(paramsPort), QStringLiteral(".1.3.6.1.4.1.32473.1.1.1.1.0")},
        simtest::toolEnvironment(tools.path()));
    EXPECT_FALSE(served.all().contains(QStringLiteral("Timeout"))) << served.all().toStdString();
    EXPECT_TRUE(served.all().contains(QStringLiteral("STRING"))) << served.all().toStdString();
}

TEST(SimProcess, ParamsGoOnlyWithBankImages)
{
    simtest::Project project;
    project.write("ParGen.xml", simtest::parGen(simtest::versionElements(2)));
    // Two command lines that must both be refused with code 2 and a message naming --params. The
    // first gives --params with a project folder instead of bank images. The second gives --params
    // naming a file that does not exist, alongside bank images.
    for (const QStringList &args :
         {QStringList{QStringLiteral("--params"), project.path() + QStringLiteral("/ParGen.xml"), project.path()},
          QStringList{QStringLiteral("--params"), project.path() + QStringLiteral("/none.xml"), QStringLiteral("--banks"),
                      QStringLiteral("a.bin"), QStringLiteral("b.bin")}}) {
        QProcess p;
        p.start(simtest::simProgram(), QStringList{QStringLiteral("--can"), QStringLiteral("none")} + args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(p.readAllStandardError().contains("--params")) << args.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
