// The live tuning table: fed tick by tick, it comes to what the analysis of the same ride's log
// comes to (the same filters, transport delay, neighbour weights and rules), puts the lambda read
// now on the cell whose fuel made it, and starts cells anew once their suggestion is applied.
#include "session/live_tuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis_log_fixture.h"
#include "model/image_layout.h"
#include "session/ride_log_reader.h"
#include "target_log_fixture.h"

namespace fenrola {
namespace {

using analysis_fixture::AnalysisImage;
using target_fixture::Flat;
using target_fixture::Held;
using target_fixture::Hold;
using target_fixture::Row;
using target_fixture::TargetLog;
using target_fixture::Wideband;

// 40 % throttle at 3000 rpm: row 6, column 2 of throttle map 14 in the fixture's set.
constexpr int kRow = 6, kColumn = 2;

// What the unit's frame of a row would read.
LiveReading ReadingOf(const Row& r) {
    LiveReading reading;
    reading.rpm = r.rpm.value_or(0);
    reading.tpPercent = r.tp;
    reading.iapPercent = r.iap;
    reading.lambdaMv = r.lambdaMv;
    reading.coolantC = r.coolant;
    reading.inj14Us = reading.inj23Us = r.injection;
    reading.corrTwPercent = r.corrTw;
    reading.corrAtPercent = r.corrAt;
    reading.corrApPercent = r.corrAp;
    reading.corrStartPercent = r.corrStart;
    return reading;
}

// The rows as ticks: each a frame (none for a pause) and the controller's reading of the moment.
void Feed(LiveTuning& live, const std::vector<Row>& rows,
          const ParameterImage& image = AnalysisImage()) {
    for (const Row& r : rows) {
        const LiveReading reading = ReadingOf(r);
        std::optional<LiveTuningFrame> frame;
        if (r.rpm) frame.emplace(LiveTuningFrame{reading, FindFuelMap(r.map)});
        live.Tick(r.timeMs, frame, image, r.lambdaWb);
    }
}

TargetAnalysis Live(const std::vector<Row>& rows, const TargetAnalysisLimits& limits = {},
                    const TargetSet& targets = Flat(1000), FuelMap map = FuelMap::Tp14) {
    LiveTuning live(limits);
    Feed(live, rows);
    return live.Analysis(map, AnalysisImage(), targets);
}

TEST(LiveTuning, controllerReadingOnAHeldCellGivesTheProportionalSuggestionWithinThePass) {
    const struct {
        const char* name;
        double lambda;
        int target;
        int expected;
        TargetVerdict verdict;
    } cases[] = {
        {"lean", 1.10, 1000, 110, TargetVerdict::Changed},
        {"rich", 0.90, 1000, 90, TargetVerdict::Changed},
        {"a richer target", 1.00, 900, 111, TargetVerdict::Changed},
        {"on target", 1.00, 1000, 100, TargetVerdict::Kept},
        {"beyond one pass", 1.40, 1000, 135, TargetVerdict::Limited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TargetAnalysis a = Live(Held(Wideband(c.lambda), 40), {}, Flat(c.target));
        EXPECT_EQ(a.source, TargetSource::Wideband);
        const TargetCell& cell = a.Cell(kRow, kColumn);
        EXPECT_GE(cell.samples, 39);  // the last one's exhaust has not reached the sensor yet
        EXPECT_NEAR(*cell.lambda, c.lambda, 1e-9);
        EXPECT_NEAR(*cell.errorPercent, (c.lambda * 1000 / c.target - 1) * 100, 1e-6);
        EXPECT_EQ(cell.newValue, c.expected);
        EXPECT_EQ(cell.verdict, c.verdict);
        // Nothing reaches a cell the engine never ran in.
        EXPECT_EQ(a.Cell(0, 0).samples, 0);
        EXPECT_EQ(a.Cell(0, 0).newValue, 100);
    }
}

// The engine moves from 40 % to 80 % at 5 s; the exhaust of the new cell reaches the sensor
// 300 ms later. The lambda read during those 300 ms is the old cell's, and goes there.
TEST(LiveTuning, transportDelayPutsLambdaOnTheCellOfTheEarlierPoint) {
    std::vector<Row> rows;
    Hold(rows, Wideband(1.0), 0, 50);
    Row full = Wideband(1.0);
    full.tp = 80;
    Hold(rows, full, 5000, 50);
    for (Row& r : rows)
        if (r.timeMs >= 5300) r.lambdaWb = 1.2;
    const struct {
        int delay;
        bool separated;
    } cases[] = {{300, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        const TargetAnalysisLimits limits{
            .maxThrottleRate = 1000, .delayMsRpm = 0, .delayConstantMs = c.delay};
        const TargetAnalysis a = Live(rows, limits);
        const TargetCell& part = a.Cell(kRow, kColumn);
        const TargetCell& wide = a.Cell(8, kColumn);  // 80 %
        EXPECT_NEAR(*part.lambda, 1.0, 1e-9);
        if (c.separated) {
            EXPECT_NEAR(*wide.lambda, 1.2, 1e-9);
        } else {
            EXPECT_LT(*wide.lambda, 1.19);
        }
    }
}

TEST(LiveTuning, filteredMomentsAddNoHit) {
    Row cold = Wideband(1.1);
    cold.coolant = 40;
    Row no_coolant = Wideband(1.1);
    no_coolant.coolant.reset();
    Row overrun = Wideband(1.1);
    overrun.tp = 0;
    Row cut = Wideband(1.1);
    cut.injection = 0;
    Row starting = Wideband(1.1);
    starting.corrStart = 120;
    Row other_map = Wideband(1.1);
    other_map.map = "IAP";
    Row standing = Wideband(1.1);
    standing.map = "none";
    std::vector<Row> moving = Held(Wideband(1.1), 40);
    for (std::size_t i = 0; i < moving.size(); ++i) moving[i].tp = i % 2 ? 42 : 38;
    const struct {
        const char* name;
        std::vector<Row> rows;
        int TargetSummary::*counter;
        int used;  // the first moment has no throttle before it, and so no rate
    } cases[] = {
        {"cold", Held(cold, 40), &TargetSummary::rowsCold, 0},
        {"coolant sensor failed", Held(no_coolant, 40), &TargetSummary::rowsCold, 0},
        {"throttle moving", moving, &TargetSummary::rowsUnsteady, 1},
        {"overrun", Held(overrun, 40), &TargetSummary::rowsOverrun, 0},
        {"fuel cut", Held(cut, 40), &TargetSummary::rowsOverrun, 0},
        {"after start", Held(starting, 40), &TargetSummary::rowsAfterStart, 0},
        {"another map", Held(other_map, 40), &TargetSummary::rowsOutside, 0},
        {"no map", Held(standing, 40), &TargetSummary::rowsOutside, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiveTuning live;
        Feed(live, c.rows);
        const TargetAnalysis a = live.Analysis(FuelMap::Tp14, AnalysisImage(), Flat(1000));
        for (const TargetCell& cell : a.cells) {
            EXPECT_LE(cell.samples, c.used);
            EXPECT_EQ(cell.newValue, cell.oldValue);
        }
        EXPECT_EQ(a.summary.rowsUsed, c.used);
        EXPECT_GE(a.summary.*c.counter, 39);
    }
}

TEST(LiveTuning, momentBetweenCellsCountsForBothByDistance) {
    Row between = Wideband(1.1);
    between.rpm = 3500;  // half-way between the speeds of columns 2 and 3
    const TargetAnalysis a = Live(Held(between, 41));
    for (int column : {kColumn, kColumn + 1}) {
        const TargetCell& cell = a.Cell(kRow, column);
        EXPECT_EQ(cell.samples, 40) << column;
        EXPECT_NEAR(cell.weight, 20, 1e-9) << column;
        EXPECT_EQ(cell.newValue, 110) << column;
    }
    EXPECT_EQ(a.Cell(kRow + 1, kColumn).samples, 0);
}

// Without a controller, the automatic tuning's rule toward the cell's target in millivolts: as
// many steps as the probe vouches for and the dwells allow, toward the target and never past it.
TEST(LiveTuning, withoutControllerStepwiseTowardTheTargetMillivolts) {
    const ParameterImage image = AnalysisImage();
    const int target = ProbeMvOfLambda(1000, image);
    const int accuracy = image[kTuningAccuracy] * 10;
    const struct {
        const char* name;
        int mv;
        int expected;
    } cases[] = {
        {"lean by two bands", target - 4 * accuracy - 1, 102},
        {"rich by two bands", target + 4 * accuracy + 1, 98},
        {"lean within the band", target - accuracy + 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Row probe;
        probe.lambdaMv = c.mv;
        const TargetAnalysis a = Live(Held(probe, 40));
        EXPECT_EQ(a.source, TargetSource::Probe);
        const TargetCell& cell = a.Cell(kRow, kColumn);
        EXPECT_EQ(cell.targetMv, target);
        EXPECT_NEAR(*cell.probeMv, c.mv, 1e-9);
        EXPECT_EQ(cell.newValue, c.expected);
    }
}

// A ride of varied moments: tick by tick the table holds what the analysis of its log finds.
TEST(LiveTuning, comesToWhatTheLogsAnalysisFinds) {
    for (const bool controller : {true, false}) {
        SCOPED_TRACE(controller);
        std::vector<Row> rows;
        for (int i = 0; i < 3000; ++i) {
            Row r;
            r.timeMs = 100 * i;
            r.tp = 20 + (i / 37) % 7 * 10 + (i % 5 == 0 ? 3 : 0);
            r.rpm = 2000 + (i / 53) % 9 * 700;
            r.lambdaMv = 300 + (i * 37) % 500;
            if (controller) r.lambdaWb = 0.8 + 0.4 * ((i * 13) % 100) / 100.0;
            r.coolant = i % 301 < 20 ? 50 : 85;
            r.corrAt = 100 + i % 3;
            rows.push_back(r);
        }
        const TargetAnalysisLimits limits{.maxThrottleRate = 200};
        const RideLogTable log = ReadRideLogText(TargetLog(rows));
        ASSERT_TRUE(log.Complete());
        for (const FuelMap map : {FuelMap::Tp14, FuelMap::Tp23}) {
            const TargetAnalysis from_log =
                AnalyseTowardTarget(log, AnalysisImage(), Flat(950), map, limits);
            const TargetAnalysis live = Live(rows, limits, Flat(950), map);
            EXPECT_EQ(live.source, from_log.source);
            int changed = 0;
            for (std::size_t i = 0; i < live.cells.size(); ++i) {
                const TargetCell& l = live.cells[i];
                const TargetCell& g = from_log.cells[i];
                if (g.estimated) continue;
                EXPECT_EQ(l.samples, g.samples) << i;
                EXPECT_NEAR(l.weight, g.weight, 1e-6) << i;
                EXPECT_EQ(l.newValue, g.newValue) << i;
                changed += l.Changed() ? 1 : 0;
            }
            EXPECT_GT(changed, 3);
        }
    }
}

TEST(LiveTuning, appliedCellsAndClearStartAnew) {
    LiveTuning live;
    std::vector<Row> rows = Held(Wideband(1.1), 40);
    Row other = Wideband(1.1);
    other.tp = 80;
    Hold(rows, other, 4000, 40);
    Feed(live, rows);
    const ParameterImage image = AnalysisImage();
    TargetAnalysis a = live.Analysis(FuelMap::Tp14, image, Flat(1000));
    ASSERT_EQ(a.Cell(kRow, kColumn).newValue, 110);
    ASSERT_EQ(a.Cell(8, kColumn).newValue, 110);

    std::array<bool, kMapSize> chosen{};
    chosen[kRow * kMapColumns + kColumn] = true;
    const std::vector<CellChange> changes = SelectedChanges(a, chosen, image);
    ASSERT_EQ(changes.size(), 1u);  // TP map 23 is not coupled in the fixture's set
    EXPECT_EQ(changes[0], (CellChange{FuelMap::Tp14, kRow, kColumn, 100, 110}));

    const std::uint64_t before = live.Generation();
    live.Applied(changes);
    EXPECT_GT(live.Generation(), before);
    a = live.Analysis(FuelMap::Tp14, image, Flat(1000));
    EXPECT_EQ(a.Cell(kRow, kColumn).samples, 0);
    EXPECT_EQ(a.Cell(8, kColumn).newValue, 110);  // not applied: kept

    live.Clear();
    a = live.Analysis(FuelMap::Tp14, image, Flat(1000));
    for (const TargetCell& cell : a.cells) EXPECT_EQ(cell.samples, 0);
    EXPECT_EQ(live.Source(), TargetSource::Probe);
}

// Limits the technician changes take effect at once: what was gathered under the old ones goes,
// and the same limits again keep what is there.
TEST(LiveTuning, otherLimitsStartAnewUnderThem) {
    LiveTuning live;
    const std::vector<Row> rows = Held(Wideband(1.1), 40);
    Feed(live, rows);
    const ParameterImage image = AnalysisImage();
    ASSERT_GT(live.Analysis(FuelMap::Tp14, image, Flat(1000)).Cell(kRow, kColumn).samples, 0);
    live.SetLimits({});
    EXPECT_GT(live.Analysis(FuelMap::Tp14, image, Flat(1000)).Cell(kRow, kColumn).samples, 0);

    // The fixture's engine runs at 85 °C: colder than the new threshold now.
    live.SetLimits({.minCoolantC = 90});
    EXPECT_EQ(live.Limits().minCoolantC, 90);
    EXPECT_EQ(live.Analysis(FuelMap::Tp14, image, Flat(1000)).Cell(kRow, kColumn).samples, 0);
    std::vector<Row> later = rows;
    for (Row& r : later) r.timeMs += 10000;
    Feed(live, later);
    EXPECT_EQ(live.Analysis(FuelMap::Tp14, image, Flat(1000)).Cell(kRow, kColumn).samples, 0);
}

TEST(LiveTuning, coupledTpMap23FollowsTheChosenCellsOnly) {
    ParameterImage image = AnalysisImage();
    image[kTpsMode] = static_cast<std::uint8_t>(TpsMode::Coupled);
    LiveTuning live;
    std::vector<Row> rows = Held(Wideband(1.1), 40);
    Row other = Wideband(1.1);
    other.tp = 80;
    Hold(rows, other, 4000, 40);
    Feed(live, rows, image);
    const TargetAnalysis a = live.Analysis(FuelMap::Tp14, image, Flat(1000));
    std::array<bool, kMapSize> chosen{};
    chosen[8 * kMapColumns + kColumn] = true;
    const std::vector<CellChange> changes = SelectedChanges(a, chosen, image);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].map, FuelMap::Tp14);
    EXPECT_EQ(changes[0].row, 8);
    EXPECT_EQ(changes[1].map, FuelMap::Tp23);
    EXPECT_EQ(changes[1].row, 8);
}

// A moment whose lambda never came (a silent controller) gives no sample, and the ring does not
// keep more than it holds.
TEST(LiveTuning, silentControllerGivesNoSample) {
    std::vector<Row> rows = Held(Wideband(1.1), 10);
    Row silent;
    Hold(rows, silent, 1000, 200);
    LiveTuning live;
    Feed(live, rows);
    const TargetAnalysis a = live.Analysis(FuelMap::Tp14, AnalysisImage(), Flat(1000));
    EXPECT_EQ(a.source, TargetSource::Wideband);
    EXPECT_LE(a.Cell(kRow, kColumn).samples, 10);
    EXPECT_GE(a.summary.rowsNoReading, 190);
}

}  // namespace
}  // namespace fenrola
