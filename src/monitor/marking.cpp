/*
 * Works out, for one monitor tick, which axis labels, speed fields, map cells and temperature
 * points show the operating point, and NoMarking gives the all-normal state. Every array is first
 * filled with its normal colour, and then at most one entry is recoloured. An index out of range,
 * or kNone, therefore leaves the whole array normal. Axes always mark in lime, while a map cell's
 * colour reports the tuning state.
 */
#include "monitor/marking.h"

#include <cstddef>

#include "model/image_layout.h"

namespace fenrola {

namespace {

template <std::size_t N>
void MarkAt(std::array<StatusColour, N>& controls, StatusColour normal, int at) {
    // Filling first clears the previous tick's mark, and a negative or too-large index marks
    // nothing.
    controls.fill(normal);
    if (at >= 0 && at < static_cast<int>(N))
        controls[static_cast<std::size_t>(at)] = StatusColour::Lime;
}

// Marks cell (row, column) of a map when both lie on the grid; every other cell keeps the window
// colour.
void MarkCell(std::array<StatusColour, 100>& cells, bool active, int row, int column,
              StatusColour colour) {
    cells.fill(StatusColour::Window);
    // An inactive map, or a row or column past the grid, leaves every cell in the window colour.
    if (!active || row >= kMapRows || column >= kMapColumns) return;
    // Cells are row-major: with ten columns, row 2, column 3 is cell 23.
    cells[static_cast<std::size_t>(kMapColumns * row + column)] = colour;
}

constexpr int kNone = -1;

}  // namespace

Marking MarkOperatingPoint(const OperatingPoint& point, const LiveValues& live,
                           bool in_tuning_window, bool lambda_in_tolerance) {
    Marking m;
    const bool running = live.rpm != 0;

    MarkAt(m.tpRowLabels, StatusColour::ButtonFace, point.tpRow);
    MarkAt(m.iapRowLabels, StatusColour::ButtonFace, point.iapRow);
    // The advance axis marks only when the speed is not below its first point, and this holds even
    // with the engine stopped.
    MarkAt(m.advanceSpeed, StatusColour::Window,
           point.belowFirstAdvancePoint == 0 ? point.advanceSpeedIndex : kNone);
    MarkAt(m.tp14Speed, StatusColour::Window, running ? point.tp14SpeedIndex : kNone);
    MarkAt(m.tp23Speed, StatusColour::Window, running ? point.tp23SpeedIndex : kNone);
    MarkAt(m.iapSpeed, StatusColour::Window, running ? point.iapSpeedIndex : kNone);
    // The servo axis is marked with the engine standing too.
    MarkAt(m.servoSpeed, StatusColour::Window, point.servoSpeedIndex);

    // Fuchsia needs both the tuning window and lambda in tolerance. Lambda in tolerance outside
    // the window gives lime.
    const StatusColour active = in_tuning_window && lambda_in_tolerance ? StatusColour::Fuchsia
                                : in_tuning_window                      ? StatusColour::Yellow
                                                                        : StatusColour::Lime;
    // Cells mark only while the engine turns and the unit uses its maps. A nonzero tpLoad picks
    // the two throttle maps, and zero picks the pressure map, so exactly one kind of map can be
    // marked.
    const bool maps_used = running && live.mapInactive == 0;
    const bool throttle_load = live.tpLoad != 0;
    MarkCell(m.tp14Cells, maps_used && throttle_load, point.tpRow, point.tp14SpeedIndex, active);
    MarkCell(m.tp23Cells, maps_used && throttle_load, point.tpRow, point.tp23SpeedIndex, active);
    MarkCell(m.iapCells, maps_used && !throttle_load, point.iapRow, point.iapSpeedIndex, active);

    // Point 5 (above the curve) lies outside the five edits and marks nothing.
    MarkAt(m.coolant, StatusColour::Window, TemperaturePoint(live.coolantCode));
    MarkAt(m.air, StatusColour::Window, TemperaturePoint(live.airCode));
    return m;
}

Marking NoMarking() {
    Marking m;
    m.tpRowLabels.fill(StatusColour::ButtonFace);
    m.iapRowLabels.fill(StatusColour::ButtonFace);
    for (auto* axis : {&m.advanceSpeed, &m.servoSpeed, &m.tp14Speed, &m.tp23Speed, &m.iapSpeed})
        axis->fill(StatusColour::Window);
    for (auto* cells : {&m.tp14Cells, &m.tp23Cells, &m.iapCells}) cells->fill(StatusColour::Window);
    m.coolant.fill(StatusColour::Window);
    m.air.fill(StatusColour::Window);
    return m;
}

}  // namespace fenrola
