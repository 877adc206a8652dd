#pragma once
// Which row of a log lies nearest to a moment, for the chart's cursor.

#include <cstddef>
#include <optional>
#include <span>

namespace fenrola {

// The index of the time nearest to `time` in ascending `times`; half-way between two rows gives
// the earlier one. Nothing for no rows or a NaN time.
std::optional<std::size_t> NearestRow(std::span<const double> times, double time);

}  // namespace fenrola
