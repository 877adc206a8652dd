// The numbers of a monitor frame in the units the labels show: each reading scaled from its raw
// field (injection units, supply divider, tenths of kPa and of a percent, the advance from the
// reference angle, the unit's when its set is given, the U correction's bias), the faults that
// leave a reading empty (throttle out of range, pressure sensor outside its band, failed
// temperature sensors) and the one decimal that the labels and the ride log share.
#include "monitor/live_reading.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/image_layout.h"

namespace fenrola {
namespace {

constexpr std::uint8_t kTypeWithUpperLimit = 12;
constexpr std::uint8_t kTypeWithoutUpperLimit = 1;

MonitorValues Healthy() {
    MonitorValues v;
    v.rpm = 6000;
    v.apRaw = 3000;
    v.iapRaw = 2000;
    v.tpPercent = 35;
    v.iapPercent = 55;
    v.coolantCode = 185;
    v.airCode = 125;
    return v;
}

LiveReading Read(const MonitorValues& v, std::uint8_t bike = kTypeWithUpperLimit) {
    ParameterImage image;
    image[kBike] = bike;
    image[kReferenceAngle] = 60;
    return ComputeLiveReading(v, image);
}

TEST(LiveReading, scalesEveryFieldToTheUnitsTheLabelsShow) {
    MonitorValues v = Healthy();
    v.lambdaRaw = 700;    // 855 mV
    v.voltageRaw = 1100;  // 1344 mV at the converter, 11 times that at the battery
    v.pressureTenthsKpa = 1013;
    v.advanceOffset = 35;
    v.injection14 = 150;
    v.injection23 = 160;
    v.injection23H = 200;  // the longest time sets the duty
    v.coolantCorrection = 1005;
    v.airCorrection = 987;
    v.pressureCorrection = 1000;
    v.startCorrection = 1250;
    v.voltageCorrection = 900;  // below the bias of 1000: a negative correction

    const LiveReading r = Read(v);
    EXPECT_EQ(r.rpm, 6000);
    EXPECT_EQ(r.tpPercent, 35);
    EXPECT_EQ(r.iapPercent, 55);
    EXPECT_EQ(r.lambdaMv, 855);
    EXPECT_EQ(r.coolantC, 85);
    EXPECT_EQ(r.airC, 25);
    EXPECT_DOUBLE_EQ(r.apKpa, 101.3);
    EXPECT_FALSE(r.apFailed);
    EXPECT_EQ(r.supplyMv, 14784);
    EXPECT_EQ(OneDecimal(r.SupplyVolts()), "14.8");
    EXPECT_EQ(r.advanceDeg, 25);
    EXPECT_EQ(r.inj14Us, 4500);
    EXPECT_EQ(r.inj23Us, 4800);
    EXPECT_EQ(r.inj23HUs, 6000);
    EXPECT_EQ(r.dutyPercent, 30);  // 6000 rpm x 6000 us / 1 200 000
    EXPECT_EQ(OneDecimal(r.corrTwPercent), "100.5");
    EXPECT_EQ(OneDecimal(r.corrAtPercent), "98.7");
    EXPECT_EQ(OneDecimal(r.corrStartPercent), "125.0");
    EXPECT_EQ(r.corrUUs, -100);
}

TEST(LiveReading, advanceIsZeroWhenTheOffsetReachesTheReferenceAngle) {
    MonitorValues v = Healthy();
    v.advanceOffset = 60;
    EXPECT_EQ(Read(v).advanceDeg, 0);
    v.advanceOffset = 200;
    EXPECT_EQ(Read(v).advanceDeg, 0);
}

// The unit reports its advance below its own reference angle: with the unit's set known that one
// counts, whatever the editor's set holds, and the reading says where it came from.
TEST(LiveReading, advanceFromTheUnitsReferenceAngleWhenItsSetIsGiven) {
    MonitorValues v = Healthy();
    v.advanceOffset = 70;
    ParameterImage editor;
    editor[kReferenceAngle] = 101;
    ParameterImage unit;
    unit[kReferenceAngle] = 100;
    const LiveReading guessed = ComputeLiveReading(v, editor);
    EXPECT_EQ(guessed.advanceDeg, 31);
    EXPECT_FALSE(guessed.advanceFromUnit);
    const LiveReading known = ComputeLiveReading(v, editor, &unit);
    EXPECT_EQ(known.advanceDeg, 30);
    EXPECT_TRUE(known.advanceFromUnit);
    unit[kReferenceAngle] = 60;
    EXPECT_EQ(ComputeLiveReading(v, editor, &unit).advanceDeg, 0);
}

// One fault and how it shows in the reading.
struct FaultCase {
    std::string name;
    std::function<void(MonitorValues&)> damage;
    std::function<bool(const LiveReading&)> shows;
};

TEST(LiveReading, faultsLeaveTheReadingEmptyOrFlagged) {
    const FaultCase cases[] = {
        {"throttle above 100 %", [](MonitorValues& v) { v.tpPercent = 101; },
         [](const LiveReading& r) { return !r.tpPercent; }},
        {"intake pressure below its band", [](MonitorValues& v) { v.iapRaw = 420; },
         [](const LiveReading& r) { return !r.iapPercent; }},
        {"intake pressure above the upper limit", [](MonitorValues& v) { v.iapRaw = 4025; },
         [](const LiveReading& r) { return !r.iapPercent; }},
        {"coolant sensor failed", [](MonitorValues& v) { v.coolantCode = 0; },
         [](const LiveReading& r) { return !r.coolantC; }},
        {"air sensor failed", [](MonitorValues& v) { v.airCode = 0; },
         [](const LiveReading& r) { return !r.airC; }},
        {"absolute pressure below its band", [](MonitorValues& v) { v.apRaw = 100; },
         [](const LiveReading& r) { return r.apFailed; }},
        {"absolute pressure above the upper limit", [](MonitorValues& v) { v.apRaw = 4025; },
         [](const LiveReading& r) { return r.apFailed; }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorValues v = Healthy();
        c.damage(v);
        EXPECT_TRUE(c.shows(Read(v)));
    }
}

TEST(LiveReading, bandEdgesAndTheTypeWithoutUpperLimitReadNormally) {
    MonitorValues v = Healthy();
    v.tpPercent = 100;
    v.iapRaw = 421;
    v.apRaw = 4024;
    v.coolantCode = 1;  // -99 degrees C is a reading, not a failure
    LiveReading r = Read(v);
    EXPECT_EQ(r.tpPercent, 100);
    EXPECT_EQ(r.iapPercent, 55);
    EXPECT_FALSE(r.apFailed);
    EXPECT_EQ(r.coolantC, -99);

    v.iapRaw = v.apRaw = 4090;
    r = Read(v, kTypeWithoutUpperLimit);
    EXPECT_EQ(r.iapPercent, 55);
    EXPECT_FALSE(r.apFailed);
}

TEST(OneDecimal, roundsToOneDecimalWithAPoint) {
    EXPECT_EQ(OneDecimal(0.0), "0.0");
    EXPECT_EQ(OneDecimal(101.3), "101.3");
    EXPECT_EQ(OneDecimal(14.784), "14.8");
    EXPECT_EQ(OneDecimal(-2.5), "-2.5");
}

}  // namespace
}  // namespace fenrola
