/*
 * Turns live engine values into the cell and point indices the editor marks on each table.
 * SpeedIndex and ThrottleRow share one nearest-point search, while PressureRow and
 * TemperaturePoint count fixed thresholds. ComputeOperatingPoint reads the five speed axes
 * straight from the image bytes. RowOn and ColumnOn then pick a map's cell out of the computed
 * point.
 */
#include "model/operating_point.h"

#include <array>

#include "model/fuel_maps.h"
#include "model/image_layout.h"

namespace fenrola {

namespace {

// The search shared by the speed axes and the throttle rows: the first point above the value,
// then the nearer of its two neighbours. Sets below_first when no point is at or below it.
template <typename Axis>
std::uint8_t NearestPoint(const Axis& axis, int value, bool* below_first) {
    // On an ascending axis, with axis 10, 20, 30 and value 24, i stops at 2 and the comparison 50
    // >= 48 picks index 1. With value 25 the comparison 50 >= 50 also picks index 1, which is how
    // a tie goes to the lower point.
    std::size_t i = 0;
    while (i < axis.size() && static_cast<int>(axis[i]) <= value) ++i;
    if (below_first != nullptr) *below_first = (i == 0);
    if (i == 0) return 0;
    // A value at or above the last point stays on the last index.
    if (i == axis.size()) return static_cast<std::uint8_t>(axis.size() - 1);
    const int lower = static_cast<int>(axis[i - 1]);
    const int upper = static_cast<int>(axis[i]);
    return static_cast<std::uint8_t>(lower + upper >= 2 * value ? i - 1 : i);
}

// The span views the image in place, so edited speed points move the operating point on the next
// computation.
std::span<const std::uint8_t, kAxisLength> Axis(const ParameterImage& image, int first) {
    return std::span<const std::uint8_t, kAxisLength>(
        image.bytes.data() + static_cast<std::size_t>(first), kAxisLength);
}

}  // namespace

std::uint8_t SpeedIndex(std::span<const std::uint8_t, 10> axis, std::uint16_t rpm,
                        bool* below_first) {
    // The unit keeps rpm / 100 in one byte, so very high speeds wrap around.
    const auto r = static_cast<std::uint8_t>(rpm / 100);
    // For example, 26000 rpm gives 260, which is kept as 4 and compared as such.
    return NearestPoint(axis, r, below_first);
}

std::uint8_t ThrottleRow(std::uint8_t tp_percent) {
    return NearestPoint(kThrottleRows, tp_percent, nullptr);
}

std::uint8_t PressureRow(std::uint8_t iap_percent) {
    // The nine thresholds 15, 25, ..., 95 give rows 0..9. For example, 37 % passes 15, 25 and 35,
    // giving row 2, which stands for 30 %.
    std::uint8_t row = 0;
    for (int threshold = 15; threshold <= 95; threshold += 10)
        if (iap_percent >= threshold) ++row;
    return row;
}

std::uint8_t TemperaturePoint(std::uint8_t code) {
    // The thresholds are 105, 135, 165, 195 and 225. Code 140 (40 degrees C) passes the first two
    // and stops at point 2, and code 225 reaches kNoTemperaturePoint.
    std::uint8_t t = 0;
    while (t < kNoTemperaturePoint && code >= 105 + 30 * t) ++t;
    return t;
}

OperatingPoint ComputeOperatingPoint(const LiveValues& live, const ParameterImage& image) {
    OperatingPoint point;
    bool below_first = false;
    // Only the advance axis reports below_first, so the other axes pass null.
    const auto at = [&](int axis) { return SpeedIndex(Axis(image, axis), live.rpm, nullptr); };
    point.advanceSpeedIndex =
        SpeedIndex(Axis(image, CurveDefOf(Curve::Advance).speed_axis), live.rpm, &below_first);
    point.belowFirstAdvancePoint = below_first ? 1 : 0;
    point.servoSpeedIndex = at(CurveDefOf(Curve::Servo).speed_axis);
    point.tp14SpeedIndex = at(MapDef(FuelMap::Tp14).speed_axis);
    point.tp23SpeedIndex = at(MapDef(FuelMap::Tp23).speed_axis);
    point.iapSpeedIndex = at(MapDef(FuelMap::Iap).speed_axis);
    point.tpRow = ThrottleRow(live.tpPercent);
    point.iapRow = PressureRow(live.iapPercent);
    return point;
}

int RowOn(const OperatingPoint& point, FuelMap map) {
    return MapDef(map).load == MapLoad::Pressure ? point.iapRow : point.tpRow;
}

int ColumnOn(const OperatingPoint& point, FuelMap map) {
    switch (map) {
        case FuelMap::Tp14:
            return point.tp14SpeedIndex;
        case FuelMap::Tp23:
            return point.tp23SpeedIndex;
        case FuelMap::Iap:
            return point.iapSpeedIndex;
    }
    // A value outside the three enumerators falls through to column 0.
    return 0;
}

}  // namespace fenrola
