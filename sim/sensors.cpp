#include "sim/sensors.h"

#include <algorithm>
#include <cstdlib>

namespace fenrola::sim {

std::uint16_t MillivoltsToAdc(int mv) {
    const int target = std::clamp(mv, 0, 5000);
    int raw = target * 4092 / 5000;
    while (raw * 5000 / 4092 < target) ++raw;
    return static_cast<std::uint16_t>(raw);
}

std::uint8_t ClampByte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

std::uint16_t ThrottleAdc(int percent) {
    return MillivoltsToAdc(500 + 40 * std::clamp(percent, 0, 100));
}

std::uint16_t IapAdc(int percent) {
    return MillivoltsToAdc(600 + 35 * std::clamp(percent, 0, 100));
}

std::uint16_t AmbientPressureAdc(int tenthsKpa) {
    return MillivoltsToAdc(500 + 35 * std::max(tenthsKpa, 0) / 10);
}

std::uint8_t TemperatureCode(int celsius) {
    return ClampByte(celsius + 100);
}

std::uint16_t TemperatureAdc(int celsius) {
    return MillivoltsToAdc(4000 - 25 * celsius);
}

std::uint16_t BatteryAdc(int mv) {
    const int target = std::clamp(mv, 0, 55000);
    const auto shown = [](int raw) { return raw * 5000 / 4092 * 11; };
    int best = MillivoltsToAdc(target / 11);
    for (int raw = std::max(0, best - 2); raw <= std::min(4092, best + 2); ++raw) {
        if (std::abs(shown(raw) - target) < std::abs(shown(best) - target)) best = raw;
    }
    return static_cast<std::uint16_t>(best);
}

}  // namespace fenrola::sim
