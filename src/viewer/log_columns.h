#pragma once
// How the viewer names a unit on its axes and prints a value at its cursor; what each column is,
// its caption, unit and colour, stands in the ride log's column table.

#include <string>

#include "session/ride_log_columns.h"

namespace fenrola {

// The unit an axis names; the language matters for rpm only.
std::string UnitText(LogUnit unit, int language);

// A number as the cursor panel lists it: whole numbers without decimals, an empty field as a dash.
std::string ValueText(double value);

}  // namespace fenrola
