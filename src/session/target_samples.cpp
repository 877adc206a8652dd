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

// The moment a row of the log stands for, as the filters of `map` read it.
class RowMoments {
  public:
    RowMoments(const RideLogTable& log, const Columns& at, FuelMap map)
        : log_(log), at_(at), map_(map) {}

    TargetMoment Of(std::size_t row) const {
        TargetMoment m;
        m.timeMs = At(log_, row, at_.time);
        m.rpm = At(log_, row, at_.rpm);
        m.tp = At(log_, row, at_.tp);
        m.load = At(log_, row, at_.load);
        m.coolant = At(log_, row, at_.coolant);
        m.injection = At(log_, row, at_.injection);
        m.startCorrection = At(log_, row, at_.start);
        m.inMap = InMap(row);
        return m;
    }

  private:
    bool InMap(std::size_t row) const {
        return at_.map_name >= 0 && RunsOnMap(map_, log_.Text(row, at_.map_name));
    }

    const RideLogTable& log_;
    const Columns& at_;
    FuelMap map_;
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
        return LambdaBetween(t0, v0, Time(k_ + 1), At(log_, k_ + 1, at_.lambda), time);
    }

  private:
    double Time(std::size_t row) const { return At(log_, row, at_.time); }

    const RideLogTable& log_;
    const Columns& at_;
    bool ordered_ = true;
    std::size_t k_ = 0;
};

// The unit's logged corrections of a row.
std::array<double, 4> Corrections(const RideLogTable& log, std::size_t row, const Columns& at) {
    std::array<double, 4> percents{};
    for (std::size_t i = 0; i < percents.size(); ++i) percents[i] = At(log, row, at.corrections[i]);
    return percents;
}

}  // namespace

bool RunsOnMap(FuelMap map, std::string_view logged_map) {
    if (logged_map == FuelMapName(map)) return true;
    const std::optional<FuelMap> ran = FindFuelMap(logged_map);
    return MapDef(map).load == MapLoad::Throttle && ran && MapDef(*ran).load == MapLoad::Throttle;
}

TargetFilter::TargetFilter(const ParameterImage& image, const TargetAnalysisLimits& limits)
    : limits_(limits) {
    Follow(image);
}

void TargetFilter::Follow(const ParameterImage& image) {
    // The unit enriches while the throttle opens faster than its threshold, kept in tens of %/s.
    accel_rate_ = image[kAccelSize] > 0 ? image[kAccelThreshold] * 10.0 : 0;
}

TargetFate TargetFilter::Judge(const TargetMoment& m) {
    const double time = m.timeMs;
    const double rpm = m.rpm;
    const double tp = m.tp;
    // The engine started when it turns after standing; a pause of the connection tells nothing
    // of it.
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

    if (!m.inMap || !(rpm > 0) || std::isnan(m.load)) return TargetFate::Outside;
    if (!(m.coolant >= limits_.minCoolantC)) return TargetFate::Cold;
    if ((!std::isnan(m.startCorrection) && m.startCorrection > kNoCorrectionPercent) ||
        (!std::isnan(start_ms_) && time - start_ms_ < limits_.afterStartMs))
        return TargetFate::AfterStart;
    // Closed throttle above idle, or the unit cutting the fuel: no mixture of the map.
    if ((tp <= limits_.overrunThrottle && rpm > limits_.idleRpm) || m.injection == 0)
        return TargetFate::Overrun;
    if (!std::isnan(accel_ms_) && time - accel_ms_ < limits_.afterAccelMs) return TargetFate::Accel;
    if (!steady) return TargetFate::Unsteady;
    return TargetFate::Used;
}

bool CountFate(TargetFate fate, TargetSummary& summary) {
    switch (fate) {
        case TargetFate::Outside:
            ++summary.rowsOutside;
            return false;
        case TargetFate::Cold:
            ++summary.rowsCold;
            return false;
        case TargetFate::AfterStart:
            ++summary.rowsAfterStart;
            return false;
        case TargetFate::Overrun:
            ++summary.rowsOverrun;
            return false;
        case TargetFate::Accel:
            ++summary.rowsAccel;
            return false;
        case TargetFate::Unsteady:
            ++summary.rowsUnsteady;
            return false;
        case TargetFate::Used:
            break;
    }
    return true;
}

double LambdaBetween(double t0, double v0, double t1, double v1, double time) {
    if (std::isnan(v0) || !(t0 <= time)) return kNaN;
    if (t0 == time) return v0;
    if (std::isnan(v1) || !(t1 > t0) || t1 - t0 > kLongestLookupGapMs || !(time <= t1)) return kNaN;
    return v0 + (v1 - v0) * (time - t0) / (t1 - t0);
}

bool InSensorRange(double value, TargetSource source, const TargetAnalysisLimits& limits) {
    const bool wideband = source == TargetSource::Wideband;
    const double low = wideband ? limits.minLambdaMilli / 1000.0 : limits.minProbeMv;
    const double high = wideband ? limits.maxLambdaMilli / 1000.0 : limits.maxProbeMv;
    return value >= low && value <= high;
}

double CorrectionShare(const std::array<double, 4>& percents) {
    double share = 1;
    for (const double percent : percents)
        if (!std::isnan(percent) && percent > 0) share *= percent / 100;
    return share;
}

void AddSample(std::array<CellSums, kMapSize>& cells, const std::array<CellWeight, 4>& around,
               int count, double value, double span_ms) {
    for (int k = 0; k < count; ++k) {
        const CellWeight& cw = around[static_cast<std::size_t>(k)];
        CellSums& s = cells[static_cast<std::size_t>(cw.row * kMapColumns + cw.column)];
        s.weight += cw.weight;
        s.sum += cw.weight * value;
        s.squares += cw.weight * value * value;
        if (!std::isnan(span_ms)) s.weightedMs += cw.weight * span_ms;
        ++s.samples;
    }
}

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
                         TargetSummary& summary, LogRowSpan span) {
    const Columns at(log, map, source);
    const RowMoments moments(log, at, map);
    TargetFilter filter(image, limits);
    LambdaAt lambda_at(log, at);
    const bool wideband = source == TargetSource::Wideband;
    // The span's fuel may reach the sensor after its last row: the readings beyond it count.
    const LogRowSpan rows = span.Within(log.RowCount());
    const std::size_t count = rows.end - rows.first;
    double last_time = kNaN;
    for (std::size_t i = rows.first; i < rows.end; ++i) {
        const std::size_t done = i - rows.first;
        if (progress && done % kRowsPerReport == 0 && done > 0 &&
            !progress(static_cast<double>(done) / static_cast<double>(count)))
            return false;
        ++summary.rowsRead;
        const TargetMoment moment = moments.Of(i);
        const double stood_ms =
            std::clamp(moment.timeMs - last_time, 0.0, kLongestRowMs);  // NaN: unknown
        last_time = moment.timeMs;
        if (!CountFate(filter.Judge(moment), summary)) continue;
        // The fuel given now shows at the sensor a transport delay later.
        double value = lambda_at.Read(i, TransportDelayMs(moment.rpm, limits));
        if (std::isnan(value)) {
            ++summary.rowsNoReading;
            continue;
        }
        if (!InSensorRange(value, source, limits)) {
            ++summary.rowsOutOfRange;
            continue;
        }
        // The unit gave the cell's fuel times its corrections: the cell's own mixture was leaner
        // by that share.
        if (wideband && limits.divideCorrections) value *= CorrectionShare(Corrections(log, i, at));
        ++summary.rowsUsed;
        std::array<CellWeight, 4> around{};
        const int n = NeighbourWeights(PlaceOnMap(map, image, moment.load, moment.rpm), around);
        AddSample(cells, around, n, value, stood_ms);
    }
    return !progress || progress(1.0);
}

}  // namespace fenrola
