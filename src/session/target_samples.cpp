#include "session/target_samples.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

#include "model/image_layout.h"
#include "session/ride_log_columns.h"

namespace fenrola {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A row stands for the time since the one before, up to this long (a pause is no ride).
constexpr double kLongestRowMs = 1000;
// A correction of the unit is a percentage of the fuel; this one leaves it as it is.
constexpr double kNoCorrectionPercent = 100;
// Lambda is taken between two rows at most this far apart; further, the reading is stale.
constexpr double kLongestLookupGapMs = 1000;
// Rows between two reports of progress.
constexpr std::size_t kRowsPerReport = 8192;

// A value between ascending points as a fractional index; beyond the ends, at the end. Points
// that do not rise (a damaged axis) place it at the nearest of them.
template <typename Points>
double Between(const Points& points, double value, double scale) {
    const std::size_t n = points.size();
    const auto at = [&](std::size_t i) { return static_cast<double>(points[i]) * scale; };
    if (value <= at(0)) return 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double low = at(i), high = at(i + 1);
        if (value > high) continue;
        if (high <= low) return static_cast<double>(i + 1);
        return static_cast<double>(i) + (value - low) / (high - low);
    }
    return static_cast<double>(n - 1);
}

bool IsThrottleMap(std::string_view name) {
    const std::optional<FuelMap> map = FindFuelMap(name);
    return map && MapDef(*map).load == MapLoad::Throttle;
}

// Where the log keeps what the analysis reads; -1 for a column it lacks.
struct Columns {
    explicit Columns(const RideLogTable& log, FuelMap map, TargetSource source)
        : time(log.Column(LogColumnId::TimeMs)),
          rpm(log.Column(LogColumnId::Rpm)),
          tp(log.Column(LogColumnId::Tp)),
          load(log.Column(MapDef(map).load == MapLoad::Throttle ? LogColumnId::Tp
                                                                : LogColumnId::Iap)),
          lambda(log.Column(source == TargetSource::Wideband ? LogColumnId::LambdaWb
                                                             : LogColumnId::Lambda)),
          coolant(log.Column(LogColumnId::Coolant)),
          injection(log.Column(map == FuelMap::Tp23 ? LogColumnId::Inj23 : LogColumnId::Inj14)),
          start(log.Column(LogColumnId::CorrStart)),
          map_name(log.Column(LogColumnId::Map)),
          corrections{log.Column(LogColumnId::CorrTw), log.Column(LogColumnId::CorrAt),
                      log.Column(LogColumnId::CorrAp), start} {}

    int time, rpm, tp, load, lambda, coolant, injection, start, map_name;
    std::array<int, 4> corrections;  // percent of the cell's fuel (100: none)
};

// A number of the log, NaN when empty or absent.
double At(const RideLogTable& log, std::size_t row, int column) {
    return column < 0 ? kNaN : log.Number(row, column);
}

// Why a row gives no sample, in the order the summary counts them.
enum class RowFate { Used, Outside, Cold, AfterStart, Overrun, Accel, Unsteady };

// Judges each row, in order, by what the rows before it leave: the last throttle and time, the
// last acceleration and the engine's start.
class RowFilter {
  public:
    RowFilter(const RideLogTable& log, const Columns& at, const ParameterImage& image, FuelMap map,
              const TargetAnalysisLimits& limits)
        : log_(log), at_(at), map_(map), limits_(limits) {
        // The unit enriches while the throttle opens faster than its threshold, kept in tens of
        // %/s.
        if (image[kAccelSize] > 0) accel_rate_ = image[kAccelThreshold] * 10.0;
    }

    RowFate Judge(std::size_t row) {
        const double time = At(log_, row, at_.time);
        const double rpm = At(log_, row, at_.rpm);
        const double tp = At(log_, row, at_.tp);
        // The engine started when it turns after standing; a pause of the connection tells
        // nothing of it.
        if (rpm > 0 && last_rpm_ == 0 && !std::isnan(time)) start_ms_ = time;
        last_rpm_ = rpm;

        bool steady = !std::isnan(tp);
        if (!std::isnan(tp) && !std::isnan(last_tp_)) {
            const double moved = tp - last_tp_;
            const double dt = time - last_time_;  // NaN when either is unknown
            if (dt > 0) {
                steady = std::abs(moved) * 1000 <= limits_.maxThrottleRate * dt;
                if (accel_rate_ > 0 && moved * 1000 > accel_rate_ * dt) accel_ms_ = time;
            } else {
                steady = moved == 0;
            }
        }
        last_tp_ = tp;
        last_time_ = time;

        if (!InMap(row) || !(rpm > 0) || std::isnan(At(log_, row, at_.load)))
            return RowFate::Outside;
        const double coolant = At(log_, row, at_.coolant);
        if (!(coolant >= limits_.minCoolantC)) return RowFate::Cold;
        const double start_corr = At(log_, row, at_.start);
        if ((!std::isnan(start_corr) && start_corr > kNoCorrectionPercent) ||
            (!std::isnan(start_ms_) && time - start_ms_ < limits_.afterStartMs))
            return RowFate::AfterStart;
        // Closed throttle above idle, or the unit cutting the fuel: no mixture of the map.
        if ((tp <= limits_.overrunThrottle && rpm > limits_.idleRpm) ||
            At(log_, row, at_.injection) == 0)
            return RowFate::Overrun;
        if (!std::isnan(accel_ms_) && time - accel_ms_ < limits_.afterAccelMs)
            return RowFate::Accel;
        if (!steady) return RowFate::Unsteady;
        return RowFate::Used;
    }

  private:
    bool InMap(std::size_t row) const {
        if (at_.map_name < 0) return false;
        const std::string name = log_.Text(row, at_.map_name);
        if (name == FuelMapName(map_)) return true;
        return MapDef(map_).load == MapLoad::Throttle && IsThrottleMap(name);
    }

    const RideLogTable& log_;
    const Columns& at_;
    FuelMap map_;
    TargetAnalysisLimits limits_;
    double accel_rate_ = 0;  // %/s; 0: the set does not enrich
    double last_tp_ = kNaN, last_time_ = kNaN, last_rpm_ = kNaN;
    double accel_ms_ = kNaN, start_ms_ = kNaN;
};

// Lambda at a moment, between the rows around it; walks from the last place asked, so that asking
// in about the log's order costs little. A log whose times go back (damage) has no moment to
// walk to: each row reads its own lambda there.
class LambdaAt {
  public:
    LambdaAt(const RideLogTable& log, const Columns& at) : log_(log), at_(at) {
        double last = -1;
        for (std::size_t i = 0; i < log.RowCount() && ordered_; ++i) {
            const double t = Time(i);
            ordered_ = !(t < last);  // NaN: a row without a time, stepped over
            if (t >= last) last = t;
        }
    }

    // Lambda `delay` after row `row`.
    double Read(std::size_t row, double delay) {
        if (!ordered_) return At(log_, row, at_.lambda);
        const std::size_t rows = log_.RowCount();
        const double time = Time(row) + delay;
        if (std::isnan(time)) return kNaN;
        while (k_ > 0 && !(Time(k_) <= time)) --k_;
        while (k_ + 1 < rows && !(Time(k_ + 1) > time)) ++k_;
        const double t0 = Time(k_);
        const double v0 = At(log_, k_, at_.lambda);
        if (!(t0 <= time) || std::isnan(v0)) return kNaN;
        if (t0 == time) return v0;
        if (k_ + 1 >= rows) return kNaN;  // after the last row: not read yet
        const double t1 = Time(k_ + 1);
        const double v1 = At(log_, k_ + 1, at_.lambda);
        if (std::isnan(v1) || !(t1 > t0) || t1 - t0 > kLongestLookupGapMs) return kNaN;
        return v0 + (v1 - v0) * (time - t0) / (t1 - t0);
    }

  private:
    double Time(std::size_t row) const { return At(log_, row, at_.time); }

    const RideLogTable& log_;
    const Columns& at_;
    bool ordered_ = true;
    std::size_t k_ = 0;
};

// How much richer the unit made the fuel than the cell asks for: its logged corrections, each a
// percentage of the fuel (100: none).
double CorrectionShare(const RideLogTable& log, std::size_t row, const Columns& at) {
    double share = 1;
    for (const int column : at.corrections) {
        const double percent = At(log, row, column);
        if (!std::isnan(percent) && percent > 0) share *= percent / 100;
    }
    return share;
}

}  // namespace

MapPlace PlaceOnMap(FuelMap map, const ParameterImage& image, double load_percent, double rpm) {
    const FuelMapDef& def = MapDef(map);
    std::array<std::uint8_t, kAxisLength> axis{};
    for (int i = 0; i < kAxisLength; ++i)
        axis[static_cast<std::size_t>(i)] = image[def.speed_axis + i];
    return {Between(def.rows, load_percent, 1), Between(axis, rpm, 100)};
}

int NeighbourWeights(const MapPlace& place, std::array<CellWeight, 4>& out) {
    const double row = std::clamp(place.row, 0.0, double{kMapRows - 1});
    const double column = std::clamp(place.column, 0.0, double{kMapColumns - 1});
    const int r0 = std::min(static_cast<int>(row), kMapRows - 1);
    const int c0 = std::min(static_cast<int>(column), kMapColumns - 1);
    const double fr = row - r0, fc = column - c0;
    int n = 0;
    for (const auto& [r, c, w] :
         {CellWeight{r0, c0, (1 - fr) * (1 - fc)}, CellWeight{r0, c0 + 1, (1 - fr) * fc},
          CellWeight{r0 + 1, c0, fr * (1 - fc)}, CellWeight{r0 + 1, c0 + 1, fr * fc}}) {
        if (w > 0) out[static_cast<std::size_t>(n++)] = {r, c, w};
    }
    return n;
}

double TransportDelayMs(double rpm, const TargetAnalysisLimits& limits) {
    const double speed_part = rpm > 0 ? limits.delayMsRpm / rpm : 0;
    return speed_part + limits.delayConstantMs;
}

bool GatherTargetSamples(const RideLogTable& log, const ParameterImage& image, FuelMap map,
                         TargetSource source, const TargetAnalysisLimits& limits,
                         const AnalysisProgress& progress, std::array<CellSums, kMapSize>& cells,
                         TargetSummary& summary) {
    const Columns at(log, map, source);
    RowFilter filter(log, at, image, map, limits);
    LambdaAt lambda_at(log, at);
    const bool wideband = source == TargetSource::Wideband;
    const double low = wideband ? limits.minLambdaMilli / 1000.0 : limits.minProbeMv;
    const double high = wideband ? limits.maxLambdaMilli / 1000.0 : limits.maxProbeMv;
    const std::size_t rows = log.RowCount();
    double last_time = kNaN;
    for (std::size_t i = 0; i < rows; ++i) {
        if (progress && i % kRowsPerReport == 0 && i > 0 &&
            !progress(static_cast<double>(i) / static_cast<double>(rows)))
            return false;
        ++summary.rowsRead;
        const double time = At(log, i, at.time);
        const double span = std::clamp(time - last_time, 0.0, kLongestRowMs);  // NaN: unknown
        last_time = time;
        switch (filter.Judge(i)) {
            case RowFate::Outside:
                ++summary.rowsOutside;
                continue;
            case RowFate::Cold:
                ++summary.rowsCold;
                continue;
            case RowFate::AfterStart:
                ++summary.rowsAfterStart;
                continue;
            case RowFate::Overrun:
                ++summary.rowsOverrun;
                continue;
            case RowFate::Accel:
                ++summary.rowsAccel;
                continue;
            case RowFate::Unsteady:
                ++summary.rowsUnsteady;
                continue;
            case RowFate::Used:
                break;
        }
        const double rpm = At(log, i, at.rpm);
        // The fuel given now shows at the sensor a transport delay later.
        double value = lambda_at.Read(i, TransportDelayMs(rpm, limits));
        if (std::isnan(value)) {
            ++summary.rowsNoReading;
            continue;
        }
        if (value < low || value > high) {
            ++summary.rowsOutOfRange;
            continue;
        }
        // The unit gave the cell's fuel times its corrections: the cell's own mixture was leaner
        // by that share.
        if (wideband && limits.divideCorrections) value *= CorrectionShare(log, i, at);
        ++summary.rowsUsed;
        std::array<CellWeight, 4> around{};
        const int n = NeighbourWeights(PlaceOnMap(map, image, At(log, i, at.load), rpm), around);
        for (int k = 0; k < n; ++k) {
            const CellWeight& cw = around[static_cast<std::size_t>(k)];
            CellSums& s = cells[static_cast<std::size_t>(cw.row * kMapColumns + cw.column)];
            s.weight += cw.weight;
            s.sum += cw.weight * value;
            s.squares += cw.weight * value * value;
            if (!std::isnan(span)) s.weightedMs += cw.weight * span;
            ++s.samples;
        }
    }
    return !progress || progress(1.0);
}

}  // namespace fenrola
