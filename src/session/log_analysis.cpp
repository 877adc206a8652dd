#include "session/log_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "link/frame.h"
#include "model/operating_point.h"
#include "monitor/live_reading.h"
#include "monitor/monitor_frame.h"
#include "session/ride_log.h"
#include "session/session.h"
#include "session/tick.h"

namespace fenrola {
namespace {

// A longer gap ends the connection and restarts tuning; ticking it out in full changes nothing.
constexpr std::int64_t kLongestGapTicks = 200;

bool IsThrottleMap(std::string_view name) {
    const std::optional<FuelMap> map = FindFuelMap(name);
    return map && MapDef(*map).load == MapLoad::Throttle;
}

// Where a log keeps what the analysis reads; -1 for a column it lacks.
struct LogColumns {
    int time = -1, rpm = -1, throttle = -1, lambda = -1, coolant = -1, row = -1, column = -1;
    int map_text = -1, frame_text = -1;

    explicit LogColumns(const RideLogTable& log)
        : time(log.Column(LogColumnId::TimeMs)),
          rpm(log.Column(LogColumnId::Rpm)),
          throttle(log.Column(LogColumnId::Tp)),
          lambda(log.Column(LogColumnId::Lambda)),
          coolant(log.Column(LogColumnId::Coolant)),
          row(log.Column(LogColumnId::MapRow)),
          column(log.Column(LogColumnId::MapCol)),
          map_text(log.Column(LogColumnId::Map)),
          frame_text(log.Column(LogColumnId::FrameHex)) {}
};

// One row of the table, read field by field where it lies: nothing is copied out per row.
struct TableRow {
    const RideLogTable& log;
    std::size_t index;
};

// A number of a row; none when empty or so large that no log holds it (a damaged file may), so
// that it converts to an integer safely.
std::optional<double> NumberAt(const TableRow& row, int column) {
    constexpr double kLargest = 1e12;
    if (column < 0) return std::nullopt;
    const double value = row.log.Number(row.index, column);
    if (!(value >= -kLargest && value <= kLargest)) return std::nullopt;
    return value;
}

// The cell of the analysed map a row names, if any.
std::optional<std::pair<int, int>> CellOfRow(const TableRow& row, std::string_view map_name,
                                             const LogColumns& at, const ParameterImage& image,
                                             FuelMap map) {
    const bool same = map_name == FuelMapName(map);
    const bool throttle = MapDef(map).load == MapLoad::Throttle;
    if (!same && !(throttle && IsThrottleMap(map_name))) return std::nullopt;
    const std::optional<double> r = NumberAt(row, at.row);
    if (!r || *r < 1 || *r > kMapRows) return std::nullopt;
    int column = 0;
    if (same) {
        const std::optional<double> c = NumberAt(row, at.column);
        if (!c || *c < 1 || *c > kMapColumns) return std::nullopt;
        column = static_cast<int>(*c) - 1;
    } else {
        // The other throttle map's column lies on its own speed axis: place the rpm on ours.
        const std::optional<double> rpm = NumberAt(row, at.rpm);
        if (!rpm || *rpm < 0 || *rpm > 0xFFFF) return std::nullopt;
        const std::span<const std::uint8_t, kAxisLength> axis(
            image.bytes.data() + MapDef(map).speed_axis, kAxisLength);
        column = SpeedIndex(axis, static_cast<std::uint16_t>(*rpm), nullptr);
    }
    const int map_row = static_cast<int>(*r) - 1;
    if (map_row < 0 || map_row >= kMapRows || column < 0 || column >= kMapColumns)
        return std::nullopt;
    return std::pair{map_row, column};
}

// A lambda reading a unit can report, its converter's 16 bits in millivolts; a damaged log may
// hold any number, and the mean of such would not fit its integer.
bool IsReportable(double lambda_mv) {
    return lambda_mv >= 0 && lambda_mv <= Millivolts(0xFFFF);
}

enum class RowTrust { Usable, Cold, Unsteady };

// Whether a row's lambda says something about the map: the engine warm (a failed or missing
// coolant reading cannot vouch for that) and the throttle moving no faster than the limit since
// the row before (a throttle out of range cannot vouch for that either).
class RowJudge {
  public:
    RowJudge(const LogColumns& at, const AnalysisLimits& limits) : at_(at), limits_(limits) {}

    RowTrust Judge(const TableRow& row) {
        const std::optional<double> coolant = NumberAt(row, at_.coolant);
        const std::optional<double> throttle = NumberAt(row, at_.throttle);
        const std::optional<double> time = NumberAt(row, at_.time);
        bool steady = throttle.has_value();
        if (throttle && !std::isnan(last_throttle_)) {
            const double moved = std::abs(*throttle - last_throttle_);
            if (time && *time > last_time_)  // false while the last time is unknown (NaN)
                steady = moved * 1000 <= limits_.maxThrottleRate * (*time - last_time_);
            else
                steady = moved == 0;  // no time between them: any movement is too fast
        }
        last_throttle_ = throttle.value_or(kUnknown);
        last_time_ = time.value_or(kUnknown);
        if (!coolant || *coolant < limits_.minCoolantC) return RowTrust::Cold;
        return steady ? RowTrust::Usable : RowTrust::Unsteady;
    }

  private:
    const LogColumns& at_;
    AnalysisLimits limits_;
    static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
    double last_throttle_ = kUnknown, last_time_ = kUnknown;
};

// A row not to be used is replayed as one in which the unit ignores its maps: the tuning sees
// the engine leave the cell and starts its dwell afresh.
Frame WithMapsInactive(Frame frame) {
    frame[monitor_byte::kMapInactive] = 1;
    frame[kFrameSize - 1] = CheckByte(frame);
    return frame;
}

// The session on a copy of the set, fed the log's frames at their times with tuning on and the
// map's page in front; a page write is echoed at once, as a unit that always takes it would.
class Replay {
  public:
    Replay(const ParameterImage& image, FuelMap map)
        : image_(image), inputs_{.tuning_on = true, .page_in_front = map} {
        session_.SetShown(false);  // the texts of every frame would cost most of the time
    }

    // A row at its time (without one, a tuning pace later); a row without a correct frame lets
    // the time pass all the same.
    void Row(std::optional<double> time_ms, const std::optional<Frame>& frame) {
        std::int64_t ticks = kTuningPaceTicks;  // the tuning's own request pace
        if (time_ms) {
            const auto tick = static_cast<std::int64_t>(std::llround(*time_ms / kTickMs));
            if (last_tick_)
                ticks = std::clamp<std::int64_t>(tick - *last_tick_, 1, kLongestGapTicks);
            last_tick_ = tick;
        }
        if (!started_) ticks = 1;
        started_ = true;
        for (std::int64_t i = 1; i < ticks; ++i) Tick(std::nullopt);
        Tick(frame);
    }

    const ParameterImage& Image() const { return image_; }
    const std::vector<TuningCorrection>& Corrections() const { return corrections_; }

  private:
    void Tick(const std::optional<Frame>& frame) {
        session_.Receive(frame);
        const StepEffects s = session_.Step(inputs_);
        corrections_.insert(corrections_.end(), s.corrections.begin(), s.corrections.end());
        std::optional<Frame> sent = s.step.send;
        // Coupled maps: the echo of page 3 asks for page 4, echoed in turn.
        while (sent && session_.Writer().WriteAwaiting()) {
            Frame echo = *sent;
            echo[0] ^= command::kAnswerBit;
            echo[kFrameSize - 1] = CheckByte(echo);
            sent = session_.Receive(echo).transfer.send;
        }
    }

    ParameterImage image_;
    Session session_{image_};
    TickInputs inputs_;
    std::optional<std::int64_t> last_tick_;
    bool started_ = false;
    std::vector<TuningCorrection> corrections_;
};

}  // namespace

AnalysisLimits Bounded(AnalysisLimits limits) {
    const auto bound = [](int& value, int lowest, int highest) {
        value = std::clamp(value, lowest, highest);
    };
    const AnalysisLimits& low = kAnalysisLimitsLowest;
    const AnalysisLimits& high = kAnalysisLimitsHighest;
    bound(limits.maxChangePercent, low.maxChangePercent, high.maxChangePercent);
    bound(limits.minSamples, low.minSamples, high.minSamples);
    bound(limits.minCoolantC, low.minCoolantC, high.minCoolantC);
    bound(limits.maxThrottleRate, low.maxThrottleRate, high.maxThrottleRate);
    return limits;
}

int AllowedChange(int old_value, int max_change_percent) {
    return std::max(1, old_value * max_change_percent / 100);
}

namespace {

int Limited(int old_value, int suggested, int max_change_percent) {
    const int allowed = AllowedChange(old_value, max_change_percent);
    return std::clamp(suggested, old_value - allowed, old_value + allowed);
}

// A cell with too few usable rows, named by what kept at least as many rows out as it used.
CellVerdict WhyLeftAlone(const CellAnalysis& c) {
    if (c.cold > 0 && c.cold >= c.unsteady && c.cold >= c.usable) return CellVerdict::Cold;
    if (c.unsteady > 0 && c.unsteady >= c.usable) return CellVerdict::Unsteady;
    return CellVerdict::FewSamples;
}

bool Taken(CellVerdict v) {
    return v == CellVerdict::Changed || v == CellVerdict::Limited;
}

}  // namespace

namespace {

// Rows between two reports of progress: a few milliseconds of work.
constexpr std::size_t kRowsPerReport = 8192;

// What a cancelled analysis leaves: the set's values, nothing moved, nothing to apply.
LogAnalysis Cancelled(const LogAnalysis& out, const ParameterImage& image) {
    LogAnalysis cancelled;
    cancelled.map = out.map;
    cancelled.limits = out.limits;
    cancelled.summary.rowsRead = out.summary.rowsRead;
    cancelled.summary.badLine = out.summary.badLine;
    cancelled.summary.problem = out.summary.problem;
    cancelled.summary.cancelled = true;
    for (std::size_t i = 0; i < cancelled.cells.size(); ++i) {
        CellAnalysis& c = cancelled.cells[i];
        c.oldValue = c.suggested = c.newValue =
            image[MapDef(out.map).first_cell + static_cast<int>(i)];
    }
    return cancelled;
}

}  // namespace

LogAnalysis AnalyseRideLog(const RideLogTable& log, const ParameterImage& image, FuelMap map,
                           const AnalysisLimits& limits, const AnalysisProgress& progress) {
    LogAnalysis out;
    out.map = map;
    out.limits = Bounded(limits);
    AnalysisSummary& sum = out.summary;
    sum.badLine = log.badLine;
    sum.problem = log.problem;
    const LogColumns at(log);
    RowJudge judge(at, out.limits);

    std::array<std::int64_t, kMapSize> lambda_sum{};
    std::array<int, kMapSize> lambda_count{};
    std::optional<Replay> replay;
    if (at.frame_text >= 0) replay.emplace(image, map);

    const std::size_t rows = log.RowCount();
    for (std::size_t i = 0; i < rows; ++i) {
        if (progress && i % kRowsPerReport == 0 && i > 0 &&
            !progress(static_cast<double>(i) / static_cast<double>(rows)))
            return Cancelled(out, image);
        const TableRow row{log, i};
        ++sum.rowsRead;
        const RowTrust trust = judge.Judge(row);

        // The frame as bytes; only a row without one is asked for its text, to tell an empty
        // field from one that holds no whole frame.
        std::optional<Frame> frame = at.frame_text >= 0 ? log.FrameAt(i) : std::nullopt;
        if (!frame && (at.frame_text < 0 || log.Text(i, at.frame_text).empty())) {
            ++sum.rowsWithoutFrame;
        } else if (!frame || (*frame)[0] != command::kMonitorAnswer || !FrameIsCorrect(*frame)) {
            frame.reset();
            ++sum.rowsBadFrame;
        }
        if (frame && trust != RowTrust::Usable) frame = WithMapsInactive(*frame);
        if (replay) replay->Row(NumberAt(row, at.time), frame);

        const auto cell = CellOfRow(row, log.Text(i, at.map_text), at, image, map);
        if (!cell) {
            ++sum.rowsOutside;
            continue;
        }
        ++sum.rowsUsed;
        const auto index = static_cast<std::size_t>(cell->first * kMapColumns + cell->second);
        CellAnalysis& c = out.cells[index];
        ++c.samples;
        if (trust == RowTrust::Cold) {
            ++c.cold;
            ++sum.rowsCold;
            continue;
        }
        if (trust == RowTrust::Unsteady) {
            ++c.unsteady;
            ++sum.rowsUnsteady;
            continue;
        }
        ++c.usable;
        if (const std::optional<double> mv = NumberAt(row, at.lambda); mv && IsReportable(*mv)) {
            lambda_sum[index] += std::llround(*mv);
            ++lambda_count[index];
        }
    }

    if (progress && !progress(1.0)) return Cancelled(out, image);

    for (std::size_t i = 0; i < out.cells.size(); ++i) {
        CellAnalysis& c = out.cells[i];
        // A mean of reportable readings only: it fits.
        if (lambda_count[i] > 0)
            c.meanLambdaMv = static_cast<int>((2 * lambda_sum[i] + lambda_count[i]) /
                                              (2 * std::int64_t{lambda_count[i]}));
        const int index = MapDef(map).first_cell + static_cast<int>(i);
        c.oldValue = c.suggested = c.newValue = image[index];
    }
    const ParameterImage& tuned = replay ? replay->Image() : image;
    if (replay) out.corrections = replay->Corrections();

    // Only cells the tuning moved: validation may touch other bytes of the copy. A coupled cell
    // remembers the cells of the analysed map whose steps it followed.
    using Key = std::tuple<int, int, int>;  // 0 for the analysed map, else 1 + map; row; column
    std::set<Key> moved;
    std::map<Key, std::set<std::pair<int, int>>> followed;
    std::optional<std::pair<int, int>> last_own;
    for (const TuningCorrection& c : out.corrections) {
        const Key key{c.map == map ? 0 : 1 + static_cast<int>(c.map), c.row, c.column};
        moved.insert(key);
        if (c.map == map)
            last_own = std::pair{c.row, c.column};
        else if (last_own)
            followed[key].insert(*last_own);
    }
    for (const auto& [order, row, column] : moved) {
        if (order != 0) continue;
        const int index = MapCell(MapDef(map).first_cell, row, column);
        out.cells[static_cast<std::size_t>(row * kMapColumns + column)].suggested = tuned[index];
    }

    for (CellAnalysis& c : out.cells) {
        const bool suggests = c.suggested != c.oldValue;
        if (c.samples == 0 && !suggests) continue;  // unvisited
        if (c.usable < out.limits.minSamples) {
            c.verdict = WhyLeftAlone(c);
            ++sum.cellsLeftAlone;
        } else if (!suggests) {
            c.verdict = CellVerdict::Kept;
        } else {
            c.newValue = Limited(c.oldValue, c.suggested, out.limits.maxChangePercent);
            c.verdict = c.newValue == c.suggested ? CellVerdict::Changed : CellVerdict::Limited;
            ++sum.cellsChanged;
            if (c.verdict == CellVerdict::Limited) ++sum.cellsLimited;
        }
    }

    for (const Key& key : moved) {
        const auto& [order, row, column] = key;
        const FuelMap id = order == 0 ? map : static_cast<FuelMap>(order - 1);
        const int index = MapCell(MapDef(id).first_cell, row, column);
        if (tuned[index] == image[index]) continue;
        if (order == 0) {
            const CellAnalysis& c = out.Cell(row, column);
            if (c.Changed()) out.changes.push_back({id, row, column, c.oldValue, c.newValue});
            continue;
        }
        const auto parents = followed.find(key);
        if (parents == followed.end()) continue;
        const bool taken = std::any_of(parents->second.begin(), parents->second.end(),
                                       [&](const std::pair<int, int>& p) {
                                           return Taken(out.Cell(p.first, p.second).verdict);
                                       });
        if (!taken) continue;
        out.changes.push_back({id, row, column, image[index],
                               Limited(image[index], tuned[index], out.limits.maxChangePercent)});
    }
    return out;
}

std::optional<CellChange> LargestChange(const LogAnalysis& analysis) {
    std::optional<CellChange> largest;
    const auto share = [](const CellChange& c) {
        return std::abs(c.newValue - c.oldValue) / static_cast<double>(std::max(c.oldValue, 1));
    };
    for (const CellChange& c : analysis.changes)
        if (!largest || share(c) > share(*largest)) largest = c;
    return largest;
}

ParameterImage ApplyAnalysis(const ParameterImage& image, const LogAnalysis& analysis) {
    ParameterImage out = image;
    for (const CellChange& c : analysis.changes)
        out[MapCell(MapDef(c.map).first_cell, c.row, c.column)] =
            static_cast<std::uint8_t>(c.newValue);
    return out;
}

}  // namespace fenrola
