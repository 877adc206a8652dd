#pragma once
// The texts of the undo history's list in the three languages, picked by id.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/texts.h"

namespace fenrola {

enum class EditMsg : std::uint8_t {
    HistoryTitle,  // the list of the undo history's steps
    HistoryStart,  // its first row: the set before the first step
    HistoryHint,   // how to go to a step
    Count_,
};

const Text3& EditText(EditMsg id);

inline std::optional<std::string_view> Pick(int language, EditMsg id) {
    return Pick(language, EditText(id));
}

}  // namespace fenrola
