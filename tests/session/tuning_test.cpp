// The automatic tuning step: the deviation window of each map page (inclusive throttle and
// pressure bounds, exclusive speed bounds, signed so a bound may be negative, and no window when
// the page does not match the load mode); the lambda band; the dwell and its saturation; the
// pacing on every fifth tick and the time step's dwell; the correction's state, its frame and the
// validation before sending; the cell limits (throttle map 14 written unchanged, the others not
// sent); the coupled throttle maps with the unit's echoes; the resend of an unacknowledged write
// with the error text; a closed loop against a small fake engine whose lambda comes into band
// at one cell value; and the corrections each step reports for the journal, exactly the cells it
// moved.
#include "session/tuning.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/image_layout.h"
#include "model/validate.h"

namespace fenrola {
namespace {

constexpr std::uint16_t kLean = 600;
constexpr std::uint16_t kInBand = 800;
constexpr std::uint16_t kRich = 900;

// The cells the engine below holds: throttle row 4 (20 %) at column 2 of TP map 14 and column 5
// of TP map 23, pressure row 4 (50 %) at column 7 of the IAP map; all three at 3000 rpm.
constexpr int kTp14Cell = MapCell(kJetTp, 4, 2);
constexpr int kTp23Cell = MapCell(kJetTpi, 4, 5);
constexpr int kIapCell = MapCell(kJetIap, 4, 7);

// A valid image with the tuning defaults (800 mV +- 50 mV, 100 rpm, 2 %, 1000 ms), maps at 100
// and three speed axes that put 3000 rpm on a different column each.
ParameterImage TuningImage() {
    ParameterImage image;
    image[kReferenceAngle] = 75;
    image[kLimiter1] = image[kLimiter2] = image[kPilotLight] = 100;
    image[kGasBuildUp] = image[kRetardBuildUp] = 10;
    for (int i = 0; i < kAxisLength; ++i) {
        image[kRpmAdv + i] = image[kRpmPriv + i] = static_cast<std::uint8_t>(10 + 10 * i);
        image[kRpmJetTp + i] = static_cast<std::uint8_t>(10 + 10 * i);  // 30 at column 2
        image[kRpmJetTpi + i] = static_cast<std::uint8_t>(5 + 5 * i);   // 30 at column 5
        image[kRpmJetIap + i] = static_cast<std::uint8_t>(9 + 3 * i);   // 30 at column 7
    }
    for (int i = 0; i < kChokeLength; ++i) image[kChokeTime + i] = static_cast<std::uint8_t>(i);
    for (int map : {kJetTp, kJetTpi, kJetIap})
        for (int cell = 0; cell < kMapSize; ++cell) image[map + cell] = 100;
    image[kTuningLambda] = 80;
    image[kTuningAccuracy] = 5;
    image[kTuningRpm] = 10;
    image[kTuningTps] = 2;
    image[kTuningTime] = 10;
    return image;
}

TEST(TuningImage, IsLeftAloneByValidation) {
    ParameterImage image = TuningImage();
    ValidateImage(image);
    EXPECT_EQ(image, TuningImage());
}

// The engine running in all three cells, and the tuning step called as the tick calls it.
class Tuning : public ::testing::Test {
  protected:
    Tuning() {
        live.rpm = 3000;
        live.tpPercent = 20;
        live.iapPercent = 50;
        live.tpLoad = 1;
        live.lambdaMillivolts = kLean;
        live.coolantCode = 180;
    }
    OperatingPoint Point() const { return ComputeOperatingPoint(live, image); }
    SessionEffects Step() { return tuning.Step(image, live, Point(), page, pace, writer); }
    // Steps that only count the dwell (never a fifth tick) until it reaches `dwell`; it rises only
    // while the engine is in the window with lambda out of band.
    void DwellTo(std::uint16_t dwell) {
        const std::uint8_t kept = pace;
        for (int i = 0; i < dwell && tuning.Dwell() < dwell; ++i) {
            pace = 0;
            Step();
        }
        pace = kept;
    }
    // Sets the state so that the next step is a fifth tick that corrects when the engine is still
    // in the window with lambda out of band.
    void DueForCorrection() {
        DwellTo(static_cast<std::uint16_t>(2 * image[kTuningTime] - 1));
        pace = 4;
        tuning.FrameArrived();
    }
    void UsePressureMap() {
        page = FuelMap::Iap;
        live.tpLoad = 0;
    }

    AutoTuning tuning;
    PageWriter writer;      // takes the page writes as the session does
    std::uint8_t pace = 0;  // ticks since a frame last went out
    ParameterImage image = TuningImage();
    LiveValues live;
    std::optional<FuelMap> page = FuelMap::Tp14;
};

TEST_F(Tuning, FixtureHoldsTheExpectedCells) {
    const OperatingPoint p = Point();
    EXPECT_EQ(p.tpRow, 4);
    EXPECT_EQ(p.iapRow, 4);
    EXPECT_EQ(p.tp14SpeedIndex, 2);
    EXPECT_EQ(p.tp23SpeedIndex, 5);
    EXPECT_EQ(p.iapSpeedIndex, 7);
}

// One window test: the page in front, the load mode, the row and the live values.
struct WindowCase {
    std::string name;
    std::optional<FuelMap> page;
    std::uint8_t tp_load;
    int tp_row;  // -1: as computed (row 4, 20 %)
    std::uint8_t tp_percent;
    std::uint8_t iap_percent;
    std::uint16_t rpm;
    bool in_window;
};

class TuningWindow : public Tuning, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(TuningWindow, FollowsThePageTheLoadModeAndTheDeviations) {
    const WindowCase& c = GetParam();
    page = c.page;
    live.tpLoad = c.tp_load;
    live.tpPercent = c.tp_percent;
    live.iapPercent = c.iap_percent;
    live.rpm = c.rpm;
    OperatingPoint point = Point();
    point.tp14SpeedIndex = 2;  // hold the cell while the live values move around it
    point.tp23SpeedIndex = 5;
    point.iapSpeedIndex = 7;
    point.iapRow = 4;
    point.tpRow = static_cast<std::uint8_t>(c.tp_row < 0 ? 4 : c.tp_row);
    tuning.Step(image, live, point, page, pace, writer);
    EXPECT_EQ(tuning.InWindow(), c.in_window);
    EXPECT_EQ(tuning.Dwell(), c.in_window ? 1 : 0);  // lambda is lean throughout
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TuningWindow,
    ::testing::Values(
        // tpAxis 0 with devTP 2: -2..2 %.
        WindowCase{"Tp14Row0At0", FuelMap::Tp14, 1, 0, 0, 50, 3000, true},
        WindowCase{"Tp14Row0At1", FuelMap::Tp14, 1, 0, 1, 50, 3000, true},
        WindowCase{"Tp14Row0At2", FuelMap::Tp14, 1, 0, 2, 50, 3000, true},
        WindowCase{"Tp14Row0At3", FuelMap::Tp14, 1, 0, 3, 50, 3000, false},
        WindowCase{"Tp14At18", FuelMap::Tp14, 1, -1, 18, 50, 3000, true},
        WindowCase{"Tp14At17", FuelMap::Tp14, 1, -1, 17, 50, 3000, false},
        WindowCase{"Tp14At22", FuelMap::Tp14, 1, -1, 22, 50, 3000, true},
        WindowCase{"Tp14At23", FuelMap::Tp14, 1, -1, 23, 50, 3000, false},
        // 3000 rpm +- 100 rpm, bounds exclusive.
        WindowCase{"Tp14At2900Rpm", FuelMap::Tp14, 1, -1, 20, 50, 2900, false},
        WindowCase{"Tp14At2901Rpm", FuelMap::Tp14, 1, -1, 20, 50, 2901, true},
        WindowCase{"Tp14At3099Rpm", FuelMap::Tp14, 1, -1, 20, 50, 3099, true},
        WindowCase{"Tp14At3100Rpm", FuelMap::Tp14, 1, -1, 20, 50, 3100, false},
        WindowCase{"Tp23At2901Rpm", FuelMap::Tp23, 1, -1, 20, 50, 2901, true},
        WindowCase{"Tp23At3100Rpm", FuelMap::Tp23, 1, -1, 20, 50, 3100, false},
        WindowCase{"Tp23At23", FuelMap::Tp23, 1, -1, 23, 50, 3000, false},
        // Pressure axis of row 4: 50 % +- 2 %; the throttle does not matter.
        WindowCase{"IapAt48", FuelMap::Iap, 0, -1, 90, 48, 3000, true},
        WindowCase{"IapAt47", FuelMap::Iap, 0, -1, 90, 47, 3000, false},
        WindowCase{"IapAt52", FuelMap::Iap, 0, -1, 90, 52, 3000, true},
        WindowCase{"IapAt53", FuelMap::Iap, 0, -1, 90, 53, 3000, false},
        WindowCase{"IapAt3100Rpm", FuelMap::Iap, 0, -1, 20, 50, 3100, false},
        // The page must match the load mode.
        WindowCase{"IapUnderThrottleLoad", FuelMap::Iap, 1, -1, 20, 50, 3000, false},
        WindowCase{"Tp14UnderPressureLoad", FuelMap::Tp14, 0, -1, 20, 50, 3000, false},
        WindowCase{"Tp23UnderPressureLoad", FuelMap::Tp23, 0, -1, 20, 50, 3000, false},
        WindowCase{"OtherPage", std::nullopt, 1, -1, 20, 50, 3000, false}),
    [](const auto& param_info) { return param_info.param.name; });

// Required 800 mV, accuracy 50 mV: the band is 750..850 mV inclusive.
struct LambdaCase {
    std::uint16_t millivolts;
    bool in_tolerance;
    int cell_after;  // 100 before; unchanged when in band, as no correction comes
};

class LambdaBand : public Tuning, public ::testing::WithParamInterface<LambdaCase> {};

TEST_P(LambdaBand, DecidesTheDirectionOfTheCorrection) {
    live.lambdaMillivolts = GetParam().millivolts;
    DueForCorrection();
    const SessionEffects fx = Step();
    EXPECT_EQ(tuning.LambdaInTolerance(), GetParam().in_tolerance);
    EXPECT_EQ(image[kTp14Cell], GetParam().cell_after);
    ASSERT_TRUE(fx.send);
    EXPECT_EQ((*fx.send)[0], GetParam().in_tolerance ? command::kMonitor : 0x03);
}

INSTANTIATE_TEST_SUITE_P(Band, LambdaBand,
                         ::testing::Values(LambdaCase{0, false, 101}, LambdaCase{749, false, 101},
                                           LambdaCase{750, true, 100}, LambdaCase{800, true, 100},
                                           LambdaCase{850, true, 100}, LambdaCase{851, false, 99},
                                           LambdaCase{5000, false, 99}),
                         [](const auto& param_info) {
                             return "mV" + std::to_string(param_info.param.millivolts);
                         });

TEST_F(Tuning, LambdaFlagIsSetOnEveryTickNotOnlyTheFifth) {
    live.lambdaMillivolts = kInBand;
    Step();
    EXPECT_TRUE(tuning.LambdaInTolerance());
    live.lambdaMillivolts = kRich;
    Step();
    EXPECT_FALSE(tuning.LambdaInTolerance());
    EXPECT_EQ(pace, 2);
}

TEST_F(Tuning, DwellCountsOutOfBandInTheWindowAndRestartsOtherwise) {
    Step();
    Step();
    EXPECT_EQ(tuning.Dwell(), 2);
    live.lambdaMillivolts = kInBand;
    Step();
    EXPECT_EQ(tuning.Dwell(), 0);
    live.lambdaMillivolts = kLean;
    Step();
    EXPECT_EQ(tuning.Dwell(), 1);
    live.tpPercent = 24;  // still nearest row 4 (20 %), but beyond its 2 %
    Step();
    EXPECT_EQ(tuning.Dwell(), 0);
}

TEST_F(Tuning, DwellStopsAt65535) {
    DwellTo(65534);
    Step();
    EXPECT_EQ(tuning.Dwell(), 65535);
    Step();
    EXPECT_EQ(tuning.Dwell(), 65535);
}

TEST_F(Tuning, MonitorIsRequestedOnEveryFifthTick) {
    live.lambdaMillivolts = kInBand;
    std::map<int, int> sends;
    for (int step = 1; step <= 15; ++step) {
        const SessionEffects fx = Step();
        if (fx.send) {
            EXPECT_EQ(*fx.send, MonitorRequest());
            sends[step] = (*fx.send)[0];
            EXPECT_EQ(pace, 0);
        }
    }
    EXPECT_EQ(sends, (std::map<int, int>{{5, 0x30}, {10, 0x30}, {15, 0x30}}));
}

TEST_F(Tuning, TimeStepOf1000msCorrectsOnTheFifthTickAfter20DwellSteps) {
    pace = 2;  // fifth ticks fall on steps 3, 8, 13, 18, 23
    tuning.FrameArrived();
    std::map<int, int> sends;
    for (int step = 1; step <= 23; ++step) {
        const SessionEffects fx = Step();
        if (fx.send) sends[step] = (*fx.send)[0];
        if (step == 18) {
            EXPECT_EQ(tuning.Dwell(), 18);
        }
    }
    EXPECT_EQ(sends,
              (std::map<int, int>{{3, 0x30}, {8, 0x30}, {13, 0x30}, {18, 0x30}, {23, 0x03}}));
    EXPECT_EQ(image[kTp14Cell], 101);
}

TEST_F(Tuning, CorrectionWaitsForAFreshMonitorFrame) {
    DwellTo(100);
    std::map<int, int> sends;
    for (int step = 1; step <= 15; ++step) {
        if (step == 7) tuning.FrameArrived();  // the answer to the request of step 5
        const SessionEffects fx = Step();
        if (fx.send) sends[step] = (*fx.send)[0];
    }
    EXPECT_EQ(sends, (std::map<int, int>{{5, 0x30}, {10, 0x03}, {15, 0x03}}));  // then resent
    EXPECT_EQ(image[kTp14Cell], 101);
}

// A correction on each map page: the cell, the page written and everything the step leaves.
struct CorrectionCase {
    std::string name;
    std::optional<FuelMap> page;
    std::uint8_t tp_load;
    int cell;
    int page_number;
};

class Correction : public Tuning, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(Correction, MovesTheActiveCellValidatesAndWritesItsPage) {
    const CorrectionCase& c = GetParam();
    page = c.page;
    live.tpLoad = c.tp_load;
    // A cell out of range elsewhere on the page shows that the page is validated before sending.
    const int stray = ImageIndex(c.page_number, 99);
    image[stray] = 251;
    DueForCorrection();
    const ParameterImage before = image;

    const SessionEffects fx = Step();

    ParameterImage expected = before;
    expected[c.cell] = 101;
    expected[stray] = 250;
    EXPECT_EQ(image, expected);
    ASSERT_TRUE(fx.send);
    EXPECT_EQ(*fx.send,
              MakeFrame(static_cast<std::uint8_t>(c.page_number), image.page(c.page_number)));
    EXPECT_TRUE(fx.show_image);
    EXPECT_TRUE(fx.show_gauge);
    EXPECT_FALSE(fx.result);
    EXPECT_TRUE(writer.WriteAwaiting());
    EXPECT_EQ(writer.CurrentCommand(), c.page_number);
    EXPECT_EQ(writer.RetryCounter(), 1);
    EXPECT_EQ(pace, 0);
    EXPECT_TRUE(fx.PostsMessage());
    EXPECT_FALSE(tuning.NewFrame());
    EXPECT_EQ(tuning.Dwell(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, Correction,
                         ::testing::Values(CorrectionCase{"Tp14", FuelMap::Tp14, 1, kTp14Cell, 3},
                                           CorrectionCase{"Tp23", FuelMap::Tp23, 1, kTp23Cell, 4},
                                           CorrectionCase{"Iap", FuelMap::Iap, 0, kIapCell, 5}),
                         [](const auto& param_info) { return param_info.param.name; });

// A cell already at its limit in the direction lambda asks for.
struct LimitCase {
    std::string name;
    std::optional<FuelMap> page;
    std::uint8_t tp_load;
    int cell;
    std::uint8_t value;
    std::uint16_t lambda;
    bool sent;  // TP map 14 is written even unchanged
};

class CellLimit : public Tuning, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CellLimit, HoldsTheCellAndWritesOnlyTheThrottleMap14) {
    const LimitCase& c = GetParam();
    page = c.page;
    live.tpLoad = c.tp_load;
    live.lambdaMillivolts = c.lambda;
    image[c.cell] = c.value;
    DueForCorrection();
    const ParameterImage before = image;

    const SessionEffects fx = Step();

    EXPECT_EQ(image, before);
    EXPECT_EQ(fx.send.has_value(), c.sent);
    if (c.sent) {
        EXPECT_EQ(*fx.send, MakeFrame(0x03, image.page(3)));
    }
    EXPECT_EQ(writer.WriteAwaiting(), c.sent);
    EXPECT_EQ(fx.show_image, c.sent);
    // The fresh frame and the dwell are used up either way.
    EXPECT_TRUE(fx.show_gauge);
    EXPECT_FALSE(tuning.NewFrame());
    EXPECT_EQ(tuning.Dwell(), 0);
    EXPECT_TRUE(fx.PostsMessage());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CellLimit,
    ::testing::Values(LimitCase{"Tp14LeanAt250", FuelMap::Tp14, 1, kTp14Cell, 250, kLean, true},
                      LimitCase{"Tp14RichAt0", FuelMap::Tp14, 1, kTp14Cell, 0, kRich, true},
                      LimitCase{"Tp23LeanAt250", FuelMap::Tp23, 1, kTp23Cell, 250, kLean, false},
                      LimitCase{"Tp23RichAt0", FuelMap::Tp23, 1, kTp23Cell, 0, kRich, false},
                      LimitCase{"IapLeanAt250", FuelMap::Iap, 0, kIapCell, 250, kLean, false},
                      LimitCase{"IapRichAt0", FuelMap::Iap, 0, kIapCell, 0, kRich, false}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(Tuning, CoupledMapsMoveTogetherAndPage4FollowsTheEchoOfPage3) {
    image[kTpsMode] = static_cast<std::uint8_t>(TpsMode::Coupled);
    image[kTp23Cell] = 60;  // each map keeps its own value, moved by one step
    DueForCorrection();

    const SessionEffects fx = Step();
    EXPECT_EQ(image[kTp14Cell], 101);
    EXPECT_EQ(image[kTp23Cell], 61);
    ASSERT_TRUE(fx.send);
    EXPECT_EQ(*fx.send, MakeFrame(0x03, image.page(3)));

    // The unit echoes page 3; the echo handler writes page 4 next and the write stays pending.
    SessionEffects echo = writer.Response(image, MakeFrame(0x83, image.page(3)));
    ASSERT_TRUE(echo.send);
    EXPECT_EQ(*echo.send, MakeFrame(0x04, image.page(4)));
    EXPECT_TRUE(writer.WriteAwaiting());
    echo = writer.Response(image, MakeFrame(0x84, image.page(4)));
    EXPECT_FALSE(writer.WriteAwaiting());
    EXPECT_EQ(echo.result, Msg::ProgramOk);
}

TEST_F(Tuning, SeparateMapsLeaveTp23AloneAndCoupledTp23LeavesTp14Alone) {
    DueForCorrection();
    Step();
    EXPECT_EQ(image[kTp14Cell], 101);
    EXPECT_EQ(image[kTp23Cell], 100);

    image = TuningImage();
    image[kTpsMode] = static_cast<std::uint8_t>(TpsMode::Coupled);
    page = FuelMap::Tp23;
    tuning = AutoTuning{};
    writer = PageWriter{};
    pace = 0;
    DueForCorrection();
    const SessionEffects fx = Step();
    EXPECT_EQ(image[kTp14Cell], 100);
    EXPECT_EQ(image[kTp23Cell], 101);
    ASSERT_TRUE(fx.send);
    EXPECT_EQ((*fx.send)[0], 0x04);
}

TEST_F(Tuning, PressurePageUnderThrottleLoadNeverCorrects) {
    page = FuelMap::Iap;  // the unit runs on its throttle maps
    const ParameterImage before = image;
    for (int step = 1; step <= 200; ++step) {
        tuning.FrameArrived();
        const SessionEffects fx = Step();
        EXPECT_FALSE(tuning.InWindow());
        if (fx.send) {
            EXPECT_EQ(*fx.send, MonitorRequest()) << "step " << step;
        }
    }
    EXPECT_EQ(image, before);
    EXPECT_FALSE(writer.WriteAwaiting());
}

TEST_F(Tuning, UnacknowledgedWriteIsResentEveryFifthTickWithTheErrorAfterFiveSends) {
    DueForCorrection();
    ASSERT_TRUE(Step().send);  // send 1
    const Frame write = MakeFrame(0x03, image.page(3));
    int sends = 1;
    for (int step = 1; step <= 35; ++step) {
        tuning.FrameArrived();  // no correction and no monitor request while pending
        const SessionEffects fx = Step();
        if (step % 5 != 0) {
            EXPECT_FALSE(fx.send) << "step " << step;
            continue;
        }
        ++sends;
        ASSERT_TRUE(fx.send);
        EXPECT_EQ(*fx.send, write);
        EXPECT_EQ(writer.RetryCounter(), sends);
        EXPECT_EQ(pace, 0);
        if (sends > kMaxSends) {
            EXPECT_EQ(fx.result, Msg::ProgramError) << "send " << sends;
            EXPECT_TRUE(fx.result_red);
            EXPECT_TRUE(fx.result_show);
            EXPECT_TRUE(fx.PostsMessage());
        } else {
            EXPECT_FALSE(fx.result) << "send " << sends;
            EXPECT_FALSE(fx.PostsMessage());
        }
    }
    EXPECT_EQ(sends, 8);
    EXPECT_EQ(image[kTp14Cell], 101);  // only the one correction

    // The echo ends the resends; monitoring resumes on the next fifth tick.
    writer.Response(image, MakeFrame(0x83, image.page(3)));
    EXPECT_FALSE(writer.WriteAwaiting());
    live.lambdaMillivolts = kInBand;  // the correction took: no new one is due
    SessionEffects fx;
    for (int step = 0; step < 5; ++step) fx = Step();
    ASSERT_TRUE(fx.send);
    EXPECT_EQ(*fx.send, MonitorRequest());
}

TEST_F(Tuning, ZeroTimeStepOnAPageWithoutMapUsesUpTheFrameAndSendsNothing) {
    image[kTuningTime] = 0;  // the dwell condition always holds
    const ParameterImage before = image;
    page = std::nullopt;
    pace = 4;
    tuning.FrameArrived();
    const SessionEffects fx = Step();
    EXPECT_FALSE(fx.send);
    EXPECT_FALSE(tuning.NewFrame());
    EXPECT_FALSE(writer.WriteAwaiting());
    EXPECT_EQ(image, before);
}

// The engine's lambda for the cell the unit holds: lean below 112, in band from there.
std::uint16_t EngineLambda(int unit_cell) {
    return unit_cell < 112 ? kLean : kInBand;
}

TEST_F(Tuning, ClosedLoopClimbsOneStepPerCorrectionAndHoldsWhereLambdaIsInBand) {
    int unit_cell = image[kTp14Cell];  // what the unit runs on
    bool answer_due = false;
    std::vector<int> written;  // the cell in each page write
    std::vector<int> write_ticks;
    for (int tick = 0; tick < 1000; ++tick) {
        if (answer_due) {
            live.lambdaMillivolts = EngineLambda(unit_cell);
            tuning.FrameArrived();
            answer_due = false;
        }
        const SessionEffects fx = Step();
        if (!fx.send) continue;
        const std::uint8_t command = (*fx.send)[0];
        if (command == command::kMonitor) {
            answer_due = true;
            continue;
        }
        ASSERT_EQ(command, 0x03);
        const int p = command & command::kPageMask;
        unit_cell = (*fx.send)[1 + (kTp14Cell - ImageIndex(p, 0))];
        written.push_back(unit_cell);
        write_ticks.push_back(tick);
        const SessionEffects echo = writer.Response(image, MakeFrame(0x80 | p, image.page(p)));
        EXPECT_FALSE(echo.send);
        EXPECT_FALSE(writer.WriteAwaiting());
    }
    const std::vector<int> expected = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(image[kTp14Cell], 112);
    // One correction per time step at most: 20 dwell steps each.
    for (std::size_t i = 1; i < write_ticks.size(); ++i)
        EXPECT_GE(write_ticks[i] - write_ticks[i - 1], 20);
    EXPECT_LT(write_ticks.back(), 500);  // then it holds for the rest of the run
}

// What a correction step reports: one entry per cell that moved, none for a cell at its limit.
struct ReportCase {
    std::string name;
    std::optional<FuelMap> page;
    std::uint8_t tp_load;
    bool coupled;
    std::uint16_t lambda;
    std::uint8_t tp14_value;  // the TP map 14 cell before the step
    std::vector<TuningCorrection> expected;
};

class CorrectionReport : public Tuning, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(CorrectionReport, NamesEveryMovedCellWithOldAndNewValueAndLambda) {
    const ReportCase& c = GetParam();
    page = c.page;
    live.tpLoad = c.tp_load;
    live.lambdaMillivolts = c.lambda;
    image[kTp14Cell] = c.tp14_value;
    if (c.coupled) image[kTpsMode] = static_cast<std::uint8_t>(TpsMode::Coupled);
    DueForCorrection();
    EXPECT_TRUE(tuning.LastCorrections().empty());  // dwell steps move nothing
    Step();
    EXPECT_EQ(tuning.LastCorrections(), c.expected);
    for (const TuningCorrection& moved : tuning.LastCorrections()) {
        const int map = moved.map == FuelMap::Tp14   ? kJetTp
                        : moved.map == FuelMap::Tp23 ? kJetTpi
                                                     : kJetIap;
        EXPECT_EQ(image[MapCell(map, moved.row, moved.column)], moved.newValue);
    }
    Step();  // the next step moves nothing and reports nothing
    EXPECT_TRUE(tuning.LastCorrections().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorrectionReport,
    ::testing::Values(
        ReportCase{"Tp14Lean",
                   FuelMap::Tp14,
                   1,
                   false,
                   kLean,
                   100,
                   {{FuelMap::Tp14, 4, 2, 100, 101, kLean}}},
        ReportCase{"Tp23Rich",
                   FuelMap::Tp23,
                   1,
                   false,
                   kRich,
                   100,
                   {{FuelMap::Tp23, 4, 5, 100, 99, kRich}}},
        ReportCase{
            "IapLean", FuelMap::Iap, 0, false, kLean, 100, {{FuelMap::Iap, 4, 7, 100, 101, kLean}}},
        ReportCase{
            "CoupledMovesBoth",
            FuelMap::Tp14,
            1,
            true,
            kLean,
            100,
            {{FuelMap::Tp14, 4, 2, 100, 101, kLean}, {FuelMap::Tp23, 4, 5, 100, 101, kLean}}},
        // Page 3 is written unchanged; nothing moved, so nothing is reported.
        ReportCase{"Tp14AtItsLimit", FuelMap::Tp14, 1, false, kLean, 250, {}},
        ReportCase{"CoupledWithTp14AtItsLimit",
                   FuelMap::Tp14,
                   1,
                   true,
                   kLean,
                   250,
                   {{FuelMap::Tp23, 4, 5, 100, 101, kLean}}}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(Tuning, ClosedLoopReportsExactlyTheCellsItChanged) {
    const ParameterImage start = image;
    ParameterImage replayed = image;  // the start with every reported correction applied
    int unit_cell = image[kTp14Cell];
    int reported = 0;
    for (int tick = 0; tick < 1000; ++tick) {
        live.lambdaMillivolts = EngineLambda(unit_cell);
        tuning.FrameArrived();
        const SessionEffects fx = Step();
        for (const TuningCorrection& moved : tuning.LastCorrections()) {
            ASSERT_EQ(moved.map, FuelMap::Tp14);
            std::uint8_t& cell = replayed[MapCell(kJetTp, moved.row, moved.column)];
            EXPECT_EQ(cell, moved.oldValue) << "tick " << tick;
            cell = static_cast<std::uint8_t>(moved.newValue);
            ++reported;
        }
        if (fx.send && (*fx.send)[0] == 0x03) {
            unit_cell = image[kTp14Cell];
            writer.Response(image, MakeFrame(0x83, image.page(3)));
        }
    }
    EXPECT_NE(image, start);
    EXPECT_EQ(replayed, image);
    EXPECT_EQ(reported, 12);  // 100 up to 112, one step each
}

}  // namespace
}  // namespace fenrola
