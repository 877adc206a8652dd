#pragma once
// A span of a ride log written out as a ride log of its own, for a spreadsheet or another look:
// the current version's header, then the span's rows as the table holds them, so that the file
// reads back to the same values whatever version the log was written in.

#include <filesystem>
#include <string>

#include "session/ride_log_table.h"

namespace fenrola {

// The header and the span's rows; a column the log lacks stays empty, numbers are written in the
// fewest digits that read back to the same value, with a decimal point whatever the locale.
std::string RideLogSpanText(const RideLogTable& table, LogRowSpan span);

// The same as a spreadsheet: the column names in bold, numbers as numbers, the wall time as a
// date, a log longer than a sheet going on in the next. False when the file was not written.
bool WriteRideLogSpanXlsx(const RideLogTable& table, LogRowSpan span,
                          const std::filesystem::path& path);

}  // namespace fenrola
