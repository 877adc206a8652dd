// The scatter plot's error to target: the target read between the four cells around a row's
// place (by the map's own rows and speed axis, at the edge beyond its ends), the error's sign
// (+ lean), and a log's rows through the map's load column, rows without a reading left out.
#include "viewer/target_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scatter_fixture.h"
#include "session/ride_log_reader.h"

namespace fenrola {
namespace {

double Target(int row, int column) {
    return CellTarget(row, column);
}

TEST(TargetErrorTest, TargetBetweenTheCellsAroundAPlace) {
    struct Case {
        const char* what;
        FuelMap map;
        double load, rpm;
        double target;
    };
    const Case cases[] = {
        {"on a cell", FuelMap::Tp14, 40, 3000, Target(6, 2)},
        {"half-way between two speeds", FuelMap::Tp14, 40, 3500, (Target(6, 2) + Target(6, 3)) / 2},
        {"a quarter of the way between two throttle rows", FuelMap::Tp23, 45, 3000,
         Target(6, 2) * 0.75 + Target(7, 2) * 0.25},
        {"half-way both ways", FuelMap::Tp14, 50, 3500,
         (Target(6, 2) + Target(6, 3) + Target(7, 2) + Target(7, 3)) / 4},
        {"pressure rows on the IAP map", FuelMap::Iap, 35, 1000, (Target(2, 0) + Target(3, 0)) / 2},
        {"beyond the highest ends", FuelMap::Tp14, 120, 12000, Target(9, 9)},
        {"below the lowest ends", FuelMap::Tp14, -5, 500, Target(0, 0)},
    };
    const ParameterImage image = AxisImage();
    const TargetTable targets = CellTargets();
    for (const Case& c : cases)
        EXPECT_NEAR(TargetLambdaAt(c.map, image, targets, c.load, c.rpm), c.target, 1e-9) << c.what;
    EXPECT_TRUE(std::isnan(TargetLambdaAt(FuelMap::Tp14, image, targets, NAN, 3000)));
}

TEST(TargetErrorTest, ErrorIsPositiveWhenLeaner) {
    struct Case {
        double lambda, target;
        double percent;  // NaN: none
    };
    const Case cases[] = {
        {1.1, 1.0, 10},  {0.9, 1.0, -10}, {0.87, 0.87, 0}, {1.0, 0.8, 25},
        {NAN, 1.0, NAN}, {0, 1.0, NAN},   {1.0, 0, NAN},   {1.0, NAN, NAN},
    };
    for (const Case& c : cases) {
        const double got = ErrorToTargetPercent(c.lambda, c.target);
        if (std::isnan(c.percent))
            EXPECT_TRUE(std::isnan(got)) << c.lambda << " " << c.target;
        else
            EXPECT_NEAR(got, c.percent, 1e-9) << c.lambda << " " << c.target;
    }
}

TEST(TargetErrorTest, ChannelOverALogsRows) {
    // The fixture's intake pressure is 35 % on every row.
    const RideLogTable log =
        ReadRideLogText(RideLogHeader() + WidebandRow(0, "3000", "40", "0.931") +
                        WidebandRow(330, "3000", "40", "") + WidebandRow(660, "", "40", "0.9") +
                        WidebandRow(990, "1000", "0", "1.05"));
    ASSERT_EQ(log.RowCount(), 4u);
    ASSERT_TRUE(HasWidebandReadings(log));
    const ParameterImage image = AxisImage();
    const TargetTable targets = CellTargets();

    const TargetErrorChannel tp(log, FuelMap::Tp14, image, targets);
    ASSERT_TRUE(tp.Usable());
    EXPECT_NEAR(tp(0), (0.931 / Target(6, 2) - 1) * 100, 1e-9);
    EXPECT_TRUE(std::isnan(tp(1))) << "no lambda reading";
    EXPECT_TRUE(std::isnan(tp(2))) << "no speed";
    EXPECT_NEAR(tp(3), (1.05 / Target(0, 0) - 1) * 100, 1e-9);

    // The IAP map places the same rows by their pressure.
    const TargetErrorChannel iap(log, FuelMap::Iap, image, targets);
    EXPECT_NEAR(iap(3), (1.05 / ((Target(2, 0) + Target(3, 0)) / 2) - 1) * 100, 1e-9);
}

TEST(TargetErrorTest, LogWithoutWidebandReadings) {
    const RideLogTable log = ReadRideLogText(SmallLog());
    ASSERT_EQ(log.RowCount(), 4u);
    EXPECT_FALSE(HasWidebandReadings(log));
}

}  // namespace
}  // namespace fenrola
