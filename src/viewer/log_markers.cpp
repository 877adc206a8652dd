/*
 * Reads and writes the markers file beside a ride log. MarkersText turns markers into
 * tab-separated lines, and ParseMarkers reads them back; both sort by time, so the file and the
 * list agree. ReadMarkers and WriteMarkers add the file access: a missing file means no markers,
 * and an empty list means no file. Names pass through SafeMarkerName in both directions, so a
 * stored name cannot hold a tab or a line break.
 */
#include "viewer/log_markers.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "model/safe_file.h"

namespace fenrola {
namespace {

// A markers file is a few lines per marker; anything far larger is not one.
constexpr std::size_t kLargestFile = 4 << 20;

// Stable, so markers at the same millisecond keep the order they were given or read in.
void Sort(std::vector<LogMarker>& markers) {
    std::stable_sort(markers.begin(), markers.end(),
                     [](const LogMarker& a, const LogMarker& b) { return a.timeMs < b.timeMs; });
}

}  // namespace

std::filesystem::path MarkersPath(const std::filesystem::path& log) {
    std::filesystem::path path = log;
    path += ".markers";
    return path;
}

// Example: "\tLap 2\n" becomes " Lap 2 " after the replacement and "Lap 2" after trimming; a name
// of only spaces, tabs or breaks gives an empty string.
std::string SafeMarkerName(std::string_view name) {
    std::string safe(name);
    for (char& c : safe)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    const auto first = safe.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // The length runs from the first to the last non-space character inclusive, so inner spaces
    // stay.
    return safe.substr(first, safe.find_last_not_of(' ') - first + 1);
}

// Taken by value, so the sort reorders a copy and not the caller's vector.
std::string MarkersText(std::vector<LogMarker> markers) {
    Sort(markers);
    std::string text;
    for (const LogMarker& m : markers)
        text += std::to_string(m.timeMs) + '\t' + SafeMarkerName(m.name) + '\n';
    return text;
}

// Lines are counted from 1 and blank lines count too, so badLine names the file's own line; the
// first malformed line ends the reading and keeps the markers before it.
MarkersRead ParseMarkers(std::string_view text) {
    MarkersRead read;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line needs no newline: with none found, text becomes empty and the loop ends
        // after this line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // written elsewhere
        if (line.empty()) continue;
        const std::size_t tab = line.find('\t');
        LogMarker m;
        // Without a tab, substr(0, npos) is the whole line; it is parsed, then rejected by the tab
        // check below.
        const std::string_view time = line.substr(0, tab);
        // from_chars must consume the whole time field: "12x" stops at the x and is rejected, an
        // empty field is reported as an error, and a negative time fails the sign check.
        const auto [at, error] = std::from_chars(time.data(), time.data() + time.size(), m.timeMs);
        if (tab == std::string_view::npos || error != std::errc() ||
            at != time.data() + time.size() || m.timeMs < 0) {
            read.badLine = number;
            break;
        }
        // Example: "1500\tStart" gives timeMs 1500 and name "Start"; a line ending right after the
        // tab gives an empty name.
        m.name = SafeMarkerName(line.substr(tab + 1));
        read.markers.push_back(std::move(m));
    }
    // The file may list markers out of order, so they are sorted here as MarkersText sorts them.
    Sort(read.markers);
    return read;
}

MarkersRead ReadMarkers(const std::filesystem::path& log) {
    const std::filesystem::path path = MarkersPath(log);
    std::error_code error;
    // A missing file, or one whose existence cannot be checked, reads as no markers with no
    // badLine.
    if (!std::filesystem::exists(path, error)) return {};
    const std::optional<std::string> text = ReadRegularFile(path, kLargestFile);
    // A file that exists but that ReadRegularFile gives nothing for (for example, one over
    // kLargestFile) reports badLine 0.
    if (!text) return MarkersRead{{}, 0};
    return ParseMarkers(*text);
}

bool WriteMarkers(const std::filesystem::path& log, const std::vector<LogMarker>& markers) {
    const std::filesystem::path path = MarkersPath(log);
    // With no markers the file is removed rather than written empty; symlink_status looks at a
    // link itself, so a link is not followed and counts as not a regular file.
    if (markers.empty()) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(path, error);
        if (!std::filesystem::exists(status)) return true;
        if (!std::filesystem::is_regular_file(status)) return false;  // never a folder or device
        return std::filesystem::remove(path, error) && !error;
    }
    return ReplaceFileContents(path, MarkersText(markers));
}

}  // namespace fenrola
