// tessel-sim: runs a project, or a pair of bank images, as the gateway would,
// on this machine; driven by control lines on standard input.
#include "ProductIdentity.h"
#include "core/base/ConsoleOutput.h"
#include "core/params/CommParams.h"
#include "core/simlink/Defaults.h"
#include "core/simlink/Events.h"
#include "sim/GatewayConfig.h"
#include "sim/SimDevice.h"
#include "sim/Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <cstdio>
#include <utility>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Self-pipe: the signal handler writes to [1] and the event loop watches [0]. Both stay -1 if
// pipe2 fails.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // The handler only writes one byte, which is allowed inside a signal handler, and leaves the
    // quitting to the event loop. The result is ignored: on a full non-blocking pipe the byte is
    // dropped, but the bytes already waiting still wake the loop.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// Ctrl+C and SIGTERM end the event loop, so that every socket is closed.
void catchSignals(QCoreApplication &app)
{
    // If the pipe cannot be made, no handler is installed and the signals keep their default
    // actions. O_NONBLOCK lets the drain loop end and keeps the handler from blocking.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char buffer[16];
        // The pipe is drained completely so the notifier does not fire again for signals already
        // handled.
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    // sa_flags stays zero (no SA_RESTART), so a system call the signal interrupts can fail with
    // EINTR; readSome treats that as nothing read.
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // With SIGPIPE ignored, writing to a closed pipe or socket returns an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
}

// Exits at once without running the event loop; the callers use status 2 for wrong arguments and 1
// for everything else.
[[noreturn]] void fail(const QString &message, int code = 1)
{
    printLine(stderr, QStringLiteral("tessel-sim: ") + message);
    std::exit(code);
}

// Control lines from standard input, split at line ends. The end of the
// input stops the reading, not the simulation.
class StdinReader : public QObject
{
public:
    StdinReader(sim::Simulator &simulator, QObject *parent) : QObject(parent), m_simulator(simulator)
    {
        m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readSome(); });
    }

private:
    void readSome()
    {
        // A line longer than this is no command: it is dropped whole.
        constexpr qsizetype kLongest = 65536;
        char buffer[4096];
        // One read per notification; whatever is left makes the notifier fire again.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input, or a read error other than EINTR, disables the notifier for good; the
        // simulator keeps running.
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                return;
            m_notifier->setEnabled(false);
            // The last line needs no line end.
            if (n == 0 && !m_pending.isEmpty() && m_pending.size() <= kLongest)
                m_simulator.control(QString::fromUtf8(std::exchange(m_pending, QByteArray())));
            return;
        }
        m_pending.append(buffer, n);
        qsizetype end;
        // Complete lines are passed on in order without their '\n'. A '\r' before it stays, so
        // "get input 0 2\r\n" arrives as "get input 0 2\r".
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            // An over-long complete line is replaced by the word error-line-too-long rather than
            // being passed on.
            if (line.size() > kLongest)
                m_simulator.control(QStringLiteral("error-line-too-long"));
            else
                m_simulator.control(QString::fromUtf8(line));
        }
        // This keeps an unfinished line from growing the buffer beyond about kLongest plus one
        // read.
        if (m_pending.size() > kLongest)
            m_pending.clear();
    }

    sim::Simulator &m_simulator;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
};

// Without the option the fallback is returned; a value that does not parse ends the program with
// status 2.
sim::Endpoint endpointOption(const QCommandLineParser &parser, const QString &name, const sim::Endpoint &fallback)
{
    if (!parser.isSet(name))
        return fallback;
    const auto e = sim::parseEndpoint(parser.value(name));
    if (!e)
        fail(QStringLiteral("--%1 %2: give ADDR:PORT, an IPv4 address and a port 1-65535")
                 .arg(name, parser.value(name)),
             2);
    return *e;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessel-sim"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(product::kVersion));

    QCommandLineParser parser;
    // %1 is the gateway model and %2 the default CAN bus.
    parser.setApplicationDescription(QStringLiteral(
        "Runs a configuration of the %1 gateway on this machine: its two data areas and its SNMP agent, "
        "with the objects and notifications of the project's SNMP table under the identifiers of the MIB "
        "the configurator writes.\n\n"
        "PROJECT_DIR: the project is compiled in memory (its bin/ folder is not touched); the SNMP agent "
        "settings (version, community use, SNMPv3 user, security level, protocols, pass phrases) come "
        "from its ParGen.xml.\n"
        "--banks BANK1 BANK2: the gateway runs from the two bank images. They carry no SNMP agent "
        "settings, so the communication editor's defaults are used (SNMP v3, empty user, noAuthNoPriv) "
        "unless --params names a communication parameters file to take them from; the simulator says "
        "which after the ready line.\n\n"
        "Everything listens on 127.0.0.1 unless told otherwise. Every notification goes to the --traps "
        "address, never to the trap addresses or ports the project configures.\n\n"
        "Control lines on standard input, one a line (answers on standard output):\n"
        "  set input|output OFFSET HEX...   -> ok\n"
        "  get input|output OFFSET COUNT    -> input 0: 01 02\n"
        "  trap K                           -> ok   (notification of read object K)\n"
        "  device NODE set INDEX SUB VALUE  -> ok   (an object of a simulated device)\n"
        "  device NODE get INDEX SUB        -> device 7 2000sub0: f4 01 (500)\n"
        "  nmt start|stop|pre-operational|reset|reset-communication NODE  -> ok  (NODE 0: all)\n"
        "  help, quit\n"
        "A wrong line answers \"error: ...\" and changes nothing. The first line of output is\n"
        "  ready snmp=ADDR:PORT traps=ADDR:PORT can=... node=N\n"
        "once every socket listens; then the agent's settings, one line per object, and events such as\n"
        "  set K from ADDR value V,  trap K sent on change|timer|command value V,  warning: ...\n"
        "A port already taken ends the program with exit status 1 and a message naming it. Ctrl+C, "
        "SIGTERM and quit end it cleanly.\n\n"
        "Run-time rules: read objects are served from the output area, write objects' SETs go into the "
        "input area. An INT object is an unsigned little-endian bit field: its bit 0 is the start bit "
        "(0 = least significant) of byte Position; fields of 32 bits and more are read by their low 32 "
        "bits as a two's-complement number. Int x f answers the field times f and stores a SET divided by "
        "f, rounded; the Float conversions read a 32-bit field as a single and a 64-bit field as a double, "
        "scale it and round to the nearest whole number. A String object is its bytes; a shorter SET is "
        "padded with zero bytes. Out of range: wrongValue; wrong type: wrongType; too long: wrongLength; "
        "nothing is changed then. Each object answers only to its own community (v1/v2c) or to the "
        "SNMPv3 user. Notifications carry trapval<k> and the object's value: on change at once, cyclic "
        "every period from the start, on command by the control line trap K.\n\n"
        "On the CAN bus (--can, %2 unless told otherwise) the gateway is the CANopen node of its tables: boot-up, NMT slave, heartbeat, SDO "
        "server (read entries from the input area, write entries into the output area), receive PDOs "
        "into the output area and transmit PDOs from the input area only when operational, SYNC "
        "producer, SDO client polling, the triggered-SDO block, node guarding and restart of devices. The README section "
        "\"The CANopen node\" states every rule.")
                                         .arg(QString::fromLatin1(product::kGatewayModel), simlink::kDefaultCanBus));
    parser.addHelpOption();
    parser.addVersionOption();
    // Options given a value name take a value; json and trace are plain flags.
    parser.addOptions({
        {QStringLiteral("snmp"),
         QStringLiteral("Where the SNMP agent listens (UDP). Default %1.").arg(simlink::defaultSnmpAddress()),
         QStringLiteral("ADDR:PORT")},
        {QStringLiteral("traps"),
         QStringLiteral("Where every notification goes (UDP). Default %1.").arg(simlink::defaultTrapAddress()),
         QStringLiteral("ADDR:PORT")},
        {QStringLiteral("can"),
         QStringLiteral("The CAN bus: a Qt SerialBus PLUGIN:INTERFACE, %1 (the default; "
                        "its server on 127.0.0.1:35468) or virtualcan:tcp://127.0.0.1:PORT/can0 for a "
                        "bus of your own; %2 leaves the gateway off the bus.")
             .arg(simlink::kDefaultCanBus, simlink::kNoCanBus),
         QStringLiteral("PLUGIN:INTERFACE|%1").arg(simlink::kNoCanBus)},
        {QStringLiteral("device"),
         QStringLiteral("A simulated CANopen device from its EDS file, with node ID NODE (needs a CAN bus)."),
         QStringLiteral("FILE.eds@NODE")},
        {QStringLiteral("banks"), QStringLiteral("Run from the bank images BANK1 and BANK2 instead of a project."),
         QStringLiteral("BANK1")},
        {QStringLiteral("params"),
         QStringLiteral("With --banks: take the settings the images do not carry (SNMP agent, heartbeat, restart) "
                        "from this communication parameters file, such as a project's ParGen.xml."),
         QStringLiteral("FILE.xml")},
        {QStringLiteral("json"), QStringLiteral("Print every line as one JSON object.")},
        {QStringLiteral("trace"), QStringLiteral("Print every CAN frame sent and received (can 185 [2] 11 22).")},
    });
    parser.addPositionalArgument(QStringLiteral("PROJECT_DIR"), QStringLiteral("The project folder."),
                                 QStringLiteral("(PROJECT_DIR | --banks BANK1 BANK2)"));
    // process() handles --help, --version and unknown options itself and exits on them.
    parser.process(app);

    sim::RunOptions options;
    // The default bus is set first so that a missing --can keeps it and the device check below
    // sees it.
    options.can = QString(simlink::kDefaultCanBus);
    options.snmp = endpointOption(parser, QStringLiteral("snmp"), options.snmp);
    options.traps = endpointOption(parser, QStringLiteral("traps"), options.traps);
    if (parser.isSet(QStringLiteral("can"))) {
        const QString can = parser.value(QStringLiteral("can"));
        // A plugin name of letters, digits and underscores, a colon, then anything non-empty:
        // "socketcan:can0" passes, "can0" does not.
        static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_]+:.+$"));
        if (can != simlink::kNoCanBus && !form.match(can).hasMatch())
            fail(QStringLiteral("--can %1: give %2 or PLUGIN:INTERFACE").arg(can, simlink::kNoCanBus), 2);
        options.can = can;
    }
    options.trace = parser.isSet(QStringLiteral("trace"));
    static const QRegularExpression deviceForm(QStringLiteral("^.+@([0-9]+)$"));
    for (const QString &device : parser.values(QStringLiteral("device"))) {
        const auto m = deviceForm.match(device);
        const int node = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (node < 1 || node > 127)
            fail(QStringLiteral("--device %1: give FILE.eds@NODE with a node ID 1-127").arg(device), 2);
        // Checked against the final bus choice, so the order of --can and --device on the command
        // line does not matter.
        if (options.can == simlink::kNoCanBus)
            fail(QStringLiteral("--device %1: a simulated device needs a CAN bus (not --can %2)").arg(device, simlink::kNoCanBus), 2);
        options.devices.append({device.left(device.lastIndexOf(QLatin1Char('@'))), node});
    }

    const QStringList args = parser.positionalArguments();
    sim::GatewayConfig config;
    try {
        // --banks takes one value, BANK1; BANK2 is the single positional argument.
        if (parser.isSet(QStringLiteral("banks"))) {
            if (args.size() != 1)
                fail(QStringLiteral("--banks takes two files: --banks BANK1 BANK2"), 2);
            const QString paramsFile = parser.value(QStringLiteral("params"));
            // The params file is checked for existence before the bank images are loaded, so a bad
            // path fails with status 2 rather than a load error.
            if (parser.isSet(QStringLiteral("params")) && !QFileInfo(paramsFile).isFile())
                fail(QStringLiteral("--params %1: not a file").arg(paramsFile), 2);
            config = sim::configFromBanks(parser.value(QStringLiteral("banks")), args.first());
            if (parser.isSet(QStringLiteral("params"))) {
                // commDefaults false records that the agent settings came from a file rather than
                // from the editor's defaults.
                config.comm = params::load(paramsFile);
                config.commDefaults = false;
            }
        } else {
            if (parser.isSet(QStringLiteral("params")))
                fail(QStringLiteral("--params goes with --banks; a project brings its own ParGen.xml"), 2);
            if (args.size() != 1)
                fail(QStringLiteral("give one PROJECT_DIR, or --banks BANK1 BANK2 (see --help)"), 2);
            config = sim::configFromProject(args.first());
        }
    } catch (const std::exception &e) {
        fail(QString::fromLocal8Bit(e.what()));
    }

    // The device node IDs can only be checked against the gateway's own node ID once the
    // configuration is loaded.
    if (const QString problem = sim::deviceNodesProblem(options.devices, config.nodeId()); !problem.isEmpty())
        fail(problem, 2);

    const bool json = parser.isSet(QStringLiteral("json"));
    // config is moved into the simulator and is not used after this line.
    sim::Simulator simulator(std::move(config), options);
    // With --json every line is its JSON object, which also carries the
    // line's human text.
    QObject::connect(&simulator, &sim::Simulator::line, &app, [json](const sim::Event &e) {
        if (!json) {
            printLine(stdout, e.text, LineFlush::Now);
            return;
        }
        // In JSON mode each line is the event's JSON object with its human text added under the
        // text key.
        QJsonObject line = e.json;
        line.insert(simlink::key::kText, e.text);
        printLine(stdout, QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)), LineFlush::Now);
    });
    // Queued, so the quit happens from the event loop after the slot that asked for it has
    // returned.
    QObject::connect(&simulator, &sim::Simulator::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    catchSignals(app);
    QString error;
    // A failed start, such as a port already taken, ends the program with status 1 and the
    // simulator's message.
    if (!simulator.start(&error))
        fail(error);
    // The reader is created after start(), so no control line reaches the simulator before it is
    // running.
    StdinReader reader(simulator, &app);
    return app.exec();
}
