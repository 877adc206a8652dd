/*
 * Binary-searches the ascending times for the first one not below the moment, then returns it or
 * the one before, whichever is closer, with ties going to the earlier.
 */
#include "viewer/nearest_row.h"

#include <algorithm>
#include <cmath>

namespace fenrola {

std::optional<std::size_t> NearestRow(std::span<const double> times, double time) {
    if (times.empty() || std::isnan(time)) return std::nullopt;
    const auto after = std::lower_bound(times.begin(), times.end(), time);
    if (after == times.begin()) return 0;
    if (after == times.end()) return times.size() - 1;
    const auto before = after - 1;
    const std::size_t index = static_cast<std::size_t>(after - times.begin());
    // For example, with times 1, 2 and 4 and a moment of 3: after points to 4, and 1 is not less
    // than 1, so index 1 is returned.
    return *after - time < time - *before ? index : index - 1;
}

}  // namespace fenrola
