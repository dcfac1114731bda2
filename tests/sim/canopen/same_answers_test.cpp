// The gateway's node and a simulated device holding the same objects answer a
// CAN peer frame for frame: the SDO cases (expedited and segmented, both ways,
// and every abort) and node guarding, each run against both.

#include "CanBusPeer.h"
#include "core/devfiles/EdsReader.h"
#include "sim/SimDevice.h"

using namespace cantest;

namespace {

// Both targets take node 5, so one peer script fits either; the request and answer identifiers
// below are the SDO client-to-server (0x600 + node, here 0x605) and server-to-client (0x580 +
// node, here 0x585) identifiers.
constexpr int kNode = 5;
constexpr quint32 kRequest = 0x600 + kNode;
constexpr quint32 kAnswer = 0x580 + kNode;

// The objects both hold: 2000sub1 (2 bytes, 1234) and 2000sub2 (4 bytes,
// 12345678) read-only, 2100sub1 (2 bytes) read-write, 1008 the device name,
// 1017 heartbeat time 0 (a quiet bus).
QByteArray edsText(const QByteArray &name)
{
    // The name is spliced in as the text of 1008, so it must hold no line end; its length sets the
    // segmented upload's size, e.g. "gateway-one" is 11 bytes, the 0x0b in the answer
    // 410810000b000000, and "" gives size 0.
    return "[FileInfo]\nFileName=same.eds\nEDSVersion=4.0\n[DeviceInfo]\nProductName=Same\n"
           "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n"
           "[OptionalObjects]\nSupportedObjects=2\n1=0x1008\n2=0x1017\n"
           "[ManufacturerObjects]\nSupportedObjects=2\n1=0x2000\n2=0x2100\n"
           "[1000]\nParameterName=Device Type\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\nDefaultValue=0\n"
           "[1008]\nParameterName=Device Name\nObjectType=0x7\nDataType=0x0009\nAccessType=ro\nDefaultValue="
           + name
           + "\n[1017]\nParameterName=Producer Heartbeat Time\nObjectType=0x7\nDataType=0x0006\nAccessType=rw\nDefaultValue=0\n"
             "[2000]\nParameterName=Inputs\nObjectType=0x9\nSubNumber=3\n"
             "[2000sub0]\nParameterName=Entries\nObjectType=0x7\nDataType=0x0005\nAccessType=ro\nDefaultValue=2\n"
             "[2000sub1]\nParameterName=Word\nObjectType=0x7\nDataType=0x0006\nAccessType=ro\nDefaultValue=0x1234\n"
             "[2000sub2]\nParameterName=Long\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\nDefaultValue=0x12345678\n"
             "[2100]\nParameterName=Outputs\nObjectType=0x9\nSubNumber=2\n"
             "[2100sub0]\nParameterName=Entries\nObjectType=0x7\nDataType=0x0005\nAccessType=ro\nDefaultValue=1\n"
             "[2100sub1]\nParameterName=Word\nObjectType=0x7\nDataType=0x0006\nAccessType=rw\nDefaultValue=0\n";
}

// byteCount is the number of addresses, and they fill address[] from slot 4 on in list order, so
// {10, 11} puts 10 in slot 4 and 11 in slot 5; mode stays 0 unless given, as only the write entry
// passes kModeWrite.
compiler::AccessEntry sdoEntry(quint16 index, quint8 sub, std::initializer_list<quint16> addresses, quint8 mode = 0)
{
    compiler::AccessEntry e;
    e.index = index;
    e.subIndex = sub;
    e.byteCount = quint8(addresses.size());
    e.mode = mode;
    int k = 4;
    for (quint16 a : addresses)
        e.address[size_t(k++)] = a;
    return e;
}

// The same objects in the gateway's tables: 2000sub1 from input 10, 11,
// 2000sub2 from input 20 ... 23, 2100sub1 into output 4, 5.
sim::GatewayConfig gatewayConfig(const QByteArray &name)
{
    // Only the gateway target reads this; the name is copied into stationName by std::copy, which
    // does not check length, so it must fit there.
    sim::GatewayConfig c;
    c.record.nodeId = kNode;
    c.record.inputSize = 64;
    c.record.outputSize = 64;
    std::copy(name.begin(), name.end(), c.record.stationName.begin());
    c.comm.heartbeatTime = QStringLiteral("0");
    c.canopen.sdoServerRead[0] = sdoEntry(0x2000, 1, {10, 11});
    c.canopen.sdoServerRead[1] = sdoEntry(0x2000, 2, {20, 21, 22, 23});
    c.canopen.sdoServerWrite[0] = sdoEntry(0x2100, 1, {4, 5}, compiler::kModeWrite);
    // The first two counts, 2 and 1, equal the numbers of sdoServerRead and sdoServerWrite entries
    // filled above.
    c.record.accessCounts = {2, 1, 0, 0, 0, 0};
    return c;
}

// One node on the bus: the gateway's or a simulated device's, as node 5.
class Target
{
public:
    enum class Kind { Gateway, Device };

    // The gateway's input bytes are preset to the EDS defaults in little-endian order, so both
    // targets answer 2000sub1 with 0x1234 and 2000sub2 with 0x12345678; a start failure is kept in
    // started() and error() rather than thrown.
    Target(Kind kind, const QByteArray &name) : m_config(gatewayConfig(name)), m_areas(64, 64)
    {
        const QString bus = QStringLiteral("virtualcan:") + busInterface();
        QString error;
        if (kind == Kind::Gateway) {
            m_areas.write(sim::Area::Input, 10, bytes("3412"));
            m_areas.write(sim::Area::Input, 20, bytes("78563412"));
            m_gateway = std::make_unique<sim::CanopenNode>(m_config, m_areas);
            m_started = m_gateway->start(bus, &error);
        } else {
            m_device = std::make_unique<sim::SimDevice>(devfiles::parseEds(edsText(name)), kNode);
            m_started = m_device->start(bus, &error);
        }
        m_error = error.toStdString();
    }
    bool started() const { return m_started; }
    const std::string &error() const { return m_error; }
    // What 2100sub1 holds.
    QByteArray written() const { return m_gateway ? m_areas.read(sim::Area::Output, 4, 2) : m_device->value(0x2100, 1); }

private:
    sim::GatewayConfig m_config;
    sim::DataAreas m_areas;
    // Exactly one of m_gateway and m_device is set, chosen by the kind; written() picks the target
    // by testing m_gateway. Declared after m_config and m_areas, both are destroyed before them.
    std::unique_ptr<sim::CanopenNode> m_gateway;
    std::unique_ptr<sim::SimDevice> m_device;
    bool m_started = false;
    std::string m_error;
};

// A request and the answer due (nullptr: none).
struct Step
{
    const char *request;
    // The answer, or nullptr when the request must go unanswered, as after a client's abort.
    const char *answer;
};

struct SdoCase
{
    const char *name;
    QByteArray deviceName;
    std::vector<Step> steps;
    // The hex of 2100sub1 after all steps; "0000" means the object was never changed.
    const char *written; // 2100sub1 afterwards
};

const std::vector<SdoCase> &sdoCases()
{
    // Built once on first use, so the returned reference stays valid. Reading a case: 40 00 20 01
    // asks to upload index 0x2000 (low byte first) sub 1; 4b is an expedited answer holding 2
    // bytes, here 34 12; an answer starting 80 is an abort whose last four bytes are the abort
    // code, low byte first.
    static const std::vector<SdoCase> cases = {
        {"expedited upload", "gw", {{"4000200100000000", "4b00200134120000"}, {"4000200200000000", "4300200278563412"}}, "0000"},
        {"expedited download", "gw", {{"2b002101cdab0000", "6000210100000000"}}, "cdab"},
        {"segmented download", "gw", {{"2100210102000000", "6000210100000000"}, {"0b11220000000000", "2000000000000000"}}, "1122"},
        {"segmented upload",
         "gateway-one",
         {{"4008100000000000", "410810000b000000"}, {"6000000000000000", "0067617465776179"}, {"7000000000000000", "172d6f6e65000000"}},
         "0000"},
        {"upload toggle error", "gateway-one", {{"4008100000000000", "410810000b000000"}, {"7000000000000000", "8008100000000305"}}, "0000"},
        {"download toggle error", "gw", {{"2100210102000000", "6000210100000000"}, {"1b33440000000000", "8000210100000305"}}, "0000"},
        {"unknown command", "gw", {{"e000200100000000", "8000200101000405"}}, "0000"},
        {"no object", "gw", {{"4000220000000000", "8000220000000206"}}, "0000"},
        {"no sub-index", "gw", {{"4000200900000000", "8000200911000906"}}, "0000"},
        {"write to read-only", "gw", {{"2b002001cdab0000", "8000200102000106"}}, "0000"},
        {"read back", "gw", {{"2b002101cdab0000", "6000210100000000"}, {"4000210100000000", "4b002101cdab0000"}}, "cdab"},
        {"wrong length, nothing written",
         "gw",
         {{"2f00210111000000", "8000210110000706"}, {"2100210102000000", "6000210100000000"}, {"0d11000000000000", "8000210110000706"}},
         "0000"},
        {"client abort mid-transfer",
         "gateway-one",
         {{"4008100000000000", "410810000b000000"}, {"8008100000000405", nullptr}, {"6000000000000000", "8000000001000405"}},
         "0000"},
        // An empty value: the size 0, then one last segment without data.
        {"empty value", "", {{"4008100000000000", "4108100000000000"}, {"6000000000000000", "0f00000000000000"}}, "0000"},
    };
    return cases;
}

// The answers to the case's requests, one after another ("-" for none).
std::string run(Peer &peer, const SdoCase &c)
{
    // Answers are hex joined by spaces, each followed by a space, the same form the test builds
    // from the steps.
    std::string answers;
    for (const Step &s : c.steps) {
        // Taking the frame count before sending means only frames after this request are searched.
        qsizetype from = peer.frames.size();
        peer.send(kRequest, bytes(s.request));
        // Where no answer is due, a 300 ms wait keeps the step short yet still catches an answer
        // that should not come.
        const auto a = peer.next(kAnswer, &from, s.answer ? 3000 : 300);
        answers += (a ? a->payload().toHex().toStdString() : std::string("-")) + ' ';
    }
    return answers;
}

TEST(SameAnswers, GatewayAndDeviceAnswerEverySdoCaseAlike)
{
    // Each case runs on a fresh target and peer, so no case sees another's writes; e.g. "read
    // back" and "wrong length" start from 2100sub1 = 0.
    for (const SdoCase &c : sdoCases()) {
        std::string expected;
        for (const Step &s : c.steps)
            expected += std::string(s.answer ? s.answer : "-") + ' ';
        // Indexed by int(kind): Gateway is 0 and Device 1, from the enum's order.
        std::string answers[2];
        for (Target::Kind kind : {Target::Kind::Gateway, Target::Kind::Device}) {
            const char *who = kind == Target::Kind::Gateway ? "gateway" : "device";
            Target target(kind, c.deviceName);
            ASSERT_TRUE(target.started()) << who << ": " << target.error();
            Peer peer(busInterface());
            ASSERT_TRUE(peer.ok());
            answers[int(kind)] = run(peer, c);
            EXPECT_EQ(answers[int(kind)], expected) << c.name << " (" << who << ")";
            EXPECT_EQ(target.written().toHex().toStdString(), c.written) << c.name << " (" << who << ")";
        }
        // Names the case where the two targets differ from each other, next to the per-target
        // checks above.
        EXPECT_EQ(answers[0], answers[1]) << c.name;
    }
}

// Node guarding: the state with a toggle bit that changes with every answer
// and starts at 0 again after a reset.
TEST(SameAnswers, GatewayAndDeviceToggleTheirGuardingAnswers)
{
    for (Target::Kind kind : {Target::Kind::Gateway, Target::Kind::Device}) {
        const char *who = kind == Target::Kind::Gateway ? "gateway" : "device";
        Target target(kind, "gw");
        ASSERT_TRUE(target.started()) << who << ": " << target.error();
        Peer peer(busInterface());
        ASSERT_TRUE(peer.ok());
        // Sends a remote request on 0x705 and returns the first data frame seen on that
        // identifier, passing over other frame types with it, or "- " if none arrives.
        const auto guard = [&] {
            qsizetype from = peer.frames.size();
            QCanBusFrame request(QCanBusFrame::RemoteRequestFrame);
            request.setFrameId(0x700 + kNode);
            request.setPayload(QByteArray(1, '\0'));
            peer.send(request);
            for (;;) {
                const auto f = peer.next(0x700 + kNode, &from);
                if (!f)
                    return std::string("- ");
                if (f->frameType() == QCanBusFrame::DataFrame)
                    return f->payload().toHex().toStdString() + ' ';
            }
        };
        std::string answers;
        // Three guards give 7f, ff, 7f: state 0x7f with the top bit toggling 0, 1, 0.
        for (int i = 0; i < 3; ++i)
            answers += guard();
        qsizetype from = peer.frames.size();
        // Command 0x81 resets node 5.
        peer.send(0x000, bytes("8105")); // reset node: boot-up, the toggle starts again
        // Waiting for the boot-up frame on 0x705 ensures the next guard goes after the reset, so
        // the answers read 7f then ff again.
        ASSERT_TRUE(peer.next(0x700 + kNode, &from)) << who;
        answers += guard();
        answers += guard();
        EXPECT_EQ(answers, "7f ff 7f 7f ff ") << who;
    }
}

} // namespace
