#pragma once
// The log viewer's scatter plot and histogram texts in the three languages. A table of its own
// beside the messages, picked by id.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/texts.h"

namespace fenrola {

enum class ScatterMsg : std::uint8_t {
    ScatterAction,  // the viewer's View menu
    ScatterTitle,
    HistogramAction,
    HistogramTitle,
    AxisX,  // the choosers' captions
    AxisY,
    Colour,
    Map,
    MapTp14,
    MapTp23,
    MapIap,
    ErrorToTarget,  // the computed colour channel, with its unit
    Point,          // %1 x, %2 y, %3 samples, %4 mean colour value
    PointNoColour,  // %1 x, %2 y, %3 samples
    NoPoint,        // the mouse is over no sample
    NoRows,         // the span holds no point to draw
    Channel,
    Bins,
    Rows,     // the histogram's count axis
    Summary,  // %1 rows counted, %2 mean, %3 lowest, %4 highest
    Count_,
};

// The text in three languages.
const Text3& ScatterText(ScatterMsg id);

// The text in a language; nothing for a language outside 0..2.
inline std::optional<std::string_view> Pick(int language, ScatterMsg id) {
    return Pick(language, ScatterText(id));
}

}  // namespace fenrola
