// The tick's session through the link to the simulated unit behind a burst line, as USB-serial
// adapters deliver answers: in pieces of 1..62 bytes 1..20 ms apart, some answers held back and
// handed on together with the next one. Every read, verify and program on a clean unit ends in
// "Verify OK"; monitoring loses no more answers than the line held back, and the connection never
// looks lost. Ticks advance a virtual clock; the line's draws follow the unit's seed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "link/memory_port_opener.h"
#include "link/serial_link.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "session/session.h"
#include "sim/simulated_port.h"

namespace fenrola {
namespace {

constexpr std::int64_t kTickMs = 55;

class BurstLine : public ::testing::TestWithParam<double> {
  protected:
    BurstLine() {
        ports.SetEnvironment([](const char*) -> const char* { return nullptr; });
        opener.make = [this](const std::string&) -> std::unique_ptr<Port> {
            return std::make_unique<sim::SimulatedPort>(unit, [this] { return now; });
        };
        unit.memory()[kBike] = 12;
        LoadDefaults(unit.memory());
        unit.faults().burst = true;
        unit.faults().holdFraction = GetParam();
        EXPECT_TRUE(link.Open(1));
    }

    // One tick as the window runs it; false when the connection looked lost.
    bool Tick() {
        now += kTickMs;
        link.AdvanceTick();
        const ReceiveEffects received = session.Receive(link.Poll());
        if (received.monitor) ++monitor_frames;
        if (received.transfer.send) link.Send(*received.transfer.send);
        const StepEffects step = session.Step({});
        if (step.step.send) link.Send(*step.step.send);
        return step.connected;
    }

    // Runs the transfer to its end (or 400 ticks) and returns how it ended.
    std::optional<Msg> Transfer(const SessionEffects& start) {
        if (start.send) link.Send(*start.send);
        for (int i = 0; i < 400 && session.Transfer().Running(); ++i) Tick();
        return session.Transfer().Outcome();
    }

    sim::SimUnit unit{21};
    std::int64_t now = 0;
    PortMap ports;
    MemoryPortOpener opener;
    SerialLink link{opener, ports};
    ParameterImage image;
    Session session{image};
    int monitor_frames = 0;
};

TEST_P(BurstLine, everyTransferOnACleanUnitEndsInVerifyOk) {
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(Transfer(session.StartRead()), Msg::VerifyOk);
        for (int i = kPageSize; i < kImageSize; ++i) ASSERT_EQ(image[i], unit.memory()[i]) << i;
        image[kLimiter1] = static_cast<std::uint8_t>(80 + run);
        EXPECT_EQ(Transfer(session.StartProgram()), Msg::VerifyOk);
        EXPECT_EQ(unit.memory()[kLimiter1], 80 + run);
        EXPECT_EQ(Transfer(session.StartVerify()), Msg::VerifyOk);
        for (int i = 0; i < 7; ++i) Tick();  // a monitor request or so between transfers
    }
    EXPECT_EQ(unit.counters().held > 0, GetParam() > 0);
}

TEST_P(BurstLine, monitoringLosesNoMoreThanTheHeldAnswersAndStaysConnected) {
    constexpr int kTicks = 1200;
    int disconnected_ticks = 0;
    for (int i = 0; i < kTicks; ++i) disconnected_ticks += Tick() ? 0 : 1;
    const std::uint32_t requests = unit.counters().requests[command::kMonitor];
    EXPECT_EQ(requests, static_cast<std::uint32_t>(kTicks / Session::kMonitorEveryTicks));
    EXPECT_GE(monitor_frames + static_cast<int>(unit.counters().heldMonitor),
              static_cast<int>(requests) - 1);  // the last answer may still be on the line
    EXPECT_EQ(disconnected_ticks, 0);
}

INSTANTIATE_TEST_SUITE_P(HeldFractions, BurstLine, ::testing::Values(0.0, 0.1, 0.3),
                         [](const auto& param_info) {
                             return "held" +
                                    std::to_string(static_cast<int>(param_info.param * 100));
                         });

}  // namespace
}  // namespace fenrola
