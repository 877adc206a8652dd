// The analysis toward a target lambda per cell: the proportional rule with a controller (and the
// unit's logged corrections taken out), every filter of rows, the transport delay's shift, the
// weights of samples between cells, the minimum of samples, the largest change per pass, estimates
// that are applied only when chosen, coupled TP map 23, and the stepwise rule without a controller,
// which moves a cell toward what the engine needs and never past it.
#include "session/target_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis_log_fixture.h"
#include "model/image_layout.h"
#include "session/ride_log_reader.h"
#include "session/target_samples.h"
#include "sim/lambda_probe.h"
#include "target_log_fixture.h"

namespace fenrola {
namespace {

using analysis_fixture::AnalysisImage;
using target_fixture::Flat;
using target_fixture::Held;
using target_fixture::Hold;
using target_fixture::NoDelay;
using target_fixture::Row;
using target_fixture::TargetLog;
using target_fixture::Wideband;

// 40 % throttle at 3000 rpm: row 6, column 2 of throttle map 14 in the fixture's set.
constexpr int kRow = 6, kColumn = 2;

double TotalWeight(const TargetAnalysis& a) {
    double total = 0;
    for (const TargetCell& c : a.cells) total += c.weight;
    return total;
}

TargetAnalysis Analyse(const std::vector<Row>& rows, const TargetAnalysisLimits& limits = NoDelay(),
                       const TargetSet& targets = Flat(1000),
                       const ParameterImage& image = AnalysisImage(), FuelMap map = FuelMap::Tp14) {
    const RideLogTable log = ReadRideLogText(TargetLog(rows));
    EXPECT_TRUE(log.Complete()) << log.problem;
    return AnalyseTowardTarget(log, image, targets, map, limits);
}

TEST(TargetAnalysis, proportionalRuleScalesTheCellByMeasuredOverTarget) {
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
        {"on target within a step", 1.002, 1000, 100, TargetVerdict::Kept},
        {"beyond one pass", 1.40, 1000, 135, TargetVerdict::Limited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TargetAnalysis a = Analyse(Held(Wideband(c.lambda), 100), NoDelay(), Flat(c.target));
        EXPECT_EQ(a.source, TargetSource::Wideband);
        const TargetCell& cell = a.Cell(kRow, kColumn);
        EXPECT_EQ(cell.oldValue, 100);
        EXPECT_EQ(cell.newValue, c.expected);
        EXPECT_EQ(cell.verdict, c.verdict);
        EXPECT_EQ(cell.samples, 100);
        EXPECT_DOUBLE_EQ(cell.weight, 100);
        ASSERT_TRUE(cell.lambda.has_value());
        EXPECT_NEAR(*cell.lambda, c.lambda, 1e-9);
        EXPECT_NEAR(*cell.errorPercent, (c.lambda * 1000 / c.target - 1) * 100, 1e-6);
        EXPECT_GT(cell.confidence, 0.9);  // steady, three times the samples needed
        const ParameterImage applied = ApplyTargetAnalysis(AnalysisImage(), a);
        EXPECT_EQ(applied[MapCell(kJetTp, kRow, kColumn)], c.expected);
    }
}

// The unit gave the cell's fuel times its corrections: the cell's own mixture is leaner by them.
TEST(TargetAnalysis, loggedCorrectionsAreTakenOutOfTheMeasuredLambda) {
    Row row = Wideband(0.90);
    row.corrTw = 105;
    row.corrAp = 105;  // 1.05 x 1.05 = 1.1025 more fuel than the cell's
    for (const bool divide : {true, false}) {
        SCOPED_TRACE(divide);
        const TargetAnalysis a = Analyse(Held(row, 100), NoDelay({.divideCorrections = divide}));
        EXPECT_EQ(a.Cell(kRow, kColumn).newValue, divide ? 99 : 90);
    }
}

TEST(TargetAnalysis, confidenceFallsWithFewSamplesAndWithSpread) {
    std::vector<Row> steady = Held(Wideband(1.05), 100);
    std::vector<Row> few = Held(Wideband(1.05), 12);
    std::vector<Row> noisy = steady;
    for (std::size_t i = 0; i < noisy.size(); ++i) noisy[i].lambdaWb = i % 2 ? 0.95 : 1.15;
    const double c_steady = Analyse(steady).Cell(kRow, kColumn).confidence;
    const double c_few = Analyse(few).Cell(kRow, kColumn).confidence;
    const double c_noisy = Analyse(noisy).Cell(kRow, kColumn).confidence;
    EXPECT_GT(c_steady, 0.9);
    EXPECT_LT(c_few, 0.5);
    EXPECT_LT(c_noisy, 0.3);
}

// Each filter alone: the rows it takes out are counted under it and give the cell nothing.
TEST(TargetAnalysis, eachFilterKeepsItsRowsOutOfTheCells) {
    ParameterImage accel_image = AnalysisImage();
    accel_image[kAccelThreshold] = 10;  // 100 %/s
    accel_image[kAccelSize] = 10;
    const auto rows_with = [](auto change) {
        std::vector<Row> rows = Held(Wideband(1.1), 50);
        for (std::size_t i = 0; i < rows.size(); ++i) change(rows[i], i);
        return rows;
    };
    const struct {
        const char* name;
        std::vector<Row> rows;
        int TargetSummary::*counter;
        int counted;
        int used;  // rows that still give a sample
    } cases[] = {
        {"coolant cold", rows_with([](Row& r, std::size_t) { r.coolant = 60; }),
         &TargetSummary::rowsCold, 50, 0},
        {"coolant sensor failed", rows_with([](Row& r, std::size_t) { r.coolant.reset(); }),
         &TargetSummary::rowsCold, 50, 0},
        // 20 %/s back and forth; the first row has nothing before it to move from.
        {"throttle moving", rows_with([](Row& r, std::size_t i) { r.tp = i % 2 ? 41 : 39; }),
         &TargetSummary::rowsUnsteady, 49, 1},
        {"overrun", rows_with([](Row& r, std::size_t) { r.tp = 0; }), &TargetSummary::rowsOverrun,
         50, 0},
        {"fuel cut", rows_with([](Row& r, std::size_t) { r.injection = 0; }),
         &TargetSummary::rowsOverrun, 50, 0},
        {"start correction", rows_with([](Row& r, std::size_t) { r.corrStart = 112.5; }),
         &TargetSummary::rowsAfterStart, 50, 0},
        // Standing for the first ten rows (outside the map), then 4 s after the start.
        {"after start", rows_with([](Row& r, std::size_t i) { r.rpm = i < 10 ? 0 : 3000; }),
         &TargetSummary::rowsAfterStart, 40, 0},
        {"another map", rows_with([](Row& r, std::size_t) { r.map = "IAP"; }),
         &TargetSummary::rowsOutside, 50, 0},
        {"maps inactive", rows_with([](Row& r, std::size_t) { r.map = "none"; }),
         &TargetSummary::rowsOutside, 50, 0},
        {"lean beyond the range", rows_with([](Row& r, std::size_t) { r.lambdaWb = 1.6; }),
         &TargetSummary::rowsOutOfRange, 50, 0},
        {"rich beyond the range", rows_with([](Row& r, std::size_t) { r.lambdaWb = 0.55; }),
         &TargetSummary::rowsOutOfRange, 50, 0},
        {"none: the other throttle map counts",
         rows_with([](Row& r, std::size_t) { r.map = "TP23"; }), &TargetSummary::rowsOutside, 0,
         50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TargetAnalysis a = Analyse(c.rows, NoDelay({.minSamples = 1}));
        EXPECT_EQ(a.summary.*(c.counter), c.counted);
        EXPECT_EQ(a.summary.rowsRead, 50);
        EXPECT_EQ(a.summary.rowsUsed, c.used);
        EXPECT_NEAR(TotalWeight(a), c.used, 1e-9);
    }
}

// The unit enriches while the throttle opens past its threshold: the rows of the next second
// follow its enrichment, not the map.
TEST(TargetAnalysis, accelerationEnrichmentTakesOutTheRowsAfterTheThrottleOpens) {
    ParameterImage image = AnalysisImage();
    image[kAccelThreshold] = 10;  // 100 %/s
    image[kAccelSize] = 10;
    std::vector<Row> rows;
    Row low = Wideband(1.0);
    low.tp = 20;
    Hold(rows, low, 0, 30);
    Hold(rows, Wideband(1.0), 3000, 30);  // 40 % from 3 s: 200 %/s
    const TargetAnalysisLimits limits = NoDelay({.maxThrottleRate = 1000, .minSamples = 1});
    const TargetAnalysis a = Analyse(rows, limits, Flat(1000), image);
    EXPECT_EQ(a.summary.rowsAccel, 10);
    // Without the set's enrichment the same ride has none.
    EXPECT_EQ(Analyse(rows, limits).summary.rowsAccel, 0);
}

TEST(TargetAnalysis, transportDelayFallsWithSpeed) {
    const TargetAnalysisLimits limits{.delayMsRpm = 150000, .delayConstantMs = 50};
    EXPECT_DOUBLE_EQ(TransportDelayMs(1500, limits), 150);
    EXPECT_DOUBLE_EQ(TransportDelayMs(6000, limits), 75);
    EXPECT_DOUBLE_EQ(TransportDelayMs(0, limits), 50);
}

// The engine moves from 40 % to 80 % at 5 s; the exhaust of the new cell reaches the sensor
// 300 ms later. Shifted back by the delay, each cell sees only its own mixture.
TEST(TargetAnalysis, transportDelayShiftsLambdaBackToItsFuel) {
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
        const TargetAnalysis a = Analyse(rows, limits);
        const TargetCell& part = a.Cell(kRow, kColumn);
        const TargetCell& wide = a.Cell(8, kColumn);  // 80 %
        EXPECT_NEAR(*part.lambda, 1.0, 1e-9);
        if (c.separated) {
            EXPECT_NEAR(*wide.lambda, 1.2, 1e-9);
            EXPECT_EQ(a.summary.rowsNoReading, 3);  // the last 300 ms have not reached it yet
        } else {
            EXPECT_LT(*wide.lambda, 1.19);
        }
    }
}

// Times that go back (a damaged log) give no moment to shift to: each row keeps its own lambda.
TEST(TargetAnalysis, timesThatGoBackLeaveEachRowItsOwnLambda) {
    std::vector<Row> rows;
    Hold(rows, Wideband(1.0), 0, 20);
    Row full = Wideband(1.2);
    full.tp = 80;
    Hold(rows, full, 500, 20);  // back to 0.5 s after 1.9 s
    const TargetAnalysisLimits limits{
        .maxThrottleRate = 1000, .delayMsRpm = 0, .delayConstantMs = 300};
    const TargetAnalysis a = Analyse(rows, limits);
    EXPECT_EQ(a.summary.rowsUsed, 39);  // the row where the time goes back has no throttle rate
    EXPECT_EQ(a.summary.rowsUnsteady, 1);
    EXPECT_NEAR(*a.Cell(kRow, kColumn).lambda, 1.0, 1e-9);
    EXPECT_NEAR(*a.Cell(8, kColumn).lambda, 1.2, 1e-9);
}

TEST(TargetAnalysis, samplesBetweenCellsCountForTheNeighboursByDistance) {
    const ParameterImage image = AnalysisImage();
    const struct {
        const char* name;
        double load, rpm;
        std::vector<CellWeight> cells;
    } cases[] = {
        {"a cell's own point", 40, 3000, {{6, 2, 1}}},
        {"half-way between speeds", 40, 3500, {{6, 2, 0.5}, {6, 3, 0.5}}},
        {"between rows and speeds",
         50,
         3250,
         {{6, 2, 0.375}, {6, 3, 0.125}, {7, 2, 0.375}, {7, 3, 0.125}}},
        {"below both axes", 0, 500, {{0, 0, 1}}},
        {"beyond both axes", 100, 15000, {{9, 9, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<CellWeight, 4> out{};
        const int n = NeighbourWeights(PlaceOnMap(FuelMap::Tp14, image, c.load, c.rpm), out);
        ASSERT_EQ(n, static_cast<int>(c.cells.size()));
        for (int i = 0; i < n; ++i) {
            const CellWeight& got = out[static_cast<std::size_t>(i)];
            EXPECT_EQ(got.row, c.cells[static_cast<std::size_t>(i)].row);
            EXPECT_EQ(got.column, c.cells[static_cast<std::size_t>(i)].column);
            EXPECT_DOUBLE_EQ(got.weight, c.cells[static_cast<std::size_t>(i)].weight);
        }
    }
    // In the analysis: half of each sample for each speed, every sample counted in both.
    Row between = Wideband(1.1);
    between.rpm = 3500;
    const TargetAnalysis a = Analyse(Held(between, 40));  // without delay, every row counts
    for (const int column : {2, 3}) {
        EXPECT_DOUBLE_EQ(a.Cell(kRow, column).weight, 20);
        EXPECT_EQ(a.Cell(kRow, column).samples, 40);
        EXPECT_EQ(a.Cell(kRow, column).newValue, 110);
    }
}

TEST(TargetAnalysis, aCellNeedsTheMinimumOfWeightedSamples) {
    Row between = Wideband(1.1);
    between.rpm = 3500;  // half a sample for each of two cells
    const struct {
        const char* name;
        std::vector<Row> rows;
        int expected;
        TargetVerdict verdict;
    } cases[] = {
        {"one short", Held(Wideband(1.1), 9), 100, TargetVerdict::FewSamples},
        {"just enough", Held(Wideband(1.1), 10), 110, TargetVerdict::Changed},
        {"enough rows, half the weight", Held(between, 10), 100, TargetVerdict::FewSamples},
        {"twice the rows between", Held(between, 20), 110, TargetVerdict::Changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TargetAnalysis a = Analyse(c.rows, NoDelay({.minSamples = 10}));
        const TargetCell& cell = a.Cell(kRow, kColumn);
        EXPECT_EQ(cell.verdict, c.verdict);
        EXPECT_FALSE(cell.estimated);
        EXPECT_EQ(ApplyTargetAnalysis(AnalysisImage(), a, true)[MapCell(kJetTp, kRow, kColumn)],
                  c.expected);
    }
}

TEST(TargetAnalysis, oneChangeStaysWithinTheLargestChangeOfAPass) {
    // A probe far lean against a band of +- 10 mV: the steps it vouches for reach past 10 %.
    ParameterImage narrow = AnalysisImage();
    narrow[kTuningAccuracy] = 1;
    Row far_lean;
    far_lean.lambdaMv = 100;
    const struct {
        const char* name;
        Row row;
        TargetAnalysisLimits limits;
        int expected;
    } cases[] = {
        {"controller, 35 % by default", Wideband(1.5), {}, 135},
        {"controller, 40 % allowed", Wideband(1.45), {.maxChangeWidebandPercent = 40}, 140},
        {"controller, rich", Wideband(0.6), {}, 65},
        {"probe, 10 % by default", far_lean, {}, 110},
        {"probe, 5 %", far_lean, {.maxChangePercent = 5}, 105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TargetAnalysis a = Analyse(Held(c.row, 300), c.limits, Flat(1000), narrow);
        const TargetCell& cell = a.Cell(kRow, kColumn);
        EXPECT_EQ(cell.newValue, c.expected);
        EXPECT_EQ(cell.verdict, TargetVerdict::Limited);
    }
}

// Two cells held lean by 10 %: every cell without samples within two rows and columns of them is
// offered from them, marked as estimated, and written only when chosen; cells further away are
// not guessed at.
TEST(TargetAnalysis, estimatesAreOfferedButAppliedOnlyWhenChosen) {
    std::vector<Row> rows = Held(Wideband(1.1), 50);
    Row other = Wideband(1.1);
    other.rpm = 5000;  // column 4
    Hold(rows, other, 5000, 50);
    const TargetAnalysis a =
        Analyse(rows, {.maxThrottleRate = 1000, .delayMsRpm = 0, .delayConstantMs = 0});
    const TargetCell& between = a.Cell(kRow, 3);
    EXPECT_TRUE(between.estimated);
    EXPECT_EQ(between.verdict, TargetVerdict::Estimated);
    EXPECT_EQ(between.newValue, 110);
    EXPECT_LT(between.confidence, a.Cell(kRow, kColumn).confidence);
    EXPECT_EQ(a.summary.cellsChanged, 2);
    // Rows 4..8, columns 0..6, less the two measured.
    EXPECT_EQ(a.summary.cellsEstimated, 5 * 7 - 2);
    EXPECT_TRUE(a.Cell(8, 0).estimated);
    EXPECT_FALSE(a.Cell(9, 3).estimated);
    EXPECT_EQ(a.Cell(9, 3).verdict, TargetVerdict::Unvisited);
    EXPECT_FALSE(a.Cell(kRow, 7).estimated);

    const ParameterImage image = AnalysisImage();
    const ParameterImage measured = ApplyTargetAnalysis(image, a);
    const ParameterImage all = ApplyTargetAnalysis(image, a, true);
    EXPECT_EQ(TargetChanges(a, image).size(), 2u);
    EXPECT_EQ(measured[MapCell(kJetTp, kRow, 2)], 110);
    EXPECT_EQ(measured[MapCell(kJetTp, kRow, 4)], 110);
    EXPECT_EQ(measured[MapCell(kJetTp, kRow, 3)], 100);
    EXPECT_EQ(measured[MapCell(kJetTp, 0, 9)], 100);
    EXPECT_EQ(all[MapCell(kJetTp, kRow, 3)], 110);
    EXPECT_EQ(all[MapCell(kJetTp, 8, 0)], 110);
    EXPECT_EQ(all[MapCell(kJetTp, 0, 9)], 100);
}

TEST(TargetAnalysis, noMeasuredCellLeavesNothingToEstimate) {
    const TargetAnalysis a = Analyse(Held(Wideband(1.1), 5));
    EXPECT_EQ(a.Cell(kRow, kColumn).verdict, TargetVerdict::FewSamples);
    EXPECT_EQ(a.Cell(0, 0).verdict, TargetVerdict::Unvisited);
    EXPECT_EQ(a.summary.cellsEstimated, 0);
    EXPECT_EQ(ApplyTargetAnalysis(AnalysisImage(), a, true), AnalysisImage());
}

// Coupled, TP map 23 follows map 14's cell at the same row and speed by the same share.
TEST(TargetAnalysis, coupledMap23FollowsWithinItsOwnLimit) {
    ParameterImage image = AnalysisImage();
    for (int i = 0; i < kAxisLength; ++i) image[kRpmJetTpi + i] = image[kRpmJetTp + i];
    image[MapCell(kJetTpi, kRow, kColumn)] = 80;
    for (const TpsMode mode : {TpsMode::Coupled, TpsMode::Separate}) {
        SCOPED_TRACE(static_cast<int>(mode));
        image[kTpsMode] = static_cast<std::uint8_t>(mode);
        const TargetAnalysis a = Analyse(Held(Wideband(1.1), 50), {}, Flat(1000), image);
        const std::vector<CellChange> changes = TargetChanges(a, image);
        const ParameterImage applied = ApplyTargetAnalysis(image, a);
        EXPECT_EQ(applied[MapCell(kJetTp, kRow, kColumn)], 110);
        if (mode == TpsMode::Coupled) {
            ASSERT_EQ(changes.size(), 2u);
            EXPECT_EQ(changes[1], (CellChange{FuelMap::Tp23, kRow, kColumn, 80, 88}));
            EXPECT_EQ(applied[MapCell(kJetTpi, kRow, kColumn)], 88);
        } else {
            EXPECT_EQ(changes.size(), 1u);
            EXPECT_EQ(applied[MapCell(kJetTpi, kRow, kColumn)], 80);
        }
    }
}

TEST(TargetAnalysis, targetAsProbeMillivoltsCentresOnTheSetsBand) {
    ParameterImage image = AnalysisImage();  // band centre 800 mV
    const struct {
        int milli, mv;
    } cases[] = {{1000, 800}, {900, 900}, {870, 930}, {1200, 600}, {500, 1000}, {1800, 100}};
    for (const auto& c : cases) EXPECT_EQ(ProbeMvOfLambda(c.milli, image), c.mv) << c.milli;
    image[kTuningLambda] = 45;
    EXPECT_EQ(ProbeMvOfLambda(1000, image), 450);
}

// Without a controller: the probe of the simulated engine, which reads 20 mV per step from its
// need. A cell held for 30 s moves toward the need and never past it, whatever the need.
TEST(TargetAnalysis, stepwiseWithoutControllerMovesTowardTheNeedNeverPast) {
    for (const int need : {60, 92, 95, 97, 103, 108, 110, 130, 180}) {
        SCOPED_TRACE(need);
        Row row;
        row.lambdaMv = sim::LambdaTargetMv(100, need);
        const TargetAnalysis a = Analyse(Held(row, 300));
        EXPECT_EQ(a.source, TargetSource::Probe);
        const TargetCell& cell = a.Cell(kRow, kColumn);
        EXPECT_EQ(*cell.targetMv, 800);
        if (need > 100) {
            EXPECT_GT(cell.newValue, 100);
            EXPECT_LE(cell.newValue, need);
        } else {
            EXPECT_LT(cell.newValue, 100);
            EXPECT_GE(cell.newValue, need);
        }
        EXPECT_GT(*cell.errorPercent * (need - 100), 0) << "lean reads +, rich -";
    }
}

TEST(TargetAnalysis, stepwiseKeepsACellInBandAndStepsOnlyAfterADwell) {
    Row in_band;
    in_band.lambdaMv = 780;
    EXPECT_EQ(Analyse(Held(in_band, 100)).Cell(kRow, kColumn).verdict, TargetVerdict::Kept);
    // A richer target moves the band: 780 mV is lean against 850 +- 50.
    Row lean = in_band;
    EXPECT_GT(Analyse(Held(lean, 100), {}, Flat(950)).Cell(kRow, kColumn).newValue, 100);
    // 0.9 s in the cell is less than the set's dwell of 1 s: no step.
    Row far;
    far.lambdaMv = 300;
    const TargetCell short_hold =
        Analyse(Held(far, 10), NoDelay({.minSamples = 1})).Cell(kRow, kColumn);
    EXPECT_EQ(short_hold.verdict, TargetVerdict::Kept);
    EXPECT_EQ(short_hold.newValue, 100);
}

TEST(TargetAnalysis, aLogWithoutControllerReadingsIsAnalysedFromTheProbe) {
    const std::vector<Row> rows = Held(Row{}, 50);  // lambda_wb empty in every row
    EXPECT_EQ(Analyse(rows).source, TargetSource::Probe);
    EXPECT_EQ(Analyse(Held(Wideband(1.0), 50)).source, TargetSource::Wideband);
}

TEST(TargetAnalysis, cancelledAnalysisChangesNothing) {
    const RideLogTable log = ReadRideLogText(TargetLog(Held(Wideband(1.2), 20000)));
    const TargetAnalysis a = AnalyseTowardTarget(log, AnalysisImage(), Flat(1000), FuelMap::Tp14,
                                                 {}, [](double share) { return share < 0.5; });
    EXPECT_TRUE(a.summary.cancelled);
    EXPECT_TRUE(TargetChanges(a, AnalysisImage(), true).empty());
    EXPECT_EQ(a.Cell(kRow, kColumn).newValue, 100);
}

// A span chosen in the viewer is analysed alone: its rows and no other, its own sensor.
TEST(TargetAnalysis, aSpanIsAnalysedAlone) {
    std::vector<Row> rows;
    Hold(rows, Wideband(1.10), 0, 40);     // rows 0..39 lean
    Hold(rows, Wideband(0.90), 4000, 40);  // rows 40..79 rich
    const RideLogTable log = ReadRideLogText(TargetLog(rows));
    ASSERT_TRUE(log.Complete()) << log.problem;
    const ParameterImage image = AnalysisImage();
    const struct {
        const char* name;
        LogRowSpan span;
        int rowsRead;
        int expected;  // the cell's new value; 100 in the set
    } cases[] = {
        {"the lean half", {0, 40}, 40, 110},
        {"the rich half", {40, 80}, 40, 90},
        {"a span past the end", {40, 1000}, 40, 90},
        {"the whole log", {}, 80, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TargetAnalysis a =
            AnalyseTowardTarget(log, image, Flat(1000), FuelMap::Tp14, NoDelay(), {}, c.span);
        EXPECT_EQ(a.summary.rowsRead, c.rowsRead);
        EXPECT_EQ(a.Cell(kRow, kColumn).newValue, c.expected);
    }
    // An empty span reads nothing and changes nothing.
    const TargetAnalysis none =
        AnalyseTowardTarget(log, image, Flat(1000), FuelMap::Tp14, NoDelay(), {}, {30, 30});
    EXPECT_EQ(none.summary.rowsRead, 0);
    EXPECT_EQ(none.summary.cellsChanged, 0);
}

// Which sensor a span is read from is decided by the span: a span before the controller was
// connected is analysed from the probe.
TEST(TargetAnalysis, aSpanWithoutControllerReadingsUsesTheProbe) {
    std::vector<Row> rows;
    Hold(rows, Row{}, 0, 40);  // lambda_wb empty
    Hold(rows, Wideband(1.0), 4000, 40);
    const RideLogTable log = ReadRideLogText(TargetLog(rows));
    ASSERT_TRUE(log.Complete()) << log.problem;
    const ParameterImage image = AnalysisImage();
    EXPECT_EQ(
        AnalyseTowardTarget(log, image, Flat(1000), FuelMap::Tp14, NoDelay(), {}, {0, 40}).source,
        TargetSource::Probe);
    EXPECT_EQ(
        AnalyseTowardTarget(log, image, Flat(1000), FuelMap::Tp14, NoDelay(), {}, {40, 80}).source,
        TargetSource::Wideband);
}

}  // namespace
}  // namespace fenrola
