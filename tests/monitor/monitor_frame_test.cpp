// The monitor frame layout: every field at its byte position (16-bit fields low byte first), the
// frame's command and check byte, uninterpreted bytes left zero, and a lossless round trip between
// the values and the frame in both directions.
#include "monitor/monitor_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace fenrola {
namespace {

// One field: where it must land and how to set it.
struct FieldCase {
    std::string name;
    std::size_t offset;
    int width;
    std::function<void(MonitorValues&, std::uint16_t)> set;
};

#define FIELD16(member, offset)                                                      \
    FieldCase {                                                                      \
#member, offset, 2, [](MonitorValues & v, std::uint16_t x) { v.member = x; } \
    }
#define FIELD8(member, offset)                                                                  \
    FieldCase {                                                                                 \
#member, offset, 1,                                                                     \
            [](MonitorValues & v, std::uint16_t x) { v.member = static_cast<std::uint8_t>(x); } \
    }

// The positions written out by hand, independent of the named constants.
std::vector<FieldCase> AllFields() {
    std::vector<FieldCase> fields = {
        FIELD16(rpm, 1),
        FIELD16(apRaw, 3),
        FIELD16(pressureTenthsKpa, 5),
        FIELD16(iapRaw, 7),
        FIELD16(tpRaw, 9),
        FIELD16(lambdaRaw, 11),
        FIELD16(coolantRaw, 13),
        FIELD16(airRaw, 15),
        FIELD16(voltageRaw, 17),
        FIELD16(injection14, 19),
        FIELD16(injection23, 21),
        FIELD16(injection14H, 23),
        FIELD16(injection23H, 25),
        FIELD16(servoMeasuredRaw, 27),
        FIELD16(servoDesiredRaw, 29),
        FIELD16(programCount, 31),
        FIELD8(tpPercent, 51),
        FIELD8(iapPercent, 52),
        FIELD8(coolantCode, 53),
        FIELD8(airCode, 54),
        FIELD8(advanceOffset, 55),
        FIELD8(startLimiter, 56),
        FIELD8(rpmRed, 57),
        FIELD8(fallSensor, 58),
        FIELD8(blocking, 59),
        FIELD8(mapInactive, 60),
        FIELD8(tpLoad, 61),
        FIELD8(rpmYellow, 62),
        FIELD8(servoOk, 63),
        FIELD8(clutch, 64),
        FIELD8(tachoMode, 65),
        FIELD8(nitrous, 66),
        FIELD8(edition, 67),
        FIELD8(ckps, 73),
        FIELD8(cmps, 74),
        FIELD16(coolantCorrection, 85),
        FIELD16(airCorrection, 87),
        FIELD16(pressureCorrection, 89),
        FIELD16(startCorrection, 91),
        FIELD16(voltageCorrection, 93),
        FIELD16(savingCountdown, 95),
        FIELD8(dataError, 99),
        FIELD8(version, 100),
    };
    for (int i = 0; i < kMonitorTestCount; ++i) {
        fields.push_back({"test" + std::to_string(i + 1), static_cast<std::size_t>(33 + 2 * i), 2,
                          [i](MonitorValues& v, std::uint16_t x) { v.test[i] = x; }});
    }
    return fields;
}

TEST(MonitorFrame, eachField_landsAtItsBytesLowFirst_andNowhereElse) {
    for (const FieldCase& field : AllFields()) {
        SCOPED_TRACE(field.name);
        MonitorValues v;
        const std::uint16_t value = field.width == 2 ? 0xA5C3 : 0xC3;
        field.set(v, value);
        const Frame f = EncodeMonitorFrame(v);
        for (std::size_t k = 1; k <= kPayloadSize; ++k) {
            std::uint8_t expected = 0;
            if (k == field.offset) expected = 0xC3;
            if (field.width == 2 && k == field.offset + 1) expected = 0xA5;
            EXPECT_EQ(f[k], expected) << "byte " << k;
        }
        EXPECT_EQ(ParseMonitorFrame(f), v);
    }
}

TEST(MonitorFrame, examplesFromTheLayout) {
    MonitorValues v;
    v.rpm = 0x1234;
    v.savingCountdown = 503;
    v.version = 38;
    const Frame f = EncodeMonitorFrame(v);
    EXPECT_EQ(f[1], 0x34);
    EXPECT_EQ(f[2], 0x12);
    EXPECT_EQ(f[95], 503 & 0xFF);
    EXPECT_EQ(f[96], 503 >> 8);
    EXPECT_EQ(f[100], 38);
}

TEST(MonitorFrame, encodedFrame_isMonitorAnswerWithCorrectCheckByte) {
    MonitorValues v;
    v.rpm = 9000;
    v.tachoMode = 1;
    v.version = 38;
    const Frame f = EncodeMonitorFrame(v);
    EXPECT_EQ(f[0], 0xB0);
    EXPECT_TRUE(FrameIsCorrect(f));
    EXPECT_EQ(f[101], CheckByte(f));
}

TEST(MonitorFrame, valuesRoundTrip_withEveryFieldDistinct) {
    MonitorValues v;
    std::uint16_t next = 0x0101;
    for (const FieldCase& field : AllFields()) {
        field.set(v, field.width == 2 ? next : static_cast<std::uint16_t>(next & 0xFF));
        next = static_cast<std::uint16_t>(next + 0x0203);
    }
    EXPECT_EQ(ParseMonitorFrame(EncodeMonitorFrame(v)), v);
}

TEST(MonitorFrame, frameRoundTrip_keepsInterpretedBytesAndZeroesTheRest) {
    Frame in{};
    in[0] = 0xB0;
    for (std::size_t k = 1; k <= kPayloadSize; ++k) in[k] = static_cast<std::uint8_t>(k * 37 + 11);
    in[101] = CheckByte(in);
    const Frame out = EncodeMonitorFrame(ParseMonitorFrame(in));

    const std::set<std::size_t> uninterpreted = {49, 50, 68, 69, 70, 71, 72, 75, 76, 77,
                                                 78, 79, 80, 81, 82, 83, 84, 97, 98};
    for (std::size_t k = 1; k <= kPayloadSize; ++k) {
        EXPECT_EQ(out[k], uninterpreted.contains(k) ? 0 : in[k]) << "byte " << k;
    }
    EXPECT_TRUE(FrameIsCorrect(out));
}

}  // namespace
}  // namespace fenrola
