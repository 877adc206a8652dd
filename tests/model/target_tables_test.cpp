// The default targets from their rule: stoichiometric up to the part-load row, then falling in a
// straight line to the full-load target at 100 % throttle or pressure, leaner or richer by speed
// when the rule asks, and never outside the range a target may take. The conversions a target is
// shown in: AFR for a fuel's stoichiometric ratio, and the narrowband probe's millivolts.
#include "model/target_tables.h"

#include <gtest/gtest.h>

namespace fenrola {
namespace {

int RowOf(FuelMap map, int load) {
    for (int row = 0; row < kMapRows; ++row)
        if (RowValue(map, row) == load) return row;
    ADD_FAILURE() << "no row " << load;
    return 0;
}

TEST(DefaultTargetsTest, defaultRule_stoichAtPartLoadRicherToFullLoad) {
    const TargetSet set = DefaultTargets();
    struct Case {
        FuelMap map;
        int load;
        int milli;
    };
    const Case cases[] = {
        {FuelMap::Tp14, 0, 1000},  {FuelMap::Tp14, 20, 1000}, {FuelMap::Tp14, 40, 1000},
        {FuelMap::Tp14, 60, 957},  {FuelMap::Tp14, 80, 914},  {FuelMap::Tp14, 100, 870},
        {FuelMap::Tp23, 100, 870}, {FuelMap::Tp23, 2, 1000},  {FuelMap::Iap, 10, 1000},
        {FuelMap::Iap, 40, 1000},  {FuelMap::Iap, 70, 935},   {FuelMap::Iap, 100, 870},
    };
    for (const Case& c : cases) {
        const int row = RowOf(c.map, c.load);
        for (int column = 0; column < kMapColumns; ++column)
            EXPECT_EQ(set.Of(c.map).At(row, column), c.milli)
                << FuelMapName(c.map) << " load " << c.load << " column " << column;
    }
}

TEST(DefaultTargetsTest, highSpeedEnrichment_growsAcrossTheColumns) {
    const TargetSet set = DefaultTargets({.highSpeedMilli = 90});
    const int part = RowOf(FuelMap::Tp14, 20);
    const int full = RowOf(FuelMap::Tp14, 100);
    EXPECT_EQ(set.Of(FuelMap::Tp14).At(part, 0), 1000);
    EXPECT_EQ(set.Of(FuelMap::Tp14).At(part, 3), 970);
    EXPECT_EQ(set.Of(FuelMap::Tp14).At(part, kMapColumns - 1), 910);
    EXPECT_EQ(set.Of(FuelMap::Tp14).At(full, 0), 870);
    EXPECT_EQ(set.Of(FuelMap::Tp14).At(full, kMapColumns - 1), 780);
}

TEST(DefaultTargetsTest, ruleBeyondTheRange_isClamped) {
    const TargetSet rich = DefaultTargets({.partLoadMilli = 1000, .fullLoadMilli = 300});
    EXPECT_EQ(rich.Of(FuelMap::Iap).At(RowOf(FuelMap::Iap, 100), 0), kTargetLambdaMin);
    const TargetSet lean = DefaultTargets({.partLoadMilli = 2000, .fullLoadMilli = 2000});
    EXPECT_EQ(lean.Of(FuelMap::Tp23).At(0, 0), kTargetLambdaMax);
    const TargetSet fast = DefaultTargets({.highSpeedMilli = 800});
    EXPECT_EQ(fast.Of(FuelMap::Tp14).At(RowOf(FuelMap::Tp14, 100), kMapColumns - 1),
              kTargetLambdaMin);
}

TEST(DefaultTargetsTest, enrichmentFromFullThrottleOnly_changesOnlyTheLastRow) {
    const TargetSet set = DefaultTargets({.partLoadPercent = 100});
    for (int row = 0; row < kMapRows; ++row)
        EXPECT_EQ(set.Of(FuelMap::Tp14).At(row, 0), 1000) << "row " << row;
}

TEST(TargetConversionsTest, afrAndLambda_convertBothWays) {
    struct Case {
        int milli;
        double stoich;
        double afr;
    };
    const Case cases[] = {{1000, 14.7, 14.7},
                          {980, 14.7, 14.406},
                          {870, 14.1, 12.267},
                          {1000, 9.8, 9.8},
                          {1200, 14.7, 17.64}};
    for (const Case& c : cases) {
        EXPECT_NEAR(AfrOfLambda(c.milli, c.stoich), c.afr, 0.001) << c.milli;
        EXPECT_EQ(LambdaOfAfr(AfrOfLambda(c.milli, c.stoich), c.stoich), c.milli);
    }
    EXPECT_EQ(LambdaOfAfr(14.4, 14.7), 980);
    EXPECT_EQ(AfrOfLambda(1000, 0), 0);
    EXPECT_EQ(LambdaOfAfr(14.7, 0), 0);
}

TEST(TargetConversionsTest, probeTarget_richerIsHigherWithinTheProbesRange) {
    struct Case {
        int milli;
        int centre;
        int mv;
    };
    const Case cases[] = {{1000, 800, 800}, {900, 800, 900},  {1100, 800, 700},
                          {700, 800, 1000}, {1500, 450, 100}, {950, 450, 500}};
    for (const Case& c : cases)
        EXPECT_EQ(ProbeTargetMv(c.milli, c.centre), c.mv) << c.milli << " at " << c.centre;
}

}  // namespace
}  // namespace fenrola
