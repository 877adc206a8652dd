// Marking of the operating point: lime on the throttle and pressure row labels (button face
// elsewhere) and on every speed axis (window colour elsewhere); the advance axis left unmarked
// below its first point; the map speed axes and cells unmarked with the engine standing while the
// rows and the servo axis stay marked; no cell with the maps inactive; the load mode choosing the
// throttle maps or the pressure map; the active cell's colour from the two tuning flags; the
// temperature curves including the failed sensor and the point above the curve.
#include "monitor/marking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace fenrola {
namespace {

using C = StatusColour;

// Indexes of the controls in a table that are not in their normal colour.
template <std::size_t N>
std::vector<int> Marked(const std::array<C, N>& controls, C normal) {
    std::vector<int> marked;
    for (std::size_t i = 0; i < N; ++i)
        if (controls[i] != normal) marked.push_back(static_cast<int>(i));
    return marked;
}

// A running engine at a different index on every axis.
OperatingPoint Point() {
    return OperatingPoint{.advanceSpeedIndex = 1,
                          .belowFirstAdvancePoint = 0,
                          .servoSpeedIndex = 2,
                          .tp14SpeedIndex = 3,
                          .tp23SpeedIndex = 4,
                          .iapSpeedIndex = 5,
                          .tpRow = 6,
                          .iapRow = 7};
}

LiveValues Running(std::uint8_t tp_load) {
    LiveValues live;
    live.rpm = 3000;
    live.tpLoad = tp_load;
    live.coolantCode = 180;  // 80 degrees: point 3
    live.airCode = 125;      // 25 degrees: point 1
    return live;
}

TEST(MarkOperatingPoint, ThrottleLoadMarksEveryAxisAndTheThrottleMapCells) {
    const Marking m = MarkOperatingPoint(Point(), Running(1), false, false);
    EXPECT_EQ(Marked(m.tpRowLabels, C::ButtonFace), std::vector<int>{6});
    EXPECT_EQ(Marked(m.iapRowLabels, C::ButtonFace), std::vector<int>{7});
    EXPECT_EQ(Marked(m.advanceSpeed, C::Window), std::vector<int>{1});
    EXPECT_EQ(Marked(m.servoSpeed, C::Window), std::vector<int>{2});
    EXPECT_EQ(Marked(m.tp14Speed, C::Window), std::vector<int>{3});
    EXPECT_EQ(Marked(m.tp23Speed, C::Window), std::vector<int>{4});
    EXPECT_EQ(Marked(m.iapSpeed, C::Window), std::vector<int>{5});
    EXPECT_EQ(Marked(m.tp14Cells, C::Window), std::vector<int>{63});
    EXPECT_EQ(Marked(m.tp23Cells, C::Window), std::vector<int>{64});
    EXPECT_TRUE(Marked(m.iapCells, C::Window).empty());
    EXPECT_EQ(Marked(m.coolant, C::Window), std::vector<int>{3});
    EXPECT_EQ(Marked(m.air, C::Window), std::vector<int>{1});
    EXPECT_EQ(m.tpRowLabels[6], C::Lime);
    EXPECT_EQ(m.tp14Cells[63], C::Lime);
    EXPECT_EQ(m.coolant[3], C::Lime);
}

TEST(MarkOperatingPoint, PressureLoadMarksOnlyThePressureMapCell) {
    const Marking m = MarkOperatingPoint(Point(), Running(0), false, false);
    EXPECT_TRUE(Marked(m.tp14Cells, C::Window).empty());
    EXPECT_TRUE(Marked(m.tp23Cells, C::Window).empty());
    EXPECT_EQ(Marked(m.iapCells, C::Window), std::vector<int>{75});
    // The throttle map speed axes follow the engine speed, not the load mode.
    EXPECT_EQ(Marked(m.tp14Speed, C::Window), std::vector<int>{3});
}

struct CellColourCase {
    bool in_window;
    bool in_tolerance;
    C colour;
};

class ActiveCellColour : public ::testing::TestWithParam<CellColourCase> {};

TEST_P(ActiveCellColour, TellsTheTuningState) {
    const CellColourCase& c = GetParam();
    const Marking throttle = MarkOperatingPoint(Point(), Running(1), c.in_window, c.in_tolerance);
    EXPECT_EQ(throttle.tp14Cells[63], c.colour);
    EXPECT_EQ(throttle.tp23Cells[64], c.colour);
    const Marking pressure = MarkOperatingPoint(Point(), Running(0), c.in_window, c.in_tolerance);
    EXPECT_EQ(pressure.iapCells[75], c.colour);
    // The axes are lime whatever the tuning state.
    EXPECT_EQ(throttle.tp14Speed[3], C::Lime);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, ActiveCellColour,
    ::testing::Values(CellColourCase{true, true, C::Fuchsia},
                      CellColourCase{true, false, C::Yellow}, CellColourCase{false, true, C::Lime},
                      CellColourCase{false, false, C::Lime}),
    [](const ::testing::TestParamInfo<CellColourCase>& case_info) {
        return std::string(case_info.param.in_window ? "inWindow" : "outOfWindow") +
               (case_info.param.in_tolerance ? "_inTolerance" : "_outOfTolerance");
    });

TEST(MarkOperatingPoint, EngineStoppedMarksNoMapCellNorMapSpeedAxis) {
    LiveValues live = Running(1);
    live.rpm = 0;
    for (std::uint8_t load : {0, 1}) {
        live.tpLoad = load;
        const Marking m = MarkOperatingPoint(Point(), live, true, true);
        EXPECT_TRUE(Marked(m.tp14Cells, C::Window).empty());
        EXPECT_TRUE(Marked(m.tp23Cells, C::Window).empty());
        EXPECT_TRUE(Marked(m.iapCells, C::Window).empty());
        EXPECT_TRUE(Marked(m.tp14Speed, C::Window).empty());
        EXPECT_TRUE(Marked(m.tp23Speed, C::Window).empty());
        EXPECT_TRUE(Marked(m.iapSpeed, C::Window).empty());
        // Rows, the advance and the servo axis are marked with the engine standing.
        EXPECT_EQ(Marked(m.tpRowLabels, C::ButtonFace), std::vector<int>{6});
        EXPECT_EQ(Marked(m.iapRowLabels, C::ButtonFace), std::vector<int>{7});
        EXPECT_EQ(Marked(m.advanceSpeed, C::Window), std::vector<int>{1});
        EXPECT_EQ(Marked(m.servoSpeed, C::Window), std::vector<int>{2});
    }
}

TEST(MarkOperatingPoint, MapsInactiveMarksNoCellButTheAxes) {
    for (std::uint8_t load : {0, 1}) {
        LiveValues live = Running(load);
        live.mapInactive = 1;
        const Marking m = MarkOperatingPoint(Point(), live, false, false);
        EXPECT_TRUE(Marked(m.tp14Cells, C::Window).empty());
        EXPECT_TRUE(Marked(m.tp23Cells, C::Window).empty());
        EXPECT_TRUE(Marked(m.iapCells, C::Window).empty());
        EXPECT_EQ(Marked(m.tp14Speed, C::Window), std::vector<int>{3});
        EXPECT_EQ(Marked(m.iapSpeed, C::Window), std::vector<int>{5});
        EXPECT_EQ(Marked(m.tpRowLabels, C::ButtonFace), std::vector<int>{6});
    }
}

TEST(MarkOperatingPoint, BelowFirstAdvancePointLeavesTheAdvanceAxisUnmarked) {
    OperatingPoint point = Point();
    point.belowFirstAdvancePoint = 1;
    point.advanceSpeedIndex = 0;
    const Marking m = MarkOperatingPoint(point, Running(1), false, false);
    EXPECT_TRUE(Marked(m.advanceSpeed, C::Window).empty());
    EXPECT_EQ(Marked(m.servoSpeed, C::Window), std::vector<int>{2});
}

struct TemperatureCase {
    std::uint8_t code;
    std::vector<int> marked;
};

class TemperatureMarking : public ::testing::TestWithParam<TemperatureCase> {};

TEST_P(TemperatureMarking, MarksTheCurvePointOfEachSensor) {
    LiveValues live = Running(1);
    live.coolantCode = GetParam().code;
    live.airCode = 0;  // failed: the -10 degrees point
    const Marking m = MarkOperatingPoint(Point(), live, false, false);
    EXPECT_EQ(Marked(m.coolant, C::Window), GetParam().marked) << "code " << int(GetParam().code);
    EXPECT_EQ(Marked(m.air, C::Window), std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(Codes, TemperatureMarking,
                         ::testing::Values(TemperatureCase{0, {0}}, TemperatureCase{134, {1}},
                                           TemperatureCase{135, {2}}, TemperatureCase{224, {4}},
                                           TemperatureCase{225, {}}),
                         [](const ::testing::TestParamInfo<TemperatureCase>& case_info) {
                             return "code" + std::to_string(case_info.param.code);
                         });

TEST(MarkOperatingPoint, BeforeTheFirstFrameOnlyRowsServoAndColdPointsAreMarked) {
    const OperatingPoint point{.belowFirstAdvancePoint = 1};
    const Marking m = MarkOperatingPoint(point, LiveValues{}, false, false);
    EXPECT_EQ(Marked(m.tpRowLabels, C::ButtonFace), std::vector<int>{0});
    EXPECT_EQ(Marked(m.iapRowLabels, C::ButtonFace), std::vector<int>{0});
    EXPECT_EQ(Marked(m.servoSpeed, C::Window), std::vector<int>{0});
    EXPECT_TRUE(Marked(m.advanceSpeed, C::Window).empty());
    EXPECT_TRUE(Marked(m.tp14Speed, C::Window).empty());
    EXPECT_TRUE(Marked(m.iapCells, C::Window).empty());
    EXPECT_EQ(Marked(m.coolant, C::Window), std::vector<int>{0});
    EXPECT_EQ(Marked(m.air, C::Window), std::vector<int>{0});
}

}  // namespace
}  // namespace fenrola
