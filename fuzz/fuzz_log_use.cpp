// Fuzz targets for what is done with a ride log once read: the replay, played at both speeds,
// paused and a frame at a time, and the analyses of each map against a type's defaults, the
// stepwise replay and the one toward the default targets (estimates applied too). Both take
// the table the reader makes of any bytes, so times, numbers and frames are whatever a damaged or
// crafted file holds.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "model/bike_types.h"
#include "model/image_layout.h"
#include "session/ride_log_reader.h"
#if defined(FUZZ_REPLAY)
#include "session/log_replay.h"
#elif defined(FUZZ_ANALYSIS)
#include "session/log_analysis.h"
#include "session/target_analysis.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fenrola;
    if (size == 0) return 0;
    // The first byte steers the run, the rest is the log.
    const std::uint8_t steer = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto table = std::make_shared<const RideLogTable>(ReadRideLogText(text));
#if defined(FUZZ_REPLAY)
    LogReplay replay(table);
    replay.SetSpeed(steer & 1 ? 4 : 1);
    if (replay.DurationMs() < 0 && replay.Count() > 1 && replay.TimeMs() != 0) std::abort();
    // A few ticks of wall time, a pause, steps, then the rest in one long stretch.
    std::size_t played = 0;
    for (int i = 0; i < (steer >> 1 & 7); ++i) played += replay.Advance(55).size();
    replay.SetPaused(true);
    if (!replay.Advance(55).empty()) std::abort();
    replay.SetPaused(false);
    for (int i = 0; i < (steer >> 4) && replay.Next(); ++i) ++played;
    played += replay.Advance(2'000'000'000).size();
    while (replay.Next()) ++played;
    // Every frame is played once, whatever the times.
    if (played != replay.Count() || !replay.Finished()) std::abort();
    (void)replay.TimeMs();
#elif defined(FUZZ_ANALYSIS)
    ParameterImage image;
    image[kBike] = static_cast<std::uint8_t>(steer % kBikeTypeCount);
    LoadDefaults(image);
    const auto map = static_cast<FuelMap>(steer / kBikeTypeCount % 3);
    const LogAnalysis analysis = AnalyseRideLog(*table, image, map);
    const AnalysisSummary& sum = analysis.summary;
    if (sum.rowsRead != static_cast<int>(table->RowCount()) || sum.rowsUsed > sum.rowsRead)
        std::abort();
    const ParameterImage applied = ApplyAnalysis(image, analysis);
    for (const CellChange& c : analysis.changes)
        if (applied[MapCell(MapDef(c.map).first_cell, c.row, c.column)] != c.newValue) std::abort();
    const TargetAnalysis toward = AnalyseTowardTarget(*table, image, DefaultTargets(), map);
    const TargetSummary& ts = toward.summary;
    if (ts.rowsRead != static_cast<int>(table->RowCount()) || ts.rowsUsed > ts.rowsRead)
        std::abort();
    const ParameterImage corrected = ApplyTargetAnalysis(image, toward, steer & 1);
    for (const CellChange& c : TargetChanges(toward, image, steer & 1)) {
        if (corrected[MapCell(MapDef(c.map).first_cell, c.row, c.column)] != c.newValue ||
            c.newValue < 0 || c.newValue > kCellMax)
            std::abort();
    }
#else
#error "choose a use"
#endif
    return 0;
}
