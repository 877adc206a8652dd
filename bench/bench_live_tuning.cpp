// What the live tuning table costs per tick: TICKS (default 1e6) ticks of a varied ride, each with
// a monitor frame and a controller's reading (now and then stale), through LiveTuning; then what
// a view's refresh costs (the analysis of one map, a few times a second). Prints the mean cost
// per tick in microseconds, wall and CPU. Usage: bench_live_tuning [TICKS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench_clock.h"
#include "ride_log_gen.h"
#include "session/live_tuning.h"

namespace fenrola {
namespace {

using bench::CpuNow;
using bench::Since;

// The reading of tick `i`: the throttle and the speed wander over the maps, held a while at each
// place, with now and then a cold engine, an overrun and a fuel cut.
LiveReading ReadingAt(long i) {
    LiveReading r;
    r.rpm = 1500 + static_cast<int>((i / 97) % 13) * 600 + static_cast<int>(i % 7) * 10;
    r.tpPercent = static_cast<int>((i / 41) % 11) * 10;
    r.iapPercent = 30 + static_cast<int>((i / 59) % 7) * 10;
    r.lambdaMv = 200 + static_cast<int>((i * 37) % 700);
    r.coolantC = (i / 5000) % 10 == 0 ? 40 : 85;
    r.inj14Us = r.inj23Us = (i / 3001) % 20 == 0 ? 0 : 3000;
    r.corrTwPercent = 100;
    r.corrAtPercent = 100 + static_cast<double>(i % 4);
    r.corrApPercent = 99;
    r.corrStartPercent = 100;
    return r;
}

int Run(long ticks) {
    const ParameterImage image = bench::RideImage();
    const TargetSet targets = DefaultTargets();
    LiveTuning live;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = CpuNow();
    for (long i = 0; i < ticks; ++i) {
        const LiveReading reading = ReadingAt(i);
        const std::optional<FuelMap> map = (i / 7001) % 3 == 2   ? FuelMap::Iap
                                           : (i / 7001) % 3 == 1 ? FuelMap::Tp23
                                                                 : FuelMap::Tp14;
        const std::optional<double> lambda =
            i % 50 == 0 ? std::nullopt
                        : std::optional<double>(0.75 + static_cast<double>((i * 13) % 60) / 100);
        live.Tick(i * 55, LiveTuningFrame{reading, map}, image, lambda);
    }
    const double wall = Since(start);
    const double cpu = CpuNow() - cpu_start;

    // A view's refresh: all three maps analysed.
    constexpr int kRefreshes = 2000;
    const auto refresh_start = std::chrono::steady_clock::now();
    int changed = 0;
    for (int i = 0; i < kRefreshes; ++i) {
        const TargetAnalysis a = live.Analysis(static_cast<FuelMap>(i % 3), image, targets);
        changed += a.summary.cellsChanged;
    }
    const double refresh = Since(refresh_start) / kRefreshes;

    const TargetSummary& s = live.Summary(FuelMap::Tp14);
    const double per_tick_us = wall * 1e6 / static_cast<double>(ticks);
    std::printf("ticks     %ld, TP map 14: %d moments used, %d without a reading\n", ticks,
                s.rowsUsed, s.rowsNoReading);
    std::printf("per tick  %.3f us wall, %.3f us CPU (limit 50 us)\n", per_tick_us,
                cpu * 1e6 / static_cast<double>(ticks));
    std::printf("refresh   %.1f us for one map's analysis (%d cells changed on average)\n",
                refresh * 1e6, changed / kRefreshes);
    return per_tick_us <= 50 && s.rowsUsed > 0 ? 0 : 1;
}

}  // namespace
}  // namespace fenrola

int main(int argc, char** argv) {
    const long ticks = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1'000'000L;
    return fenrola::Run(ticks);
}
