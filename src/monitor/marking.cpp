#include "monitor/marking.h"

#include <cstddef>

#include "model/image_layout.h"

namespace fenrola {

namespace {

template <std::size_t N>
void MarkAt(std::array<StatusColour, N>& controls, StatusColour normal, int at) {
    controls.fill(normal);
    if (at >= 0 && at < static_cast<int>(N))
        controls[static_cast<std::size_t>(at)] = StatusColour::kLime;
}

// Marks cell (row, column) of a map when both lie on the grid; every other cell keeps the window
// colour.
void MarkCell(std::array<StatusColour, 100>& cells, bool active, int row, int column,
              StatusColour colour) {
    cells.fill(StatusColour::kWindow);
    if (!active || row >= kMapRows || column >= kMapColumns) return;
    cells[static_cast<std::size_t>(kMapColumns * row + column)] = colour;
}

constexpr int kNone = -1;

}  // namespace

Marking MarkOperatingPoint(const OperatingPoint& point, const LiveValues& live,
                           bool in_tuning_window, bool lambda_in_tolerance) {
    Marking m;
    const bool running = live.rpm != 0;

    MarkAt(m.tpRowLabels, StatusColour::kButtonFace, point.tpRow);
    MarkAt(m.iapRowLabels, StatusColour::kButtonFace, point.iapRow);
    MarkAt(m.advanceSpeed, StatusColour::kWindow,
           point.belowFirstAdvancePoint == 0 ? point.advanceSpeedIndex : kNone);
    MarkAt(m.tp14Speed, StatusColour::kWindow, running ? point.tp14SpeedIndex : kNone);
    MarkAt(m.tp23Speed, StatusColour::kWindow, running ? point.tp23SpeedIndex : kNone);
    MarkAt(m.iapSpeed, StatusColour::kWindow, running ? point.iapSpeedIndex : kNone);
    // The servo axis is marked with the engine standing too.
    MarkAt(m.servoSpeed, StatusColour::kWindow, point.servoSpeedIndex);

    const StatusColour active = in_tuning_window && lambda_in_tolerance ? StatusColour::kFuchsia
                                : in_tuning_window                      ? StatusColour::kYellow
                                                                        : StatusColour::kLime;
    const bool maps_used = running && live.mapInactive == 0;
    const bool throttle_load = live.tpLoad != 0;
    MarkCell(m.tp14Cells, maps_used && throttle_load, point.tpRow, point.tp14SpeedIndex, active);
    MarkCell(m.tp23Cells, maps_used && throttle_load, point.tpRow, point.tp23SpeedIndex, active);
    MarkCell(m.iapCells, maps_used && !throttle_load, point.iapRow, point.iapSpeedIndex, active);

    // Point 5 (above the curve) lies outside the five edits and marks nothing.
    MarkAt(m.coolant, StatusColour::kWindow, TemperaturePoint(live.coolantCode));
    MarkAt(m.air, StatusColour::kWindow, TemperaturePoint(live.airCode));
    return m;
}

}  // namespace fenrola
