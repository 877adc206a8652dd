#pragma once
// The analysis of a ride log for one fuel map: per cell, how long the engine ran there, its mean
// lambda, and what the automatic tuning would have made of the cell on that ride. The log's frames
// are replayed through the session with tuning on and the map's page in front, every page write
// confirmed at once, so the suggestions follow the tuning's own rules exactly.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/parameter_image.h"
#include "session/ride_log_reader.h"
#include "session/tuning.h"

namespace fenrola {

// What a ride must show before its suggestions are taken. A row counts only with the engine warm
// and the throttle steady (acceleration and warm-up enrichment make lambda say nothing about the
// map); such rows are replayed as if the engine had left the map, so they neither start nor
// extend a tuning dwell. A cell needs a number of usable rows, and one Apply moves it by a
// limited share of its value.
struct AnalysisLimits {
    int maxChangePercent = 10;  // of the cell's value per Apply; at least one step
    int minSamples = 10;        // usable rows in a cell: about 3 s at the log's row pace
    int minCoolantC = 70;       // a failed coolant sensor counts as cold
    int maxThrottleRate = 10;   // percent per second between a row and the one before it

    bool operator==(const AnalysisLimits&) const = default;
};
// What the dialog offers and a stored setting is kept within.
inline constexpr AnalysisLimits kAnalysisLimitsLowest{1, 1, -40, 1};
inline constexpr AnalysisLimits kAnalysisLimitsHighest{100, 1000, 130, 1000};
AnalysisLimits Bounded(AnalysisLimits limits);

// What became of a cell.
enum class CellVerdict {
    Unvisited,   // no row in the cell, nothing suggested
    Kept,        // enough usable rows, nothing suggested
    Changed,     // the suggestion is taken
    Limited,     // the suggestion went further than one Apply may: taken up to the limit
    FewSamples,  // too few usable rows: left alone
    Cold,        // too few usable rows, at least as many with the engine cold: left alone
    Unsteady,    // too few usable rows, at least as many with the throttle moving: left alone
};

// One cell of the analysed map; values in the editor's units (percent).
struct CellAnalysis {
    int samples = 0;                  // rows the engine spent in the cell
    int usable = 0;                   // of them warm and steady
    int cold = 0;                     // of them with the engine cold
    int unsteady = 0;                 // warm, but with the throttle moving
    std::optional<int> meanLambdaMv;  // of the usable rows, rounded; none without a reading
    int oldValue = 0;
    int suggested = 0;  // what the replay made of the cell
    int newValue = 0;   // what Apply writes
    CellVerdict verdict = CellVerdict::Unvisited;

    bool Changed() const { return newValue != oldValue; }
    bool LeftAlone() const {
        return verdict == CellVerdict::FewSamples || verdict == CellVerdict::Cold ||
               verdict == CellVerdict::Unsteady;
    }
    bool operator==(const CellAnalysis&) const = default;
};

// A cell the replay left with another value than it had, in any map (coupled maps move together).
struct CellChange {
    FuelMap map = FuelMap::Tp14;
    int row = 0;  // from 0
    int column = 0;
    int oldValue = 0;
    int newValue = 0;

    bool operator==(const CellChange&) const = default;
};

// How much of the log went into the result, and why the rest did not.
struct AnalysisSummary {
    int rowsRead = 0;
    int rowsUsed = 0;          // counted in a cell of the analysed map
    int rowsOutside = 0;       // another map, engine standing, maps inactive, off the grid
    int rowsWithoutFrame = 0;  // counted, but nothing to replay
    int rowsBadFrame = 0;      // a frame that is not a correct monitor frame: not replayed
    int rowsCold = 0;          // in the map, with the engine cold: not used
    int rowsUnsteady = 0;      // in the map, warm, with the throttle moving: not used
    int cellsChanged = 0;      // of the analysed map, the limited ones included
    int cellsLimited = 0;
    int cellsLeftAlone = 0;  // with rows or a suggestion, but too few usable rows
    // Where reading stopped (from 1; 0: the file itself) and why; the rows before it count.
    std::optional<std::size_t> badLine;
    LogProblem problem;
    // Stopped before the end: nothing of the analysis is shown as a result or applied.
    bool cancelled = false;
};

struct LogAnalysis {
    FuelMap map = FuelMap::Tp14;
    AnalysisLimits limits;
    std::array<CellAnalysis, kMapSize> cells{};  // row-major
    std::vector<CellChange> changes;  // what Apply writes: the analysed map, then coupled cells
    std::vector<TuningCorrection> corrections;  // every step of the replay, in order
    AnalysisSummary summary;

    const CellAnalysis& Cell(int row, int column) const {
        return cells[static_cast<std::size_t>(row * kMapColumns + column)];
    }
};

// Told the share of the log's rows analysed so far (0..1, never less than before, 1 at the end)
// every few thousand rows; returning false stops the analysis, whose result then says it was
// cancelled and changes nothing.
using AnalysisProgress = std::function<bool(double share)>;

// Analyses a log against the editor's set for one map. Throttle rows count for both throttle
// maps, since the unit runs them together: a row the log names by the other throttle map is
// placed on this map's own speed axis by its rpm. A cell coupled to one of the analysed map
// follows that cell's verdict, limited by its own value.
LogAnalysis AnalyseRideLog(const RideLogTable& log, const ParameterImage& image, FuelMap map,
                           const AnalysisLimits& limits = {},
                           const AnalysisProgress& progress = {});

// The most one Apply moves a cell of this value: the limit's share of it, at least one step.
int AllowedChange(int old_value, int max_change_percent);

// The change of Apply that is the largest share of its cell's value (a cell at 0 counts as 1).
std::optional<CellChange> LargestChange(const LogAnalysis& analysis);

// The set with the analysis' new values written into the cells it changed.
ParameterImage ApplyAnalysis(const ParameterImage& image, const LogAnalysis& analysis);

}  // namespace fenrola
