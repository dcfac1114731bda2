// The gateway's CANopen node against a plain CAN peer on a virtual bus of
// the test's own: NMT, heartbeat, SDO server, PDOs, SYNC, SDO client, node
// guarding, and frames it must shrug off.

#include "CanBusPeer.h"

#include <QtEndian>

using namespace cantest;
using compiler::AccessEntry;

namespace {

// The gateway's node ID. The peer addresses its SDO server on 0x600 + 5 = 0x605 and gets answers
// on 0x585. Its heartbeat and boot-up come on 0x705.
constexpr int kNode = 5;
// The device that the gateway's SDO client and node guarding talk to. Requests go on 0x607,
// answers come back on 0x587, and guarding uses 0x707.
constexpr int kDevice = 7;

// Builds one row of an SDO table. The area addresses go into slots 4 onwards, while slots 0 to 3
// stay zero. byteCount is the number of addresses given, so {20, 21, 22, 23} fills slots 4 to 7
// and makes a 4-byte entry.
AccessEntry sdoEntry(quint16 index, quint8 sub, std::initializer_list<quint16> addresses, quint8 mode = 0,
                     quint8 node = 0, quint32 time = 0)
{
    AccessEntry e;
    e.index = index;
    e.subIndex = sub;
    e.nodeId = node;
    e.time = time;
    e.byteCount = quint8(addresses.size());
    // All eight slots are cleared first, so slots that are not given an address hold 0.
    e.address = {0, 0, 0, 0, 0, 0, 0, 0};
    int k = 4;
    for (quint16 a : addresses)
        e.address[size_t(k++)] = a;
    e.mode = mode;
    return e;
}

// Builds one PDO row. Unlike sdoEntry, the addresses fill the slots from 0 upwards.
AccessEntry pdoEntry(quint32 cobId, std::initializer_list<quint16> addresses, quint8 mode, quint32 time)
{
    AccessEntry e;
    e.cobId = cobId;
    e.time = time;
    e.byteCount = quint8(addresses.size());
    e.address = {0, 0, 0, 0, 0, 0, 0, 0};
    int k = 0;
    for (quint16 a : addresses)
        e.address[size_t(k++)] = a;
    e.mode = mode;
    return e;
}

// Node 5; areas of 64 bytes; heartbeat 100 ms; SDO time-out 300 ms.
//   server read 2000sub1 (input 10, 11), 2000sub2 (input 20 ... 23), write 2100sub1 (output 4, 5)
//   receive PDO 200 + ID (output 30 ... 32, time-out 300 ms)
//   transmit PDO 180 + ID on change (input 40, 41), 280 every 2nd SYNC (input 42),
//   380 every 100 ms (input 43)
//   client read node 7 3000sub0 (output 50, 51) every 50 ms, write 3001sub0 (input 44) on change
//   node 7 guarded every 50 ms, life time factor 3
sim::GatewayConfig testConfig(quint32 flags = 0)
{
    sim::GatewayConfig c;
    c.record.nodeId = kNode;
    c.record.inputSize = 64;
    c.record.outputSize = 64;
    c.record.canopenFlags = flags;
    // 3000 tenths of a millisecond is the 300 ms SDO time-out from the header above.
    c.record.sdoTimeout = 3000; // tenths of a millisecond
    // 100 * 1000 gives the SYNC period that ProducesSyncWhenEnabled expects as SYNC every 100 ms.
    c.record.syncTime = 100 * 1000;
    const char name[] = "gw-test";
    // Copies exactly the 7 characters, with no terminator. The segmented upload test reads back
    // "gw-test" from 1008sub0.
    std::copy(name, name + 7, c.record.stationName.begin());
    c.comm.heartbeatTime = QStringLiteral("100");
    c.commDefaults = false;
    auto &t = c.canopen;
    t.sdoServerRead[0] = sdoEntry(0x2000, 1, {10, 11});
    t.sdoServerRead[1] = sdoEntry(0x2000, 2, {20, 21, 22, 23});
    t.sdoServerWrite[0] = sdoEntry(0x2100, 1, {4, 5}, compiler::kModeWrite);
    // kModeAddId adds the node ID to the base identifier: 0x200 + 5 = 0x205 is the frame the tests
    // send. The 300 here is the receive time-out.
    t.receivePdo[0] = pdoEntry(0x200, {30, 31, 32}, compiler::kModeAddId, 300);
    // This is the on-change transmit PDO. It goes out as 0x180 + 5 = 0x185.
    t.transmitPdo[0] = pdoEntry(0x180, {40, 41}, compiler::kModeWrite | compiler::kModeOnChange | compiler::kModeAddId, 0);
    // kModeSync has no kModeAddId, so it stays on 0x280. Its time of 2 means it goes out on every
    // second SYNC.
    t.transmitPdo[1] = pdoEntry(0x280, {42}, compiler::kModeSync | compiler::kModeWrite, 2);
    // With neither SYNC nor on-change mode, the time of 100 is a period in milliseconds. The PDO
    // goes out on 0x380.
    t.transmitPdo[2] = pdoEntry(0x380, {43}, compiler::kModeWrite, 100);
    t.sdoClientRead[0] = sdoEntry(0x3000, 0, {50, 51}, 0, kDevice, 50);
    t.sdoClientWrite[0] = sdoEntry(0x3001, 0, {44}, compiler::kModeWrite | compiler::kModeOnChange, kDevice, 0);
    // These are the live rows per table, indexed by compiler enums such as SdoServerRead. Raising
    // a count, as some tests do, brings extra rows into use.
    c.record.accessCounts = {2, 1, 1, 1, 1, 3};
    // Node 7 is guarded every 50 ms with life time factor 3. If it does not answer within about
    // 150 ms, it is reported lost.
    t.nodeGuard[0] = {50, kDevice, 3};
    c.record.nodeGuardCount = 1;
    return c;
}

// Gives the two index bytes of an SDO request. For example, 0x3002 becomes 02 30, which matches
// bytes 1 and 2 of the request frame.
QByteArray littleEndian16(quint16 v)
{
    QByteArray out(2, '\0');
    out[0] = char(v & 0xFF);
    out[1] = char(v >> 8);
    return out;
}

class CanopenNodeTest : public ::testing::Test
{
protected:
    // The order matters here. The areas exist before the node. The event hook is connected before
    // start(), so warnings issued while starting are captured in events. The peer joins the bus
    // only after the node has opened it.
    void startNode(sim::GatewayConfig config)
    {
        m_config = std::move(config);
        m_interface = busInterface();
        areas = std::make_unique<sim::DataAreas>(64, 64);
        node = std::make_unique<sim::CanopenNode>(m_config, *areas);
        // Collects each event's text. sawEvent matches against these by prefix.
        QObject::connect(node.get(), &sim::CanopenNode::event, [this](const sim::Event &e) { events << e.text; });
        QString error;
        ASSERT_TRUE(node->start(QStringLiteral("virtualcan:") + m_interface, &error)) << error.toStdString();
        peer = std::make_unique<Peer>(m_interface);
        ASSERT_TRUE(peer->ok());
    }
    // The peer is destroyed before the node.
    void TearDown() override
    {
        peer.reset();
        node.reset();
    }
    // Polls until some collected event starts with the given text, giving up after ms milliseconds
    // (3 s by default).
    bool sawEvent(const QString &start, int ms = 3000)
    {
        return waitUntil([&] { return std::any_of(events.begin(), events.end(), [&](const QString &t) { return t.startsWith(start); }); }, ms);
    }
    // Sends NMT start (01) to node 05 and waits until the node reports Operational. The value from
    // is not used.
    void goOperational()
    {
        qsizetype from = peer->frames.size();
        peer->send(0x000, bytes("0105"));
        ASSERT_TRUE(waitUntil([&] { return node->state() == canopen::NmtState::Operational; }));
        (void)from;
    }
    // Sends the 8-byte request to 0x605 and waits for an answer on 0x585. The tests treat an empty
    // result as no answer.
    std::optional<QByteArray> sdo(const char *request) { return peer->ask(0x600 + kNode, bytes(request), 0x580 + kNode); }

    std::unique_ptr<sim::DataAreas> areas;
    std::unique_ptr<sim::CanopenNode> node;
    std::unique_ptr<Peer> peer;
    QStringList events;

private:
    sim::GatewayConfig m_config;
    QString m_interface;
};

TEST_F(CanopenNodeTest, BootsUpOnResetAndFollowsNmtWithHeartbeats)
{
    ASSERT_NO_FATAL_FAILURE(startNode(testConfig()));
    EXPECT_EQ(node->state(), canopen::NmtState::PreOperational);
    qsizetype from = peer->frames.size();
    // NMT command 0x81 means reset node, addressed to node 05. The first frame on 0x705 afterwards
    // must be the boot-up byte 00.
    peer->send(0x000, bytes("8105")); // reset node
    auto f = peer->next(0x705, &from);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload(), bytes("00")) << "boot-up first";
    struct Step { const char *command; const char *state; };
    // Each step is an NMT command byte plus a target node (00 addresses all nodes), paired with
    // the heartbeat state expected afterwards. Start (01) gives 05, stop (02) gives 04, and enter
    // pre-operational (80) gives 7f. The last step starts node 5 again, so it ends Operational.
    for (const Step &s : {Step{"0100", "05"}, Step{"0205", "04"}, Step{"8000", "7f"}, Step{"0105", "05"}}) {
        from = peer->frames.size();
        peer->send(0x000, bytes(s.command));
        // Only frames after from are searched, so a heartbeat sent before the command cannot
        // satisfy the step.
        ASSERT_TRUE(waitUntil([&] {
            for (qsizetype i = from; i < peer->frames.size(); ++i)
                if (peer->frames[i].frameId() == 0x705 && peer->frames[i].payload() == bytes(s.state))
                    return true;
            return false;
        })) << s.command;
    }
    // Heartbeats keep coming at about the configured 100 ms: a few in a second.
    from = peer->frames.size();
    // With a 100 ms heartbeat, one second should give about 10 frames. The bounds of 4 and 20
    // leave room for timer jitter.
    spin(1000);
    EXPECT_GE(peer->count(0x705, from), 4);
    EXPECT_LE(peer->count(0x705, from), 20);
    // A command for another node changes nothing.
    peer->send(0x000, bytes("0206"));
    // Command 02 addressed to node 06 must leave node 5 in Operational.
    spin(300);
    EXPECT_EQ(node->state(), canopen::NmtState::Operational);
    // This event comes from the earlier stop step, 0205.
    EXPECT_TRUE(sawEvent(QStringLiteral("nmt stopped node=5")));
}

TEST_F(CanopenNodeTest, StartsOperationalWhenTheStartUpOptionSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(startNode(testConfig(compiler::kFlagSetOperational)));
    EXPECT_EQ(node->state(), canopen::NmtState::Operational);
    qsizetype from = peer->frames.size();
    // With kFlagSetOperational the node starts already Operational. Its first heartbeat therefore
    // carries 05 rather than a boot-up.
    auto f = peer->next(0x705, &from);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload(), bytes("05"));
}

TEST_F(CanopenNodeTest, NetworkStartRestartsTheMarkedDevicesThenStartsAll)
{
    sim::GatewayConfig c = testConfig(compiler::kFlagNetworkStart);
    c.comm.enableRestart = true;
    c.record.restartMask[0] = 0x40; // bit 6: node 7
    ASSERT_NO_FATAL_FAILURE(startNode(c));
    qsizetype from = peer->frames.size();
    // The node sends the resets for the devices marked in restartMask before the start command to
    // all nodes. The test checks this order by reading frames in sequence from from.
    node->startNetwork();
    auto reset = peer->next(0x000, &from);
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->payload(), bytes("8107"));
    auto start = peer->next(0x000, &from);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->payload(), bytes("0100"));
    EXPECT_EQ(node->state(), canopen::NmtState::Operational);
    EXPECT_TRUE(sawEvent(QStringLiteral("restart node 7")));
}

TEST_F(CanopenNodeTest, SdoServerServesTheTablesAndAbortsWhatItMust)
{
    ASSERT_NO_FATAL_FAILURE(startNode(testConfig()));
    // The two input bytes go into the upload data as they stand, so 34 12 comes back in bytes 4
    // and 5 of the answer.
    areas->write(sim::Area::Input, 10, bytes("3412"));
    areas->write(sim::Area::Input, 20, bytes("78563412"));
    struct Case { const char *request; const char *answer; };
    // In each answer, byte 0 is the command: 4b is an expedited 2-byte upload, 43 a 4-byte upload,
    // 60 a download confirmation and 80 an abort. Bytes 1 to 3 echo the index and sub-index. An
    // abort code is read little-endian from bytes 4 to 7, so 00000206 gives 06020000, as in the
    // event checked below.
    const Case cases[] = {
        {"4000200100000000", "4b00200134120000"},  // upload 2 bytes, expedited
        {"4000200200000000", "4300200278563412"},  // upload 4 bytes
        {"2b002101cdab0000", "6000210100000000"},  // download 2 bytes into the output area
        {"4000220000000000", "8000220000000206"},  // no such object
        {"4000200900000000", "8000200911000906"},  // no such sub-index
        {"2b002001cdab0000", "8000200102000106"},  // write to a read entry
        {"4000210100000000", "4b002101cdab0000"},  // a write entry (rw) reads back the output area
        {"2f00210111000000", "8000210110000706"},  // wrong length
        {"e000200100000000", "8000200101000405"},  // unknown command
    };
    for (const Case &c : cases) {
        const auto answer = sdo(c.request);
        ASSERT_TRUE(answer) << c.request;
        EXPECT_EQ(answer->toHex(), QByteArray(c.answer)) << c.request;
    }
    // Only the expedited download wrote to output 4 and 5. The wrong-length download aborted
    // without changing them.
    EXPECT_EQ(areas->read(sim::Area::Output, 4, 2), bytes("cdab"));
    EXPECT_TRUE(sawEvent(QStringLiteral("sdo abort server 2200sub0 code=06020000")));
}

// A row the EDS cannot describe (from bank files or a hand-edited table) is
// not served, and the start says so.
TEST_F(CanopenNodeTest, SdoServerRowsTheEdsCannotDescribeAreNotServed)
{
    sim::GatewayConfig c = testConfig();
    // These two extra rows are made live by raising the server-read count to 4. The node must
    // refuse them at start and still serve rows 0 and 1.
    c.canopen.sdoServerRead[2] = sdoEntry(0x1234, 0, {12});
    c.canopen.sdoServerRead[3] = sdoEntry(0x7001, 1, {13});
    c.record.accessCounts[compiler::SdoServerRead] = 4;
    ASSERT_NO_FATAL_FAILURE(startNode(c));
    EXPECT_TRUE(sawEvent(QStringLiteral("warning: SDO server entry 1234sub0 is not served: Index 0x1234 must be between")));
    EXPECT_TRUE(sawEvent(QStringLiteral("warning: SDO server entry 7001sub1 is not served")));
    // An upload of the refused 1234sub0 is answered as if the object did not exist (06020000).
    const auto a = sdo("4034120000000000");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->toHex(), QByteArray("8034120000000206"));
    const auto b = sdo("4000200100000000");
    ASSERT_TRUE(b);
    EXPECT_EQ(quint8(b->at(0)), 0x4b) << "the other rows are served";
}

TEST_F(CanopenNodeTest, SdoServerTransfersInSegments)
{
    ASSERT_NO_FATAL_FAILURE(startNode(testConfig()));
    // Upload of the device name (7 bytes): initiate with the size, one last segment.
    auto a = sdo("4008100000000000");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->toHex(), QByteArray("4108100007000000"));
    // 60 requests the first segment, with toggle 0.
    a = sdo("6000000000000000");
    ASSERT_TRUE(a);
    EXPECT_EQ(quint8(a->at(0)), 0x01) << "toggle 0, 7 bytes, last";
    EXPECT_EQ(a->mid(1), QByteArray("gw-test"));
    // Segmented download of 2 bytes; a wrong toggle aborts.
    a = sdo("2100210102000000");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->toHex(), QByteArray("6000210100000000"));
    // 0b is toggle 0, with 5 unused bytes and the last-segment bit set, so 7 - 5 = 2 data bytes,
    // 11 22. The acknowledgement 20 confirms segment toggle 0.
    a = sdo("0b11220000000000");
    ASSERT_TRUE(a);
    EXPECT_EQ(quint8(a->at(0)), 0x20);
    EXPECT_EQ(areas->read(sim::Area::Output, 4, 2), bytes("1122"));
    // Restarts a segmented download so the next segment is due with toggle 0 again.
    sdo("2100210102000000");
    a = sdo("1b33440000000000"); // toggle 1 where 0 is due
    ASSERT_TRUE(a);
    // The abort code 05030000 (read little-endian) comes back, and the output area keeps its
    // earlier 11 22.
    EXPECT_EQ(a->toHex(), QByteArray("8000210100000305"));
    EXPECT_EQ(areas->read(sim::Area::Output, 4, 2), bytes("1122"));
}

TEST_F(CanopenNodeTest, PdosFlowOnlyWhenOperational)
{
    ASSERT_NO_FATAL_FAILURE(startNode(testConfig()));
    qsizetype quiet = peer->frames.size();
    // In pre-operational, both the receive PDO and the timed transmit PDO must stay silent.
    peer->send(0x205, bytes("aabbcc"));
    spin(300);
    EXPECT_EQ(areas->read(sim::Area::Output, 30, 3), bytes("000000")) << "pre-operational: no PDO";
    EXPECT_EQ(peer->count(0x380, quiet), 0) << "pre-operational: no timed PDO";

    ASSERT_NO_FATAL_FAILURE(goOperational());
    peer->send(0x205, bytes("aabbcc"));
    ASSERT_TRUE(waitUntil([&] { return areas->read(sim::Area::Output, 30, 3) == bytes("aabbcc"); }));
    // Two bytes are fewer than the three that the receive PDO maps, so the frame leaves output 30
    // to 32 as they were.
    peer->send(0x205, bytes("1122")); // too short: ignored
    spin(100);
    EXPECT_EQ(areas->read(sim::Area::Output, 30, 3), bytes("aabbcc"));
    // No valid 0x205 has come since the last one, so the 300 ms receive time-out fires within
    // sawEvent's 3 s wait.
    EXPECT_TRUE(sawEvent(QStringLiteral("rpdo 205 time-out")));

    // Transmit PDO on change of its bytes in the input area.
    qsizetype from = peer->frames.size();
    // Changing input 40 and 41 triggers 0x185 with those two bytes in mapping order.
    areas->write(sim::Area::Input, 40, bytes("0102"));
    auto f = peer->next(0x185, &from);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload(), bytes("0102"));

    // Transmit PDO every second SYNC.
    areas->write(sim::Area::Input, 42, bytes("99"));
    // Four SYNCs with the PDO sent on every second one should give exactly two 0x280 frames.
    from = peer->frames.size();
    for (int i = 0; i < 4; ++i) {
        peer->send(0x080, {});
        spin(100);
    }
    EXPECT_EQ(peer->count(0x280, from), 2);
    f = peer->next(0x280, &from);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload(), bytes("99"));

    // The timed transmit PDO: about every 100 ms, a few in a second.
    areas->write(sim::Area::Input, 43, bytes("43"));
    // At a 100 ms period, one second should give about 10 frames on 0x380. The bounds allow for
    // jitter.
    from = peer->frames.size();
    spin(1000);
    EXPECT_GE(peer->count(0x380, from), 4);
    EXPECT_LE(peer->count(0x380, from), 20);
    f = peer->next(0x380, &from);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload(), bytes("43"));
}

// What one frame or one transfer brings is one change of the output area,
// however many bytes it writes: a receive PDO of 3 bytes, an SDO download
// (expedited and segmented) of 2, an SDO client upload of 2.
TEST_F(CanopenNodeTest, EachFrameAndTransferIsOneChangeOfTheOutputArea)
{
    ASSERT_NO_FATAL_FAILURE(startNode(testConfig()));
    // The client polls 3000sub0 every 50 ms. Polls go unanswered until a case sets this count, so
    // exactly one answer writes output 50 and 51.
    int answersLeft = 0; // the device answers this many polls
    peer->onFrame = [&](const QCanBusFrame &f) {
        if (answersLeft > 0 && f.frameId() == 0x600 + kDevice && quint8(f.payload()[0]) == 0x40) {
            --answersLeft;
            // This is an expedited 2-byte upload answer for 3000sub0 carrying ef be.
            peer->send(0x580 + kDevice, bytes("4b003000efbe0000"));
        }
    };
    QList<QPair<int, int>> changes; // offset, count
    // Records each change signal for the output area as an (offset, count) pair.
    QObject::connect(areas.get(), &sim::DataAreas::changed, [&](sim::Area area, int offset, int count) {
        if (area == sim::Area::Output)
            changes.append({offset, count});
    });
    ASSERT_NO_FATAL_FAILURE(goOperational());
    struct Case { const char *name; std::function<void()> act; int offset; const char *written; };
    // Each case names its action, the offset it writes and the bytes expected there.
    const Case cases[] = {
        {"receive PDO", [&] { peer->send(0x205, bytes("aabbcc")); }, 30, "aabbcc"},
        {"expedited download", [&] { sdo("2b002101cdab0000"); }, 4, "cdab"},
        {"segmented download", [&] { sdo("2100210102000000"); sdo("0b11220000000000"); }, 4, "1122"},
        {"SDO client upload", [&] { answersLeft = 1; }, 50, "efbe"},
    };
    for (const Case &c : cases) {
        changes.clear();
        c.act();
        const QByteArray due = bytes(c.written);
        ASSERT_TRUE(waitUntil([&] { return areas->read(sim::Area::Output, c.offset, int(due.size())) == due; })) << c.name;
        // The 50 ms pause lets any further change signals arrive before they are counted. A split
        // write would therefore show up as more than one entry.
        spin(50);
        ASSERT_EQ(changes.size(), 1) << c.name;
        // A 2-byte value must arrive as one (offset, 2) change, not as two 1-byte changes.
        EXPECT_EQ(changes.first(), qMakePair(c.offset, int(due.size()))) << c.name << ": one change spanning the value";
    }
}

TEST_F(CanopenNodeTest, ProducesSyncWhenEnabled)
{
    // Both flags are set, so the node is Operational from the start and produces SYNC itself
    // without any frame from the peer.
    ASSERT_NO_FATAL_FAILURE(startNode(testConfig(compiler::kFlagSyncEnable | compiler::kFlagSetOperational)));
    areas->write(sim::Area::Input, 42, bytes("42"));
    const qsizetype from = peer->frames.size();
    spin(1000);
    EXPECT_GE(peer->count(0x080, from), 4) << "SYNC every 100 ms";
    // One second of SYNCs at 100 ms is about 10, and every second one sends 0x280, so at least 2
    // is a loose lower bound.
    EXPECT_GE(peer->count(0x280, from), 2) << "its own SYNCs drive the SYNC PDO";
}

TEST_F(CanopenNodeTest, SdoClientPollsAndWritesADeviceAndGuardsIt)
{
    ASSERT_NO_FATAL_FAILURE(startNode(testConfig()));
    bool answerGuard = true;
    bool toggle = false;
    QByteArray written;
    // The peer plays device 7. It answers uploads with ef be and confirms downloads. It also
    // answers guarding requests while answerGuard is set.
    peer->onFrame = [&](const QCanBusFrame &f) {
        if (f.frameId() == 0x600 + kDevice) {
            const QByteArray p = f.payload();
            // 0x40 is an upload request. The client's only read entry is 3000sub0, polled every 50
            // ms.
            if (quint8(p[0]) == 0x40)
                peer->send(0x580 + kDevice, bytes("4b003000efbe0000"));
            else if ((quint8(p[0]) >> 5) == 1) {
                // Any request whose command bits 7 to 5 equal 1 is a download initiate. Only data
                // byte 4 is kept, since the client write entry maps the single input byte 44.
                written = p.mid(4, 1);
                peer->send(0x580 + kDevice, bytes("6001300000000000"));
            }
        } else if (f.frameId() == 0x700 + kDevice && f.frameType() == QCanBusFrame::RemoteRequestFrame && answerGuard) {
            // The guarding answer is state 05 (Operational). Bit 7 alternates with each answer, as
            // the toggle in a guarding reply must.
            peer->send(0x700 + kDevice, QByteArray(1, char(0x05 | (toggle ? 0x80 : 0))));
            toggle = !toggle;
        }
    };
    ASSERT_NO_FATAL_FAILURE(goOperational());
    ASSERT_TRUE(waitUntil([&] { return areas->read(sim::Area::Output, 50, 2) == bytes("efbe"); }));
    areas->write(sim::Area::Input, 44, bytes("5a"));
    ASSERT_TRUE(waitUntil([&] { return written == bytes("5a"); }));

    // Once answers stop, the 50 ms × 3 life time runs out and the node reports node 7 lost.
    // Resuming answers brings the event "node 7 back".
    answerGuard = false;
    EXPECT_TRUE(sawEvent(QStringLiteral("node 7 lost")));
    answerGuard = true;
    EXPECT_TRUE(sawEvent(QStringLiteral("node 7 back")));
}

// A read entry with poll time 0 is read once on each entry into operational,
// never on a timer; one with a poll time keeps being read.
TEST_F(CanopenNodeTest, SdoClientReadsAnEntryWithPollTimeZeroOnceOnEnteringOperational)
{
    sim::GatewayConfig c = testConfig();
    c.canopen.sdoClientRead[0].time = 0;
    // Row 1 is a copy of row 0 for 3002sub0 with a 100 ms poll time, so the two rows differ only
    // in index and poll time. The client read count is raised to 2 to make it live.
    c.canopen.sdoClientRead[1] = c.canopen.sdoClientRead[0];
    c.canopen.sdoClientRead[1].index = 0x3002;
    c.canopen.sdoClientRead[1].time = 100;
    c.record.accessCounts[compiler::SdoClientRead] = 2;
    ASSERT_NO_FATAL_FAILURE(startNode(c));
    peer->onFrame = [&](const QCanBusFrame &f) {
        // The answer echoes bytes 1 to 3 of each request (index and sub-index), so each poll is
        // answered for its own object.
        if (f.frameId() == 0x600 + kDevice && quint8(f.payload()[0]) == 0x40)
            peer->send(0x580 + kDevice, QByteArray(1, '\x4b') + f.payload().mid(1, 3) + bytes("efbe0000"));
    };
    const auto uploads = [&](quint16 index, qsizetype from) {
        int n = 0;
        for (qsizetype i = from; i < peer->frames.size(); ++i) {
            const QByteArray p = peer->frames[i].payload();
            // Counts upload requests (0x40) to 0x607 whose index bytes match the given index.
            n += peer->frames[i].frameId() == 0x600 + kDevice && quint8(p[0]) == 0x40 && p.mid(1, 2) == littleEndian16(index);
        }
        return n;
    };
    for (int round = 0; round < 2; ++round) {
        const qsizetype from = peer->frames.size();
        ASSERT_NO_FATAL_FAILURE(goOperational());
        // At a 100 ms poll, 1.5 s gives about 15 reads of 3002. The bound of 5 is loose.
        spin(1500);
        EXPECT_EQ(uploads(0x3000, from), 1) << "round " << round << ": poll time 0 reads once";
        EXPECT_GE(uploads(0x3002, from), 5) << "round " << round << ": poll time 100 ms keeps reading";
        // After 0x80 to node 05 the node is pre-operational. The next round's goOperational is a
        // fresh entry, which must read 3000 exactly once more.
        peer->send(0x000, bytes("8005")); // back to pre-operational
        ASSERT_TRUE(waitUntil([&] { return node->state() == canopen::NmtState::PreOperational; }));
    }
}

// Guarding requests go out from the boot-up on, but a node that does not
// answer is reported lost only once the gateway is operational.
TEST_F(CanopenNodeTest, NodeGuardingReportsALostNodeOnlyWhenOperational)
{
    ASSERT_NO_FATAL_FAILURE(startNode(testConfig()));
    const qsizetype from = peer->frames.size();
    // No onFrame is set, so node 7 never answers here. The count covers only remote requests on
    // 0x707.
    spin(600); // four life times of node 7 (50 ms x 3)
    int requests = 0;
    for (qsizetype i = from; i < peer->frames.size(); ++i)
        requests += peer->frames[i].frameId() == 0x700 + kDevice && peer->frames[i].frameType() == QCanBusFrame::RemoteRequestFrame;
    EXPECT_GE(requests, 3) << "guarding requests in pre-operational";
    EXPECT_FALSE(std::any_of(events.begin(), events.end(), [](const QString &t) { return t.startsWith(QStringLiteral("node 7 lost")); }));
    ASSERT_NO_FATAL_FAILURE(goOperational());
    // The same silent node is reported lost only after the node turns Operational. The wait of 1 s
    // covers several life times.
    EXPECT_TRUE(sawEvent(QStringLiteral("node 7 lost"), 1000));
}

TEST_F(CanopenNodeTest, SdoClientReportsTimeOutAndAbort)
{
    ASSERT_NO_FATAL_FAILURE(startNode(testConfig()));
    bool abort = false;
    peer->onFrame = [&](const QCanBusFrame &f) {
        // Until abort is set, polls of 3000sub0 go unanswered and time out after 300 ms. After
        // that, each poll is answered with an abort whose code reads 06020000.
        if (f.frameId() == 0x600 + kDevice && abort && quint8(f.payload()[0]) == 0x40)
            peer->send(0x580 + kDevice, bytes("8000300000000206"));
    };
    ASSERT_NO_FATAL_FAILURE(goOperational());
    // 3000 tenths of a millisecond: the first poll times out well within 2 s.
    EXPECT_TRUE(sawEvent(QStringLiteral("sdo abort client node=7 3000sub0 code=05040000 (time-out)"), 2000));
    abort = true;
    EXPECT_TRUE(sawEvent(QStringLiteral("sdo abort client node=7 3000sub0 code=06020000 (aborted)")));
}

// Triggered SDO with the request block at input 0 ... 9 and the answer block
// at output 58 ... 62; the peer is device 7 (node 9 never answers).
TEST_F(CanopenNodeTest, TriggeredSdoRunsTheRequestBlockWhenTheTriggerChanges)
{
    sim::GatewayConfig c = testConfig(compiler::kFlagTriggeredSdo);
    // The request block starts at input 0 and the answer block at output 58. In the block, byte 0
    // is the trigger, byte 1 the node, and bytes 2 to 9 the SDO frame. The answer gives the
    // trigger (bit 7 set on failure) followed by four bytes of data or an abort code.
    c.record.triggeredSdoInput = 0;
    c.record.triggeredSdoOutput = 58;
    ASSERT_NO_FATAL_FAILURE(startNode(c));
    QByteArray downloaded;
    // Device 7 answers an upload of 2000sub1 with f4 01, confirms a download to 2001sub0, answers
    // 3000 polls, and aborts any other object with 06020000.
    peer->onFrame = [&](const QCanBusFrame &f) {
        if (f.frameId() != 0x600 + kDevice)
            return;
        const QByteArray p = f.payload();
        const QByteArray object = p.mid(1, 3);
        if (object == bytes("002001") && quint8(p[0]) == 0x40)
            peer->send(0x580 + kDevice, bytes("4b002001f4010000"));
        else if (object == bytes("012000") && (quint8(p[0]) >> 5) == 1) {
            downloaded = p;
            peer->send(0x580 + kDevice, bytes("6001200000000000"));
        } else if (object == bytes("003000"))
            peer->send(0x580 + kDevice, bytes("4b003000efbe0000"));
        else
            peer->send(0x580 + kDevice, QByteArray(1, '\x80') + object + bytes("00000206"));
    };
    const auto answer = [&] { return areas->read(sim::Area::Output, 58, 5).toHex(); };
    // Writes the whole block from input 0 and waits for the expected answer. If the wait fails, it
    // shows what the answer block actually holds.
    const auto request = [&](const char *block, const char *expected) {
        areas->write(sim::Area::Input, 0, bytes(block));
        EXPECT_TRUE(waitUntil([&] { return answer() == QByteArray(expected); })) << block << " -> " << answer().constData();
    };

    // Not operational: refused at once with 08000022, nothing sent.
    request("01074000200100000000", "8122000008");
    // No frame at all reached 0x607 while the node was pre-operational.
    EXPECT_EQ(peer->count(0x600 + kDevice), 0);

    ASSERT_NO_FATAL_FAILURE(goOperational());
    struct Case { const char *block; const char *answer; };
    // In the answer "8400000206", 84 is trigger 04 with the failure bit set, and 00000206 is the
    // device's code 06020000 read little-endian.
    const Case cases[] = {
        {"02074000200100000000", "02f4010000"}, // upload of 2 bytes
        {"03072b01200034120000", "0300000000"}, // expedited download of 2 bytes
        {"04074000200200000000", "8400000206"}, // the device aborts: its code
        {"05094000200100000000", "8500000405"}, // no answer within the SDO time-out
        {"06076000000000000000", "8601000405"}, // not an initiate request: refused
        {"06004000200100000000", "8601000405"}, // node 0: refused
        {"86074000200100000000", "06f4010000"}, // status: the trigger's low seven bits
    };
    for (const Case &k : cases)
        request(k.block, k.answer);
    // The download frame must reach the bus byte for byte as written in the block.
    EXPECT_EQ(downloaded, bytes("2b01200034120000")) << "the request frame goes on the bus as it stands";
    EXPECT_TRUE(sawEvent(QStringLiteral("tsdo trigger=02 node=7 2000sub1 upload ok data=f4 01 00 00")));
    EXPECT_TRUE(sawEvent(QStringLiteral("sdo abort client node=9 2000sub1 code=05040000 (time-out)")));

    // Other bytes of the block change, the trigger does not: no transfer.
    areas->write(sim::Area::Output, 58, bytes("0000000000"));
    // The answer block was cleared just before, so any new transfer would show up in it.
    const qsizetype from = peer->frames.size();
    // Writing from offset 1 leaves the trigger byte at input 0 unchanged while node and request
    // change.
    areas->write(sim::Area::Input, 1, bytes("074000200200000000"));
    spin(300);
    EXPECT_EQ(answer(), QByteArray("0000000000"));
    // No frame after from may ask for 2000sub2.
    for (qsizetype i = from; i < peer->frames.size(); ++i)
        EXPECT_NE(peer->frames[i].payload().mid(1, 3), bytes("002002")) << "no request for 2000sub2";

    // A request waiting behind one to silent node 9 when the node is stopped.
    areas->write(sim::Area::Input, 0, bytes("07094000200100000000"));
    // Trigger 07 to silent node 9 holds the client for up to 300 ms. Trigger 08 waits behind it.
    // 0205 then stops node 5, which must fail the waiting request with 08000022.
    areas->write(sim::Area::Input, 0, bytes("08074000200100000000"));
    peer->send(0x000, bytes("0205"));
    EXPECT_TRUE(sawEvent(QStringLiteral("tsdo trigger=08 node=7 2000sub1 upload failed code=08000022")));
}

TEST_F(CanopenNodeTest, TriggeredSdoStaysOffWhenDisabledOrOutOfTheArea)
{
    struct Case { quint32 flags; quint32 output; bool warns; };
    // The first case leaves the flag off. The second turns it on but puts the 5-byte answer block
    // at 60, past the 64-byte area. In each case, no 2000sub1 request may reach the bus.
    for (const Case &k : {Case{0, 58, false}, Case{compiler::kFlagTriggeredSdo, 60, true}}) {
        // Each round starts from a fresh peer, node and event list, so a warning from the earlier
        // round cannot count.
        peer.reset();
        node.reset();
        events.clear();
        sim::GatewayConfig c = testConfig(k.flags | compiler::kFlagSetOperational);
        c.record.triggeredSdoOutput = k.output; // 60 + 5 > 64
        ASSERT_NO_FATAL_FAILURE(startNode(c));
        EXPECT_EQ(std::any_of(events.begin(), events.end(), [](const QString &t) { return t.startsWith(QStringLiteral("warning: triggered SDO")); }),
                  k.warns);
        const qsizetype from = peer->frames.size();
        areas->write(sim::Area::Input, 0, bytes("01074000200100000000"));
        spin(300);
        for (qsizetype i = from; i < peer->frames.size(); ++i)
            EXPECT_NE(peer->frames[i].payload().mid(1, 3), bytes("002001")) << k.flags;
        // Everything from the answer offset to the end of the 64-byte output area must still be
        // zero.
        EXPECT_EQ(areas->read(sim::Area::Output, k.output, 64 - int(k.output)), QByteArray(64 - int(k.output), '\0'));
    }
}

TEST_F(CanopenNodeTest, MalformedFramesAndUnknownIdsNeverStopTheNode)
{
    ASSERT_NO_FATAL_FAILURE(startNode(testConfig()));
    // Each frame here breaks some rule: too short, empty, unknown command, an unused identifier,
    // or an extended-format frame with an SDO identifier. Afterwards the node must stay
    // pre-operational and still answer a normal SDO.
    peer->send(0x605, bytes("40"));        // short SDO request
    peer->send(0x605, {});                 // empty
    peer->send(0x000, bytes("01"));        // short NMT command
    peer->send(0x000, bytes("ff05"));      // unknown NMT command
    peer->send(0x123, bytes("0102030405060708"));
    QCanBusFrame extended(0x605, bytes("4000200100000000"));
    extended.setExtendedFrameFormat(true);
    peer->send(extended);
    spin(200);
    EXPECT_EQ(node->state(), canopen::NmtState::PreOperational);
    areas->write(sim::Area::Input, 10, bytes("0100"));
    const auto a = sdo("4000200100000000");
    ASSERT_TRUE(a);
    // Input 10 and 11 hold 01 00, so the expedited 2-byte answer carries 01 00.
    EXPECT_EQ(a->toHex(), QByteArray("4b00200101000000"));
}

TEST(CanopenNodeStart, RefusesWhatCannotOpen)
{
    // This test has no fixture, so nothing is opened before start(). Each failing start must give
    // an error text that names the cause.
    sim::GatewayConfig c = testConfig();
    sim::DataAreas areas(64, 64);
    struct Case { QString can; QString says; };
    const Case cases[] = {
        {QStringLiteral("nosuchplugin:can0"), QStringLiteral("--can nosuchplugin:can0")},
        {QStringLiteral("socketcan:can0"), QStringLiteral("SocketCAN")},
    };
    for (const Case &k : cases) {
        sim::CanopenNode node(c, areas);
        QString error;
        // A machine that does have SocketCAN devices could open can0, so that case is skipped
        // there.
        if (k.can.startsWith(QLatin1String("socketcan")) && QCanBus::instance()->availableDevices(QStringLiteral("socketcan")).size() > 0)
            continue; // a machine with SocketCAN
        EXPECT_FALSE(node.start(k.can, &error)) << k.can.toStdString();
        EXPECT_TRUE(error.contains(k.says)) << error.toStdString();
    }
    // Node ID 0 must be refused even on an interface that would otherwise open.
    c.record.nodeId = 0;
    sim::CanopenNode node(c, areas);
    QString error;
    EXPECT_FALSE(node.start(QStringLiteral("virtualcan:can0"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("node ID 0"))) << error.toStdString();
}

} // namespace
