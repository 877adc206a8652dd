#pragma once
// The live tuning table's texts in the three languages: its window, the tooltip of a cell and
// what Apply says. A table of its own beside the messages, picked by id.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/texts.h"

namespace fenrola {

enum class LiveTuningMsg : std::uint8_t {
    Title,
    Map,  // the chooser's caption
    MapTp14,
    MapTp23,
    MapIap,
    AxesThrottle,  // what the rows and columns are
    AxesPressure,
    SourceWideband,  // what the suggestions come from
    SourceProbe,
    Apply,
    Clear,
    // The tooltip of a cell.
    TipHits,    // %1 hits, %2 their weight
    TipLambda,  // %1 mean lambda, %2 the target
    TipProbe,   // %1 mean probe millivolts, %2 the target in millivolts
    TipError,   // %1 percent, + lean
    TipChange,  // %1 the set's value, %2 the suggestion
    TipLimited,
    TipFew,
    // Apply's answers in the status bar.
    Busy,
    NothingChosen,
    Applied,  // %1 cells
    Count_,
};

// The text in three languages.
const Text3& LiveTuningText(LiveTuningMsg id);

// The text in a language; nothing for a language outside 0..2.
inline std::optional<std::string_view> Pick(int language, LiveTuningMsg id) {
    return Pick(language, LiveTuningText(id));
}

}  // namespace fenrola
