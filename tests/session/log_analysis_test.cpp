// The analysis of a ride log for one fuel map: a small log typed by hand (a lean, an in-band and a
// rich cell of the throttle maps, then the engine standing) gives the samples, mean lambda and the
// one step each out-of-band cell earns by the tuning's dwell and pace, for throttle map 14 and for
// map 23 on its own speed axis; the pressure map counts only its own rows; coupled throttle maps
// move together and applying writes exactly the moved cells; rows without a frame still give
// samples and lambda but no corrections; an empty log and a damaged one give what was read and
// say why. A ride on the simulated engine recorded with tuning off is analysed and compared with
// a live tuning run on the same engine.
#include "session/log_analysis.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis_log_fixture.h"
#include "link/memory_port_opener.h"
#include "link/serial_link.h"
#include "model/image_layout.h"
#include "model/operating_point.h"
#include "monitor/live_reading.h"
#include "monitor/monitor_frame.h"
#include "session/ride_log.h"
#include "session/ride_log_writer.h"
#include "session/session.h"
#include "sim/simulated_port.h"

namespace fenrola {
namespace {

using namespace analysis_fixture;

struct ExpectedCell {
    int row, samples;
    std::optional<int> mean;
    int newValue;
};

// The throttle rows of ThreeCellRide: 20 % is row 4, 40 % row 6, 60 % row 7.
constexpr ExpectedCell kThreeCells[] = {
    {4, 6, 620, 101},  // (3 * 599 + 3 * 640) / 6 = 619.5, rounded up
    {6, 4, 800, 100},
    {7, 6, 905, 99},
};

// A cell of the hand-typed set (100) in which every row was usable.
CellAnalysis Visited(int samples, std::optional<int> mean, int new_value) {
    return {.samples = samples,
            .usable = samples,
            .meanLambdaMv = mean,
            .oldValue = 100,
            .suggested = new_value,
            .newValue = new_value,
            .verdict = new_value == 100 ? CellVerdict::Kept : CellVerdict::Changed};
}

void ExpectOnlyCells(const LogAnalysis& a, int column, const ExpectedCell (&cells)[3]) {
    for (int r = 0; r < kMapRows; ++r) {
        for (int c = 0; c < kMapColumns; ++c) {
            SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c));
            CellAnalysis expected;
            expected.oldValue = expected.suggested = expected.newValue = 100;
            for (const ExpectedCell& e : cells)
                if (e.row == r && c == column) expected = Visited(e.samples, e.mean, e.newValue);
            EXPECT_EQ(a.Cell(r, c), expected);
        }
    }
}

TEST(LogAnalysis, throttleMapsGetSamplesMeanLambdaAndOneStepPerDwellOnTheirOwnAxis) {
    const ParameterImage image = AnalysisImage();
    const RideLogTable log = ReadRideLogText(LogText(ThreeCellRide(), image));
    ASSERT_TRUE(log.Complete()) << log.problem;
    // The log names throttle map 14; map 23 places the same rows on its own axis by rpm.
    const struct {
        FuelMap map;
        int column;
    } cases[] = {{FuelMap::Tp14, 2}, {FuelMap::Tp23, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE("map " + std::to_string(static_cast<int>(c.map)));
        const LogAnalysis a = AnalyseRideLog(log, image, c.map, kEveryRow);
        ExpectOnlyCells(a, c.column, kThreeCells);
        EXPECT_EQ(a.summary.rowsRead, 17);
        EXPECT_EQ(a.summary.rowsUsed, 16);
        EXPECT_EQ(a.summary.rowsOutside, 1);
        EXPECT_EQ(a.summary.rowsWithoutFrame, 0);
        EXPECT_EQ(a.summary.rowsBadFrame, 0);
        EXPECT_EQ(a.summary.cellsChanged, 2);
        EXPECT_FALSE(a.summary.badLine.has_value());
        const std::vector<CellChange> changes = {{c.map, 4, c.column, 100, 101},
                                                 {c.map, 7, c.column, 100, 99}};
        EXPECT_EQ(a.changes, changes);
        ASSERT_EQ(a.corrections.size(), 2u);
        // Row i comes on tick 1 + 6 i: tick 25 holds row 4's frame, tick 85 row 14's.
        EXPECT_EQ(a.corrections[0].lambdaMv, 599);
        EXPECT_EQ(a.corrections[1].lambdaMv, 900);
    }
}

TEST(LogAnalysis, pressureMapCountsOnlyItsOwnRows) {
    const ParameterImage image = AnalysisImage();
    std::vector<MonitorValues> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(Running(20, kLean599));
    // Without throttle load: 50 % pressure is row 4, held lean long enough for one step.
    for (int i = 0; i < 6; ++i) rows.push_back(Running(20, kLean599, false, 50));
    const RideLogTable log = ReadRideLogText(LogText(rows, image));
    const LogAnalysis a = AnalyseRideLog(log, image, FuelMap::Iap, kEveryRow);
    EXPECT_EQ(a.Cell(4, 7), Visited(6, 599, 101));
    EXPECT_EQ(a.summary.rowsUsed, 6);
    EXPECT_EQ(a.summary.rowsOutside, 3);
    EXPECT_EQ(a.changes, (std::vector<CellChange>{{FuelMap::Iap, 4, 7, 100, 101}}));
    // The throttle maps see only the three throttle rows, too short a stay to move anything.
    const LogAnalysis tp = AnalyseRideLog(log, image, FuelMap::Tp14, kEveryRow);
    EXPECT_EQ(tp.Cell(4, 2), Visited(3, 599, 100));
    EXPECT_TRUE(tp.changes.empty());
}

TEST(LogAnalysis, coupledThrottleMapsMoveTogetherAndApplyWritesExactlyTheMovedCells) {
    ParameterImage image = AnalysisImage();
    for (int i = 0; i < kAxisLength; ++i) image[kRpmJetTpi + i] = image[kRpmJetTp + i];
    image[kTpsMode] = static_cast<std::uint8_t>(TpsMode::Coupled);
    image[MapCell(kJetTpi, 4, 2)] = 120;  // the coupled map keeps its own value, moved by a step
    const RideLogTable log = ReadRideLogText(LogText(ThreeCellRide(), image));
    const LogAnalysis a = AnalyseRideLog(log, image, FuelMap::Tp14, kEveryRow);

    const std::vector<CellChange> changes = {{FuelMap::Tp14, 4, 2, 100, 101},
                                             {FuelMap::Tp14, 7, 2, 100, 99},
                                             {FuelMap::Tp23, 4, 2, 120, 121},
                                             {FuelMap::Tp23, 7, 2, 100, 99}};
    EXPECT_EQ(a.changes, changes);
    EXPECT_EQ(a.summary.cellsChanged, 2);  // of the analysed map

    ParameterImage expected = image;
    expected[MapCell(kJetTp, 4, 2)] = 101;
    expected[MapCell(kJetTp, 7, 2)] = 99;
    expected[MapCell(kJetTpi, 4, 2)] = 121;
    expected[MapCell(kJetTpi, 7, 2)] = 99;
    EXPECT_EQ(ApplyAnalysis(image, a), expected);
}

TEST(LogAnalysis, applyLeavesEverythingButTheChangedCellsAsTheyAre) {
    ParameterImage image = AnalysisImage();
    const LogAnalysis a = AnalyseRideLog(ReadRideLogText(LogText(ThreeCellRide(), image)), image,
                                         FuelMap::Tp23, kEveryRow);
    // Applied onto a set edited since: only the two cells take the analysis' values.
    image[kTuningTime] = 20;
    image[MapCell(kJetTpi, 0, 0)] = 7;
    ParameterImage expected = image;
    expected[MapCell(kJetTpi, 4, 5)] = 101;
    expected[MapCell(kJetTpi, 7, 5)] = 99;
    EXPECT_EQ(ApplyAnalysis(image, a), expected);
}

TEST(LogAnalysis, rowsWithoutAFrameGiveSamplesAndLambdaButNoCorrection) {
    const ParameterImage image = AnalysisImage();
    const RideLogTable log = ReadRideLogText(LogText(ThreeCellRide(), image, false));
    ASSERT_TRUE(log.Complete()) << log.problem;
    const LogAnalysis a = AnalyseRideLog(log, image, FuelMap::Tp14, kEveryRow);
    const ExpectedCell unchanged[] = {{4, 6, 620, 100}, {6, 4, 800, 100}, {7, 6, 905, 100}};
    ExpectOnlyCells(a, 2, unchanged);
    EXPECT_EQ(a.summary.rowsWithoutFrame, 17);
    EXPECT_EQ(a.summary.rowsUsed, 16);
    EXPECT_EQ(a.summary.cellsChanged, 0);
    EXPECT_TRUE(a.changes.empty());
    EXPECT_EQ(ApplyAnalysis(image, a), image);
}

TEST(LogAnalysis, aFrameThatIsNotAMonitorAnswerIsCountedButNotReplayed) {
    const ParameterImage image = AnalysisImage();
    std::string text = LogText(ThreeCellRide(), image);
    // Row 5's frame (line 6) gets a wrong check byte: the session would drop it too.
    std::size_t line_start = 0;
    for (int line = 1; line < 6; ++line) line_start = text.find('\n', line_start) + 1;
    // The frame's last digit, before the controller's two empty fields.
    const std::size_t digit = text.find('\n', line_start) - 3;
    text[digit] = text[digit] == '0' ? '1' : '0';
    const LogAnalysis a = AnalyseRideLog(ReadRideLogText(text), image, FuelMap::Tp14, kEveryRow);
    EXPECT_EQ(a.summary.rowsBadFrame, 1);
    EXPECT_EQ(a.Cell(4, 2).samples, 6);
    // The check on tick 25 finds row 4's frame all the same; the lean step stands.
    EXPECT_EQ(a.Cell(4, 2).newValue, 101);
}

TEST(LogAnalysis, emptyAndUnreadableLogsGiveNoCellsAndSayWhy) {
    const ParameterImage image = AnalysisImage();
    const struct {
        std::string text;
        std::optional<std::size_t> bad_line;
    } cases[] = {
        {"", 1}, {"not a log\n", 1}, {RideLogHeader(), std::nullopt},  // the columns and no row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const LogAnalysis a =
            AnalyseRideLog(ReadRideLogText(c.text), image, FuelMap::Tp14, kEveryRow);
        EXPECT_EQ(a.summary.rowsRead, 0);
        EXPECT_EQ(a.summary.badLine, c.bad_line);
        EXPECT_EQ(a.summary.problem.empty(), !c.bad_line.has_value());
        EXPECT_TRUE(a.changes.empty());
        for (const CellAnalysis& cell : a.cells) {
            EXPECT_EQ(cell.samples, 0);
            EXPECT_FALSE(cell.meanLambdaMv.has_value());
        }
    }
}

TEST(LogAnalysis, damagedLogIsAnalysedUpToTheDamage) {
    const ParameterImage image = AnalysisImage();
    std::string text = LogText(ThreeCellRide(), image);
    // Row 13 (line 14) cut short: rows 1..12 are read, the rich cell holds only two of them.
    std::size_t line_start = 0;
    for (int line = 1; line < 14; ++line) line_start = text.find('\n', line_start) + 1;
    text.resize(line_start + 20);
    const LogAnalysis a = AnalyseRideLog(ReadRideLogText(text), image, FuelMap::Tp14, kEveryRow);
    EXPECT_EQ(a.summary.badLine, std::optional<std::size_t>(14));
    EXPECT_FALSE(a.summary.problem.empty());
    EXPECT_EQ(a.summary.rowsRead, 12);
    const ExpectedCell read[] = {{4, 6, 620, 101}, {6, 4, 800, 100}, {7, 2, 905, 100}};
    ExpectOnlyCells(a, 2, read);
}

// A log of one usable row in row 4 of throttle map 14 with one field replaced. The fields of the
// row: time_ms first, lambda_mV sixth, map_row and map_col 21st and 22nd.
std::string OneRowLogWith(const ParameterImage& image, int field, const std::string& value) {
    std::string text = LogText({Running(20, kLean599)}, image).substr(RideLogHeader().size());
    std::size_t start = 0;
    for (int i = 0; i < field; ++i) start = text.find(',', start) + 1;
    text.replace(start, text.find(',', start) - start, value);
    return RideLogHeader() + text;
}

TEST(LogAnalysis, numbersNoWriterMakesLeaveTheRowOutsideTheMap) {
    const ParameterImage image = AnalysisImage();
    const auto with = [&](int field, const std::string& value) {
        return OneRowLogWith(image, field, value);
    };
    const struct {
        int field;
        std::string value;
        int used;
    } cases[] = {
        {20, "1e300", 0}, {20, "-3", 0}, {20, "11", 0}, {21, "0", 0}, {21, "1e300", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " = " + c.value);
        const RideLogTable log = ReadRideLogText(with(c.field, c.value));
        ASSERT_EQ(log.RowCount(), 1u) << log.problem;
        const LogAnalysis a = AnalyseRideLog(log, image, FuelMap::Tp14, kEveryRow);
        EXPECT_EQ(a.summary.rowsUsed, c.used);
        EXPECT_EQ(a.summary.rowsOutside, 1 - c.used);
        EXPECT_TRUE(a.changes.empty());
    }
    // A time no ride reaches is damage the reader refuses: the analysis names the line.
    for (const char* time : {"1e300", "-1e300"}) {
        SCOPED_TRACE(time);
        const LogAnalysis a = AnalyseRideLog(ReadRideLogText(with(0, time)), image, FuelMap::Tp14);
        EXPECT_EQ(a.summary.rowsRead, 0);
        EXPECT_EQ(a.summary.badLine, std::optional<std::size_t>(2));
        EXPECT_TRUE(a.summary.problem.Text().contains(QStringLiteral("out of the range")));
    }
}

// The mean lambda is taken only of readings a unit can report (its converter's 16 bits in
// millivolts); a larger one, which a damaged log may hold, would not fit the mean's integer.
TEST(LogAnalysis, lambdaNoUnitReportsLeavesTheRowUsedButGivesNoMean) {
    const ParameterImage image = AnalysisImage();
    const struct {
        std::string lambda;
        std::optional<int> mean;
    } cases[] = {
        {"0", 0},
        {std::to_string(Millivolts(0xFFFF)), Millivolts(0xFFFF)},
        {std::to_string(Millivolts(0xFFFF) + 1), std::nullopt},
        {"3000000000", std::nullopt},
        {"1e12", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lambda);
        const RideLogTable log = ReadRideLogText(OneRowLogWith(image, 5, c.lambda));
        ASSERT_EQ(log.RowCount(), 1u) << log.problem;
        const LogAnalysis a = AnalyseRideLog(log, image, FuelMap::Tp14, kEveryRow);
        EXPECT_EQ(a.summary.rowsUsed, 1);
        EXPECT_EQ(a.Cell(4, 2).usable, 1);
        EXPECT_EQ(a.Cell(4, 2).meanLambdaMv, c.mean);
    }
}

// The limits on the mixed ride: each cell's verdict and counts, and that with every row usable
// the same log moves each of them (so the limits, not the tuning's rules, kept them still).
TEST(LogAnalysisLimits, eachCellIsTakenLimitedOrLeftAloneWithItsReason) {
    const ParameterImage image = MixedRideImage();
    const RideLogTable log = ReadRideLogText(LogText(MixedRide(), image));
    ASSERT_TRUE(log.Complete()) << log.problem;
    const LogAnalysis a = AnalyseRideLog(log, image, FuelMap::Tp14);
    const LogAnalysis every = AnalyseRideLog(log, image, FuelMap::Tp14, kEveryRow);
    EXPECT_EQ(a.limits, AnalysisLimits{});

    const struct {
        int row;
        CellVerdict verdict;
        int samples, usable, cold, unsteady;
        int applied;  // what Apply writes
    } cases[] = {
        {4, CellVerdict::Cold, 120, 0, 120, 0, 100},
        // The first row comes from 20 %: too fast as well.
        {6, CellVerdict::Unsteady, 40, 0, 0, 40, 100},
        // Its first row comes from 42 %; five usable rows earn a step that is not taken.
        {7, CellVerdict::FewSamples, 6, 5, 0, 1, 100},
        {8, CellVerdict::Limited, 60, 59, 0, 1, kLimitedLeanCell + 8},  // 10 % of 82 is 8.2
        {9, CellVerdict::Limited, 60, 59, 0, 1, kLimitedRichCell - 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        const CellAnalysis& cell = a.Cell(c.row, 2);
        EXPECT_EQ(cell.verdict, c.verdict);
        EXPECT_EQ(cell.samples, c.samples);
        EXPECT_EQ(cell.usable, c.usable);
        EXPECT_EQ(cell.cold, c.cold);
        EXPECT_EQ(cell.unsteady, c.unsteady);
        EXPECT_EQ(cell.newValue, c.applied);
        EXPECT_EQ(cell.meanLambdaMv.has_value(), c.usable > 0);
        // Every row usable and no limit: each cell moves further than the limits let it.
        const CellAnalysis& free = every.Cell(c.row, 2);
        EXPECT_EQ(free.verdict, CellVerdict::Changed);
        EXPECT_EQ(free.newValue, free.suggested);
        EXPECT_GT(std::abs(free.newValue - free.oldValue), std::abs(c.applied - cell.oldValue));
        if (c.verdict == CellVerdict::Limited) {
            EXPECT_EQ(cell.suggested, free.suggested);
        }
        if (c.verdict == CellVerdict::Cold || c.verdict == CellVerdict::Unsteady) {
            EXPECT_EQ(cell.suggested, cell.oldValue);  // such rows start no dwell
        }
    }
    EXPECT_EQ(a.Cell(7, 2).suggested, 101);
    EXPECT_EQ(a.summary.rowsCold, 120);
    EXPECT_EQ(a.summary.rowsUnsteady, 43);
    EXPECT_EQ(a.summary.cellsChanged, 2);
    EXPECT_EQ(a.summary.cellsLimited, 2);
    EXPECT_EQ(a.summary.cellsLeftAlone, 3);
    const std::vector<CellChange> changes = {
        {FuelMap::Tp14, 8, 2, kLimitedLeanCell, kLimitedLeanCell + 8},
        {FuelMap::Tp14, 9, 2, kLimitedRichCell, kLimitedRichCell - 12}};
    EXPECT_EQ(a.changes, changes);
    ParameterImage expected = image;
    expected[MapCell(kJetTp, 8, 2)] = kLimitedLeanCell + 8;
    expected[MapCell(kJetTp, 9, 2)] = kLimitedRichCell - 12;
    EXPECT_EQ(ApplyAnalysis(image, a), expected);
    // 12 of 120 is a larger share than 8 of 82.
    EXPECT_EQ(LargestChange(a), changes[1]);
    EXPECT_FALSE(LargestChange(AnalyseRideLog(log, image, FuelMap::Iap)).has_value());
}

TEST(LogAnalysisLimits, settingsMoveTheThresholds) {
    const ParameterImage image = MixedRideImage();
    const RideLogTable log = ReadRideLogText(LogText(MixedRide(), image));
    const struct {
        const char* what;
        AnalysisLimits limits;
        int row;
        CellVerdict verdict;
    } cases[] = {
        {"40 °C is warm at a minimum of 40 °C", {.minCoolantC = 40}, 4, CellVerdict::Limited},
        {"but not at 41 °C", {.minCoolantC = 41}, 4, CellVerdict::Cold},
        {"a swing of 4 % in 330 ms is steady at 13 %/s",
         {.maxThrottleRate = 13},
         6,
         CellVerdict::Limited},
        {"but not at 12 %/s", {.maxThrottleRate = 12}, 6, CellVerdict::Unsteady},
        {"five usable rows are enough for five", {.minSamples = 5}, 7, CellVerdict::Changed},
        {"a step of 12 of 120 is within 10 %", {.maxChangePercent = 20}, 9, CellVerdict::Changed},
        {"but not within 9 %", {.maxChangePercent = 9}, 9, CellVerdict::Limited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LogAnalysis a = AnalyseRideLog(log, image, FuelMap::Tp14, c.limits);
        EXPECT_EQ(a.Cell(c.row, 2).verdict, c.verdict);
    }
    // The sensor-failed half stays cold whatever the minimum.
    const LogAnalysis lowest = AnalyseRideLog(log, image, FuelMap::Tp14, kAnalysisLimitsLowest);
    EXPECT_EQ(lowest.Cell(4, 2).cold, 60);
}

TEST(LogAnalysisLimits, allowedChangeIsTheShareOfTheCellAndAtLeastOneStep) {
    const struct {
        int old_value, percent, allowed;
    } cases[] = {{82, 10, 8}, {100, 10, 10},   {120, 10, 12}, {9, 10, 1},
                 {0, 10, 1},  {250, 100, 250}, {250, 1, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(AllowedChange(c.old_value, c.percent), c.allowed)
            << c.old_value << " " << c.percent;
    }
    // Stored settings out of the offered ranges are brought into them.
    EXPECT_EQ(Bounded({-5, 0, -300, 100000}), (AnalysisLimits{1, 1, -40, 1000}));
    EXPECT_EQ(Bounded({500, 5000, 300, 0}), (AnalysisLimits{100, 1000, 130, 1}));
    EXPECT_EQ(Bounded(AnalysisLimits{}), AnalysisLimits{});
}

TEST(LogAnalysisProgress, sharesGrowToOneAndLeaveTheResultAsItIs) {
    const ParameterImage image = MixedRideImage();
    const RideLogTable log = ReadRideLogText(LogText(LongRide(), image));
    ASSERT_TRUE(log.Complete()) << log.problem;
    const LogAnalysis quiet = AnalyseRideLog(log, image, FuelMap::Tp14);
    std::vector<double> shares;
    const LogAnalysis told = AnalyseRideLog(log, image, FuelMap::Tp14, {}, [&](double share) {
        shares.push_back(share);
        return true;
    });
    ASSERT_GE(shares.size(), 3u);
    EXPECT_GT(shares.front(), 0.0);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.back(), 1.0);
    EXPECT_FALSE(told.summary.cancelled);
    EXPECT_FALSE(quiet.changes.empty());
    EXPECT_EQ(told.cells, quiet.cells);
    EXPECT_EQ(told.changes, quiet.changes);
    EXPECT_EQ(told.corrections, quiet.corrections);
    EXPECT_EQ(told.summary.rowsUsed, quiet.summary.rowsUsed);

    shares.clear();  // an empty log is done at once
    AnalyseRideLog(ReadRideLogText(""), image, FuelMap::Tp14, {}, [&](double share) {
        shares.push_back(share);
        return true;
    });
    EXPECT_EQ(shares, std::vector<double>{1.0});
}

TEST(LogAnalysisProgress, cancelledAnalysisSaysSoAndChangesNothing) {
    const ParameterImage image = MixedRideImage();
    const RideLogTable log = ReadRideLogText(LogText(LongRide(), image));
    std::size_t reports = 0;
    AnalyseRideLog(log, image, FuelMap::Tp14, {}, [&](double) { return ++reports > 0; });
    const struct {
        const char* name;
        std::size_t refused;  // the report answered false, from 1
    } cases[] = {{"at the first report", 1}, {"half-way", reports / 2}, {"at the end", reports}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t asked = 0;
        const LogAnalysis a = AnalyseRideLog(log, image, FuelMap::Tp14, {},
                                             [&](double) { return ++asked < c.refused; });
        EXPECT_EQ(asked, c.refused);  // nothing asked after the refusal
        EXPECT_TRUE(a.summary.cancelled);
        EXPECT_TRUE(a.changes.empty());
        EXPECT_TRUE(a.corrections.empty());
        EXPECT_EQ(a.summary.cellsChanged, 0);
        EXPECT_EQ(ApplyAnalysis(image, a), image);
        for (int r = 0; r < kMapRows; ++r) {
            for (int col = 0; col < kMapColumns; ++col) {
                CellAnalysis expected;
                expected.oldValue = expected.suggested = expected.newValue =
                    image[MapCell(kJetTp, r, col)];
                EXPECT_EQ(a.Cell(r, col), expected) << r << "," << col;
            }
        }
    }
}

// Coupled throttle maps: a cell of map 23 follows its map-14 cell's verdict, limited by its own
// value.
TEST(LogAnalysisLimits, coupledCellFollowsTheVerdictOfTheCellItMovesWith) {
    ParameterImage image = MixedRideImage();
    for (int i = 0; i < kAxisLength; ++i) image[kRpmJetTpi + i] = image[kRpmJetTp + i];
    image[kTpsMode] = static_cast<std::uint8_t>(TpsMode::Coupled);
    image[MapCell(kJetTpi, 8, 2)] = 200;
    const LogAnalysis a =
        AnalyseRideLog(ReadRideLogText(LogText(MixedRide(), image)), image, FuelMap::Tp14);
    const std::vector<CellChange> changes = {
        {FuelMap::Tp14, 8, 2, kLimitedLeanCell, kLimitedLeanCell + 8},
        {FuelMap::Tp14, 9, 2, kLimitedRichCell, kLimitedRichCell - 12},
        // As many steps as its map-14 cell took in the replay, 17, within its own 10 %. The
        // few-samples cell of row 7 moved map 23 too in the replay; neither is taken.
        {FuelMap::Tp23, 8, 2, 200, 217},
        {FuelMap::Tp23, 9, 2, 100, 90}};
    EXPECT_EQ(a.changes, changes);
    EXPECT_TRUE(std::any_of(
        a.corrections.begin(), a.corrections.end(),
        [](const TuningCorrection& c) { return c.map == FuelMap::Tp23 && c.row == 7; }));
}

// A ride on the simulated engine, ticked as the window ticks, recorded into a log: one cell of
// throttle map 14 at 20 % throttle the engine needs richer, then one it needs leaner, each held
// for 20 s.
class SimRideRun {
  public:
    static constexpr int kLeanColumn = 3, kRichColumn = 6;

    explicit SimRideRun(bool tuning) {
        ports.SetEnvironment([](const char*) -> const char* { return nullptr; });
        opener.make = [this](const std::string&) -> std::unique_ptr<Port> {
            return std::make_unique<sim::SimulatedPort>(unit, [this] { return now; });
        };
        EXPECT_TRUE(link.Open(1));
        writer.Start();
        writer.Drain();
        EXPECT_TRUE(writer.IsRecording()) << writer.Failure().toStdString();
        inputs = {.tuning_on = tuning, .page_in_front = FuelMap::Tp14};
        // The band around the probe's reading at the need, in the unit and the tool alike.
        for (ParameterImage* set : {&unit.memory(), &image, &start}) {
            (*set)[kTuningLambda] = 80;
            (*set)[kTuningAccuracy] = 5;
        }
        const int row = ThrottleRow(20);
        for (const auto& [column, offset] : {std::pair{kLeanColumn, 12}, {kRichColumn, -12}})
            unit.engine().SetNeedCell({sim::FuelMap::kTp14, row, column},
                                      image[MapCell(kJetTp, row, column)] + offset);
        const auto at = [&](int column) {
            return sim::EnginePoint{image[kRpmJetTp + column] * 100, 20, 50};
        };
        unit.engine().SetRide(sim::Ride{.steps = {{.point = at(kLeanColumn), .durationMs = 20000},
                                                  {.point = at(kRichColumn), .durationMs = 20000}},
                                        .repeat = false});
        for (int tick = 0; tick < 40000 / 55; ++tick) Tick();
        writer.Stop();
        writer.Drain();
    }

    void Tick() {
        now += 55;
        const std::optional<Frame> frame = link.Poll();
        const ReceiveEffects r = session.Receive(frame);
        if (r.monitor) writer.Record(*r.monitor, image, inputs, *frame);
        if (r.transfer.send) link.Send(*r.transfer.send);
        const StepEffects s = session.Step(inputs);
        writer.RecordCorrections(s);
        if (s.step.send) link.Send(*s.step.send);
    }

    sim::SimUnit unit{7};
    std::int64_t now = 0;
    PortMap ports;
    MemoryPortOpener opener;
    SerialLink link{opener, ports};
    ParameterImage image = unit.memory();
    ParameterImage start = image;
    Session session{image};
    TickInputs inputs;
    QTemporaryDir temp;
    RideLogWriter writer{{.directory = temp.path(),
                          .clock = {.wall = [] { return QDateTime::currentDateTime(); },
                                    .steady = [this] { return now; }},
                          .opener = {}}};
};

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// The recorded lambda never answers a correction, so the replay keeps stepping for as long as
// the engine stays out of band, where the live run stops once its cell comes into band: the
// cells and their directions agree, the size of the move need not.
TEST(LogAnalysisSim, recordedRideSuggestsTheCellsAndDirectionsALiveTuningRunMoves) {
    const SimRideRun recorded(false);
    ASSERT_EQ(recorded.image, recorded.start);  // tuning off: nothing moved
    const RideLogTable log = ReadRideLog(recorded.writer.FilePath().toStdString());
    ASSERT_TRUE(log.Complete()) << log.problem;
    const LogAnalysis a = AnalyseRideLog(log, recorded.start, FuelMap::Tp14, kEveryRow);

    const SimRideRun live(true);
    ASSERT_EQ(live.start, recorded.start);
    const int row = ThrottleRow(20);
    for (int r = 0; r < kMapRows; ++r) {
        for (int c = 0; c < kMapColumns; ++c) {
            SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c));
            const int index = MapCell(kJetTp, r, c);
            const int live_move = live.image[index] - live.start[index];
            const CellAnalysis& cell = a.Cell(r, c);
            EXPECT_EQ(cell.oldValue, live.start[index]);
            EXPECT_EQ(Sign(cell.newValue - cell.oldValue), Sign(live_move));
            if (r == row && (c == SimRideRun::kLeanColumn || c == SimRideRun::kRichColumn)) {
                EXPECT_GT(cell.samples, 0);
                EXPECT_NE(live_move, 0);
                EXPECT_GE(std::abs(cell.newValue - cell.oldValue), std::abs(live_move));
            }
        }
    }
    EXPECT_GT(a.Cell(row, SimRideRun::kLeanColumn).newValue,
              a.Cell(row, SimRideRun::kLeanColumn).oldValue);
    EXPECT_LT(a.Cell(row, SimRideRun::kRichColumn).newValue,
              a.Cell(row, SimRideRun::kRichColumn).oldValue);
}

}  // namespace
}  // namespace fenrola
