/*
 * Tests how CANopen error-control bytes map to NMT states and names, how a COB-ID yields its node,
 * and how simlink classifies JSON lines as events, answers or errors.
 */
#include "core/canopen/Protocol.h"
#include "core/simlink/Events.h"

#include <gtest/gtest.h>

using canopen::NmtState;

// Bit 7, the guarding toggle, is ignored: 0x85 reads as 0x05 Operational and 0xFF as 0x7F
// PreOperational. 0x81 stays unknown because 0x01 is no state. Each known state's name parses back
// to that state.
TEST(CanopenProtocol, ErrorControlBytesNameTheirState)
{
    const struct
    {
        quint8 byte;
        std::optional<NmtState> state;
    } cases[] = {
        {0x00, NmtState::Initialising}, {0x04, NmtState::Stopped},       {0x05, NmtState::Operational},
        {0x7F, NmtState::PreOperational}, {0x85, NmtState::Operational}, // guarding answer, toggle set
        {0xFF, NmtState::PreOperational}, {0x06, std::nullopt},          {0x80 | 0x01, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(canopen::nmtStateFromByte(c.byte), c.state) << int(c.byte);
        if (c.state) {
            EXPECT_EQ(canopen::nmtStateFromName(canopen::nmtStateName(*c.state)), c.state);
        }
    }
    EXPECT_EQ(canopen::nmtStateFromName(u"operational "), std::nullopt);
    // The node is the COB-ID minus the base: 0x705 gives 5. 0x700, and 0x780 (which would be node
    // 128), both give 0.
    EXPECT_EQ(canopen::cob::nodeOf(0x705, canopen::cob::kErrorControl), 5);
    EXPECT_EQ(canopen::cob::nodeOf(0x700, canopen::cob::kErrorControl), 0);
    EXPECT_EQ(canopen::cob::nodeOf(0x780, canopen::cob::kErrorControl), 0);
}

// An unknown event name still parses as an event, of kind Unknown. Text that is not a JSON object,
// or an object without an event, answer or error key, gives no line.
TEST(SimLink, LinesAreEventsAnswersOrErrors)
{
    const auto event = simlink::parseLine(R"({"event":"node-lost","node":5})");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, simlink::Line::Type::Event);
    EXPECT_EQ(event->kind, simlink::EventKind::NodeLost);
    EXPECT_EQ(event->json.value(simlink::key::kNode).toInt(), 5);

    const auto newer = simlink::parseLine(R"({"event":"something-new"})");
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer->kind, simlink::EventKind::Unknown);

    EXPECT_EQ(simlink::parseLine(R"({"answer":"ok"})")->type, simlink::Line::Type::Answer);
    EXPECT_EQ(simlink::parseLine(R"({"error":"no"})")->type, simlink::Line::Type::Error);
    for (const char *bad : {"ok", "", "[1]", R"({"node":5})", R"({"event":)"})
        EXPECT_FALSE(simlink::parseLine(bad)) << bad;
    for (auto kind : {simlink::EventKind::Ready, simlink::EventKind::SetRefused, simlink::EventKind::PdoTimeout})
        EXPECT_EQ(simlink::eventKind(simlink::eventName(kind)), kind);
}
