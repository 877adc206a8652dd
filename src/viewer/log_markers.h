#pragma once
// Named moments of a ride log, kept in a file beside the log ("<log>.markers"): a line per
// marker, its time in milliseconds from the log's start, a tab and its name.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenrola {

// One named moment.
struct LogMarker {
    std::int64_t timeMs = 0;
    std::string name;
    bool operator==(const LogMarker&) const = default;
};

// The markers file of a log.
std::filesystem::path MarkersPath(const std::filesystem::path& log);

// A name as one field of the file: tabs and line breaks become spaces, the ends are trimmed.
std::string SafeMarkerName(std::string_view name);

// The file's text, markers in the order of their times.
std::string MarkersText(std::vector<LogMarker> markers);

// What a file gave: its markers in the order of their times, and the first line that was not a
// marker (from 1), after which nothing was taken.
struct MarkersRead {
    std::vector<LogMarker> markers;
    std::optional<std::size_t> badLine;
};
MarkersRead ParseMarkers(std::string_view text);

// The markers beside a log; none when there is no file. Failure: badLine 0.
MarkersRead ReadMarkers(const std::filesystem::path& log);
// Replaces the file beside a log whole; no markers remove it. False when it could not be done.
bool WriteMarkers(const std::filesystem::path& log, const std::vector<LogMarker>& markers);

}  // namespace fenrola
