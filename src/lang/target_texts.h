#pragma once
// The texts of the target lambda window in the three languages, picked by id.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/texts.h"

namespace fenrola {

enum class TargetMsg : std::uint8_t {
    Title,
    Map,
    ShowAs,
    ShowLambda,
    ShowAfr,
    ShowMv,
    RuleButton,
    RuleTitle,
    RulePartLoad,
    RuleFullLoad,
    RuleFrom,
    RuleHighSpeed,
    RuleDone,   // %1 cells changed
    CellTip,    // %1 row caption, %2 speed, %3 lambda, %4 ratio, %5 millivolts
    BadValue,   // %1 the text typed
    ShownAsMv,  // why nothing can be typed or pasted while millivolts are shown
    Legend,     // what the tint says
    Count_,
};

const Text3& TargetText(TargetMsg id);

inline std::optional<std::string_view> Pick(int language, TargetMsg id) {
    return Pick(language, TargetText(id));
}

}  // namespace fenrola
