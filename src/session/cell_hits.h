#pragma once
// Where a ride spent its time on one fuel map: per cell the time, the rows and the mean mixture
// of the rows the unit ran on the map, each counted for the cell nearest its place, and how far
// that mixture lies from the cell's target. No filtering: what the engine did, not what the
// analysis may learn from.

#include <array>
#include <cstddef>
#include <optional>

#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/parameter_image.h"
#include "model/target_tables.h"
#include "session/ride_log_table.h"
#include "session/target_analysis.h"

namespace fenrola {

// What the rows left in one cell.
struct CellHit {
    double ms = 0;                       // time the rows stood for
    int samples = 0;                     // rows counted for the cell
    int readings = 0;                    // of those, rows with a mixture reading
    std::optional<double> mean;          // lambda, or the probe's millivolts
    std::optional<double> errorPercent;  // the mixture against the target, + lean, - rich
    int targetMilli = 0;
};

// The hits of one map over a span of rows.
struct CellHits {
    FuelMap map = FuelMap::Tp14;
    TargetSource source = TargetSource::Probe;  // wideband when the log has its readings
    std::array<CellHit, kMapSize> cells{};      // row-major
    double totalMs = 0;
    int totalSamples = 0;

    const CellHit& Cell(int row, int column) const {
        return cells[static_cast<std::size_t>(row * kMapColumns + column)];
    }
};

// Counts rows [first, end) of a log for `map`: a row counts while the unit ran on the map and
// its speed and load are known; its time is the time to the next row of the log, capped at
// kLongestRowMs. The mixture is the wideband lambda when the log has any within the span, else
// the probe's millivolts (its error read through the tuning's band as the analysis does).
CellHits CountCellHits(const RideLogTable& log, std::size_t first, std::size_t end,
                       const ParameterImage& image, const TargetSet& targets, FuelMap map);

}  // namespace fenrola
