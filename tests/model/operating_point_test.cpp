// The operating point: the nearest-point search on a speed axis (half-way going down, the
// below-first flag, the top of the axis, and rpm / 100 kept in one byte so that very high speeds
// wrap), the throttle rows, the pressure rows, the temperature points with their boundaries and
// the "above the curve" point, and that each field of the operating point is read from its own
// axis of the image.
#include "model/operating_point.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/image_layout.h"

namespace fenrola {
namespace {

using Axis = std::array<std::uint8_t, 10>;

constexpr Axis kTens = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

struct SpeedCase {
    Axis axis;
    std::uint16_t rpm;
    int index;
    bool below_first;
};

class SpeedIndexTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedIndexTest, FindsTheNearestPoint) {
    const SpeedCase& c = GetParam();
    bool below_first = !c.below_first;
    EXPECT_EQ(SpeedIndex(c.axis, c.rpm, &below_first), c.index) << "rpm " << c.rpm;
    EXPECT_EQ(below_first, c.below_first) << "rpm " << c.rpm;
}

INSTANTIATE_TEST_SUITE_P(
    Axes, SpeedIndexTest,
    ::testing::Values(
        SpeedCase{kTens, 1500, 0, false},  // 10 + 20 = 2 x 15: half-way goes down
        SpeedCase{kTens, 1600, 1, false}, SpeedCase{kTens, 1599, 0, false},  // r = 15
        SpeedCase{kTens, 2400, 1, false}, SpeedCase{kTens, 2600, 2, false},
        SpeedCase{kTens, 1000, 0, false},                                 // on the first point
        SpeedCase{kTens, 999, 0, true},                                   // r = 9 < 10
        SpeedCase{kTens, 0, 0, true}, SpeedCase{kTens, 10000, 9, false},  // on the last point
        SpeedCase{kTens, 12000, 9, false},                                // above the last point
        SpeedCase{kTens, 25599, 9, false},                                // r = 255
        SpeedCase{kTens, 25600, 0, true},                                 // r = 256 wraps to 0
        // 65535 rpm: r = 655, kept in 8 bits 143, half-way between 140 and 150 goes down.
        SpeedCase{{100, 110, 120, 130, 140, 150, 160, 170, 180, 190}, 65535, 4, false},
        SpeedCase{{100, 110, 120, 130, 140, 150, 160, 170, 180, 190}, 14600, 5, false},
        // A flat top (all points equal) counts as at or below.
        SpeedCase{{5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 500, 9, false}),
    [](const ::testing::TestParamInfo<SpeedCase>& case_info) {
        const SpeedCase& c = case_info.param;
        std::string name = "rpm" + std::to_string(c.rpm);
        if (c.axis == kTens) return name;
        if (c.axis.front() == c.axis.back()) return name + "_flatAxis";
        return name + "_axis" + std::to_string(c.axis.front()) + "to" +
               std::to_string(c.axis.back());
    });

TEST(SpeedIndex, BelowFirstMayBeOmitted) {
    EXPECT_EQ(SpeedIndex(kTens, 1600, nullptr), 1);
}

struct RowCase {
    int percent;
    int row;
};

std::string RowCaseName(const ::testing::TestParamInfo<RowCase>& case_info) {
    return "percent" + std::to_string(case_info.param.percent);
}

class ThrottleRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(ThrottleRowTest, FindsTheNearestRow) {
    EXPECT_EQ(ThrottleRow(static_cast<std::uint8_t>(GetParam().percent)), GetParam().row)
        << GetParam().percent << " %";
}

INSTANTIATE_TEST_SUITE_P(Rows, ThrottleRowTest,
                         ::testing::Values(RowCase{0, 0},
                                           RowCase{1, 0},  // half-way between 0 and 2
                                           RowCase{2, 1}, RowCase{3, 1}, RowCase{4, 2},
                                           RowCase{7, 2},  // 5 + 10 = 15 >= 14
                                           RowCase{8, 3}, RowCase{15, 3}, RowCase{16, 4},
                                           RowCase{50, 6}, RowCase{51, 7}, RowCase{90, 8},
                                           RowCase{91, 9}, RowCase{100, 9}, RowCase{101, 9},
                                           RowCase{255, 9}),
                         RowCaseName);

class PressureRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(PressureRowTest, CountsTheHalfWayThresholds) {
    EXPECT_EQ(PressureRow(static_cast<std::uint8_t>(GetParam().percent)), GetParam().row)
        << GetParam().percent << " %";
}

INSTANTIATE_TEST_SUITE_P(Rows, PressureRowTest,
                         ::testing::Values(RowCase{0, 0}, RowCase{14, 0}, RowCase{15, 1},
                                           RowCase{24, 1}, RowCase{25, 2}, RowCase{54, 4},
                                           RowCase{55, 5}, RowCase{94, 8}, RowCase{95, 9},
                                           RowCase{100, 9}, RowCase{255, 9}),
                         RowCaseName);

struct TemperatureCase {
    int code;
    int point;
};

class TemperaturePointTest : public ::testing::TestWithParam<TemperatureCase> {};

TEST_P(TemperaturePointTest, PicksThePointOfTheCurve) {
    EXPECT_EQ(TemperaturePoint(static_cast<std::uint8_t>(GetParam().code)), GetParam().point)
        << "code " << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TemperaturePointTest,
    ::testing::Values(TemperatureCase{0, 0},  // failed sensor: the -10 degrees point
                      TemperatureCase{104, 0}, TemperatureCase{105, 1},
                      TemperatureCase{134, 1},  // 34 degrees: the 20 degrees point
                      TemperatureCase{135, 2}, TemperatureCase{164, 2}, TemperatureCase{165, 3},
                      TemperatureCase{194, 3}, TemperatureCase{195, 4}, TemperatureCase{224, 4},
                      TemperatureCase{225, kNoTemperaturePoint},  // 125 degrees and above
                      TemperatureCase{255, kNoTemperaturePoint}),
    [](const ::testing::TestParamInfo<TemperatureCase>& case_info) {
        return "code" + std::to_string(case_info.param.code);
    });

// Five axes that give five different indexes at 3000 rpm, so a field read from the wrong axis
// shows.
ParameterImage DistinctAxes() {
    ParameterImage image;
    for (int i = 0; i < kAxisLength; ++i) {
        image[kRpmAdv + i] = static_cast<std::uint8_t>(10 + 10 * i);   // 30 on point 2
        image[kRpmPriv + i] = static_cast<std::uint8_t>(5 + 5 * i);    // 30 on point 5
        image[kRpmJetTp + i] = static_cast<std::uint8_t>(3 + 3 * i);   // all below: 9
        image[kRpmJetTpi + i] = static_cast<std::uint8_t>(31 + i);     // all above: 0
        image[kRpmJetIap + i] = static_cast<std::uint8_t>(4 + 4 * i);  // 28 | 32: half-way, 6
    }
    return image;
}

TEST(ComputeOperatingPoint, ReadsEachAxisOfTheImage) {
    LiveValues live;
    live.rpm = 3000;
    live.tpPercent = 7;
    live.iapPercent = 55;
    const OperatingPoint expected{.advanceSpeedIndex = 2,
                                  .belowFirstAdvancePoint = 0,
                                  .servoSpeedIndex = 5,
                                  .tp14SpeedIndex = 9,
                                  .tp23SpeedIndex = 0,
                                  .iapSpeedIndex = 6,
                                  .tpRow = 2,
                                  .iapRow = 5};
    EXPECT_EQ(ComputeOperatingPoint(live, DistinctAxes()), expected);
}

TEST(ComputeOperatingPoint, BelowFirstFlagComesFromTheAdvanceAxisOnly) {
    LiveValues live;
    live.rpm = 900;  // r = 9: below the advance axis, above the servo axis's first point
    ParameterImage image = DistinctAxes();
    OperatingPoint point = ComputeOperatingPoint(live, image);
    EXPECT_EQ(point.belowFirstAdvancePoint, 1);
    EXPECT_EQ(point.advanceSpeedIndex, 0);
    EXPECT_EQ(point.servoSpeedIndex, 1);  // 5 | 10: nearer 10

    image[kRpmAdv] = 9;  // now on the first point
    point = ComputeOperatingPoint(live, image);
    EXPECT_EQ(point.belowFirstAdvancePoint, 0);
}

TEST(ComputeOperatingPoint, BeforeTheFirstFrameEverythingIsZero) {
    const OperatingPoint point = ComputeOperatingPoint(LiveValues{}, DistinctAxes());
    EXPECT_EQ(point, (OperatingPoint{.belowFirstAdvancePoint = 1}));
}

}  // namespace
}  // namespace fenrola
