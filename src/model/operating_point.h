#pragma once
// Where the engine runs on every axis of the editor, recomputed every tick from the live values.

#include <cstdint>
#include <span>

#include "model/fuel_maps.h"
#include "model/live_values.h"
#include "model/parameter_image.h"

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

    bool operator==(const OperatingPoint&) const = default;
};

// The temperature point meaning "above the curve": nothing is marked.
inline constexpr std::uint8_t kNoTemperaturePoint = 5;

// The nearest point of a speed axis (hundreds of rpm) to rpm / 100, taken in 8 bits as the unit
// does; half-way goes to the lower point. below_first (may be null) is set when rpm / 100 lies
// below the first point.
std::uint8_t SpeedIndex(std::span<const std::uint8_t, 10> axis, std::uint16_t rpm,
                        bool* below_first);

// The nearest throttle row (0, 2, 5, 10, 20, 30, 40, 60, 80, 100 %); half-way goes down.
std::uint8_t ThrottleRow(std::uint8_t tp_percent);

// The pressure row j stands for 10 * (j + 1) %; the boundaries lie half-way.
std::uint8_t PressureRow(std::uint8_t iap_percent);

// Temperature-curve point 0..4 (-10, 20, 50, 80, 110 degrees C) for a code of degrees C + 100,
// kNoTemperaturePoint from 125 degrees C on. A failed sensor (code 0) gives point 0.
std::uint8_t TemperaturePoint(std::uint8_t code);

// The operating point on the image's five speed axes and the two fixed row tables.
OperatingPoint ComputeOperatingPoint(const LiveValues& live, const ParameterImage& image);

// The row and the column of a map's cell at the operating point: the throttle or the pressure
// row, and the index on the map's own speed axis.
int RowOn(const OperatingPoint& point, FuelMap map);
int ColumnOn(const OperatingPoint& point, FuelMap map);

}  // namespace fenrola
