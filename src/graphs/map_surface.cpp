/*
 * Supplies the surface's colour scale: three stops running from blue through near-white to red,
 * and a tint that clamps t to 0..1 and blends between the stops on either side of it.
 */
#include "graphs/map_surface.h"

#include <algorithm>
#include <cmath>

namespace fenrola {

QGradientStops SurfaceGradient() {
    return {{0.0, QColor(70, 120, 230)}, {0.5, QColor(235, 235, 235)}, {1.0, QColor(225, 85, 60)}};
}

QColor SurfaceTint(double t) {
    const QGradientStops stops = SurfaceGradient();
    t = std::clamp(t, 0.0, 1.0);
    for (qsizetype i = 1; i < stops.size(); ++i) {
        // The last pair takes every t past its first stop. For example, t = 0.75 skips the first
        // pair and mixes white and red half each, giving red 230.
        if (t > stops[i].first && i + 1 < stops.size()) continue;
        const auto& [t0, c0] = stops[i - 1];
        const auto& [t1, c1] = stops[i];
        const double mix = (t - t0) / (t1 - t0);
        const auto channel = [mix](int a, int b) {
            return static_cast<int>(std::lround(a + (b - a) * mix));
        };
        return QColor(channel(c0.red(), c1.red()), channel(c0.green(), c1.green()),
                      channel(c0.blue(), c1.blue()));
    }
    // Reached only with fewer than two stops.
    return stops.back().second;
}

}  // namespace fenrola
