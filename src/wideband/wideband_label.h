#pragma once
// The live label of the wideband controller beside the unit's probe: "λ 0.98 (AFR 14.4)", or
// "AFR 14.4 (λ 0.98)" for a user who reads AFR; otherwise why there is no value, in the user's
// language. The numbers always take a decimal point.

#include <string>

#include "wideband/wideband_input.h"

namespace fenrola {

// A lambda with its AFR for the stoichiometric ratio; AFR first with afr_first.
std::string WidebandValueText(double lambda, double stoich, bool afr_first);

// The label for a reading: its value while fresh, the controller's status while it says why it
// gives none, the stale text otherwise. English for a language outside 0..2.
std::string WidebandLabel(const WidebandReading& reading, double stoich, bool afr_first,
                          int language);

}  // namespace fenrola
