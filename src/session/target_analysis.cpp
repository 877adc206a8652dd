#include "session/target_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "model/operating_point.h"
#include "session/ride_log_columns.h"
#include "session/target_samples.h"

namespace fenrola {
namespace {

// Spread of lambda (as a share of its mean) at which a cell's confidence halves: the noise of a
// good controller on a steady engine is well below it.
constexpr double kLambdaSpreadHalf = 0.03;
// Estimates from the cells around count for less than what was measured.
constexpr double kEstimateConfidence = 0.5;
// Measured cells further than this (in rows or columns) say nothing of a cell: an engine's need at
// full load is no extrapolation of its need at idle.
constexpr int kEstimateReach = 2;

// A log analysed proportionally: its controller's column holds at least one reading.
bool HasWideband(const RideLogTable& log, LogRowSpan span) {
    const int column = log.Column(LogColumnId::LambdaWb);
    if (column < 0) return false;
    const LogRowSpan rows = span.Within(log.RowCount());
    for (std::size_t i = rows.first; i < rows.end; ++i)
        if (!std::isnan(log.Number(i, column))) return true;
    return false;
}

int CellValue(const ParameterImage& image, FuelMap map, int row, int column) {
    return image[MapCell(MapDef(map).first_cell, row, column)];
}

int ClampCell(double value) {
    return static_cast<int>(std::clamp(std::lround(value), 0L, long{kCellMax}));
}

// A suggestion within one pass' limit; `limited` says whether the limit cut it.
int WithinPass(int old_value, int suggested, int percent, bool* limited = nullptr) {
    const int allowed = AllowedChange(old_value, percent);
    const int within = std::clamp(suggested, old_value - allowed, old_value + allowed);
    if (limited) *limited = within != suggested;
    return within;
}

int PassPercent(const TargetAnalysis& a) {
    return a.source == TargetSource::Wideband ? a.limits.maxChangeWidebandPercent
                                              : a.limits.maxChangePercent;
}

// Confidence from the samples (full from three times the minimum on) and their spread.
double Confidence(const CellSums& s, double spread_half, const TargetAnalysisLimits& limits) {
    if (s.weight <= 0) return 0;
    const double mean = s.sum / s.weight;
    const double variance = std::max(0.0, s.squares / s.weight - mean * mean);
    const double spread = std::sqrt(variance) / spread_half;
    const double enough = std::min(1.0, s.weight / (3.0 * limits.minSamples));
    return enough / (1 + spread * spread);
}

// The proportional rule: the cell's fuel scaled by how far its mixture is from the target.
void Proportional(TargetCell& c, const CellSums& s, int percent) {
    const double lambda = s.sum / s.weight;
    const double factor = lambda * 1000 / c.targetMilli;
    c.lambda = lambda;
    c.errorPercent = (factor - 1) * 100;
    bool limited = false;
    c.newValue = WithinPass(c.oldValue, ClampCell(c.oldValue * factor), percent, &limited);
    c.verdict = !c.Changed() ? TargetVerdict::Kept
                : limited    ? TargetVerdict::Limited
                             : TargetVerdict::Changed;
}

// The automatic tuning's rule: a step per dwell spent out of the band around the cell's target,
// but no more steps than the probe vouches for. A narrowband probe cannot say how far the mixture
// is, only that it lies beyond the band; the band is set wider than one step moves the reading (or
// the unit's own tuning would hunt), so each band width of distance from the centre is at least
// one step of need, and taking that many never goes past it.
void Stepwise(TargetCell& c, const CellSums& s, const ParameterImage& image, int percent) {
    const double mv = s.sum / s.weight;
    const int centre = image[kTuningLambda] * 10;
    const int accuracy = image[kTuningAccuracy] * 10;
    const int target = *c.targetMv;
    c.probeMv = mv;
    // Shown through the same line as the target: a millivolt per thousandth of lambda.
    const double lambda_milli = centre + kLambdaMilliStoich - mv;
    c.lambda = lambda_milli / 1000;
    c.errorPercent = (lambda_milli / c.targetMilli - 1) * 100;
    const bool lean = mv < target - accuracy;
    const bool rich = mv > target + accuracy;
    c.verdict = TargetVerdict::Kept;
    if (!lean && !rich) return;
    const int vouched =
        std::max(1, static_cast<int>(std::abs(mv - target) / std::max(1, 2 * accuracy)));
    const int dwell_ms = image[kTuningTime] * 100;
    const int dwells = dwell_ms > 0 ? static_cast<int>(s.weightedMs / dwell_ms) : vouched;
    const int steps = std::min(vouched, dwells);
    if (steps == 0) return;
    bool limited = false;
    const int suggested = std::clamp(c.oldValue + (lean ? steps : -steps), 0, kCellMax);
    c.newValue = WithinPass(c.oldValue, suggested, percent, &limited);
    if (c.Changed()) c.verdict = limited ? TargetVerdict::Limited : TargetVerdict::Changed;
}

// Cells without enough samples from those with them within reach: the share each source cell
// moves, weighted by the inverse square of the distance, scaled to the cell's own value.
void Estimate(TargetAnalysis& a, const std::array<bool, kMapSize>& measured) {
    const int percent = PassPercent(a);
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapColumns; ++column) {
            TargetCell& c = a.cells[static_cast<std::size_t>(row * kMapColumns + column)];
            if (measured[static_cast<std::size_t>(row * kMapColumns + column)]) continue;
            double weights = 0, shares = 0, nearest = 1e9, nearest_confidence = 0;
            for (int r = 0; r < kMapRows; ++r) {
                for (int k = 0; k < kMapColumns; ++k) {
                    if (!measured[static_cast<std::size_t>(r * kMapColumns + k)]) continue;
                    if (std::abs(r - row) > kEstimateReach || std::abs(k - column) > kEstimateReach)
                        continue;
                    const TargetCell& source = a.Cell(r, k);
                    // The unlimited share from the mixture; the step taken without a controller.
                    const double share = a.source == TargetSource::Wideband
                                             ? *source.lambda * 1000 / source.targetMilli
                                             : (source.newValue + 1.0) / (source.oldValue + 1.0);
                    const double d2 =
                        double(r - row) * (r - row) + double(k - column) * (k - column);
                    weights += 1 / d2;
                    shares += share / d2;
                    if (d2 < nearest) {
                        nearest = d2;
                        nearest_confidence = source.confidence;
                    }
                }
            }
            if (weights == 0) continue;
            c.estimated = true;
            c.verdict = TargetVerdict::Estimated;
            const double share = shares / weights;
            // Without a controller a share is a step taken, not a mixture: an estimate moves the
            // same share of its own value, within the pass.
            c.newValue = WithinPass(c.oldValue, ClampCell(c.oldValue * share), percent);
            c.confidence = kEstimateConfidence * nearest_confidence / (1 + std::sqrt(nearest));
            ++a.summary.cellsEstimated;
        }
    }
}

// What a cancelled analysis leaves: the set's values, nothing to apply.
TargetAnalysis Cancelled(TargetAnalysis a, const ParameterImage& image) {
    TargetAnalysis out;
    out.map = a.map;
    out.source = a.source;
    out.limits = a.limits;
    out.summary.rowsRead = a.summary.rowsRead;
    out.summary.badLine = a.summary.badLine;
    out.summary.problem = a.summary.problem;
    out.summary.cancelled = true;
    for (int i = 0; i < kMapSize; ++i) {
        TargetCell& c = out.cells[static_cast<std::size_t>(i)];
        c.oldValue = c.newValue = image[MapDef(a.map).first_cell + i];
        c.targetMilli = a.cells[static_cast<std::size_t>(i)].targetMilli;
    }
    return out;
}

// Each cell's old value and target.
void SetUpCells(TargetAnalysis& a, const ParameterImage& image, const TargetSet& targets) {
    const TargetTable& table = targets.Of(a.map);
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapColumns; ++column) {
            TargetCell& c = a.cells[static_cast<std::size_t>(row * kMapColumns + column)];
            c.oldValue = c.newValue = CellValue(image, a.map, row, column);
            c.targetMilli = std::clamp(table.At(row, column), kTargetLambdaMin, kTargetLambdaMax);
            if (a.source == TargetSource::Probe) c.targetMv = ProbeMvOfLambda(c.targetMilli, image);
        }
    }
}

// Each cell's rule on its sums; returns which cells had enough samples for one.
std::array<bool, kMapSize> JudgeCells(TargetAnalysis& a, const std::array<CellSums, kMapSize>& sums,
                                      const ParameterImage& image) {
    const int percent = PassPercent(a);
    std::array<bool, kMapSize> measured{};
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        TargetCell& c = a.cells[i];
        const CellSums& s = sums[i];
        c.weight = s.weight;
        c.samples = s.samples;
        if (s.weight < a.limits.minSamples) {
            if (s.samples > 0) c.verdict = TargetVerdict::FewSamples;
            continue;
        }
        measured[i] = true;
        if (a.source == TargetSource::Wideband) {
            Proportional(c, s, percent);
            c.confidence = Confidence(s, kLambdaSpreadHalf * s.sum / s.weight, a.limits);
        } else {
            Stepwise(c, s, image, percent);
            // The probe's spread against its band's half width.
            c.confidence = Confidence(s, std::max(10.0, image[kTuningAccuracy] * 10.0), a.limits);
        }
        if (c.verdict == TargetVerdict::Changed || c.verdict == TargetVerdict::Limited)
            ++a.summary.cellsChanged;
        if (c.verdict == TargetVerdict::Limited) ++a.summary.cellsLimited;
    }
    return measured;
}

}  // namespace

TargetAnalysisLimits Bounded(TargetAnalysisLimits l) {
    const TargetAnalysisLimits& lo = kTargetLimitsLowest;
    const TargetAnalysisLimits& hi = kTargetLimitsHighest;
    const auto bound = [](int& value, int low, int high) { value = std::clamp(value, low, high); };
    bound(l.minCoolantC, lo.minCoolantC, hi.minCoolantC);
    bound(l.maxThrottleRate, lo.maxThrottleRate, hi.maxThrottleRate);
    bound(l.afterAccelMs, lo.afterAccelMs, hi.afterAccelMs);
    bound(l.overrunThrottle, lo.overrunThrottle, hi.overrunThrottle);
    bound(l.idleRpm, lo.idleRpm, hi.idleRpm);
    bound(l.afterStartMs, lo.afterStartMs, hi.afterStartMs);
    bound(l.minLambdaMilli, lo.minLambdaMilli, hi.minLambdaMilli);
    bound(l.maxLambdaMilli, lo.maxLambdaMilli, hi.maxLambdaMilli);
    bound(l.minProbeMv, lo.minProbeMv, hi.minProbeMv);
    bound(l.maxProbeMv, lo.maxProbeMv, hi.maxProbeMv);
    bound(l.delayMsRpm, lo.delayMsRpm, hi.delayMsRpm);
    bound(l.delayConstantMs, lo.delayConstantMs, hi.delayConstantMs);
    bound(l.minSamples, lo.minSamples, hi.minSamples);
    bound(l.maxChangePercent, lo.maxChangePercent, hi.maxChangePercent);
    bound(l.maxChangeWidebandPercent, lo.maxChangeWidebandPercent, hi.maxChangeWidebandPercent);
    return l;
}

int ProbeMvOfLambda(int lambda_milli, const ParameterImage& image) {
    return ProbeTargetMv(lambda_milli, image[kTuningLambda] * 10);
}

TargetAnalysis AnalyseTowardTarget(const RideLogTable& log, const ParameterImage& image,
                                   const TargetSet& targets, FuelMap map,
                                   const TargetAnalysisLimits& limits,
                                   const AnalysisProgress& progress, LogRowSpan span) {
    TargetAnalysis a;
    a.map = map;
    a.limits = Bounded(limits);
    a.source = HasWideband(log, span) ? TargetSource::Wideband : TargetSource::Probe;
    a.summary.badLine = log.badLine;
    a.summary.problem = log.problem;
    SetUpCells(a, image, targets);
    std::array<CellSums, kMapSize> sums{};
    if (!GatherTargetSamples(log, image, map, a.source, a.limits, progress, sums, a.summary, span))
        return Cancelled(std::move(a), image);
    const std::array<bool, kMapSize> measured = JudgeCells(a, sums, image);
    Estimate(a, measured);
    return a;
}

TargetAnalysis AnalyseSums(const std::array<CellSums, kMapSize>& sums, const ParameterImage& image,
                           const TargetSet& targets, FuelMap map, TargetSource source,
                           const TargetAnalysisLimits& limits) {
    TargetAnalysis a;
    a.map = map;
    a.limits = Bounded(limits);
    a.source = source;
    SetUpCells(a, image, targets);
    JudgeCells(a, sums, image);
    return a;
}

std::vector<CellChange> TargetChanges(const TargetAnalysis& a, const ParameterImage& image,
                                      bool with_estimates) {
    std::vector<CellChange> changes;
    if (a.summary.cancelled) return changes;
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapColumns; ++column) {
            const TargetCell& c = a.Cell(row, column);
            if (!c.Changed() || (c.estimated && !with_estimates)) continue;
            changes.push_back({a.map, row, column, c.oldValue, c.newValue});
        }
    }
    // Coupled, TP map 23 follows TP map 14 as the unit's tuning makes it: the cell at the same row
    // and speed, by the same share.
    if (a.map != FuelMap::Tp14 || image[kTpsMode] != static_cast<std::uint8_t>(TpsMode::Coupled))
        return changes;
    const auto axis = [&](FuelMap m) {
        return std::span<const std::uint8_t, kAxisLength>(image.bytes.data() + MapDef(m).speed_axis,
                                                          kAxisLength);
    };
    std::array<bool, kMapSize> taken{};
    const std::size_t own = changes.size();
    for (std::size_t i = 0; i < own; ++i) {
        const CellChange c = changes[i];
        const int speed = axis(FuelMap::Tp14)[static_cast<std::size_t>(c.column)] * 100;
        const int column =
            SpeedIndex(axis(FuelMap::Tp23), static_cast<std::uint16_t>(speed), nullptr);
        const auto index = static_cast<std::size_t>(c.row * kMapColumns + column);
        if (taken[index]) continue;
        taken[index] = true;
        const int old_value = CellValue(image, FuelMap::Tp23, c.row, column);
        const int suggested = c.oldValue > 0
                                  ? ClampCell(old_value * double(c.newValue) / c.oldValue)
                                  : std::clamp(old_value + c.newValue - c.oldValue, 0, kCellMax);
        const int value = WithinPass(old_value, suggested, PassPercent(a));
        if (value != old_value) changes.push_back({FuelMap::Tp23, c.row, column, old_value, value});
    }
    return changes;
}

ParameterImage ApplyTargetAnalysis(const ParameterImage& image, const TargetAnalysis& analysis,
                                   bool with_estimates) {
    ParameterImage out = image;
    for (const CellChange& c : TargetChanges(analysis, image, with_estimates))
        out[MapCell(MapDef(c.map).first_cell, c.row, c.column)] =
            static_cast<std::uint8_t>(c.newValue);
    return out;
}

}  // namespace fenrola
