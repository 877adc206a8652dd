#pragma once
// A map cell named as a technician reads it: by its map, its throttle or pressure and the speed
// of its column, "TP Map 14, 40 %, 6,000 rpm". The analysis, every comparison and the verify box
// name cells this way, in the window's language or on the command line.

#include <string>

#include "model/fuel_maps.h"

namespace fenrola {

// The reader that is not the window: the command line speaks English, groups as its C locale
// does and writes the row as the analysis prints it ("40 %"). Indexes 0..2 are the window's
// languages (English outside), whose rows read as the editor's captions ("40%").
inline constexpr int kCommandLine = -1;

// A whole number grouped by thousands as the language writes it: Czech with a no-break space,
// German with '.', English and the command line with ','.
std::string GroupedNumber(int language, int value);

// The speed of a column in rpm; "6,000/6,500" when the two sets compared lay it at different
// speeds (the first set's first).
std::string SpeedText(int language, int speed, int other_speed);

// The cell at `row` (from 0) of a map whose column lies at `speed` rpm, or at `speed` in the
// first set and `other_speed` in the second.
std::string CellName(int language, FuelMap map, int row, int speed);
std::string CellName(int language, FuelMap map, int row, int speed, int other_speed);

}  // namespace fenrola
