#pragma once
// The log viewer's cell-hit table and named markers in the three languages: the window, the
// tooltip of a cell, the markers' list and what their file says. A table of its own beside the
// messages, picked by id.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/texts.h"

namespace fenrola {

enum class CellHitsMsg : std::uint8_t {
    Action,  // the viewer's View menu
    Title,
    Map,  // the chooser's caption
    MapTp14,
    MapTp23,
    MapIap,
    TintBy,  // the tint chooser's caption
    TintTime,
    TintError,
    SourceWideband,  // what the mean mixture is
    SourceProbe,
    Totals,  // %1 time on the map, %2 rows counted, %3 rows shown
    // The tooltip of a cell.
    TipTime,     // %1 time, %2 share of the time on the map
    TipSamples,  // %1 rows, %2 of them with a reading
    TipLambda,   // %1 mean lambda, %2 the target
    TipProbe,    // %1 mean probe millivolts, %2 the target lambda
    TipError,    // %1 signed percent, + lean
    // Markers on the time axis.
    AddMarker,
    MarkerTitle,
    MarkerName,
    NewMarker,  // %1 its number
    Markers,    // the list's caption
    RenameMarker,
    DeleteMarker,
    MarkersNotSaved,  // %1 the file
    MarkersNotRead,   // %1 the file, %2 the first line not read
    Count_,
};

// The text in three languages.
const Text3& CellHitsText(CellHitsMsg id);

// The text in a language; nothing for a language outside 0..2.
inline std::optional<std::string_view> Pick(int language, CellHitsMsg id) {
    return Pick(language, CellHitsText(id));
}

}  // namespace fenrola
