// The simulated engine behind the simulated unit: a ride's held points and ramps at given times,
// the fuel cell the unit runs on (map in use from the load knob, column nearest the speed on that
// map's own axis with half-way going down, throttle and pressure rows), the lambda reading against
// the hidden need (lean below the tool's band, rich above, in band within two steps even with
// noise), the probe's lag after a cell changes, seeded and bounded noise, no map and no pick-ups
// while the engine stands, the other live values it drives, the unchanged hand-set behaviour
// without a ride, and a closed tuning loop through the link that brings a lean cell into band.
#include "sim/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "model/image_layout.h"
#include "sim/sim_memory.h"
#include "sim/sim_unit.h"

namespace fenrola::sim {
namespace {

int AdcToMillivolts(int raw) {
    return raw * 5000 / 4092;
}

// The tool's lambda test with its default band, 800 ± 50 mV.
bool Lean(int mv) {
    return mv < 750;
}
bool Rich(int mv) {
    return mv > 850;
}
bool InBand(int mv) {
    return !Lean(mv) && !Rich(mv);
}

std::uint8_t& Cell(ParameterImage& memory, const FuelCell& cell) {
    return memory.at(static_cast<int>(cell.map), kMapColumns * cell.row + cell.column);
}

// --- Ride ----------------------------------------------------------------------------------------

TEST(Ride, heldPointsAndRamps_giveTheirValuesAtEachTime) {
    std::string error;
    const auto once = ParseRide("1000:10:20:2,~3000:30:60:4,3000:30:60:1", &error);
    ASSERT_TRUE(once) << error;
    auto looped = *once;
    looped.repeat = true;
    struct Case {
        std::int64_t atMs;
        EnginePoint once;
        EnginePoint looped;
    };
    const std::vector<Case> cases = {
        {-50, {1000, 10, 20}, {1000, 10, 20}},  // before the start: the start
        {0, {1000, 10, 20}, {1000, 10, 20}},
        {1999, {1000, 10, 20}, {1000, 10, 20}},  // still held
        {2000, {1000, 10, 20}, {1000, 10, 20}},  // the ramp leaves the held point
        {3000, {1500, 15, 30}, {1500, 15, 30}},  // a quarter of the way
        {4000, {2000, 20, 40}, {2000, 20, 40}},  // half-way
        {6000, {3000, 30, 60}, {3000, 30, 60}},  // the ramp has arrived; held
        {7000, {3000, 30, 60}, {1000, 10, 20}},  // end: stays, or starts again
        {11000, {3000, 30, 60}, {2000, 20, 40}},
        {700000, {3000, 30, 60}, {1000, 10, 20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RideAt(*once, c.atMs), c.once) << "once at " << c.atMs;
        EXPECT_EQ(RideAt(looped, c.atMs), c.looped) << "looped at " << c.atMs;
    }
}

TEST(Ride, rampAtTheStart_comesFromTheLastPoint) {
    std::string error;
    const auto ride = ParseRide("~2000:40:80:2,1000:0:20:1.5,repeat", &error);
    ASSERT_TRUE(ride) << error;
    EXPECT_TRUE(ride->repeat);
    EXPECT_EQ(ride->steps[1].durationMs, 1500);
    EXPECT_EQ(RideAt(*ride, 1000), (EnginePoint{1500, 20, 50}));
    EXPECT_EQ(RideAt(*ride, 3400), (EnginePoint{1000, 0, 20}));
    EXPECT_EQ(RideAt(*ride, 4500), (EnginePoint{1500, 20, 50})) << "second lap, same place";
}

TEST(Ride, descendingRamp_reachesItsPointExactly) {
    std::string error;
    const auto ride = ParseRide("9000:100:95:1,~1200:0:30:3", &error);
    ASSERT_TRUE(ride) << error;
    int previous = 9001;
    for (std::int64_t t = 1000; t <= 4000; t += 250) {
        const int rpm = RideAt(*ride, t).rpm;
        EXPECT_LT(rpm, previous) << t;
        previous = rpm;
    }
    EXPECT_EQ(RideAt(*ride, 4000), (EnginePoint{1200, 0, 30}));
}

TEST(Ride, badTexts_areRefusedWithAReason) {
    for (const char* text :
         {"", "1000:10:20", "1000:10:20:2:5", "1000:10:20:0", "1000:10:20:-1", "70000:10:20:1",
          "1000:256:20:1", "1000:10:20:x", "1000:10:20:1,", "repeat",
          "1000:10:20:1,repeat,2000:0:0:1", "~~1000:0:0:1", "1000:10:20:99999"}) {
        std::string error;
        EXPECT_FALSE(ParseRide(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Ride, demo_repeatsAndVisitsIdleAndFullLoad) {
    const Ride demo = DemoRide();
    ASSERT_TRUE(demo.repeat);
    std::int64_t lapMs = 0;
    for (const RideStep& s : demo.steps) lapMs += s.durationMs;
    EXPECT_GE(lapMs, 30000);
    EXPECT_LE(lapMs, 120000);
    int lowest = 1 << 30;
    int highest = 0;
    for (std::int64_t t = 0; t < lapMs; t += 100) {
        const EnginePoint p = RideAt(demo, t);
        lowest = std::min(lowest, p.rpm);
        highest = std::max(highest, p.rpm);
        EXPECT_GT(p.rpm, 0) << "the demo never stalls, at " << t;
        EXPECT_LE(p.tpPercent, 100) << t;
    }
    EXPECT_LE(lowest, 1500);
    EXPECT_GE(highest, 8000);
}

// A unit with factory memory, its engine held or riding, lambda without noise unless a test wants
// it; the clock starts at 1000 ms.
class EngineTest : public ::testing::Test {
  protected:
    EngineTest() {
        unit.engine().probe().SetNoiseMv(0);
        unit.engine().probe().SetLagMs(0);
    }

    MonitorValues FrameAt(std::int64_t atMs) {
        now = atMs;
        unit.Receive(MonitorRequest(), now);
        std::vector<std::uint8_t> bytes(unit.Available(now));
        bytes.resize(unit.Take(bytes, now));
        EXPECT_EQ(bytes.size(), kFrameSize);
        Frame f{};
        std::copy_n(bytes.begin(), std::min(bytes.size(), kFrameSize), f.begin());
        return ParseMonitorFrame(f);
    }
    int LambdaAt(std::int64_t atMs) { return AdcToMillivolts(FrameAt(atMs).lambdaRaw); }

    SimUnit unit{5};
    std::int64_t now = 1000;
};

TEST_F(EngineTest, ride_startsAtTheFirstAdvanceAndReachesTheMonitorFrame) {
    std::string error;
    unit.engine().SetRide(*ParseRide("1000:10:20:2,~3000:30:60:4", &error));
    unit.Update(5000);  // the ride's time 0
    const MonitorValues v = FrameAt(9000);
    EXPECT_EQ(v.rpm, 2000);
    EXPECT_EQ(v.tpPercent, 20);
    EXPECT_EQ(v.iapPercent, 40);
    EXPECT_EQ(unit.monitor().rpm, 2000) << "the engine's values are kept in monitor()";
}

// --- The cell in use -----------------------------------------------------------------------------

TEST(FuelCellSearch, speedIndex_isTheNearestPointWithHalfWayGoingDown) {
    const std::vector<std::uint8_t> axis = {10, 15, 20, 30, 40, 50, 60, 80, 100, 120};
    struct Case {
        int rpm;
        int column;
    };
    const std::vector<Case> cases = {
        {0, 0},     {500, 0},    // below the first point
        {1200, 0},  {1299, 0},   // 12 hundreds: 10 + 15 >= 24
        {1300, 1},               // 10 + 15 < 26
        {2500, 2},  {2599, 2},   // half-way between 20 and 30 goes down
        {2600, 3},  {4000, 4},   // on a point
        {11000, 8}, {11100, 9},  // half-way between 100 and 120 goes down, beyond goes up
        {12000, 9}, {15000, 9},  // above the last point
        {30000, 4},              // 300 hundreds kept in 8 bits is 44: as the tool reads it
    };
    for (const Case& c : cases) EXPECT_EQ(SpeedIndex(axis, c.rpm), c.column) << c.rpm;
}

TEST(FuelCellSearch, throttleAndPressureRows_followTheMapCaptions) {
    const std::vector<std::pair<int, int>> throttle = {
        {0, 0},  {1, 0},  {2, 1},  {3, 1},  {4, 2},  {7, 2},   {8, 3},   {15, 3},
        {16, 4}, {50, 6}, {51, 7}, {90, 8}, {91, 9}, {100, 9}, {101, 9}, {255, 9}};
    for (const auto& [tp, row] : throttle) EXPECT_EQ(ThrottleRow(tp), row) << "tp " << tp;
    const std::vector<std::pair<int, int>> pressure = {
        {0, 0}, {14, 0}, {15, 1}, {24, 1}, {25, 2}, {55, 5}, {94, 8}, {95, 9}, {100, 9}, {200, 9}};
    for (const auto& [iap, row] : pressure) EXPECT_EQ(PressureRow(iap), row) << "iap " << iap;
}

TEST(FuelCellSearch, eachMap_usesItsOwnAxisInPage2) {
    ParameterImage memory = FactoryMemory();
    for (int i = 0; i < kAxisLength; ++i) {
        memory[kRpmJetTp + i] = static_cast<std::uint8_t>(10 + 10 * i);   // 1000 .. 10000
        memory[kRpmJetTpi + i] = static_cast<std::uint8_t>(20 + 10 * i);  // 2000 .. 11000
        memory[kRpmJetIap + i] = static_cast<std::uint8_t>(30 + 10 * i);  // 3000 .. 12000
    }
    EXPECT_EQ(CellInUse(memory, FuelMap::kTp14, 5000, 20, 70), (FuelCell{FuelMap::kTp14, 4, 4}));
    EXPECT_EQ(CellInUse(memory, FuelMap::kTp23, 5000, 20, 70), (FuelCell{FuelMap::kTp23, 4, 3}));
    EXPECT_EQ(CellInUse(memory, FuelMap::kIap, 5000, 20, 70), (FuelCell{FuelMap::kIap, 6, 2}));
}

TEST_F(EngineTest, loadKnob_choosesTheMapWhoseCellTheProbeReads) {
    unit.engine().Hold(4000, 20, 55);  // throttle row 4, pressure row 5, column 4 on every axis
    const FuelCell tp14{FuelMap::kTp14, 4, 4};
    const FuelCell tp23{FuelMap::kTp23, 4, 4};
    const FuelCell iap{FuelMap::kIap, 5, 4};
    struct Case {
        bool iapMap;
        ProbeCylinders probe;
        FuelCell read;
        std::uint8_t tpLoad;
    };
    const std::vector<Case> cases = {
        {false, ProbeCylinders::k14, tp14, 1},
        {false, ProbeCylinders::k23, tp23, 1},
        {true, ProbeCylinders::k14, iap, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.read.map));
        unit.engine().SetIapMapInUse(c.iapMap);
        unit.engine().SetProbeCylinders(c.probe);
        for (const FuelCell& cell : {tp14, tp23, iap}) Cell(unit.memory(), cell) = kDefaultNeed;
        MonitorValues v = FrameAt(now + 100);
        EXPECT_EQ(v.tpLoad, c.tpLoad);
        EXPECT_EQ(unit.engine().state().probeCell, c.read);
        EXPECT_TRUE(InBand(AdcToMillivolts(v.lambdaRaw)));
        // Only the cell in use moves the reading.
        for (const FuelCell& cell : {tp14, tp23, iap}) {
            Cell(unit.memory(), cell) = kDefaultNeed - 10;
            const int mv = LambdaAt(now + 100);
            EXPECT_EQ(Lean(mv), cell == c.read) << "cell of page " << static_cast<int>(cell.map);
            Cell(unit.memory(), cell) = kDefaultNeed;
        }
    }
}

// --- Lambda --------------------------------------------------------------------------------------

TEST(LambdaCurve, leanReadsBelowTheBandRichAboveAndTwoStepsAroundTheNeedInBand) {
    struct Case {
        int cell;
        int mv;
    };
    const int need = 112;
    const std::vector<Case> cases = {
        {0, 100},   {70, 100},  // far too lean: the probe's floor
        {90, 360},  {109, 740}, {110, 760}, {111, 780},  {112, 800},
        {113, 820}, {114, 840}, {115, 860}, {130, 1000}, {250, 1000},  // the rich cap
    };
    for (const Case& c : cases) {
        const int mv = LambdaTargetMv(c.cell, need);
        EXPECT_EQ(mv, c.mv) << "cell " << c.cell;
        EXPECT_EQ(Lean(mv), c.cell < need - 2) << "cell " << c.cell;
        EXPECT_EQ(Rich(mv), c.cell > need + 2) << "cell " << c.cell;
    }
}

TEST_F(EngineTest, cellsWithinTwoStepsOfTheNeed_readInBandThroughTheFrameDespiteNoise) {
    unit.engine().probe().SetNoiseMv(kDefaultLambdaNoiseMv);
    unit.engine().Hold(3000, 10, 40);
    unit.Update(now);
    const FuelCell cell = unit.engine().state().probeCell;
    for (int offset = -4; offset <= 4; ++offset) {
        Cell(unit.memory(), cell) = static_cast<std::uint8_t>(kDefaultNeed + offset);
        std::set<int> readings;
        for (int i = 0; i < 200; ++i) readings.insert(LambdaAt(now + 55));
        SCOPED_TRACE(offset);
        EXPECT_GT(readings.size(), 5u) << "the noise is on";
        if (std::abs(offset) <= 2) {
            EXPECT_TRUE(InBand(*readings.begin()) && InBand(*readings.rbegin()))
                << *readings.begin() << ".." << *readings.rbegin();
        } else if (std::abs(offset) == 4) {
            EXPECT_TRUE(offset < 0 ? Lean(*readings.rbegin()) : Rich(*readings.begin()));
        }
    }
}

TEST_F(EngineTest, needOfOneCell_movesOnlyThatCellsReading) {
    unit.engine().Hold(3000, 10, 40);
    unit.Update(now);
    const FuelCell inUse = unit.engine().state().probeCell;
    Cell(unit.memory(), inUse) = kDefaultNeed;
    unit.engine().SetNeedCell({inUse.map, inUse.row, inUse.column + 1}, 60);
    EXPECT_EQ(LambdaAt(now + 55), 800) << "a neighbour's need changes nothing here";
    unit.engine().SetNeedCell(inUse, 120);
    EXPECT_EQ(LambdaAt(now + 55), 640);
    unit.engine().SetNeed(100);
    EXPECT_EQ(LambdaAt(now + 55), 1000);
}

TEST_F(EngineTest, cellChange_isFollowedAfterTheProbesLag) {
    unit.engine().probe().SetLagMs(300);
    unit.engine().Hold(3000, 10, 40);
    unit.Update(now);
    const FuelCell cell = unit.engine().state().probeCell;
    Cell(unit.memory(), cell) = kDefaultNeed;
    EXPECT_EQ(LambdaAt(now + 3000), 800) << "settled at the need";
    const std::int64_t changed = now;
    Cell(unit.memory(), cell) = kDefaultNeed + 5;  // heads for 900 mV
    EXPECT_EQ(LambdaAt(changed), 800) << "no jump at the moment of the change";
    const int early = LambdaAt(changed + 100);
    EXPECT_GT(early, 800);
    EXPECT_LT(early, 850) << "still in band 100 ms after the change";
    EXPECT_NEAR(LambdaAt(changed + 300), 800 + 100 * (1 - std::exp(-1.0)), 1.5);
    EXPECT_NEAR(LambdaAt(changed + 1500), 900, 1);
}

TEST(LambdaProbeLag, doesNotDependOnHowOftenTheClockIsRead) {
    LambdaProbe once(1);
    LambdaProbe often(1);
    for (LambdaProbe* p : {&once, &often}) {
        p->SetNoiseMv(0);
        p->SetLagMs(400);
        p->Reset(600);
    }
    once.Advance(1000, 900);
    for (int i = 0; i < 100; ++i) often.Advance(10, 900);
    EXPECT_NEAR(once.LaggedMv(), often.LaggedMv(), 0.01);
    EXPECT_NEAR(once.LaggedMv(), 900 - 300 * std::exp(-2.5), 0.01);
}

TEST(LambdaProbeNoise, isBoundedAndRepeatsWithTheSeed) {
    const auto readings = [](std::uint32_t seed, int noise) {
        LambdaProbe p(seed);
        p.SetLagMs(0);
        p.SetNoiseMv(noise);
        p.Reset(800);
        std::vector<int> r;
        for (int i = 0; i < 500; ++i) {
            p.Advance(55, 800);
            r.push_back(p.ReadingMv());
        }
        return r;
    };
    const auto a = readings(3, 10);
    const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
    EXPECT_EQ(*lo, 790) << "reaches its bound below";
    EXPECT_EQ(*hi, 810) << "and above";
    EXPECT_EQ(readings(3, 10), a) << "the same seed repeats";
    EXPECT_NE(readings(4, 10), a) << "another seed differs";
    const auto quiet = readings(3, 0);
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](int mv) { return mv == 800; }));
}

TEST(LambdaProbeNoise, twoUnitsWithTheSameSeed_reportTheSameLambda) {
    const auto run = [](std::uint32_t seed) {
        SimUnit unit(seed);
        unit.engine().Hold(3000, 10, 40);
        std::vector<std::uint16_t> lambda;
        for (std::int64_t t = 0; t < 3000; t += 55) {
            unit.Update(t);
            lambda.push_back(unit.monitor().lambdaRaw);
        }
        return lambda;
    };
    EXPECT_EQ(run(9), run(9));
    EXPECT_NE(run(9), run(10));
}

// --- The wideband sensor -------------------------------------------------------------------------

// Lambda is the need over the cell's value: 1.00 at the need, the narrowband probe at 800 mV there.
TEST_F(EngineTest, wideband_isTheNeedOverTheCellBesideTheNarrowbandReading) {
    unit.engine().wideband().SetDelayMs(0);
    unit.engine().Hold(3000, 10, 40);
    unit.Update(now);
    const FuelCell cell = unit.engine().state().probeCell;
    const struct {
        int cell, need;
        double lambda;
        int mv;
    } cases[] = {
        {130, 130, 1.0, 800}, {100, 130, 1.3, 200},         {130, 100, 100.0 / 130, 1000},
        {112, 112, 1.0, 800}, {110, 112, 112.0 / 110, 760}, {0, 112, kLeanestLambda, 100},
    };
    for (const auto& c : cases) {
        Cell(unit.memory(), cell) = static_cast<std::uint8_t>(c.cell);
        unit.engine().SetNeedCell(cell, c.need);
        EXPECT_EQ(LambdaAt(now + 55), c.mv) << c.cell << " for " << c.need;
        ASSERT_TRUE(unit.engine().state().lambdaWideband);
        EXPECT_NEAR(*unit.engine().state().lambdaWideband, c.lambda, 1e-12)
            << c.cell << " for " << c.need;
    }
}

// A cell changed: the sensor sees the old mixture for the transport delay, then follows with the
// probe's lag.
TEST_F(EngineTest, wideband_followsACellChangeAfterTheDelayWithTheLag) {
    unit.engine().wideband().SetDelayMs(100);
    unit.engine().probe().SetLagMs(200);
    unit.engine().Hold(3000, 10, 40);
    unit.Update(now);
    const FuelCell cell = unit.engine().state().probeCell;
    unit.engine().SetNeedCell(cell, 120);
    Cell(unit.memory(), cell) = 120;
    unit.Update(now);  // the engine takes the change in at its next step
    unit.Update(now += 5000);
    EXPECT_NEAR(*unit.engine().state().lambdaWideband, 1.0, 1e-9) << "settled";
    Cell(unit.memory(), cell) = 100;  // lean: 1.2
    const std::int64_t changed = now;
    for (std::int64_t t = changed; t < changed + 100; t += 10) {
        unit.Update(t);
        EXPECT_NEAR(*unit.engine().state().lambdaWideband, 1.0, 1e-9) << "on its way at " << t;
    }
    unit.Update(changed + 100);
    EXPECT_LT(*unit.engine().state().lambdaWideband, 1.02) << "arrived, no jump";
    // One time constant after it arrived (the lag starts within the last step of 10 ms).
    unit.Update(changed + 300);
    EXPECT_NEAR(*unit.engine().state().lambdaWideband, 1.2 - 0.2 * std::exp(-1.0), 0.005);
    unit.Update(changed + 3000);
    EXPECT_NEAR(*unit.engine().state().lambdaWideband, 1.2, 1e-6);
}

TEST_F(EngineTest, wideband_noiseIsBoundedByTheProbesNoise) {
    unit.engine().probe().SetNoiseMv(10);
    unit.engine().Hold(3000, 10, 40);
    unit.Update(now);
    const FuelCell cell = unit.engine().state().probeCell;
    Cell(unit.memory(), cell) = kDefaultNeed;
    unit.Update(now);
    unit.Update(now += 1000);  // the change has reached the sensor
    std::set<double> readings;
    for (int i = 0; i < 500; ++i) {
        unit.Update(now += 10);
        readings.insert(*unit.engine().state().lambdaWideband);
    }
    EXPECT_GT(readings.size(), 20u) << "the noise is on";
    EXPECT_GE(*readings.begin(), 1.0 - 10 * kWidebandNoisePerMv - 1e-12);
    EXPECT_LE(*readings.rbegin(), 1.0 + 10 * kWidebandNoisePerMv + 1e-12);
}

TEST_F(EngineTest, wideband_noneWhileTheEngineStands) {
    unit.engine().Hold(0, 0, 100);
    unit.Update(now);
    EXPECT_FALSE(unit.engine().state().lambdaWideband);
    unit.engine().Hold(1200, 0, 30);
    unit.Update(now + 55);
    EXPECT_TRUE(unit.engine().state().lambdaWideband);
}

// --- Standing engine and the other live values ---------------------------------------------------

TEST_F(EngineTest, standingEngine_runsNoMapAndHasNoPickUps) {
    unit.engine().Hold(0, 0, 100);
    MonitorValues v = FrameAt(now + 55);
    EXPECT_EQ(v.rpm, 0);
    EXPECT_NE(v.mapInactive, 0);
    EXPECT_EQ(v.ckps, 0);
    EXPECT_EQ(v.cmps, 0);
    EXPECT_EQ(v.injection14, 0);
    EXPECT_EQ(v.injection23, 0);
    EXPECT_EQ(AdcToMillivolts(v.lambdaRaw), kLambdaStandingMv) << "no exhaust, whatever the cell";

    unit.engine().Hold(1200, 0, 30);
    v = FrameAt(now + 55);
    EXPECT_EQ(v.mapInactive, 0);
    EXPECT_NE(v.ckps, 0);
    EXPECT_NE(v.cmps, 0);
    EXPECT_GT(v.injection14, 0);
}

TEST_F(EngineTest, coolant_warmsFromAmbientToAbout85WithinAMinute) {
    unit.engine().SetCoolantCelsius(25);
    unit.engine().Hold(3000, 10, 40);
    int previous = FrameAt(now).coolantCode - 100;
    EXPECT_EQ(previous, 25);
    for (int s = 1; s <= 60; ++s) {
        const int c = FrameAt(now + 1000).coolantCode - 100;
        EXPECT_GE(c, previous) << s << " s";
        previous = c;
    }
    EXPECT_GE(previous, 80);
    EXPECT_LE(previous, 85);
    EXPECT_LE(FrameAt(now + 600000).coolantCode - 100, 85) << "the thermostat holds it";
    const MonitorValues warm = FrameAt(now + 55);
    EXPECT_EQ(warm.airCode, 100 + kDefaultAmbientCelsius) << "air stays at ambient";
    EXPECT_NEAR(warm.coolantCorrection, 1000, 50) << "a warm engine needs no enrichment";
    EXPECT_NEAR(warm.airCorrection, 1000, 50);
}

TEST_F(EngineTest, battery_isChargedAndDropsALittleWithSpeed) {
    const auto volts = [&](int rpm) {
        unit.engine().Hold(rpm, 10, 40);
        return AdcToMillivolts(FrameAt(now + 55).voltageRaw) * 11;
    };
    const int idle = volts(1200);
    const int fast = volts(9000);
    EXPECT_NEAR(idle, 13800, 100);
    EXPECT_LT(fast, idle);
    EXPECT_GT(fast, 13000);
    EXPECT_LT(volts(0), 13000) << "not charging while standing";
}

TEST_F(EngineTest, injectionTimes_followEachBanksCellAndStayWithinTheCycle) {
    unit.engine().Hold(3000, 10, 40);
    unit.Update(now);
    const FuelCell cell14 = unit.engine().state().probeCell;
    const FuelCell cell23{FuelMap::kTp23, cell14.row, cell14.column};
    Cell(unit.memory(), cell14) = 100;
    Cell(unit.memory(), cell23) = 100;
    const MonitorValues base = FrameAt(now + 55);
    EXPECT_EQ(base.injection14, base.injection23);
    Cell(unit.memory(), cell14) = 150;
    const MonitorValues richer = FrameAt(now + 55);
    EXPECT_GT(richer.injection14, base.injection14);
    EXPECT_NEAR(richer.injection14 * 100.0 / base.injection14, 150, 5) << "in proportion";
    EXPECT_EQ(richer.injection23, base.injection23) << "the other bank keeps its own cell";

    unit.engine().Hold(12000, 100, 100);
    unit.Update(now);
    Cell(unit.memory(), unit.engine().state().probeCell) = 250;
    const MonitorValues flat = FrameAt(now + 55);
    const int duty = flat.rpm * (flat.injection14 * 30) / 1200000;
    EXPECT_LE(duty, 100);
    EXPECT_GE(duty, 95) << "a full cell at full speed holds the injector open";
}

TEST_F(EngineTest, advanceOffset_isTheReferenceAngleLessTheCurvesAdvance) {
    // Factory curve: 25 degrees at 3000 rpm, 35 degrees from 8000 rpm.
    struct Case {
        int rpm;
        int advance;
    };
    const int reference = unit.memory()[kReferenceAngle];
    for (const Case& c : std::vector<Case>{{3000, 25}, {3500, 28}, {9000, 35}}) {
        unit.engine().Hold(c.rpm, 10, 40);
        EXPECT_EQ(reference - FrameAt(now + 55).advanceOffset, c.advance) << c.rpm;
    }
}

TEST_F(EngineTest, unitsOwnFields_areLeftToTheUnit) {
    unit.monitor().nitrous = 1;
    unit.monitor().programCount = 17;
    unit.engine().Hold(3000, 10, 40);
    unit.Receive(MakeFrame(command::kWritePage + 3, unit.memory().page(3)), now);
    std::vector<std::uint8_t> echo(unit.Available(now));
    unit.Take(echo, now);
    const MonitorValues v = FrameAt(now + 55);
    EXPECT_EQ(v.nitrous, 1);
    EXPECT_EQ(v.programCount, 18);
    EXPECT_GT(v.savingCountdown, 0) << "the saving countdown stays the unit's";
    EXPECT_EQ(v.version, kProtocolVersion);
    EXPECT_NEAR(v.pressureTenthsKpa, 1013, 30);
    EXPECT_NEAR(AdcToMillivolts(v.apRaw), 4000, 200);
}

// --- Without a ride ------------------------------------------------------------------------------

TEST_F(EngineTest, withoutARide_theHandSetValuesGoOutUnchangedAsTimePasses) {
    unit.SetRpm(4321);
    unit.SetLambdaMillivolts(620);
    unit.SetCoolantCelsius(60);
    MonitorValues expected = unit.monitor();
    expected.version = kProtocolVersion;
    for (std::int64_t t : {1000, 1055, 61000, 600000}) {
        EXPECT_EQ(FrameAt(t), expected) << t;
    }
    EXPECT_FALSE(unit.engine().Running());
}

TEST_F(EngineTest, stoppedEngine_handsTheValuesBack) {
    unit.engine().Hold(3000, 10, 40);
    EXPECT_EQ(FrameAt(now + 55).rpm, 3000);
    unit.engine().Stop();
    unit.SetRpm(1500);
    EXPECT_EQ(FrameAt(now + 55).rpm, 1500);
}

// --- Closed loop ---------------------------------------------------------------------------------

// Corrects the cell in use by one step a second through the link, as the tool's tuning does, and
// checks that a lean cell comes into band and stays there.
TEST_F(EngineTest, closedLoop_leanCellCorrectedStepByStep_settlesInBand) {
    unit.engine().probe().SetNoiseMv(kDefaultLambdaNoiseMv);
    unit.engine().probe().SetLagMs(kDefaultLambdaLagMs);
    unit.engine().Hold(4000, 20, 55);
    unit.Update(now);
    const FuelCell cell = unit.engine().state().probeCell;
    const std::uint8_t start = Cell(unit.memory(), cell);
    ASSERT_LT(start + 3, kDefaultNeed) << "the factory cell starts lean";

    std::vector<int> readings;
    int corrections = 0;
    for (int second = 0; second < 40; ++second) {
        const int mv = LambdaAt(now + 1000);
        readings.push_back(mv);
        if (InBand(mv)) continue;
        std::vector<std::uint8_t> page(unit.memory().page(3).begin(), unit.memory().page(3).end());
        std::uint8_t& value = page[static_cast<std::size_t>(kMapColumns * cell.row + cell.column)];
        value = static_cast<std::uint8_t>(Lean(mv) ? value + 1 : value - 1);
        ++corrections;
        unit.Receive(MakeFrame(command::kWritePage + 3, page), now);
        std::vector<std::uint8_t> echo(unit.Available(now));
        unit.Take(echo, now);
    }
    const int settled = Cell(unit.memory(), cell);
    EXPECT_GE(settled, kDefaultNeed - 2);
    EXPECT_LE(settled, kDefaultNeed + 2);
    EXPECT_EQ(corrections, settled - start) << "only upward steps: no overshoot into rich";
    EXPECT_TRUE(Lean(readings.front()));
    EXPECT_TRUE(std::all_of(readings.end() - 10, readings.end(), InBand))
        << "the last ten seconds in band";
}

}  // namespace
}  // namespace fenrola::sim
