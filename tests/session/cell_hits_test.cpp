// The cell-hit count over a map: which rows count, for which cell, for how long, and the mean
// mixture against the cell's target.
#include "session/cell_hits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "analysis_log_fixture.h"
#include "session/ride_log_reader.h"
#include "target_log_fixture.h"

namespace fenrola {
namespace {

using analysis_fixture::AnalysisImage;
using target_fixture::Flat;
using target_fixture::Row;
using target_fixture::TargetLog;

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// A row at `time_ms` on `map` at a throttle, pressure and speed.
Row At(int time_ms, int tp, int rpm, std::optional<double> wideband = 1.0,
       const char* map = "TP14") {
    Row r;
    r.timeMs = time_ms;
    r.tp = tp;
    r.iap = tp;
    r.rpm = rpm;
    r.lambdaWb = wideband;
    r.map = map;
    return r;
}

TEST(CellHits, countsEachRowOfTheMapForItsNearestCell) {
    // The fixture's TP map 14 runs 1000..10000 rpm; its rows are 0, 2, 5, 10, 20, 30, 40, 60 ...
    const struct {
        const char* name;
        std::vector<Row> rows;
        FuelMap map;
        std::size_t first, end;
        int row, column;  // the cell looked at
        double ms;
        int samples, readings;
        std::optional<double> mean;
        double totalMs;
        int totalSamples;
    } cases[] = {
        {"nearest cell of the place",
         {At(0, 45, 2600), At(100, 45, 2600)},
         FuelMap::Tp14,
         0,
         kAll,
         6,
         2,
         100,
         2,
         2,
         1.0,
         100,
         2},
        {"beyond the last row and speed: the edge cell",
         {At(0, 100, 20000), At(100, 100, 20000)},
         FuelMap::Tp14,
         0,
         kAll,
         9,
         9,
         100,
         2,
         2,
         1.0,
         100,
         2},
        {"rows of another map skipped",
         {At(0, 45, 3000, 1.0, "IAP"), At(100, 45, 3000), At(200, 45, 3000, 1.0, "none"),
          At(300, 45, 3000)},
         FuelMap::Tp14,
         0,
         kAll,
         6,
         2,
         100,
         2,
         2,
         1.0,
         100,
         2},
        {"a throttle map counts the other one's rows",
         {At(0, 45, 3000, 1.0, "TP23"), At(100, 45, 3000)},
         FuelMap::Tp14,
         0,
         kAll,
         6,
         2,
         100,
         2,
         2,
         1.0,
         100,
         2},
        {"the pressure map counts its own rows only",
         {At(0, 45, 3000, 1.0, "TP14"), At(100, 50, 1800, 1.0, "IAP"), At(200, 50, 1800, 1.0)},
         FuelMap::Iap,
         0,
         kAll,
         4,
         3,
         100,
         1,
         1,
         1.0,
         100,
         1},
        {"time to the next row, capped",
         {At(0, 45, 3000), At(250, 45, 3000), At(5000, 45, 3000), At(5100, 80, 9000)},
         FuelMap::Tp14,
         0,
         kAll,
         6,
         2,
         250 + 1000 + 100,
         3,
         3,
         1.0,
         1350,
         4},
        {"the log's last row stood for no known time",
         {At(0, 45, 3000), At(100, 45, 3000)},
         FuelMap::Tp14,
         0,
         kAll,
         6,
         2,
         100,
         2,
         2,
         1.0,
         100,
         2},
        {"rows without a reading counted, not averaged",
         {At(0, 45, 3000, 1.1), At(100, 45, 3000, std::nullopt), At(200, 45, 3000, 0.9),
          At(300, 45, 3000, std::nullopt)},
         FuelMap::Tp14,
         0,
         kAll,
         6,
         2,
         300,
         4,
         2,
         1.0,
         300,
         4},
        {"no reading in the cell: no mean",
         {At(0, 45, 3000, std::nullopt), At(100, 45, 3000, std::nullopt), At(200, 80, 9000, 1.0)},
         FuelMap::Tp14,
         0,
         kAll,
         6,
         2,
         200,
         2,
         0,
         std::nullopt,
         200,
         3},
        {"only the span's rows, the last one's time to the row after",
         {At(0, 45, 3000, 0.8), At(100, 45, 3000, 1.2), At(300, 45, 3000, 1.4),
          At(400, 45, 3000, 0.8)},
         FuelMap::Tp14,
         1,
         3,
         6,
         2,
         300,
         2,
         2,
         1.3,
         300,
         2},
        {"rows without speed or load skipped",
         {At(0, 45, 3000),
          [] {
              Row r = At(100, 45, 3000);
              r.rpm.reset();
              return r;
          }(),
          [] {
              Row r = At(200, 45, 3000);
              r.tp.reset();
              return r;
          }(),
          At(300, 45, 3000)},
         FuelMap::Tp14,
         0,
         kAll,
         6,
         2,
         100,
         2,
         2,
         1.0,
         100,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RideLogTable log = ReadRideLogText(TargetLog(c.rows));
        ASSERT_TRUE(log.Complete()) << log.problem;
        const CellHits hits =
            CountCellHits(log, c.first, c.end, AnalysisImage(), Flat(1000), c.map);
        const CellHit& cell = hits.Cell(c.row, c.column);
        EXPECT_DOUBLE_EQ(cell.ms, c.ms);
        EXPECT_EQ(cell.samples, c.samples);
        EXPECT_EQ(cell.readings, c.readings);
        ASSERT_EQ(cell.mean.has_value(), c.mean.has_value());
        if (c.mean) {
            EXPECT_NEAR(*cell.mean, *c.mean, 1e-9);
        }
        EXPECT_DOUBLE_EQ(hits.totalMs, c.totalMs);
        EXPECT_EQ(hits.totalSamples, c.totalSamples);
    }
}

TEST(CellHits, errorToTheCellsTargetLeanAbove) {
    const struct {
        const char* name;
        std::optional<double> wideband;  // none: the log has no controller's readings
        int probeMv;
        int target;
        TargetSource source;
        double mean, error;
    } cases[] = {
        {"lean", 1.1, 800, 1000, TargetSource::Wideband, 1.1, 10},
        {"rich", 0.9, 800, 1000, TargetSource::Wideband, 0.9, -10},
        {"on a richer target", 0.99, 800, 900, TargetSource::Wideband, 0.99, 10},
        // The fixture's band centre is 800 mV: a millivolt less is a thousandth leaner.
        {"probe at the band centre", std::nullopt, 800, 1000, TargetSource::Probe, 800, 0},
        {"probe lean", std::nullopt, 700, 1000, TargetSource::Probe, 700, 10},
        {"probe on a richer target", std::nullopt, 800, 800, TargetSource::Probe, 800, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Row> rows;
        for (int t : {0, 100}) {
            Row r = At(t, 45, 3000, c.wideband);
            r.lambdaMv = c.probeMv;
            rows.push_back(r);
        }
        TargetSet targets = Flat(1000);
        targets.Of(FuelMap::Tp14).Set(6, 2, c.target);
        const CellHits hits = CountCellHits(ReadRideLogText(TargetLog(rows)), 0, kAll,
                                            AnalysisImage(), targets, FuelMap::Tp14);
        EXPECT_EQ(hits.source, c.source);
        const CellHit& cell = hits.Cell(6, 2);
        EXPECT_EQ(cell.targetMilli, c.target);
        ASSERT_TRUE(cell.mean && cell.errorPercent);
        EXPECT_NEAR(*cell.mean, c.mean, 1e-9);
        EXPECT_NEAR(*cell.errorPercent, c.error, 1e-9);
    }
}

}  // namespace
}  // namespace fenrola
