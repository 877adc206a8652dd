#pragma once
// The texts of the log analysis toward the targets in the three languages: its further limits,
// the estimates' switch, each cell's reason and the summary. A table of its own beside the
// messages, picked by id.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/texts.h"

namespace fenrola {

enum class AnalysisMsg : std::uint8_t {
    Legend,
    // The limits beside the ones every analysis had.
    LimitChangeWideband,
    LimitAfterStart,
    LimitDelay,        // the exhaust's transport delay at 1000 rpm, falling with speed
    LimitDelaySensor,  // the sensor's and the controller's own response
    LimitAccelHold,
    ApplyEstimates,
    // Why a cell is as it is.
    WhyKept,
    WhyChanged,        // %1 old, %2 new
    WhyLimited,        // %1 old, %2 new, %3 the limit in percent
    WhyFew,            // %1 weight of the samples, %2 needed
    WhyEstimated,      // %1 old, %2 estimate
    WhyEstimatedKept,  // an estimate equal to the cell
    Samples,           // %1 rows, %2 their weight
    MeasuredLambda,    // %1 mean lambda, %2 target, %3 error
    MeasuredProbe,     // %1 mean mV, %2 target mV, %3 target lambda, %4 error
    TargetOnly,        // %1 target lambda
    Confidence,        // %1 percent
    // The summary.
    SourceWideband,
    SourceProbe,
    SummaryRows,      // %1 read, %2 used, %3 outside the map
    SummaryFiltered,  // %1 cold .. %7 without a reading
    SummaryCells,     // %1 changed, %2 limited, %3 estimated
    // Apply's question.
    Confirm,  // %1 measured, %2 estimated, %3 place, %4 old, %5 new, %6 the change
    Count_,
};

// The text in three languages.
const Text3& AnalysisText(AnalysisMsg id);

// The text in a language; nothing for a language outside 0..2.
inline std::optional<std::string_view> Pick(int language, AnalysisMsg id) {
    return Pick(language, AnalysisText(id));
}

}  // namespace fenrola
