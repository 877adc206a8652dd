// The tick's logic without a window: how a received frame is routed (monitor decoder, transfer,
// damaged), the idle path's monitor pacing every sixth tick, the saving display and the
// program-complete text with the message's lifetime, the connection watch, when the automatic
// tuning runs instead of the idle path, and the decoder's inputs taken from values (EXT_MON) and
// the image (N2O, servo valve) rather than from widgets. Once the frames stop, the last values
// are stale: the marking is cleared and tuning writes nothing until fresh frames arrive.
#include "session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "link/memory_port_opener.h"
#include "link/serial_link.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "monitor/monitor_frame.h"
#include "sim/simulated_port.h"

namespace fenrola {
namespace {

Frame Monitor(std::uint16_t rpm = 0, std::uint16_t saving = 0) {
    MonitorValues v;
    v.version = kProtocolVersion;
    v.rpm = rpm;
    v.savingCountdown = saving;
    v.iapPercent = 40;
    v.tpLoad = 1;
    return EncodeMonitorFrame(v);
}

const LabelShow* FindLabel(const MonitorDisplay& d, std::string_view name) {
    const auto it = std::find_if(d.labels.begin(), d.labels.end(),
                                 [&](const LabelShow& l) { return l.name == name; });
    return it == d.labels.end() ? nullptr : &*it;
}

class SessionTick : public ::testing::Test {
  protected:
    SessionTick() {
        image[kBike] = 12;
        LoadDefaults(image);
    }
    // One tick; returns the frames the session asked to send.
    std::vector<Frame> Tick(const std::optional<Frame>& received = std::nullopt,
                            TickInputs inputs = {}) {
        std::vector<Frame> sent;
        const ReceiveEffects r = session.Receive(received);
        if (r.transfer.send) sent.push_back(*r.transfer.send);
        last = session.Step(inputs);
        if (last.step.send) sent.push_back(*last.step.send);
        return sent;
    }

    ParameterImage image;
    Session session{image};
    StepEffects last;
};

TEST_F(SessionTick, idle_monitorRequestEverySixthTickAndNoConnectionFromThe19th) {
    std::vector<int> request_ticks;
    std::vector<bool> connected;
    for (int tick = 1; tick <= 30; ++tick) {
        const auto sent = Tick();
        if (!sent.empty()) {
            EXPECT_EQ(sent, std::vector<Frame>{MonitorRequest()});
            request_ticks.push_back(tick);
        }
        connected.push_back(last.connected);
    }
    EXPECT_EQ(request_ticks, (std::vector<int>{6, 12, 18, 24, 30}));
    const auto first_lost =
        std::find(connected.begin(), connected.end(), false) - connected.begin();
    EXPECT_EQ(first_lost + 1, 19);
    EXPECT_TRUE(
        std::all_of(connected.begin() + first_lost, connected.end(), [](bool c) { return !c; }));
    EXPECT_EQ(session.NoFrameTicks(), Session::kNoFrameLimit);  // saturates
}

TEST_F(SessionTick, frames_routedByFirstByteAndDamagedOnesDropped) {
    for (int i = 0; i < 25; ++i) Tick();
    ASSERT_FALSE(session.Connected());

    Frame damaged = Monitor(4000);
    damaged[20] ^= 1;
    EXPECT_FALSE(session.Receive(damaged).monitor);
    EXPECT_FALSE(session.Connected());
    EXPECT_EQ(session.Live().rpm, 0);

    const ReceiveEffects good = session.Receive(Monitor(4000));
    ASSERT_TRUE(good.monitor);
    EXPECT_TRUE(good.monitor->accepted);
    EXPECT_EQ(session.Live().rpm, 4000);
    EXPECT_EQ(session.NoFrameTicks(), 0);
    EXPECT_TRUE(session.Tuning().NewFrame());

    for (int i = 0; i < 25; ++i) Tick();
    const ReceiveEffects answer = session.Receive(MakeFrame(0xC3));  // not awaited, yet a frame
    EXPECT_FALSE(answer.monitor);
    EXPECT_FALSE(answer.transfer.send);
    EXPECT_EQ(session.NoFrameTicks(), 0);
}

TEST_F(SessionTick, savingCountdown_renewsTheMessageWithTheGaugeProgress) {
    struct Case {
        std::uint16_t countdown;
        int progress;
    };
    const Case cases[] = {{503, 0}, {600, 0}, {65535, 0}, {502, 0}, {402, 1}, {252, 2}, {1, 4}};
    for (const Case& c : cases) {
        Tick(Monitor(0, c.countdown));
        ASSERT_TRUE(last.saving_progress) << c.countdown;
        // Below 0 the gauge clamps; the value itself may be negative.
        EXPECT_EQ(std::max(0, *last.saving_progress), c.progress) << c.countdown;
        EXPECT_EQ(session.MessageLifetime(), 199) << c.countdown;  // set to 200, aged once
    }
    Tick(Monitor(0, 0));
    EXPECT_FALSE(last.saving_progress);
}

// A program transfer against the simulated unit, then the idle ticks until the message ends.
TEST(SessionProgram, programDone_showsTheCompleteTextUntilTheMessageEnds) {
    sim::SimUnit unit{5};
    std::int64_t now = 0;
    PortMap ports;
    ports.SetEnvironment([](const char*) -> const char* { return nullptr; });
    MemoryPortOpener opener;
    opener.make = [&](const std::string&) -> std::unique_ptr<Port> {
        return std::make_unique<sim::SimulatedPort>(unit, [&] { return now; });
    };
    SerialLink link{opener, ports};
    ASSERT_TRUE(link.Open(1));
    ParameterImage image;
    image[kBike] = 12;
    LoadDefaults(image);
    Session session{image};
    auto tick = [&] {
        now += 55;
        const ReceiveEffects r = session.Receive(link.Poll());
        if (r.transfer.send) link.Send(*r.transfer.send);
        const StepEffects s = session.Step({});
        if (s.step.send) link.Send(*s.step.send);
        return s;
    };
    if (const auto send = session.StartProgram().send) link.Send(*send);
    int ticks = 0;
    while (session.Transfer().Running() && ticks++ < 100) tick();
    ASSERT_TRUE(session.Transfer().ProgramDone());

    int done_ticks = 0;
    bool hidden = false;
    for (int i = 0; i < 400 && !hidden; ++i) {
        const StepEffects s = tick();
        if (s.program_done) ++done_ticks;
        hidden = s.hide_message;
    }
    EXPECT_TRUE(hidden);
    EXPECT_GT(done_ticks, 0);
    EXPECT_FALSE(session.Transfer().ProgramDone());  // cleared with the message
    EXPECT_FALSE(tick().program_done);
}

TEST_F(SessionTick, tuningRunsOnlyWhenOnWithMapsInUseAndEngineRunning) {
    struct Case {
        const char* name;
        bool tuning_on;
        std::uint16_t rpm;
        std::uint8_t map_inactive;
        int expected_first_request;  // tuning paces every fifth tick, the idle path every sixth
    };
    const Case cases[] = {
        {"tuningOnEngineRunning", true, 3000, 0, 5},
        {"tuningOff", false, 3000, 0, 6},
        {"engineStands", true, 0, 0, 6},
        {"mapsUnused", true, 3000, 1, 6},
    };
    for (const Case& c : cases) {
        ParameterImage fresh_image = image;
        Session fresh{fresh_image};
        MonitorValues v;
        v.version = kProtocolVersion;
        v.rpm = c.rpm;
        v.mapInactive = c.map_inactive;
        v.tpLoad = 1;
        ASSERT_TRUE(fresh.Receive(EncodeMonitorFrame(v)).monitor) << c.name;
        int first = 0;
        for (int tick = 1; tick <= 6 && first == 0; ++tick) {
            if (fresh.Step({c.tuning_on, FuelMap::Tp14}).step.send) first = tick;
        }
        EXPECT_EQ(first, c.expected_first_request) << c.name;
    }
}

// The engine on column 3 of TP map 14, throttle row 5 (30 %), lambda far below the band.
Frame LeanInTp14Cell(const ParameterImage& image) {
    MonitorValues v;
    v.version = kProtocolVersion;
    v.rpm = static_cast<std::uint16_t>(image[kRpmJetTp + 3] * 100);
    v.tpPercent = 30;
    v.tpLoad = 1;
    v.lambdaRaw = 0;
    v.coolantCode = 180;
    v.airCode = 130;
    return EncodeMonitorFrame(v);
}

bool MarksAnything(const Marking& m) {
    const auto live = [](StatusColour c) {
        return c != StatusColour::ButtonFace && c != StatusColour::Window;
    };
    const auto any = [&](const auto& controls) {
        return std::any_of(controls.begin(), controls.end(), live);
    };
    return any(m.tpRowLabels) || any(m.iapRowLabels) || any(m.advanceSpeed) || any(m.servoSpeed) ||
           any(m.tp14Speed) || any(m.tp23Speed) || any(m.iapSpeed) || any(m.tp14Cells) ||
           any(m.tp23Cells) || any(m.iapCells) || any(m.coolant) || any(m.air);
}

TEST_F(SessionTick, staleValues_markNothingUntilAFreshFrame) {
    const Frame frame = LeanInTp14Cell(image);
    Tick(frame);
    ASSERT_TRUE(last.connected);
    EXPECT_EQ(last.marking.tp14Cells[5 * 10 + 3], StatusColour::Lime);
    EXPECT_EQ(last.marking.tpRowLabels[5], StatusColour::Lime);

    for (int i = 0; i < Session::kNoFrameLimit - 1; ++i) Tick();
    EXPECT_TRUE(last.connected);
    EXPECT_TRUE(MarksAnything(last.marking));  // still within the watch's patience
    Tick();
    ASSERT_FALSE(last.connected);
    EXPECT_FALSE(MarksAnything(last.marking));
    EXPECT_EQ(last.marking, NoMarking());
    EXPECT_EQ(session.Live().rpm, image[kRpmJetTp + 3] * 100);  // kept, only no longer shown live

    Tick(frame);
    EXPECT_TRUE(last.connected);
    EXPECT_EQ(last.marking.tp14Cells[5 * 10 + 3], StatusColour::Lime);
}

TEST_F(SessionTick, tuning_writesNothingOnStaleValuesAndResumesWithFreshFrames) {
    image[kTuningLambda] = 80;
    image[kTuningAccuracy] = 5;
    image[kTuningRpm] = 10;
    image[kTuningTps] = 2;
    image[kTuningTime] = 20;  // 40 ticks of dwell: longer than the connection watch waits
    const int cell = MapCell(kJetTp, 5, 3);
    const std::uint8_t before = image[cell];
    const TickInputs tuning{true, FuelMap::Tp14};
    const auto page_writes = [](const std::vector<Frame>& sent) {
        return std::count_if(sent.begin(), sent.end(),
                             [](const Frame& f) { return f[0] != command::kMonitor; });
    };

    // One frame, then silence: the dwell would complete on the last values.
    const Frame frame = LeanInTp14Cell(image);
    Tick(frame, tuning);
    long writes = 0;
    for (int i = 0; i < 200; ++i) writes += page_writes(Tick(std::nullopt, tuning));
    ASSERT_FALSE(session.Connected());
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(image[cell], before);

    // Fresh frames answer the requests: tuning resumes and corrects the cell.
    for (int i = 0; i < 200 && writes == 0; ++i) {
        writes +=
            page_writes(Tick(i % 5 == 0 ? std::optional<Frame>(frame) : std::nullopt, tuning));
    }
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(image[cell], before + 1);
}

TEST_F(SessionTick, decoderTakesExtMonitorFromTheValueAndN2oAndServoFromTheImage) {
    session.SetExtMonitor(false);
    image[kN2oEnable] = 0;
    image[kPrivEnable] = 0;
    ReceiveEffects r = session.Receive(Monitor(1000));
    ASSERT_TRUE(r.monitor);
    const LabelShow* iap = FindLabel(*r.monitor, "LabelPodtlak");
    ASSERT_NE(iap, nullptr);
    ASSERT_TRUE(iap->text);
    EXPECT_EQ(iap->text->find("[mV]"), std::string::npos);
    const LabelShow* n2o = FindLabel(*r.monitor, "LabelN2oEnable");
    ASSERT_TRUE(n2o && n2o->visible);
    EXPECT_FALSE(*n2o->visible);
    const LabelShow* servo = FindLabel(*r.monitor, "LabelPriveraPoz");
    ASSERT_TRUE(servo && servo->visible);
    EXPECT_FALSE(*servo->visible);

    session.SetExtMonitor(true);
    image[kN2oEnable] = 1;
    image[kPrivEnable] = 1;
    r = session.Receive(Monitor(1000));
    ASSERT_TRUE(r.monitor);
    EXPECT_NE(FindLabel(*r.monitor, "LabelPodtlak")->text->find("[mV]"), std::string::npos);
    EXPECT_TRUE(*FindLabel(*r.monitor, "LabelN2oEnable")->visible);
    EXPECT_TRUE(*FindLabel(*r.monitor, "LabelPriveraPoz")->visible);
}

}  // namespace
}  // namespace fenrola
