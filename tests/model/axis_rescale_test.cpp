// Keeping a table's shape when its speeds change: a line's value read off its old speeds at the
// new ones, every row of a map re-interpolated when only its speeds changed, the advance curve
// likewise, and tables whose values changed as well, or whose speeds did not, left alone.
#include "model/axis_rescale.h"

#include <gtest/gtest.h>

#include "model/bike_types.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

TEST(AxisRescaleTest, valueAtSpeed_straightBetweenHeldAtTheEnds) {
    const int speeds[] = {10, 20, 30, 30, 50};
    const int values[] = {100, 120, 90, 70, 110};
    const struct {
        double rpm;
        double value;
    } cases[] = {
        {5, 100},  {10, 100}, {15, 110},
        {20, 120}, {25, 105}, {30, 90},  // a speed given twice: the first
        {40, 90},                        // past it, from the second: 70 + (110 - 70) / 2
        {50, 110}, {80, 110},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ValueAtSpeed(speeds, values, 5, c.rpm), c.value) << c.rpm;
    EXPECT_DOUBLE_EQ(ValueAtSpeed(speeds, values, 0, 20), 0);
}

class KeepShape : public ::testing::Test {
  protected:
    KeepShape() {
        image[kBike] = 12;
        LoadDefaults(image);
        // TP map 14 rising by 10 per column in every row, over 10..100 (1,000..10,000 rpm).
        for (int column = 0; column < kMapColumns; ++column) {
            image[kRpmJetTp + column] = static_cast<std::uint8_t>(10 * (column + 1));
            for (int row = 0; row < kMapRows; ++row)
                image[MapCell(kJetTp, row, column)] = static_cast<std::uint8_t>(100 + 10 * column);
        }
    }
    ParameterImage image{};
};

TEST_F(KeepShape, mapSpeedsMoved_cellsFollowTheOldShape) {
    const ParameterImage before = image;
    image[kRpmJetTp + 2] = 25;   // 3,000 -> 2,500 rpm: halfway between the old 2,000 and 3,000
    image[kRpmJetTp + 9] = 120;  // beyond the old last speed: held at its value
    EXPECT_EQ(KeepShapeOverSpeed(before, image), 1);
    for (int row = 0; row < kMapRows; ++row) {
        EXPECT_EQ(image[MapCell(kJetTp, row, 1)], 110) << row;
        EXPECT_EQ(image[MapCell(kJetTp, row, 2)], 115) << row;
        EXPECT_EQ(image[MapCell(kJetTp, row, 9)], 190) << row;
    }
    // The other maps and the curve stood still.
    for (int i = 0; i < kMapSize; ++i) EXPECT_EQ(image[kJetIap + i], before[kJetIap + i]);
    EXPECT_EQ(image[kAdvance + 3], before[kAdvance + 3]);
}

TEST_F(KeepShape, nothingToKeep_leavesTheSetAlone) {
    const ParameterImage before = image;
    EXPECT_EQ(KeepShapeOverSpeed(before, image), 0);  // nothing moved
    EXPECT_EQ(image, before);
    // Speeds and cells changed together: the cells as they were made stand.
    image[kRpmJetTp + 2] = 25;
    image[MapCell(kJetTp, 0, 0)] = 50;
    const ParameterImage both = image;
    EXPECT_EQ(KeepShapeOverSpeed(before, image), 0);
    EXPECT_EQ(image, both);
}

TEST_F(KeepShape, advanceCurve_followsItsSpeeds) {
    for (int i = 0; i < kAxisLength; ++i) {
        image[kRpmAdv + i] = static_cast<std::uint8_t>(10 * (i + 1));
        image[kAdvance + i] = static_cast<std::uint8_t>(10 + 2 * i);
    }
    const ParameterImage before = image;
    image[kRpmAdv + 4] = 45;
    EXPECT_EQ(KeepShapeOverSpeed(before, image), 1);
    EXPECT_EQ(image[kAdvance + 4], 17);  // 16 + (18 - 16) / 2
    EXPECT_EQ(image[kAdvance + 5], before[kAdvance + 5]);
}

}  // namespace
}  // namespace fenrola
