/*
 * Gathers lambda per fuel-map cell from live frames. Each tick, Take judges the frame with every
 * map's filter and queues one Pending moment with its due time and neighbour weights. The wideband
 * and probe Streams keep each sensor's last two readings. Resolve settles each waiting moment per
 * source once its reading is known or given up on. Settle adds the samples to `sums_` and counts
 * them in `summaries_` under that source and map. Analysis and Summary read the source that Source
 * picks.
 */
#include "session/live_tuning.h"

#include <algorithm>
#include <cmath>

namespace fenrola {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// As in the log: a moment stands for the time since the one before, up to a second.
constexpr double kLongestMomentMs = 1000;
// A probe reading this long after a moment's due time can no longer tell of it.
constexpr double kLongestWaitMs = 1000;

// Wideband is index 0 and every other source is 1, the first index of `sums_` and `summaries_`.
std::size_t Index(TargetSource source) {
    return source == TargetSource::Wideband ? 0 : 1;
}

// A missing reading becomes NaN, which the filters and the log treat alike.
double Number(const std::optional<int>& value) {
    return value ? *value : kNaN;
}

bool Throttle(FuelMap map) {
    return MapDef(map).load == MapLoad::Throttle;
}

// The moment a frame stands for, as the filters of `map` read it: what a log row of it would hold.
TargetMoment MomentOf(double time_ms, const LiveTuningFrame& frame, FuelMap map) {
    const LiveReading& r = frame.reading;
    TargetMoment m;
    m.timeMs = time_ms;
    m.rpm = r.rpm;
    m.tp = Number(r.tpPercent);
    m.load = Throttle(map) ? m.tp : Number(r.iapPercent);
    m.coolant = Number(r.coolantC);
    m.injection = map == FuelMap::Tp23 ? r.inj23Us : r.inj14Us;
    m.startCorrection = r.corrStartPercent;
    // The unit runs the throttle maps together.
    m.inMap = frame.map && (*frame.map == map || (Throttle(*frame.map) && Throttle(map)));
    return m;
}

}  // namespace

void LiveTuning::Stream::Add(double time, double value) {
    t0 = t1;
    v0 = v1;
    t1 = time;
    v1 = value;
}

double LiveTuning::Stream::At(double time) const {
    if (t1 == time) return v1;
    return LambdaBetween(t0, v0, t1, v1, time);
}

LiveTuning::LiveTuning(const TargetAnalysisLimits& limits)
    : limits_(Bounded(limits)),
      filters_{TargetFilter({}, limits_), TargetFilter({}, limits_), TargetFilter({}, limits_)} {}

void LiveTuning::Tick(std::int64_t time_ms, const std::optional<LiveTuningFrame>& frame,
                      const ParameterImage& image, std::optional<double> lambda) {
    const auto now = static_cast<double>(time_ms);
    // This tick's frame is queued before this tick's readings are added, so Resolve can already
    // settle it with them.
    if (frame) Take(now, *frame, image);
    // What the log would keep of the controller: a finite reading.
    const double wideband = lambda && std::isfinite(*lambda) ? *lambda : kNaN;
    // Once set, this stays until Clear, and from then on Source picks the wideband.
    if (!std::isnan(wideband)) wideband_seen_ = true;
    wideband_.Add(now, wideband);
    if (frame) probe_.Add(now, frame->reading.lambdaMv);
    Resolve(now);
}

void LiveTuning::Take(double now, const LiveTuningFrame& frame, const ParameterImage& image) {
    // On the first frame `last_time_` is NaN, so `span` stays NaN because clamp's comparisons are
    // false. A backward step gives 0 and a gap over a second gives 1000. For example, frames at
    // 1000 and 1055 give 55.
    const double span = std::clamp(now - last_time_, 0.0, kLongestMomentMs);  // NaN: the first
    last_time_ = now;
    Pending p;
    bool any = false;
    for (std::size_t m = 0; m < kLiveTuningMaps; ++m) {
        const auto map = static_cast<FuelMap>(m);
        const TargetMoment moment = MomentOf(now, frame, map);
        filters_[m].Follow(image);
        const TargetFate fate = filters_[m].Judge(moment);
        // Rows are counted under both sources, since which one will be read is not known yet.
        for (auto& summaries : summaries_) {
            ++summaries[m].rowsRead;
            CountFate(fate, summaries[m]);
        }
        // Only a Used moment gets neighbour weights. The other maps keep a count of 0, so Settle
        // skips them.
        if (fate != TargetFate::Used) continue;
        p.count[m] = NeighbourWeights(PlaceOnMap(map, image, moment.load, moment.rpm), p.around[m]);
        any = true;
    }
    // A frame that no map used queues nothing.
    if (!any) return;
    const LiveReading& r = frame.reading;
    p.dueMs = now + TransportDelayMs(r.rpm, limits_);
    p.spanMs = span;
    p.share =
        CorrectionShare({r.corrTwPercent, r.corrAtPercent, r.corrApPercent, r.corrStartPercent});
    p.waitWideband = p.waitProbe = true;
    Push() = p;
}

LiveTuning::Pending& LiveTuning::Push() {
    // A full ring settles its oldest moment as having no reading for each source still awaited,
    // then drops it, so Push always returns a slot.
    if (count_ == kRingSize) {
        // A moment that waited this long lost its reading.
        Pending& oldest = ring_[static_cast<std::size_t>(head_)];
        if (oldest.waitWideband) Settle(oldest, TargetSource::Wideband, kNaN);
        if (oldest.waitProbe) Settle(oldest, TargetSource::Probe, kNaN);
        head_ = (head_ + 1) % kRingSize;
        --count_;
    }
    // The next slot past the oldest wraps: with head 60 and count 10, it is (60 + 10) % 64 = 6.
    const int slot = (head_ + count_) % kRingSize;
    ++count_;
    return ring_[static_cast<std::size_t>(slot)];
}

void LiveTuning::Resolve(double now) {
    for (int i = 0; i < count_; ++i) {
        Pending& p = ring_[static_cast<std::size_t>((head_ + i) % kRingSize)];
        // The wideband settles once `now` reaches the due time, with the stream's value at that
        // time.
        if (p.waitWideband && now >= p.dueMs) {
            Settle(p, TargetSource::Wideband, wideband_.At(p.dueMs));
            p.waitWideband = false;
        }
        // The probe waits for a frame at or after the due time. Past `kLongestWaitMs` without one,
        // it settles as no reading.
        if (p.waitProbe && (probe_.t1 >= p.dueMs || now - p.dueMs > kLongestWaitMs)) {
            Settle(p, TargetSource::Probe, probe_.t1 >= p.dueMs ? probe_.At(p.dueMs) : kNaN);
            p.waitProbe = false;
        }
    }
    // Only settled moments at the front are removed, so a settled one behind a waiting one keeps
    // its slot. Its cleared flags keep it from being settled twice.
    while (count_ > 0) {
        const Pending& front = ring_[static_cast<std::size_t>(head_)];
        if (front.waitWideband || front.waitProbe) break;
        head_ = (head_ + 1) % kRingSize;
        --count_;
    }
}

void LiveTuning::Settle(const Pending& p, TargetSource source, double value) {
    const std::size_t s = Index(source);
    for (std::size_t m = 0; m < kLiveTuningMaps; ++m) {
        if (p.count[m] == 0) continue;
        TargetSummary& summary = summaries_[s][m];
        // NaN counts as no reading, a value outside the sensor's range is counted apart, and only
        // the rest becomes a sample.
        if (std::isnan(value)) {
            ++summary.rowsNoReading;
            continue;
        }
        if (!InSensorRange(value, source, limits_)) {
            ++summary.rowsOutOfRange;
            continue;
        }
        // The unit gave the cell's fuel times its corrections: the cell's own mixture was leaner
        // by that share.
        const bool divide = source == TargetSource::Wideband && limits_.divideCorrections;
        ++summary.rowsUsed;
        AddSample(sums_[s][m], p.around[m], p.count[m], divide ? value * p.share : value, p.spanMs);
        ++generation_;
    }
}

// The filters and sensor streams are kept. Waiting moments are dropped without settling, so they
// add to no count.
void LiveTuning::Clear() {
    sums_ = {};
    summaries_ = {};
    count_ = 0;
    wideband_seen_ = false;
    ++generation_;
}

void LiveTuning::SetLimits(const TargetAnalysisLimits& limits) {
    const TargetAnalysisLimits bounded = Bounded(limits);
    // Limits that bound to the same values keep everything gathered.
    if (bounded == limits_) return;
    limits_ = bounded;
    // The filters are rebuilt under the new limits before the gathered data goes.
    filters_ = {TargetFilter({}, limits_), TargetFilter({}, limits_), TargetFilter({}, limits_)};
    Clear();
}

void LiveTuning::Applied(std::span<const CellChange> changes) {
    for (const CellChange& c : changes) {
        // Only the applied cells' sums are cleared, under both sources. Summaries keep their
        // counts.
        for (auto& per_map : sums_)
            per_map[static_cast<std::size_t>(c.map)]
                   [static_cast<std::size_t>(c.row * kMapColumns + c.column)] = {};
    }
    count_ = 0;
    ++generation_;
}

TargetSource LiveTuning::Source() const {
    return wideband_seen_ ? TargetSource::Wideband : TargetSource::Probe;
}

TargetAnalysis LiveTuning::Analysis(FuelMap map, const ParameterImage& image,
                                    const TargetSet& targets) const {
    const TargetSource source = Source();
    const auto m = static_cast<std::size_t>(map);
    TargetAnalysis a = AnalyseSums(sums_[Index(source)][m], image, targets, map, source, limits_);
    // The row counts come from the live summaries, and only the cell counts come from AnalyseSums.
    TargetSummary counts = summaries_[Index(source)][m];
    counts.cellsChanged = a.summary.cellsChanged;
    counts.cellsLimited = a.summary.cellsLimited;
    a.summary = counts;
    return a;
}

const TargetSummary& LiveTuning::Summary(FuelMap map) const {
    return summaries_[Index(Source())][static_cast<std::size_t>(map)];
}

std::vector<CellChange> SelectedChanges(const TargetAnalysis& analysis,
                                        const std::array<bool, kMapSize>& chosen,
                                        const ParameterImage& image) {
    // On a copy, each unchosen cell's suggestion is set back to its old value, so TargetChanges
    // writes nothing for it.
    TargetAnalysis only = analysis;
    for (std::size_t i = 0; i < only.cells.size(); ++i)
        if (!chosen[i]) only.cells[i].newValue = only.cells[i].oldValue;
    return TargetChanges(only, image);
}

}  // namespace fenrola
