// The in-process port to the simulated unit: a write reaches the unit at the clock's time, reads
// see only what has arrived by then (with lateness and pacing measured on that clock), a whole
// read-and-program sequence works through the port interface tick by tick, and a lost port
// carries nothing.
#include "sim/simulated_port.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace fenrola::sim {
namespace {

// A unit behind a port, with a clock that the test moves one 55 ms tick at a time.
class SimulatedPortTest : public ::testing::Test {
  protected:
    static constexpr std::int64_t kTickMs = 55;

    // What the tool's receive step does once per tick: take a frame when a whole one waits.
    std::optional<Frame> Poll() {
        if (port.BytesWaiting() < kFrameSize) return std::nullopt;
        Frame f{};
        EXPECT_EQ(port.Read(f), kFrameSize);
        return f;
    }

    std::optional<Frame> Exchange(const Frame& request) {
        port.WriteAndDrain(request);
        clock += kTickMs;
        return Poll();
    }

    std::int64_t clock = 0;
    SimUnit unit{3};
    SimulatedPort port{unit, [this] { return clock; }};
};

TEST_F(SimulatedPortTest, monitorRequest_isAnsweredByTheNextTick) {
    port.WriteAndDrain(MonitorRequest());
    EXPECT_EQ(unit.counters().requests[command::kMonitor], 1u);
    clock += kTickMs;
    const auto f = Poll();
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)[0], 0xB0);
    EXPECT_TRUE(FrameIsCorrect(*f));
    EXPECT_EQ(port.BytesWaiting(), 0u);
}

TEST_F(SimulatedPortTest, partialRead_leavesTheRestWaiting) {
    port.WriteAndDrain(MonitorRequest());
    std::array<std::uint8_t, 40> some{};
    EXPECT_EQ(port.Read(some), 40u);
    EXPECT_EQ(some[0], 0xB0);
    EXPECT_EQ(port.BytesWaiting(), kFrameSize - 40);
}

TEST_F(SimulatedPortTest, lateAnswer_arrivesInTheTickAfterItsDelay) {
    unit.faults().lateMs = 80;
    port.WriteAndDrain(MakeFrame(command::kReadPage + 1));
    clock += kTickMs;
    EXPECT_FALSE(Poll());
    clock += kTickMs;
    const auto f = Poll();
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)[0], 0xC1);
}

TEST_F(SimulatedPortTest, pacedAnswer_isIncompleteUntilTheLineHasCarriedIt) {
    unit.faults().pace = true;
    port.WriteAndDrain(MonitorRequest());
    clock += 10;
    EXPECT_GT(port.BytesWaiting(), 0u);
    EXPECT_LT(port.BytesWaiting(), kFrameSize);
    clock += 8;
    EXPECT_EQ(port.BytesWaiting(), kFrameSize);
}

TEST_F(SimulatedPortTest, readThenProgramThroughThePort_leavesUnitAndImageAlike) {
    ParameterImage image;
    for (int p = 0; p < kPageCount; ++p) {
        const auto f = Exchange(MakeFrame(static_cast<std::uint8_t>(command::kReadPage + p)));
        ASSERT_TRUE(f) << "page " << p;
        ASSERT_EQ((*f)[0], 0xC0 + p);
        const auto payload = Payload(*f);
        std::copy(payload.begin(), payload.end(), image.page(p).begin());
    }
    EXPECT_EQ(image, unit.memory());
    EXPECT_EQ(image.at(0, 10), kProtocolVersion);

    for (int p = 1; p < kPageCount; ++p)
        image.at(p, 17) = static_cast<std::uint8_t>(image.at(p, 17) + 1);
    const auto identity = Exchange(MakeFrame(command::kWritePage + 0, image.page(0)));
    ASSERT_TRUE(identity);
    EXPECT_EQ((*identity)[0], 0x80);
    for (int p = 1; p < kPageCount; ++p) {
        const Frame request =
            MakeFrame(static_cast<std::uint8_t>(command::kWritePage + p), image.page(p));
        const auto echo = Exchange(request);
        ASSERT_TRUE(echo) << "page " << p;
        EXPECT_EQ((*echo)[0], 0x80 + p);
        EXPECT_TRUE(std::equal(request.begin() + 1, request.end() - 1, echo->begin() + 1));
    }
    EXPECT_EQ(unit.memory(), image);

    const auto monitor = Exchange(MonitorRequest());
    ASSERT_TRUE(monitor);
    EXPECT_GT(ParseMonitorFrame(*monitor).savingCountdown, 0) << "the unit is saving";
}

TEST_F(SimulatedPortTest, lostPort_carriesNothing) {
    EXPECT_FALSE(port.Lost());
    port.SetLost(true);
    EXPECT_TRUE(port.Lost());
    port.WriteAndDrain(MonitorRequest());
    EXPECT_EQ(unit.counters().requests[command::kMonitor], 0u);
    clock += kTickMs;
    EXPECT_EQ(port.BytesWaiting(), 0u);
}

}  // namespace
}  // namespace fenrola::sim
