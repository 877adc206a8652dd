#pragma once
// Reading a ride log back for the viewer, the replay and analysis: as much of the file as can be
// read, with a note on the first line that could not be, never an exception. The rows go into a
// table of typed columns (ride_log_table.h); a log file shared by several windows is read once
// (ride_log_cache.h).

#include <filesystem>
#include <functional>
#include <string_view>

#include "session/ride_log_table.h"

namespace fenrola {

// Told the share of the file read so far (0..1) a few times a second of reading; returning false
// stops the reading, which then ends with problem Msg::LogReadCancelled and the rows read so far.
using ReadProgress = std::function<bool(double share)>;

// Reads a log's text. Stops at the first line it cannot read and keeps the rows before it.
RideLogTable ReadRideLogText(std::string_view text, const ReadProgress& progress = {});

// Reads a log file; a file that cannot be read gives an empty table with the reason.
RideLogTable ReadRideLog(const std::filesystem::path& path, const ReadProgress& progress = {});

}  // namespace fenrola
