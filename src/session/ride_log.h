#pragma once
// The ride log's CSV layout: the column names with their units, then one row per accepted monitor
// frame, numbers as the live labels show them with a decimal point whatever the locale; a reading
// the label shows as a fault is an empty field, and so is the advance while the unit's set (whose
// reference angle it is counted from) is not known. The first line is the column names, so that a
// spreadsheet or a plain CSV reader takes it as the header, and the columns tell the version: from
// version 3 on the wideband controller's `lambda_wb` is among them. Version 2 named itself in an
// always-empty last column, version 1 in a format line before the names.

#include <QDateTime>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/frame.h"
#include "model/fuel_maps.h"
#include "model/live_values.h"
#include "model/parameter_image.h"
#include "monitor/live_reading.h"
#include "session/ride_log_columns.h"
#include "session/tuning.h"

namespace fenrola {

inline constexpr int kRideLogVersion = 3;
// Version 2's last column: this prefix and the version.
inline constexpr std::string_view kRideLogVersionPrefix = "fenrola04_ride_log_v";
// Version 1: a format line of this prefix and the version came before the column names.
inline constexpr std::string_view kRideLogFormatPrefix = "# fenrola04 ride log v";
// The longest log time a row may carry, about 31 years: beyond it a log is damaged, and times stay
// far from the limits of the integers they are computed in.
inline constexpr std::int64_t kRideLogMaxTimeMs = 1'000'000'000'000;

// The log's name for a row without a map.
inline constexpr std::string_view kNoMapName = "none";

// The map's name ("TP14", "TP23", "IAP"), or "none".
std::string_view ActiveMapName(std::optional<FuelMap> map);

// A map the unit runs on at the operating point, with the cell the engine holds, both from 0;
// no map while the engine stands or the unit ignores its maps.
struct MapCellRef {
    std::optional<FuelMap> map;
    int row = 0;
    int column = 0;

    bool operator==(const MapCellRef&) const = default;
};

// The cell the unit uses: none while the engine stands or the unit ignores its maps, the pressure
// map without throttle load, otherwise throttle map 14, or 23 while its page is in front (both
// throttle maps run together; the row names the one the technician looks at).
MapCellRef ActiveMapCell(const LiveValues& live, const ParameterImage& image,
                         std::optional<FuelMap> page);

// The stoichiometric air-fuel ratio of petrol: a controller's lambda as AFR when none is told.
inline constexpr double kRideLogPetrolStoich = 14.7;

// A wideband controller's reading for a row: none without a controller or while it is stale.
struct RideLogWideband {
    std::optional<double> lambda;
    double stoich = kRideLogPetrolStoich;  // of the fuel, for the AFR column
};

// One row's contents; the frame column is the unit's frame as it came, in hex, so that a replay
// runs through the same decoding as live frames.
struct RideLogSample {
    std::int64_t timeMs = 0;  // since the log's start
    QDateTime wallTime;
    LiveReading reading;
    MapCellRef cell;
    bool tuning = false;
    std::string frameHex;  // the frame's bytes in hex, upper case
    RideLogWideband wideband;
};

// A frame's bytes as upper-case hex, and back; nothing for a text that is not a whole frame.
std::string FrameHex(const Frame& frame);
std::optional<Frame> FrameFromHex(std::string_view hex);

// ISO 8601 local time with milliseconds and the offset from UTC.
std::string WallTimeText(const QDateTime& time);

// The column names ending in a newline.
std::string RideLogHeader();

// One row ending in a newline.
std::string RideLogRow(const RideLogSample& sample);

// A row that marks a pause of the connection: the times and no reading, no cell and no frame.
// Plain readers see a row of empty values (a plot breaks its line there); the log's readers know
// it by its empty rpm and frame.
std::string RideLogGapRow(std::int64_t time_ms, const QDateTime& wall);

// The journal's columns; a last one, always empty, names the format and its version.
inline constexpr std::array<std::string_view, 9> kTuningJournalColumns = {
    "time_ms", "wall_time", "map",
    "map_row", "map_col",   "old_pct",
    "new_pct", "lambda_mV", "fenrola04_tuning_journal_v2"};

// The journal's column names.
std::string TuningJournalHeader();

// One journal row; rows and columns from 1 as in the log.
std::string TuningJournalRow(std::int64_t time_ms, const QDateTime& wall,
                             const TuningCorrection& correction);

}  // namespace fenrola
