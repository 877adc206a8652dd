#pragma once
// The analysis of a ride log on the command line: the lines it prints for the cells it changed.

#include <string>
#include <vector>

#include "model/parameter_image.h"
#include "session/log_analysis.h"

namespace fenrola::cli {

// "TP Map 14, 40 %, 6,000 rpm: 100 -> 121": the cell named as CellName names it for the command
// line, at the speed of its column in the set.
std::string ChangeLine(const CellChange& change, const ParameterImage& image);

}  // namespace fenrola::cli
