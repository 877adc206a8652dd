#pragma once
// Where the engine runs on every axis of the editor, recomputed every tick from the live values.

#include <cstdint>

namespace fenrola {

struct OperatingPoint {
    std::uint8_t advanceSpeedIndex = 0;
    std::uint8_t belowFirstAdvancePoint = 0;
    std::uint8_t servoSpeedIndex = 0;
    std::uint8_t tp14SpeedIndex = 0;
    std::uint8_t tp23SpeedIndex = 0;
    std::uint8_t iapSpeedIndex = 0;
    std::uint8_t tpRow = 0;
    std::uint8_t iapRow = 0;
};

}  // namespace fenrola
