// The hand-painted axes' ticks: round steps within the range, the ends included when round, a
// range across zero with an exact zero, an empty range, and the decimals a step needs.
#include "viewer/axis_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fenrola {
namespace {

TEST(AxisTicksTest, RoundStepsWithinTheRange) {
    struct Case {
        const char* what;
        double low, high;
        int most;
        std::vector<double> ticks;
    };
    const Case cases[] = {
        {"round ends", 0, 100, 5, {0, 20, 40, 60, 80, 100}},
        {"ends between steps", 1250, 8998, 4, {2000, 4000, 6000, 8000}},
        {"a step of 2.5", 0, 10, 4, {0, 2.5, 5, 7.5, 10}},
        {"across zero", -0.3, 0.3, 6, {-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3}},
        {"an empty range", 7, 7, 5, {7}},
        {"a wide range in few ticks", 0, 550000, 5, {0, 200000, 400000}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = RoundTicks(c.low, c.high, c.most);
        ASSERT_EQ(got.size(), c.ticks.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.ticks[i], 1e-9) << c.what;
    }
    // A range starting just below zero ticks a zero without a sign, never written "-0".
    const std::vector<double> from_below = RoundTicks(-0.05, 1, 5);
    ASSERT_FALSE(from_below.empty());
    EXPECT_EQ(from_below[0], 0.0);
    EXPECT_FALSE(std::signbit(from_below[0]));
}

TEST(AxisTicksTest, DecimalsOfAStep) {
    struct Case {
        double step;
        int decimals;
    };
    for (const Case& c :
         std::vector<Case>{{1000, 0}, {1, 0}, {2.5, 1}, {0.5, 1}, {0.25, 2}, {0.1, 1}, {0, 0}})
        EXPECT_EQ(TickDecimals(c.step), c.decimals) << c.step;
}

}  // namespace
}  // namespace fenrola
