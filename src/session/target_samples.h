#pragma once
// The samples of the analysis toward the targets: where a row lies on a map between its cells,
// how much it counts for each, how long its fuel takes to reach the lambda sensor, and the sums
// per cell that the filtered, delayed rows of a log leave.

#include <array>
#include <optional>

#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/parameter_image.h"
#include "session/target_analysis.h"

namespace fenrola {

// A place on a map in cells: row 1.5 lies half-way between rows 1 and 2.
struct MapPlace {
    double row = 0;
    double column = 0;
};

// A throttle or pressure (percent) and a speed (rpm) on a map: between the rows by the rows'
// values, between the columns by the map's own speed axis; beyond the ends at the edge.
MapPlace PlaceOnMap(FuelMap map, const ParameterImage& image, double load_percent, double rpm);

// A cell and how much a sample counts for it.
struct CellWeight {
    int row = 0;
    int column = 0;
    double weight = 0;
};

// The up to four cells around a place, each by its nearness (bilinear: the weights add up to 1);
// cells of no weight are left out. Returns how many of `out` are filled.
int NeighbourWeights(const MapPlace& place, std::array<CellWeight, 4>& out);

// The time between fuel given at this speed and its exhaust reaching the sensor.
double TransportDelayMs(double rpm, const TargetAnalysisLimits& limits);

// What the usable samples left in one cell.
struct CellSums {
    double weight = 0;      // sum of weights
    double sum = 0;         // of weight x lambda (or millivolts)
    double squares = 0;     // of weight x lambda^2
    double weightedMs = 0;  // of weight x the time the row stood for
    int samples = 0;        // rows that gave it any weight
};

// The filtered samples of a log for one map: the sums per cell (row-major) and the counts of
// the summary. Stops, returning false, when `progress` says so.
bool GatherTargetSamples(const RideLogTable& log, const ParameterImage& image, FuelMap map,
                         TargetSource source, const TargetAnalysisLimits& limits,
                         const AnalysisProgress& progress, std::array<CellSums, kMapSize>& cells,
                         TargetSummary& summary);

}  // namespace fenrola
