#pragma once
// The reference set's texts in the three languages: the legend, a cell's difference, copying
// from the reference and the list of changes since the set was last read. A table of its own
// beside the messages, picked by id.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/texts.h"

namespace fenrola {

enum class ReferenceMsg : std::uint8_t {
    // The legend: %1 what the reference is.
    Legend,
    FromFile,     // %1 the file's name
    FromHistory,  // %1 the event as the History window names it
    FromUnit,
    Colours,  // which colour is which
    // A cell against the reference: %1 the reference's value, %2 the percent.
    Tip,
    TipNoPercent,  // the reference holds 0: %1 the reference's value
    TipEqual,      // %1 the reference's value
    // A chosen cell in the legend: %1 the cell's name, %2 the difference as Tip says it.
    CellLine,
    // Copying from the reference.
    CopyItem,
    NoReference,
    Copied,  // %1 the table, %2 cells changed
    // Choosing one.
    NoUnitSet,
    ChooseEvent,
    Chosen,  // %1 what the reference is
    Off,
    // The list of changes since the set was last read, programmed, opened or saved.
    ChangesTitle,
    ChangesNone,
    ChangesLine,  // %1 the name, %2 the value then, %3 now
    ChangesHint,
    Count_,
};

// The text in three languages.
const Text3& ReferenceText(ReferenceMsg id);

// The text in a language; nothing for a language outside 0..2.
inline std::optional<std::string_view> Pick(int language, ReferenceMsg id) {
    return Pick(language, ReferenceText(id));
}

}  // namespace fenrola
