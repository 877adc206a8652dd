#pragma once
// The samples of the analysis toward the targets: where a row lies on a map between its cells,
// how much it counts for each, how long its fuel takes to reach the lambda sensor, and the sums
// per cell that the filtered, delayed rows of a log leave.

#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/parameter_image.h"
#include "session/target_analysis.h"

namespace fenrola {

// A row stands for the time to its neighbour, up to this long (a pause is no ride).
inline constexpr double kLongestRowMs = 1000;

// Whether the unit ran on `map` by the log's map column: a throttle map counts for the other
// throttle map too, as the fuel of both follows the same throttle.
bool RunsOnMap(FuelMap map, std::string_view logged_map);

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

// One moment of the engine as the filters read it for one map; NaN where it is not known.
struct TargetMoment {
    double timeMs = std::numeric_limits<double>::quiet_NaN();
    double rpm = std::numeric_limits<double>::quiet_NaN();
    double tp = std::numeric_limits<double>::quiet_NaN();    // throttle, percent
    double load = std::numeric_limits<double>::quiet_NaN();  // the map's throttle or pressure
    double coolant = std::numeric_limits<double>::quiet_NaN();
    double injection = std::numeric_limits<double>::quiet_NaN();        // the map's injection time
    double startCorrection = std::numeric_limits<double>::quiet_NaN();  // percent, 100: none
    bool inMap = false;  // the unit runs on the map (a throttle map counts for the other too)
};

// Why a moment gives no sample, in the order the summary counts them.
enum class TargetFate { Used, Outside, Cold, AfterStart, Overrun, Accel, Unsteady };

// Judges the moments of one map, in order, by what the ones before leave: the last throttle and
// time, the last acceleration and the engine's start.
class TargetFilter {
  public:
    TargetFilter(const ParameterImage& image, const TargetAnalysisLimits& limits);

    // The set's acceleration threshold, when the set changed under a live run.
    void Follow(const ParameterImage& image);
    TargetFate Judge(const TargetMoment& m);

  private:
    TargetAnalysisLimits limits_;
    double accel_rate_ = 0;  // %/s; 0: the set does not enrich
    double last_tp_ = std::numeric_limits<double>::quiet_NaN();
    double last_time_ = std::numeric_limits<double>::quiet_NaN();
    double last_rpm_ = std::numeric_limits<double>::quiet_NaN();
    double accel_ms_ = std::numeric_limits<double>::quiet_NaN();
    double start_ms_ = std::numeric_limits<double>::quiet_NaN();
};

// Counts a fate in the summary; true for a moment that gives a sample.
bool CountFate(TargetFate fate, TargetSummary& summary);

// Lambda at `time` between two readings: none when either is missing, the readings do not rise in
// time or lie too far apart to say what came between.
double LambdaBetween(double t0, double v0, double t1, double v1, double time);

// Whether a reading lies within the sensor's range (a controller's lambda or probe millivolts).
bool InSensorRange(double value, TargetSource source, const TargetAnalysisLimits& limits);

// How much richer the unit made the fuel than the cell asks for: its corrections, each a
// percentage of the fuel (100: none; NaN or 0: not known).
double CorrectionShare(const std::array<double, 4>& percents);

// What the usable samples left in one cell.
struct CellSums {
    double weight = 0;      // sum of weights
    double sum = 0;         // of weight x lambda (or millivolts)
    double squares = 0;     // of weight x lambda^2
    double weightedMs = 0;  // of weight x the time the row stood for
    int samples = 0;        // rows that gave it any weight
};

// A sample for the cells around its place; `span_ms` the time it stood for (NaN: unknown).
void AddSample(std::array<CellSums, kMapSize>& cells, const std::array<CellWeight, 4>& around,
               int count, double value, double span_ms);

// The rules of the analysis on sums gathered: each cell's suggestion toward its target, the
// counts of changed and limited cells; no estimates.
TargetAnalysis AnalyseSums(const std::array<CellSums, kMapSize>& sums, const ParameterImage& image,
                           const TargetSet& targets, FuelMap map, TargetSource source,
                           const TargetAnalysisLimits& limits);

// The filtered samples of a log's span for one map: the sums per cell (row-major) and the counts of
// the summary. Stops, returning false, when `progress` says so.
bool GatherTargetSamples(const RideLogTable& log, const ParameterImage& image, FuelMap map,
                         TargetSource source, const TargetAnalysisLimits& limits,
                         const AnalysisProgress& progress, std::array<CellSums, kMapSize>& cells,
                         TargetSummary& summary, LogRowSpan span = {});

}  // namespace fenrola
