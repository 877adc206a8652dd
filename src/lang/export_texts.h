#pragma once
// The texts of exports in the three languages: the viewer's actions on the span shown, what an
// export says and how the analysis names its span; the set as a spreadsheet. A table of its own
// beside the messages, picked by id.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/texts.h"

namespace fenrola {

enum class ExportMsg : std::uint8_t {
    Export,   // the viewer's File menu
    Analyse,  // its View menu
    ExportFilter,
    ExportFilterXlsx,
    Exported,         // %1 rows, %2 the file
    ExportFailed,     // %1 the file
    Empty,            // the span holds no row
    AnalysisTitle,    // %1 the analysis' title, %2 and %3 seconds from the log's start, %4 rows
    SetExported,      // %1 the file
    SetExportFailed,  // %1 the file
    Count_,
};

// The text in three languages.
const Text3& ExportText(ExportMsg id);

// The text in a language; nothing for a language outside 0..2.
inline std::optional<std::string_view> Pick(int language, ExportMsg id) {
    return Pick(language, ExportText(id));
}

}  // namespace fenrola
