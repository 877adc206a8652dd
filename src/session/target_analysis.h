#pragma once
// The analysis of a ride log toward a target lambda per cell, for one fuel map. With a wideband
// controller's column the correction is proportional: the cell sets the fuel in proportion, so
// new = old x measured lambda / target lambda. Without it, the automatic tuning's stepwise rule
// against the cell's own target in probe millivolts, never further than the probe vouches for.
// Rows are filtered as a tuner expects, lambda is shifted back by the exhaust's transport delay,
// and a row between cells counts for its neighbours by distance. Cells with too few samples may be
// offered from the cells that have them, marked as estimated and applied only when chosen.

#include <array>
#include <optional>
#include <vector>

#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/parameter_image.h"
#include "model/target_tables.h"
#include "session/log_analysis.h"
#include "session/ride_log_table.h"

namespace fenrola {

// The settings of the analysis toward the targets, each with a tuner's usual default.
struct TargetAnalysisLimits {
    int minCoolantC = 70;       // colder (or a failed sensor): warm-up enrichment, not the map
    int maxThrottleRate = 10;   // percent per second between a row and the one before it
    int afterAccelMs = 1000;    // rows this long after the throttle rose past the set's
                                // acceleration threshold carry its enrichment
    int overrunThrottle = 1;    // throttle at or below this percent...
    int idleRpm = 1800;         // ...above this speed is overrun; so is an injection time of 0
    int afterStartMs = 30000;   // rows this long after the engine started, or with a start
                                // correction, carry after-start enrichment
    int minLambdaMilli = 600;   // a controller's reading outside these is at its range's end
    int maxLambdaMilli = 1500;  //   (or an error code), no mixture
    int minProbeMv = 20;        // a narrowband reading outside these is a fault
    int maxProbeMv = 1100;      //
    int delayMsRpm = 150000;    // transport delay in ms = delayMsRpm / rpm + delayConstantMs
    int delayConstantMs = 50;   //   (the sensor's and the controller's own response)
    int minSamples = 10;        // weighted samples a cell needs for a change of its own
    int maxChangePercent = 10;  // of a cell's value per pass, stepwise (at least one step)
    // The same with a controller: it measures how far a cell is, so one pass may close a
    // distance of 30 %.
    int maxChangeWidebandPercent = 35;
    bool divideCorrections = true;  // take the unit's logged corrections out of lambda

    bool operator==(const TargetAnalysisLimits&) const = default;
};
// What a setting may be set to.
inline constexpr TargetAnalysisLimits kTargetLimitsLowest{-40, 1, 0, 0, 0, 0, 300, 300,
                                                          0,   0, 0, 0, 1, 1, 1,   false};
inline constexpr TargetAnalysisLimits kTargetLimitsHighest{
    130,  1000, 10000,   100,  20000,  600000, 2000, 2000,
    5000, 5000, 2000000, 2000, 100000, 100,    100,  true};
TargetAnalysisLimits Bounded(TargetAnalysisLimits limits);

// What the lambda of a log is read from.
enum class TargetSource {
    Wideband,  // the controller's lambda_wb: proportional corrections
    Probe,     // the unit's narrowband probe: stepwise corrections toward its millivolts
};

// What became of a cell.
enum class TargetVerdict {
    Unvisited,   // no sample and no estimate
    Kept,        // enough samples, on target (within a step, or in the probe's band)
    Changed,     // the correction is taken
    Limited,     // the correction went further than one pass may: taken up to the limit
    FewSamples,  // too few samples and nothing to estimate from: left alone
    Estimated,   // too few samples: a value from the cells around, applied only when chosen
};

// One cell of the analysed map; cell values in the editor's units (percent).
struct TargetCell {
    int oldValue = 0;
    int newValue = 0;               // the suggestion (an estimate's too), within one pass' limit
    double weight = 0;              // samples, each counted by its nearness to the cell
    int samples = 0;                // rows that gave the cell any weight
    int targetMilli = 1000;         // the cell's target lambda, thousandths
    std::optional<int> targetMv;    // the target as probe millivolts (probe analysis)
    std::optional<double> lambda;   // mean lambda of the cell's fuel (measured or from the probe)
    std::optional<double> probeMv;  // mean probe reading (probe analysis)
    std::optional<double> errorPercent;  // lambda against the target, + lean, - rich
    double confidence = 0;               // 0..1, from the samples and their spread
    bool estimated = false;
    TargetVerdict verdict = TargetVerdict::Unvisited;

    bool Changed() const { return newValue != oldValue; }
};

// How much of the log went into the result, and why the rest did not.
struct TargetSummary {
    int rowsRead = 0;
    int rowsUsed = 0;        // gave a sample to the map
    int rowsOutside = 0;     // another map, engine standing, maps inactive, no load reading
    int rowsNoReading = 0;   // no lambda at the moment the row's fuel burnt
    int rowsOutOfRange = 0;  // lambda outside the sensor's range
    int rowsCold = 0;
    int rowsUnsteady = 0;  // the throttle moving faster than the limit
    int rowsAccel = 0;     // acceleration enrichment
    int rowsOverrun = 0;
    int rowsAfterStart = 0;
    int cellsChanged = 0;  // the limited ones included, estimates not
    int cellsLimited = 0;
    int cellsEstimated = 0;
    std::optional<std::size_t> badLine;  // where reading stopped, as the log says
    LogProblem problem;
    bool cancelled = false;  // stopped before the end: nothing to apply
};

struct TargetAnalysis {
    FuelMap map = FuelMap::Tp14;
    TargetSource source = TargetSource::Probe;
    TargetAnalysisLimits limits;
    std::array<TargetCell, kMapSize> cells{};  // row-major
    TargetSummary summary;

    const TargetCell& Cell(int row, int column) const {
        return cells[static_cast<std::size_t>(row * kMapColumns + column)];
    }
};

// A target lambda as the narrowband probe's millivolts: the set's band centre (its required
// lambda) at 1.000, a millivolt more per thousandth richer, within 100..1000 mV.
int ProbeMvOfLambda(int lambda_milli, const ParameterImage& image);

// Analyses a log (or a span of its rows) against the set and the targets for one map. A log with
// readings in the controller's column is analysed proportionally, any other stepwise from the
// probe. Throttle rows count for both throttle maps (the unit runs them together); each row is
// placed on the analysed map by its throttle or pressure and its speed on that map's own axis.
TargetAnalysis AnalyseTowardTarget(const RideLogTable& log, const ParameterImage& image,
                                   const TargetSet& targets, FuelMap map,
                                   const TargetAnalysisLimits& limits = {},
                                   const AnalysisProgress& progress = {}, LogRowSpan span = {});

// The cells Apply writes: the analysed map's changed cells (the estimated ones only when
// `with_estimates`), then, while TP map 23 is coupled to TP map 14, its cells at the same row and
// speed, moved by the same share within their own limit.
std::vector<CellChange> TargetChanges(const TargetAnalysis& analysis, const ParameterImage& image,
                                      bool with_estimates = false);

// The set with the changes written into it.
ParameterImage ApplyTargetAnalysis(const ParameterImage& image, const TargetAnalysis& analysis,
                                   bool with_estimates = false);

}  // namespace fenrola
