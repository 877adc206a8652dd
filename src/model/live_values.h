#pragma once
// The values kept from the last accepted monitor frame, read by the tick, the tuning step, the
// operating point and the throttle calibration.

#include <cstdint>

namespace fenrola {

struct LiveValues {
    std::uint16_t rpm = 0;
    std::uint16_t lambdaMillivolts = 0;
    std::uint16_t tpMillivolts = 0;
    std::uint8_t tpPercent = 0;
    std::uint8_t iapPercent = 0;
    std::uint8_t coolantCode = 0;  // °C + 100, 0 = sensor failed
    std::uint8_t airCode = 0;      // °C + 100, 0 = sensor failed
    std::uint8_t mapInactive = 0;
    std::uint8_t tpLoad = 0;
    std::uint16_t savingCountdown = 0;
    std::uint8_t edition = 0;

    bool operator==(const LiveValues&) const = default;
};

// Millivolts at the converter input for a raw analogue reading (4092 counts = 5000 mV).
constexpr std::uint16_t AdcToMillivolts(std::uint16_t raw) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(raw) * 5000u / 4092u);
}

}  // namespace fenrola
