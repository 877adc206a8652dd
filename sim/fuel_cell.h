#pragma once
// Which fuel-map cell the simulated unit runs on. The search follows the tool's operating-point
// rules but is written out again here, so that the simulated unit checks the tool rather than
// echoing it.

#include <cstdint>
#include <span>

#include "model/parameter_image.h"

namespace fenrola::sim {

// The three fuel maps; the value is the memory page that holds each.
enum class FuelMap : std::uint8_t { kTp14 = 3, kTp23 = 4, kIap = 5 };

// One cell of one map.
struct FuelCell {
    FuelMap map = FuelMap::kTp14;
    int row = 0;
    int column = 0;

    bool operator==(const FuelCell&) const = default;
};

// Column of a speed axis (ten points in hundreds of rpm): the nearest point, half-way going to the
// lower one; below the first point 0, above the last 9. The speed is taken in hundreds and kept in
// 8 bits, as the unit and the tool do.
int SpeedIndex(std::span<const std::uint8_t> axis, int rpm);

// Row of the throttle maps (0, 2, 5, 10, 20, 30, 40, 60, 80, 100 %): nearest, half-way going down.
int ThrottleRow(int tpPercent);

// Row of the pressure map (10, 20 .. 100 %), boundaries half-way at 15, 25 .. 95 %.
int PressureRow(int iapPercent);

// The cell of map that runs at this point, with the column on that map's axis in memory page 2.
FuelCell CellInUse(const ParameterImage& memory, FuelMap map, int rpm, int tpPercent,
                   int iapPercent);

// The cell's value in memory.
std::uint8_t CellValue(const ParameterImage& memory, const FuelCell& cell);

}  // namespace fenrola::sim
