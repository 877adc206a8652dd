#pragma once
// The live tuning table: while the engine runs, each fuel map's cells gather the lambda their fuel
// gave, by the same filters, transport delay, neighbour weights and correction rules as the
// analysis of a ride log. Recent moments wait in a short ring until the lambda read a transport
// delay later tells what their fuel made. Nothing is allocated per tick.

#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "model/fuel_maps.h"
#include "model/parameter_image.h"
#include "model/target_tables.h"
#include "monitor/live_reading.h"
#include "session/target_analysis.h"
#include "session/target_samples.h"

namespace fenrola {

// The fuel maps the table gathers for, in FuelMap's order.
inline constexpr std::size_t kLiveTuningMaps = std::size(kFuelMapDefs);

// A moment of the unit as a tick reads it: a monitor frame's readings and the map the unit runs on.
struct LiveTuningFrame {
    const LiveReading& reading;
    std::optional<FuelMap> map;  // none: the engine stands or the unit ignores its maps
};

// Per cell of each fuel map, what the running engine's lambda says of its fuel.
class LiveTuning {
  public:
    // Moments that wait for their lambda: at 55 ms a tick, over three seconds.
    static constexpr int kRingSize = 64;

    explicit LiveTuning(const TargetAnalysisLimits& limits = {});

    // Once per tick: `frame` when a monitor frame came in this tick, `lambda` the controller's
    // reading when it has a fresh one.
    void Tick(std::int64_t time_ms, const std::optional<LiveTuningFrame>& frame,
              const ParameterImage& image, std::optional<double> lambda);

    // Everything gathered goes; the moments waiting too.
    void Clear();
    // Cells whose suggestion was written into the set start anew: their samples were of the old
    // value. The moments waiting go too, for the same reason.
    void Applied(std::span<const CellChange> changes);

    // The proportional rule once the controller has given a reading, the probe's before.
    TargetSource Source() const;
    // Each cell of a map against the set and its targets: hits, mean lambda (or millivolts), the
    // error and the suggestion within one pass' limit. No estimates.
    TargetAnalysis Analysis(FuelMap map, const ParameterImage& image,
                            const TargetSet& targets) const;
    // What the moments of a map came to, for the source in use.
    const TargetSummary& Summary(FuelMap map) const;
    // Goes up whenever a sample is added or cleared: a view redraws only then.
    std::uint64_t Generation() const { return generation_; }
    const TargetAnalysisLimits& Limits() const { return limits_; }
    // Other filters or delays: what was gathered under the old ones goes (Clear).
    void SetLimits(const TargetAnalysisLimits& limits);

  private:
    // A moment waiting for the lambda its fuel gave.
    struct Pending {
        double dueMs = 0;
        double spanMs = 0;
        double share = 1;  // the unit's corrections
        std::array<std::array<CellWeight, 4>, kLiveTuningMaps> around{};
        std::array<int, kLiveTuningMaps> count{};  // cells per map; 0: no sample for the map
        bool waitWideband = false;
        bool waitProbe = false;
    };
    // The last two readings of a sensor.
    struct Stream {
        double t0 = std::numeric_limits<double>::quiet_NaN();
        double v0 = std::numeric_limits<double>::quiet_NaN();
        double t1 = std::numeric_limits<double>::quiet_NaN();
        double v1 = std::numeric_limits<double>::quiet_NaN();
        void Add(double time, double value);
        double At(double time) const;
    };

    void Take(double now, const LiveTuningFrame& frame, const ParameterImage& image);
    void Resolve(double now);
    void Settle(const Pending& p, TargetSource source, double value);
    Pending& Push();

    TargetAnalysisLimits limits_;
    std::array<TargetFilter, kLiveTuningMaps> filters_;
    // Per source (wideband, probe) and map.
    std::array<std::array<std::array<CellSums, kMapSize>, kLiveTuningMaps>, 2> sums_{};
    std::array<std::array<TargetSummary, kLiveTuningMaps>, 2> summaries_{};
    std::array<Pending, kRingSize> ring_{};
    int head_ = 0;   // the oldest waiting
    int count_ = 0;  // how many wait
    Stream wideband_{};
    Stream probe_{};
    double last_time_ = std::numeric_limits<double>::quiet_NaN();
    bool wideband_seen_ = false;
    std::uint64_t generation_ = 0;
};

// The changes Apply writes for the chosen cells of an analysis (row-major), with TP map 23
// following while it is coupled.
std::vector<CellChange> SelectedChanges(const TargetAnalysis& analysis,
                                        const std::array<bool, kMapSize>& chosen,
                                        const ParameterImage& image);

}  // namespace fenrola
