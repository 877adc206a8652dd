// The simulated unit at the link, on a virtual clock: the answer to each kind of request (monitor,
// read page, write page 1..5, write page 0), the identity page, the saving countdown after a
// write, requests ignored for a bad check byte or an unknown command, re-synchronisation after a
// partial request, and every fault knob (silence, lateness, line pacing, dropped and corrupted
// answers with a fixed seed, another protocol version).
#include "sim/sim_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/bike_types.h"
#include "model/image_layout.h"
#include "sim/sim_memory.h"

namespace fenrola::sim {
namespace {

std::vector<std::uint8_t> PagePattern(int seed) {
    std::vector<std::uint8_t> page(kPayloadSize);
    for (std::size_t i = 0; i < page.size(); ++i) {
        page[i] = static_cast<std::uint8_t>(seed * 31 + static_cast<int>(i) * 7);
    }
    return page;
}

std::vector<std::uint8_t> PayloadOf(const Frame& f) {
    const auto p = Payload(f);
    return {p.begin(), p.end()};
}

std::vector<std::uint8_t> PageOf(const SimUnit& unit, int page) {
    const auto p = unit.memory().page(page);
    return {p.begin(), p.end()};
}

int AdcToMillivolts(int raw) {
    return raw * 5000 / 4092;
}

// A unit and a clock that steps by one tick per exchange.
class SimUnitTest : public ::testing::Test {
  protected:
    static constexpr std::int64_t kTickMs = 55;

    // Everything that has arrived by time `at`.
    std::vector<std::uint8_t> TakeAll(SimUnit& u, std::int64_t at) {
        std::vector<std::uint8_t> bytes(u.Available(at));
        bytes.resize(u.Take(bytes, at));
        return bytes;
    }

    // Sends a request now and returns the answer that arrived by the next tick, if any.
    std::optional<Frame> Ask(const Frame& request) { return AskOn(unit, request); }

    std::optional<Frame> AskOn(SimUnit& u, const Frame& request) {
        u.Receive(request, now);
        now += kTickMs;
        const std::vector<std::uint8_t> bytes = TakeAll(u, now);
        if (bytes.empty()) return std::nullopt;
        EXPECT_EQ(bytes.size(), kFrameSize) << "one request must get exactly one frame";
        Frame f{};
        std::copy_n(bytes.begin(), std::min(bytes.size(), kFrameSize), f.begin());
        return f;
    }

    MonitorValues AskMonitor() {
        const auto answer = Ask(MonitorRequest());
        EXPECT_TRUE(answer.has_value());
        return answer ? ParseMonitorFrame(*answer) : MonitorValues{};
    }

    SimUnit unit{7};
    std::int64_t now = 1000;
};

TEST_F(SimUnitTest, monitorRequest_answersMonitorFrameWithTheLiveValues) {
    unit.monitor().rpm = 4321;
    unit.monitor().tpPercent = 42;
    unit.monitor().nitrous = 1;
    const auto answer = Ask(MonitorRequest());
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)[0], 0xB0);
    EXPECT_TRUE(FrameIsCorrect(*answer));
    const MonitorValues v = ParseMonitorFrame(*answer);
    EXPECT_EQ(v.rpm, 4321);
    EXPECT_EQ(v.tpPercent, 42);
    EXPECT_EQ(v.nitrous, 1);
    EXPECT_EQ(v.version, 38);
    EXPECT_EQ(v.savingCountdown, 0);
}

TEST_F(SimUnitTest, readPage_answersC0PlusPageWithThatPage) {
    for (int p = 0; p < kPageCount; ++p) {
        SCOPED_TRACE(p);
        const auto answer = Ask(MakeFrame(static_cast<std::uint8_t>(command::kReadPage + p)));
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)[0], 0xC0 + p);
        EXPECT_TRUE(FrameIsCorrect(*answer));
        EXPECT_EQ(PayloadOf(*answer), PageOf(unit, p));
    }
}

TEST_F(SimUnitTest, readRequestWithPayload_stillAnswersTheStoredPage) {
    // A verify sends the expected page along; the unit answers with its own.
    const auto answer = Ask(MakeFrame(command::kReadPage + 2, PagePattern(9)));
    ASSERT_TRUE(answer);
    EXPECT_EQ(PayloadOf(*answer), PageOf(unit, 2));
}

TEST_F(SimUnitTest, writePage1to5_storesAndEchoesTheSameBytes) {
    for (int p = 1; p < kPageCount; ++p) {
        SCOPED_TRACE(p);
        const auto page = PagePattern(p);
        const auto answer =
            Ask(MakeFrame(static_cast<std::uint8_t>(command::kWritePage + p), page));
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)[0], 0x80 + p);
        EXPECT_TRUE(FrameIsCorrect(*answer));
        EXPECT_EQ(PayloadOf(*answer), page);
        EXPECT_EQ(PageOf(unit, p), page);

        const auto readBack = Ask(MakeFrame(static_cast<std::uint8_t>(command::kReadPage + p)));
        ASSERT_TRUE(readBack);
        EXPECT_EQ(PayloadOf(*readBack), page);
    }
}

TEST_F(SimUnitTest, writePage0_answersTheIdentityAndDoesNotStore) {
    const auto identity = PageOf(unit, 0);
    const auto answer = Ask(MakeFrame(command::kWritePage + 0, PagePattern(3)));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)[0], 0x80);
    EXPECT_TRUE(FrameIsCorrect(*answer));
    EXPECT_EQ(PayloadOf(*answer), identity);
    EXPECT_EQ((*answer)[1 + identity_byte::kProtocolVersion], 38);
    EXPECT_EQ(PageOf(unit, 0), identity);
    EXPECT_EQ(AskMonitor().savingCountdown, 0) << "writing page 0 stores nothing";
}

TEST(SimIdentity, monthCode_isLowByteOfTheAbbreviationsAsciiSum) {
    const std::pair<const char*, int> months[] = {
        {"Jan", 25}, {"Feb", 13}, {"Mar", 32}, {"Apr", 35}, {"May", 39}, {"Jun", 45},
        {"Jul", 43}, {"Aug", 29}, {"Sep", 40}, {"Oct", 38}, {"Nov", 51}, {"Dec", 12},
    };
    for (const auto& [name, code] : months) EXPECT_EQ(MonthCode(name), code) << name;
}

TEST(SimIdentity, factoryIdentity_isAWellFormedIdentityPage) {
    const ParameterImage m = FactoryMemory();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isalnum(m.at(0, identity_byte::kName + i))) << "name character " << i;
    }
    EXPECT_LE(m.at(0, identity_byte::kProgramVersion), 99);
    EXPECT_GE(m.at(0, identity_byte::kDay), 1);
    EXPECT_LE(m.at(0, identity_byte::kDay), 31);
    const std::set<int> monthCodes = {25, 13, 32, 35, 39, 45, 43, 29, 40, 38, 51, 12};
    EXPECT_TRUE(monthCodes.contains(m.at(0, identity_byte::kMonth)));
    EXPECT_LE(m.at(0, identity_byte::kHour), 23);
    EXPECT_LE(m.at(0, identity_byte::kMinute), 59);
    EXPECT_EQ(m.at(0, identity_byte::kProtocolVersion), 38);
}

// As a unit this tool has programmed: what follows from its type is its type's, so a set read
// from it, saved and opened again is the set it holds.
TEST(SimIdentity, factorySettings_holdTheTypeSettingsOfTheirType) {
    const ParameterImage m = FactoryMemory();
    EXPECT_TRUE(TypeSettingsOffType(m).empty());
    ParameterImage typed = m;
    ApplyTypeSettings(typed);
    EXPECT_EQ(typed, m);
}

TEST_F(SimUnitTest, handSetSpeed_advanceFollowsTheCurveBelowTheReferenceAngleInMemory) {
    struct Case {
        int rpm;
        int reference;
    };
    for (const Case c : {Case{1200, 100}, Case{4321, 100}, Case{9000, 60}}) {
        SCOPED_TRACE(c.rpm);
        // A page 1 with another reference angle, written as a program transfer writes it.
        std::vector<std::uint8_t> page1 = PageOf(unit, 1);
        page1[kReferenceAngle - kPageSize] = static_cast<std::uint8_t>(c.reference);
        ASSERT_TRUE(Ask(MakeFrame(command::kWritePage + 1, page1)));
        unit.SetRpm(static_cast<std::uint16_t>(c.rpm));
        const MonitorValues v = AskMonitor();
        EXPECT_EQ(c.reference - v.advanceOffset, CurveAdvanceDegrees(unit.memory(), c.rpm));
    }
    // A written reference angle shows at once, at the same speed.
    std::vector<std::uint8_t> page1 = PageOf(unit, 1);
    page1[kReferenceAngle - kPageSize] = 90;
    ASSERT_TRUE(Ask(MakeFrame(command::kWritePage + 1, page1)));
    EXPECT_EQ(90 - AskMonitor().advanceOffset, CurveAdvanceDegrees(unit.memory(), 9000));
}

TEST_F(SimUnitTest, savingCountdown_startsAt503AfterAWriteAndRunsDownToZero) {
    EXPECT_EQ(AskMonitor().savingCountdown, 0) << "idle before any write";
    const std::int64_t written = now;
    ASSERT_TRUE(Ask(MakeFrame(command::kWritePage + 3, PagePattern(1))));
    EXPECT_EQ(unit.SavingCountdown(written), 503);

    // The monitor frames report it at kDefaultSavingMsPerCount per count.
    const std::int64_t asked = now;
    const auto expected = 503 - (asked - written) / kDefaultSavingMsPerCount;
    EXPECT_EQ(AskMonitor().savingCountdown, expected);

    EXPECT_EQ(unit.SavingCountdown(written + 100 * kDefaultSavingMsPerCount), 403);
    EXPECT_EQ(unit.SavingCountdown(written + 503 * kDefaultSavingMsPerCount - 1), 1);
    EXPECT_EQ(unit.SavingCountdown(written + 503 * kDefaultSavingMsPerCount), 0);
    now = written + 10'000;
    EXPECT_EQ(AskMonitor().savingCountdown, 0);
}

TEST_F(SimUnitTest, savingCountdown_restartsOnEachWrite_andCountsOneProgramming) {
    const std::uint16_t before = AskMonitor().programCount;
    for (int p = 1; p < kPageCount; ++p) {
        ASSERT_TRUE(
            Ask(MakeFrame(static_cast<std::uint8_t>(command::kWritePage + p), PagePattern(p))));
    }
    const std::int64_t lastWrite = now - kTickMs;
    EXPECT_EQ(unit.SavingCountdown(lastWrite), 503);
    EXPECT_EQ(AskMonitor().programCount, before + 1);
}

TEST_F(SimUnitTest, savingPace_isAdjustable) {
    unit.SetSavingMsPerCount(2);
    const std::int64_t written = now;
    ASSERT_TRUE(Ask(MakeFrame(command::kWritePage + 1, PagePattern(1))));
    EXPECT_EQ(unit.SavingCountdown(written + 200), 403);
    EXPECT_EQ(unit.SavingCountdown(written + 2 * 503), 0);
}

TEST_F(SimUnitTest, badCheckByte_getsNoAnswer) {
    for (std::size_t damaged : {std::size_t{0}, std::size_t{50}, std::size_t{101}}) {
        SCOPED_TRACE(damaged);
        Frame request = MakeFrame(command::kWritePage + 1, PagePattern(4));
        request[damaged] ^= 0x10;
        EXPECT_FALSE(Ask(request));
    }
    EXPECT_EQ(unit.counters().badCheck, 3u);
    EXPECT_NE(PageOf(unit, 1), PagePattern(4)) << "a damaged write must not be stored";
    EXPECT_TRUE(Ask(MonitorRequest())) << "the unit is still in step afterwards";
}

TEST_F(SimUnitTest, unknownCommands_getNoAnswer) {
    for (std::uint8_t cmd : {0x06, 0x20, 0x31, 0x46, 0x7F, 0x80, 0xB0, 0xC1}) {
        SCOPED_TRACE(static_cast<int>(cmd));
        EXPECT_FALSE(Ask(MakeFrame(cmd)));
        EXPECT_EQ(unit.counters().requests[cmd], 1u);
    }
    EXPECT_EQ(unit.counters().answersSent, 0u);
}

TEST_F(SimUnitTest, partialFrameThenIdle_isDroppedAndNextFrameAnswered) {
    const Frame read1 = MakeFrame(command::kReadPage + 1);
    unit.Receive(std::span(read1).first(50), now);
    now += kTickMs;
    const auto answer = Ask(MonitorRequest());
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)[0], 0xB0);
    EXPECT_TRUE(FrameIsCorrect(*answer));
    EXPECT_EQ(unit.counters().resyncs, 1u);
}

TEST_F(SimUnitTest, frameInPiecesWithoutIdle_isAssembled) {
    const Frame read4 = MakeFrame(command::kReadPage + 4);
    unit.Receive(std::span(read4).first(30), now);
    unit.Receive(std::span(read4).subspan(30, 40), now + 2);
    unit.Receive(std::span(read4).subspan(70), now + 4);
    const auto bytes = TakeAll(unit, now + 4);
    ASSERT_EQ(bytes.size(), kFrameSize);
    EXPECT_EQ(bytes[0], 0xC4);
    EXPECT_EQ(unit.counters().resyncs, 0u);
}

TEST_F(SimUnitTest, twoRequestsInOneChunk_getTwoAnswersInOrder) {
    std::vector<std::uint8_t> both;
    for (const Frame& f : {MakeFrame(command::kReadPage + 2), MonitorRequest()}) {
        both.insert(both.end(), f.begin(), f.end());
    }
    unit.Receive(both, now);
    const auto bytes = TakeAll(unit, now);
    ASSERT_EQ(bytes.size(), 2 * kFrameSize);
    EXPECT_EQ(bytes[0], 0xC2);
    EXPECT_EQ(bytes[kFrameSize], 0xB0);
}

TEST_F(SimUnitTest, counters_countRequestsByCommandAndAnswers) {
    for (int i = 0; i < 3; ++i) Ask(MonitorRequest());
    for (int i = 0; i < 2; ++i) Ask(MakeFrame(command::kReadPage + 1));
    EXPECT_EQ(unit.counters().requests[0x30], 3u);
    EXPECT_EQ(unit.counters().requests[0x41], 2u);
    EXPECT_EQ(unit.counters().answersSent, 5u);
}

TEST_F(SimUnitTest, silentCommand_isIgnoredWhileOthersAreAnswered) {
    unit.faults().silentCommands = {0x41, 0x02};
    EXPECT_FALSE(Ask(MakeFrame(command::kReadPage + 1)));
    EXPECT_TRUE(Ask(MakeFrame(command::kReadPage + 2)));
    EXPECT_TRUE(Ask(MonitorRequest()));
    EXPECT_FALSE(Ask(MakeFrame(command::kWritePage + 2, PagePattern(8))));
    EXPECT_NE(PageOf(unit, 2), PagePattern(8)) << "a silenced write has no effect";
    EXPECT_TRUE(Ask(MakeFrame(command::kWritePage + 1, PagePattern(8))));
    EXPECT_EQ(unit.counters().requests[0x41], 1u);
}

TEST_F(SimUnitTest, lateAnswer_isNotAvailableBeforeTheDelay) {
    unit.faults().lateMs = 100;
    unit.Receive(MonitorRequest(), now);
    EXPECT_EQ(unit.Available(now), 0u);
    EXPECT_EQ(unit.Available(now + 99), 0u);
    EXPECT_EQ(unit.Available(now + 100), kFrameSize);
    std::array<std::uint8_t, kFrameSize> early{};
    EXPECT_EQ(unit.Take(early, now + 50), 0u);
}

TEST_F(SimUnitTest, pacedAnswer_takesAbout17point7Milliseconds) {
    unit.faults().pace = true;
    unit.Receive(MonitorRequest(), now);
    EXPECT_EQ(unit.Available(now), 0u);
    const std::size_t half = unit.Available(now + 9);  // 9 ms at 5760 bytes/s: about 51 bytes
    EXPECT_GE(half, 50u);
    EXPECT_LE(half, 52u);
    EXPECT_LT(unit.Available(now + 17), kFrameSize);
    EXPECT_EQ(unit.Available(now + 18), kFrameSize);

    // Bytes taken early do not come back, and the rest follows.
    std::array<std::uint8_t, kFrameSize> buf{};
    const std::size_t first = unit.Take(buf, now + 9);
    EXPECT_EQ(first, half);
    EXPECT_EQ(unit.Take(std::span(buf).subspan(first), now + 18), kFrameSize - first);
    Frame f;
    std::copy(buf.begin(), buf.end(), f.begin());
    EXPECT_TRUE(FrameIsCorrect(f));
}

TEST_F(SimUnitTest, pacedAnswers_queueBehindEachOther) {
    unit.faults().pace = true;
    unit.Receive(MonitorRequest(), now);
    unit.Receive(MakeFrame(command::kReadPage + 1), now);
    EXPECT_LT(unit.Available(now + 17), kFrameSize);
    EXPECT_GT(unit.Available(now + 35), kFrameSize);
    EXPECT_LT(unit.Available(now + 35), 2 * kFrameSize) << "the second needs another 17.7 ms";
    EXPECT_EQ(unit.Available(now + 36), 2 * kFrameSize);
}

// The burst line: every answer arrives whole and in order, in pieces of at most 62 bytes at least
// 1 ms apart; a held answer comes only with the next one, and none is held twice in a row.
TEST_F(SimUnitTest, burstLine_piecesInOrder_heldAnswerComesWithTheNext) {
    unit.faults().burst = true;
    unit.faults().holdFraction = 0.3;
    std::vector<std::uint8_t> line;
    int pieces = 0, requests = 0;
    for (; requests < 300; ++requests) {
        unit.Receive(MonitorRequest(), now);
        for (int ms = 1; ms <= 330; ++ms) {  // a millisecond at a time: each piece on its own
            const std::vector<std::uint8_t> piece = TakeAll(unit, now + ms);
            if (piece.empty()) continue;
            ++pieces;
            EXPECT_LE(piece.size(), static_cast<std::size_t>(kBurstMaxPiece));
            line.insert(line.end(), piece.begin(), piece.end());
        }
        now += 330;
    }
    const SimCounters& c = unit.counters();
    EXPECT_GT(c.held, 60u);
    EXPECT_LT(c.held, 120u);
    EXPECT_EQ(c.heldMonitor, c.held);
    const bool last_held = line.size() < static_cast<std::size_t>(requests) * kFrameSize;
    EXPECT_EQ(c.answersSent + (last_held ? 1 : 0), static_cast<std::uint32_t>(requests));
    ASSERT_EQ(line.size(), c.answersSent * kFrameSize);
    for (std::size_t at = 0; at < line.size(); at += kFrameSize) {
        Frame f;
        std::copy_n(line.begin() + static_cast<std::ptrdiff_t>(at), kFrameSize, f.begin());
        ASSERT_TRUE(FrameIsCorrect(f)) << at;
    }
    EXPECT_GT(pieces, requests * 2);  // answers mostly in more than one piece
}

TEST_F(SimUnitTest, burstLine_heldAnswerArrivesOnlyAfterTheNextRequest) {
    unit.faults().burst = true;
    unit.faults().holdFraction = 1.0;  // held whenever nothing is held already
    unit.Receive(MakeFrame(command::kReadPage + 1), now);
    EXPECT_EQ(unit.Available(now + 1000), 0u);
    now += 1000;
    unit.Receive(MakeFrame(command::kReadPage + 2), now);
    const std::vector<std::uint8_t> both = TakeAll(unit, now + 10000);
    ASSERT_EQ(both.size(), 2 * kFrameSize);
    EXPECT_EQ(both[0], 0xC1);
    EXPECT_EQ(both[kFrameSize], 0xC2);
    EXPECT_EQ(unit.counters().held, 1u);
}

TEST_F(SimUnitTest, dropFraction_isRoughlyHonoured) {
    unit.faults().dropFraction = 0.25;
    int answered = 0;
    for (int i = 0; i < 2000; ++i) answered += Ask(MonitorRequest()).has_value() ? 1 : 0;
    const auto& c = unit.counters();
    EXPECT_GT(c.dropped, 400u);
    EXPECT_LT(c.dropped, 600u);
    EXPECT_EQ(c.answersSent, static_cast<std::uint32_t>(answered));
    EXPECT_EQ(c.answersSent + c.dropped, 2000u);
}

TEST_F(SimUnitTest, droppedWrite_isStillStored) {
    unit.faults().dropFraction = 1.0;
    EXPECT_FALSE(Ask(MakeFrame(command::kWritePage + 5, PagePattern(2))));
    EXPECT_EQ(PageOf(unit, 5), PagePattern(2));
}

TEST_F(SimUnitTest, corruptFraction_damagesExactlyOneByteOfThatShare) {
    unit.faults().corruptFraction = 0.25;
    MonitorValues idle = unit.monitor();
    idle.version = 38;
    const Frame clean = EncodeMonitorFrame(idle);
    int failing = 0;
    for (int i = 0; i < 2000; ++i) {
        const auto f = Ask(MonitorRequest());
        ASSERT_TRUE(f);
        if (FrameIsCorrect(*f)) {
            EXPECT_EQ(*f, clean);
            continue;
        }
        ++failing;
        int differing = 0;
        for (std::size_t k = 0; k < kFrameSize; ++k) differing += (*f)[k] != clean[k] ? 1 : 0;
        EXPECT_EQ(differing, 1);
    }
    EXPECT_EQ(static_cast<std::uint32_t>(failing), unit.counters().corrupted);
    EXPECT_GT(failing, 400);
    EXPECT_LT(failing, 600);
}

TEST_F(SimUnitTest, faultsFollowTheSeed) {
    // Same seed, same pattern of lost answers; another seed, another pattern.
    const auto pattern = [this](std::uint32_t seed) {
        SimUnit u(seed);
        u.faults().dropFraction = 0.5;
        std::string answered;
        for (int i = 0; i < 64; ++i) answered += AskOn(u, MonitorRequest()) ? '1' : '0';
        return answered;
    };
    EXPECT_EQ(pattern(11), pattern(11));
    EXPECT_NE(pattern(11), pattern(12));
}

TEST_F(SimUnitTest, versionKnob_changesIdentityAndMonitorButNotTheMemory) {
    unit.faults().protocolVersion = 37;
    const auto read0 = Ask(MakeFrame(command::kReadPage + 0));
    ASSERT_TRUE(read0);
    EXPECT_EQ((*read0)[1 + identity_byte::kProtocolVersion], 37);
    EXPECT_TRUE(FrameIsCorrect(*read0));
    const auto write0 = Ask(MakeFrame(command::kWritePage + 0));
    ASSERT_TRUE(write0);
    EXPECT_EQ((*write0)[1 + identity_byte::kProtocolVersion], 37);
    const auto monitor = Ask(MonitorRequest());
    ASSERT_TRUE(monitor);
    EXPECT_EQ((*monitor)[100], 37);
    EXPECT_TRUE(FrameIsCorrect(*monitor));
    EXPECT_EQ(unit.memory().at(0, identity_byte::kProtocolVersion), 38);
}

TEST(SimUnitSetters, lambdaMillivolts_readBackAsSetByTheTool) {
    SimUnit unit;
    for (int mv : {0, 1, 399, 450, 1000, 4999, 5000}) {
        unit.SetLambdaMillivolts(mv);
        const int raw = unit.monitor().lambdaRaw;
        EXPECT_GE(AdcToMillivolts(raw), mv) << mv;
        EXPECT_LE(AdcToMillivolts(raw), mv + 1) << mv;
        if (raw > 0) {
            EXPECT_LT(AdcToMillivolts(raw - 1), mv) << "smallest count for " << mv;
        }
    }
}

TEST(SimUnitSetters, engineeringUnits_becomeTheFrameCodes) {
    SimUnit unit;
    unit.SetBatteryMillivolts(13800);
    EXPECT_NEAR(AdcToMillivolts(unit.monitor().voltageRaw) * 11, 13800, 11) << "nearest count";
    unit.SetCoolantCelsius(95);
    EXPECT_EQ(unit.monitor().coolantCode, 195);
    unit.SetAirCelsius(-100);
    EXPECT_EQ(unit.monitor().airCode, 0) << "-100 degrees is the failed-sensor code";
    unit.SetThrottlePercent(100);
    const int fullThrottleMv = AdcToMillivolts(unit.monitor().tpRaw);
    unit.SetThrottlePercent(0);
    EXPECT_EQ(unit.monitor().tpPercent, 0);
    EXPECT_LT(AdcToMillivolts(unit.monitor().tpRaw), fullThrottleMv);
    unit.SetIapPercent(0);
    EXPECT_GE(unit.monitor().iapRaw, 421) << "inside the sensor's valid range";
    unit.SetIapPercent(100);
    EXPECT_LE(unit.monitor().iapRaw, 4024);
    unit.SetRpm(0);
    EXPECT_EQ(unit.monitor().ckps, 0) << "no pick-up signal with the engine stopped";
}

}  // namespace
}  // namespace fenrola::sim
