/*
 * Picks axis tick positions at a round step and the decimals their labels need.
 */
#include "viewer/axis_ticks.h"

#include <algorithm>
#include <cmath>

namespace fenrola {

std::vector<double> RoundTicks(double low, double high, int most) {
    if (!(high > low)) return {low};
    const double raw = (high - low) / std::max(most, 1);
    const double power = std::pow(10, std::floor(std::log10(raw)));
    double step = power;
    // The first multiple reaching the raw step wins. For 0..7 with at most 5 steps: raw 1.4, power
    // 1, so 1 is too small and 2 wins, giving 0, 2, 4, 6. The exact 0 below also keeps a -0 from
    // ceil off the axis.
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = m * power;
        if (step >= raw * (1 - 1e-9)) break;
    }
    std::vector<double> ticks;
    // Counted rather than summed, so that no step's rounding error piles up.
    const double first = std::ceil(low / step - 1e-9);
    for (double i = first; i * step <= high + step * 1e-9; ++i)
        ticks.push_back(std::abs(i) < 0.5 ? 0 : i * step);
    return ticks;
}

int TickDecimals(double step) {
    constexpr int kMost = 6;
    if (!(step > 0)) return 0;
    double scaled = step;
    for (int d = 0; d < kMost; ++d, scaled *= 10)
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(scaled, 1.0)) return d;
    return kMost;
}

}  // namespace fenrola
