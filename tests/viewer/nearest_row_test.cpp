// The cursor's row lookup: before the first and after the last row, exactly on a row, half-way
// and just off it between two rows, repeated times, a single row, no rows and a NaN moment.
#include "viewer/nearest_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace fenrola {
namespace {

TEST(NearestRow, PicksTheClosestRowAndTheEarlierOneHalfWay) {
    // Binary fractions, so that half-way is exactly half-way.
    const std::vector<double> times = {0.0, 0.25, 0.5, 0.5, 1.5};
    const struct {
        double time;
        std::size_t row;
    } cases[] = {
        {-5.0, 0},    // before the first
        {0.0, 0},     // exactly on the first
        {0.0625, 0},  // nearer the first
        {0.1875, 1},  // nearer the second
        {0.25, 1},    // exactly on a row
        {0.375, 1},   // half-way: the earlier
        {0.4375, 2},  // just past half-way
        {0.5, 2},     // a repeated time: the first of them
        {1.0, 3},     // half-way after repeated times: the last of them
        {1.0625, 4},  // just past half-way to the last
        {1.5, 4},     // exactly on the last
        {99.0, 4},    // after the last
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NearestRow(times, c.time), std::optional(c.row)) << c.time;
    }
}

TEST(NearestRow, OneRowNoRowsAndNan) {
    const std::vector<double> one = {2.0};
    EXPECT_EQ(NearestRow(one, -1.0), std::optional<std::size_t>(0));
    EXPECT_EQ(NearestRow(one, 7.0), std::optional<std::size_t>(0));
    EXPECT_EQ(NearestRow({}, 1.0), std::nullopt);
    EXPECT_EQ(NearestRow(one, std::nan("")), std::nullopt);
}

}  // namespace
}  // namespace fenrola
