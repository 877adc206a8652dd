#pragma once
// Each value of a map, a speed axis or the advance curve against the same value of a reference
// set: more or less (richer or leaner fuel, more or less advance) and by how many percent of the
// reference's value, as the editor shows it over its pages.

#include <cstdint>
#include <optional>
#include <vector>

#include "model/parameter_image.h"
#include "model/parameters.h"

namespace fenrola {

// Which way a value lies from the reference's: for a fuel map more is richer, for the advance
// curve more advance.
enum class ReferenceSide : std::uint8_t { kEqual, kMore, kLess };

struct ReferenceDifference {
    int value = 0;      // shown units
    int reference = 0;  // shown units
    ReferenceSide side = ReferenceSide::kEqual;
    // (value - reference) / reference in percent; none where the reference is 0 and the value
    // is not, which no percent can say.
    std::optional<double> percent;
};

ReferenceDifference DifferenceOf(int value, int reference);

// A grid's elements (as the grid's parameter orders them) against the reference; empty for a
// grid without a parameter.
std::vector<ReferenceDifference> GridDifferences(const ParameterImage& now,
                                                 const ParameterImage& reference, Grid grid);

// The grids the difference is shown in: the fuel maps, their speeds, the advance curve and its
// speeds.
inline constexpr Grid kReferenceGrids[] = {Grid::AdvanceSpeed, Grid::Advance,  Grid::Tp14Speed,
                                           Grid::Tp23Speed,    Grid::IapSpeed, Grid::Tp14Cells,
                                           Grid::Tp23Cells,    Grid::IapCells};

}  // namespace fenrola
