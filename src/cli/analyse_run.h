#pragma once
// The analysis of a ride log on the command line: the lines it prints for the cells it changed.

#include <string>
#include <vector>

#include "model/parameter_image.h"
#include "session/log_analysis.h"

namespace fenrola::cli {

// A whole number with a comma between thousands, whatever the locale: "6,000".
std::string Grouped(int value);

// "TP Map 14, 40 %, 6,000 rpm: 100 -> 121": the cell by its map, its throttle or pressure and
// the speed of its column in the set.
std::string ChangeLine(const CellChange& change, const ParameterImage& image);

}  // namespace fenrola::cli
