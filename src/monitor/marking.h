#pragma once
// The colours of every control that marks the operating point, indexed like the window's fixed
// control tables, so the window repaints only the controls whose colour changed.

#include <array>

#include "model/live_values.h"
#include "model/operating_point.h"
#include "monitor/status_colour.h"

namespace fenrola {

// One tick's marking of the editor's axes, rows, map cells and temperature curves.
struct Marking {
    std::array<StatusColour, 10> tpRowLabels{};   // LabelTps1..10; the TP23 labels take the same
    std::array<StatusColour, 10> iapRowLabels{};  // LabelIap1..10
    std::array<StatusColour, 10> advanceSpeed{};  // Edit1..10; Edit11..20 take the same
    std::array<StatusColour, 10> servoSpeed{};    // EditRpmPriv1..10; EditNapPriv1..10 the same
    std::array<StatusColour, 10> tp14Speed{};     // EditRpmTps1..10
    std::array<StatusColour, 10> tp23Speed{};     // EditRpmTps1i..10i
    std::array<StatusColour, 10> iapSpeed{};      // EditRpmIap1..10
    std::array<StatusColour, 100> tp14Cells{};    // 10 * row + column
    std::array<StatusColour, 100> tp23Cells{};
    std::array<StatusColour, 100> iapCells{};
    std::array<StatusColour, 5> coolant{};  // -10, 20, 50, 80, 110 degrees C
    std::array<StatusColour, 5> air{};

    bool operator==(const Marking&) const = default;
};

// Lime at the operating point on every axis; the active map cell tells the tuning state
// (fuchsia in the window with lambda in band, yellow in the window, lime otherwise). Map cells and
// map speed axes stay unmarked while the engine stands, cells also while the unit ignores its
// maps; the load mode picks the throttle maps or the pressure map.
Marking MarkOperatingPoint(const OperatingPoint& point, const LiveValues& live,
                           bool in_tuning_window, bool lambda_in_tolerance);

// Every control in its normal colour: shown while the live values are stale, so that no axis or
// cell claims to be where the engine runs.
Marking NoMarking();

}  // namespace fenrola
