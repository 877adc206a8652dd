#include "sim/fuel_cell.h"

#include "model/fuel_maps.h"
#include "model/image_layout.h"

namespace fenrola::sim {
namespace {

std::span<const std::uint8_t> SpeedAxis(const ParameterImage& memory, FuelMap map) {
    const int first = map == FuelMap::kTp14   ? kRpmJetTp
                      : map == FuelMap::kTp23 ? kRpmJetTpi
                                              : kRpmJetIap;
    return std::span<const std::uint8_t>(memory.bytes)
        .subspan(static_cast<std::size_t>(first), kAxisLength);
}

// First point above value, then the nearer of it and the one before.
template <typename Axis>
int Nearest(const Axis& axis, int value) {
    int i = 0;
    while (i < kAxisLength && static_cast<int>(axis[static_cast<std::size_t>(i)]) <= value) ++i;
    if (i == 0) return 0;
    if (i == kAxisLength) return kAxisLength - 1;
    const int below = axis[static_cast<std::size_t>(i - 1)];
    const int above = axis[static_cast<std::size_t>(i)];
    return below + above >= 2 * value ? i - 1 : i;
}

}  // namespace

int SpeedIndex(std::span<const std::uint8_t> axis, int rpm) {
    const std::uint8_t hundreds = static_cast<std::uint8_t>(rpm / 100);
    return Nearest(axis, hundreds);
}

int ThrottleRow(int tpPercent) {
    return Nearest(kThrottleRows, tpPercent);
}

int PressureRow(int iapPercent) {
    int row = 0;
    while (row < kMapRows - 1 && iapPercent >= 15 + 10 * row) ++row;
    return row;
}

FuelCell CellInUse(const ParameterImage& memory, FuelMap map, int rpm, int tpPercent,
                   int iapPercent) {
    const int row = map == FuelMap::kIap ? PressureRow(iapPercent) : ThrottleRow(tpPercent);
    return {map, row, SpeedIndex(SpeedAxis(memory, map), rpm)};
}

std::uint8_t CellValue(const ParameterImage& memory, const FuelCell& cell) {
    return memory.at(static_cast<int>(cell.map), kMapColumns * cell.row + cell.column);
}

}  // namespace fenrola::sim
