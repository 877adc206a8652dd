#pragma once
// The analysis of a ride log for one fuel map: per cell, how long the engine ran there, its mean
// lambda, and what the automatic tuning would have made of the cell on that ride. The log's frames
// are replayed through the session with tuning on and the map's page in front, every page write
// confirmed at once, so the suggestions follow the tuning's own rules exactly.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/image_layout.h"
#include "model/parameter_image.h"
#include "session/ride_log_reader.h"
#include "session/tuning.h"

namespace fenrola {

// One cell of the analysed map; values in the editor's units (percent).
struct CellAnalysis {
    int samples = 0;                  // rows the engine spent in the cell
    std::optional<int> meanLambdaMv;  // rounded; none without a lambda reading
    int oldValue = 0;
    int newValue = 0;

    bool Changed() const { return newValue != oldValue; }
    bool operator==(const CellAnalysis&) const = default;
};

// A cell the replay left with another value than it had, in any map (coupled maps move together).
struct CellChange {
    TunedMapId map = TunedMapId::Tp14;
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
    int cellsChanged = 0;      // of the analysed map
    // Where reading stopped (from 1; 0: the file itself) and why; the rows before it count.
    std::optional<std::size_t> badLine;
    LogProblem problem;
};

struct LogAnalysis {
    TunedMapId map = TunedMapId::Tp14;
    std::array<CellAnalysis, kMapSize> cells{};  // row-major
    std::vector<CellChange> changes;             // the analysed map first, then coupled cells
    std::vector<TuningCorrection> corrections;   // every step of the replay, in order
    AnalysisSummary summary;

    const CellAnalysis& Cell(int row, int column) const {
        return cells[static_cast<std::size_t>(row * kMapColumns + column)];
    }
};

// The first image index of a map's cells and of its speed axis.
int MapStart(TunedMapId map);
int SpeedAxisStart(TunedMapId map);

// Analyses a log against the editor's set for one map. Throttle rows count for both throttle
// maps, since the unit runs them together: a row the log names by the other throttle map is
// placed on this map's own speed axis by its rpm.
LogAnalysis AnalyseRideLog(const RideLogTable& log, const ParameterImage& image, TunedMapId map);

// The set with the analysis' new values written into the cells it changed.
ParameterImage ApplyAnalysis(const ParameterImage& image, const LogAnalysis& analysis);

}  // namespace fenrola
