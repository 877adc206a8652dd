#include "viewer/line_decimation.h"

namespace fenrola {

RowRange RowsToDraw(std::span<const double> times, double from, double to) {
    if (times.empty() || !(to >= from)) return {};
    const auto begin = std::lower_bound(times.begin(), times.end(), from);
    const auto end = std::upper_bound(begin, times.end(), to);
    const std::size_t first = static_cast<std::size_t>(begin - times.begin());
    const std::size_t last = static_cast<std::size_t>(end - times.begin());
    return {first > 0 ? first - 1 : 0, std::min(last + 1, times.size())};
}

}  // namespace fenrola
