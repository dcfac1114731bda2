// Any bytes as CAN frames arriving at the simulator's CANopen node, without a
// bus (what the node answers is dropped): NMT commands, SDO requests to its
// server (expedited and segmented), node guarding requests and answers, SYNC
// and receive PDOs, on a configuration with objects, PDOs and guarded nodes.
// The node must take every sequence without failing.
//
// Input: frames one after another, each two bytes of identifier (11 bits,
// high byte first), one byte whose low 4 bits give the length (at most 8)
// and whose bit 4 asks for a remote frame, then the data bytes. The node is
// reset first, as after its boot-up.
#include "sim/CanopenNode.h"
#include "sim/DataAreas.h"
#include "sim/GatewayConfig.h"

#include <QCanBusFrame>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kNode = 5;

compiler::AccessEntry entry(quint16 index, quint8 sub, quint8 bytes, quint16 address, quint32 cobId = 0)
{
    compiler::AccessEntry e;
    e.index = index;
    e.subIndex = sub;
    e.byteCount = bytes;
    e.cobId = cobId;
    for (int i = 0; i < bytes && i < 8; ++i)
        e.address[size_t(i)] = quint16(address + i);
    return e;
}

const sim::GatewayConfig &config()
{
    static const sim::GatewayConfig c = [] {
        sim::GatewayConfig g;
        g.record.nodeId = kNode;
        g.record.inputSize = 256;
        g.record.outputSize = 256;
        g.record.canopenFlags = compiler::kFlagSyncEnable;
        g.record.sdoTimeout = 100;
        auto &t = g.canopen;
        // SDO server: 1, 2, 4 bytes and a long one that needs segments.
        t.sdoServerRead[0] = entry(0x2000, 1, 1, 0);
        t.sdoServerRead[1] = entry(0x2000, 2, 2, 2);
        t.sdoServerRead[2] = entry(0x2001, 0, 4, 8);
        t.sdoServerRead[3] = entry(0x2002, 0, 8, 16);
        t.sdoServerWrite[0] = entry(0x2000, 1, 1, 0);
        t.sdoServerWrite[1] = entry(0x2100, 0, 4, 4);
        t.sdoServerWrite[2] = entry(0x2101, 3, 8, 32);
        // PDOs: one received with and without the node's ID added, one sent on SYNC.
        t.receivePdo[0] = entry(0, 0, 8, 64, 0x200);
        t.receivePdo[1] = entry(0, 0, 2, 80, 0x300);
        t.receivePdo[1].mode = compiler::kModeAddId;
        t.receivePdo[1].time = 100;
        t.transmitPdo[0] = entry(0, 0, 4, 96, 0x180);
        t.transmitPdo[0].mode = compiler::kModeSync;
        t.transmitPdo[0].time = 1;
        g.record.accessCounts[compiler::SdoServerRead] = 4;
        g.record.accessCounts[compiler::SdoServerWrite] = 3;
        g.record.accessCounts[compiler::ReceivePdo] = 2;
        g.record.accessCounts[compiler::TransmitPdo] = 1;
        // Two guarded nodes.
        t.nodeGuard[0] = {100, 7, 3};
        t.nodeGuard[1] = {200, 9, 2};
        g.record.nodeGuardCount = 2;
        return g;
    }();
    return c;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The node's timers need an application object; no event loop runs.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    sim::DataAreas areas(256, 256);
    sim::CanopenNode node(config(), areas);
    node.receiveFrame(QCanBusFrame(0, QByteArray::fromHex("8105"))); // reset: boot-up, pre-operational
    size_t at = 0;
    while (at + 3 <= size) {
        const quint32 id = (quint32(data[at]) << 8 | data[at + 1]) & 0x7FF;
        const int length = qMin(data[at + 2] & 0x0F, 8);
        const bool remote = data[at + 2] & 0x10;
        at += 3;
        const QByteArray payload(reinterpret_cast<const char *>(data + at), qsizetype(qMin(size - at, size_t(length))));
        at += size_t(payload.size());
        QCanBusFrame frame(id, payload);
        if (remote)
            frame.setFrameType(QCanBusFrame::RemoteRequestFrame);
        node.receiveFrame(frame);
    }
    return 0;
}
