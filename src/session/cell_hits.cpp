/*
 * Counts how a span of ride-log rows falls on one fuel map's cells. Each row the unit ran on the
 * map is placed by speed and load and snapped to the nearest cell. That row adds its sample, its
 * time to the next row and its mixture reading to the cell. A second pass turns each cell's summed
 * readings into a mean and compares it with the cell's target through ErrorPercent.
 */
#include "session/cell_hits.h"

#include <algorithm>
#include <cmath>

#include "session/ride_log_columns.h"
#include "session/target_samples.h"

namespace fenrola {
namespace {

// The nearest cell of a place on the map.
int Nearest(double place, int count) {
    // Rounds halves away from zero and keeps the index on the map: with count 16, place 2.5 gives
    // 3, -0.4 gives 0 and 17.8 gives 15.
    return std::clamp(static_cast<int>(std::lround(place)), 0, count - 1);
}

// Error of a mean mixture to its target in percent, + lean.
double ErrorPercent(double mean, TargetSource source, int target_milli,
                    const ParameterImage& image) {
    // A probe reads a millivolt more per thousandth richer, around the tuning's band centre.
    const double lambda_milli = source == TargetSource::Wideband
                                    ? mean * 1000
                                    : image[kTuningLambda] * 10 + kLambdaMilliStoich - mean;
    // With a wideband mean of 1.05 this is 1050 milli; against a target of 1000 the error is (1050
    // / 1000 - 1) * 100 = +5, lean.
    return (lambda_milli / target_milli - 1) * 100;
}

}  // namespace

CellHits CountCellHits(const RideLogTable& log, std::size_t first, std::size_t end,
                       const ParameterImage& image, const TargetSet& targets, FuelMap map) {
    CellHits hits;
    hits.map = map;
    // Clamping end keeps a span that reaches past the log's last row from reading beyond it.
    end = std::min(end, log.RowCount());
    const int time = log.Column(LogColumnId::TimeMs);
    const int rpm = log.Column(LogColumnId::Rpm);
    const int load =
        log.Column(MapDef(map).load == MapLoad::Throttle ? LogColumnId::Tp : LogColumnId::Iap);
    const int map_name = log.Column(LogColumnId::Map);
    const int wideband = log.Column(LogColumnId::LambdaWb);
    const bool has_wideband = wideband >= 0 && first < end && log.Range(wideband, first, end);
    hits.source = has_wideband ? TargetSource::Wideband : TargetSource::Probe;
    const int reading = has_wideband ? wideband : log.Column(LogColumnId::Lambda);

    std::array<double, kMapSize> sums{};
    for (std::size_t i = first; i < end && map_name >= 0; ++i) {
        if (!RunsOnMap(map, log.Text(i, map_name))) continue;
        const double speed = log.Number(i, rpm);
        const double at_load = log.Number(i, load);
        if (std::isnan(speed) || std::isnan(at_load)) continue;
        const MapPlace place = PlaceOnMap(map, image, at_load, speed);
        const auto cell = static_cast<std::size_t>(Nearest(place.row, kMapRows) * kMapColumns +
                                                   Nearest(place.column, kMapColumns));
        CellHit& c = hits.cells[cell];
        ++c.samples;
        ++hits.totalSamples;
        const double span = log.Number(i + 1, time) - log.Number(i, time);  // NaN at the end
        // This check drops the NaN of the last row and any repeated or backwards time stamp, while
        // the row still counts as a sample.
        if (span > 0) {
            c.ms += std::min(span, kLongestRowMs);
            hits.totalMs += std::min(span, kLongestRowMs);
        }
        const double value = log.Number(i, reading);
        if (!std::isnan(value)) {
            sums[cell] += value;
            ++c.readings;
        }
    }
    for (std::size_t k = 0; k < hits.cells.size(); ++k) {
        CellHit& c = hits.cells[k];
        c.targetMilli = targets.Of(map).milli[k];
        // Every cell gets its target even without readings; the error is computed only with a mean
        // and a positive target, so ErrorPercent never divides by zero.
        if (c.readings == 0) continue;
        c.mean = sums[k] / c.readings;
        if (c.targetMilli > 0)
            c.errorPercent = ErrorPercent(*c.mean, hits.source, c.targetMilli, image);
    }
    return hits;
}

}  // namespace fenrola
