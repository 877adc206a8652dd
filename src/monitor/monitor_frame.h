#pragma once
// Layout of the unit's monitor frame (command 0xB0): the byte positions and the conversion between
// the frame and its fields, used by the tool to decode and by the simulated unit to encode.

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/frame.h"

namespace fenrola {

// Frame byte positions of the monitor fields; 16-bit fields start at the low byte.
namespace monitor_byte {
inline constexpr std::size_t kRpm = 1;
inline constexpr std::size_t kApRaw = 3;
inline constexpr std::size_t kPressureTenthsKpa = 5;
inline constexpr std::size_t kIapRaw = 7;
inline constexpr std::size_t kTpRaw = 9;
inline constexpr std::size_t kLambdaRaw = 11;
inline constexpr std::size_t kCoolantRaw = 13;
inline constexpr std::size_t kAirRaw = 15;
inline constexpr std::size_t kVoltageRaw = 17;  // supply voltage divided by 11
inline constexpr std::size_t kInjection14 = 19;
inline constexpr std::size_t kInjection23 = 21;
inline constexpr std::size_t kInjection14H = 23;
inline constexpr std::size_t kInjection23H = 25;
inline constexpr std::size_t kServoMeasuredRaw = 27;
inline constexpr std::size_t kServoDesiredRaw = 29;
inline constexpr std::size_t kProgramCount = 31;
inline constexpr std::size_t kTest = 33;  // eight 16-bit values, Test1 first
inline constexpr std::size_t kTpPercent = 51;
inline constexpr std::size_t kIapPercent = 52;
inline constexpr std::size_t kCoolantCode = 53;
inline constexpr std::size_t kAirCode = 54;
inline constexpr std::size_t kAdvanceOffset = 55;
inline constexpr std::size_t kStartLimiter = 56;
inline constexpr std::size_t kRpmRed = 57;
inline constexpr std::size_t kFallSensor = 58;
inline constexpr std::size_t kBlocking = 59;
inline constexpr std::size_t kMapInactive = 60;
inline constexpr std::size_t kTpLoad = 61;
inline constexpr std::size_t kRpmYellow = 62;
inline constexpr std::size_t kServoOk = 63;
inline constexpr std::size_t kClutch = 64;
inline constexpr std::size_t kTachoMode = 65;
inline constexpr std::size_t kNitrous = 66;
inline constexpr std::size_t kEdition = 67;
inline constexpr std::size_t kCkps = 73;
inline constexpr std::size_t kCmps = 74;
inline constexpr std::size_t kCoolantCorrection = 85;
inline constexpr std::size_t kAirCorrection = 87;
inline constexpr std::size_t kPressureCorrection = 89;
inline constexpr std::size_t kStartCorrection = 91;
inline constexpr std::size_t kVoltageCorrection = 93;
inline constexpr std::size_t kSavingCountdown = 95;
inline constexpr std::size_t kDataError = 99;
inline constexpr std::size_t kVersion = 100;
}  // namespace monitor_byte

inline constexpr int kMonitorTestCount = 8;

// Every interpreted field of a monitor frame, as the unit sends it (raw counts, unscaled codes).
struct MonitorValues {
    std::uint16_t rpm = 0;
    std::uint16_t apRaw = 0;
    std::uint16_t pressureTenthsKpa = 0;
    std::uint16_t iapRaw = 0;
    std::uint16_t tpRaw = 0;
    std::uint16_t lambdaRaw = 0;
    std::uint16_t coolantRaw = 0;
    std::uint16_t airRaw = 0;
    std::uint16_t voltageRaw = 0;   // converter counts of the supply voltage divided by 11
    std::uint16_t injection14 = 0;  // injection times in units of 30 us
    std::uint16_t injection23 = 0;
    std::uint16_t injection14H = 0;
    std::uint16_t injection23H = 0;
    std::uint16_t servoMeasuredRaw = 0;
    std::uint16_t servoDesiredRaw = 0;
    std::uint16_t programCount = 0;
    std::array<std::uint16_t, kMonitorTestCount> test{};

    std::uint8_t tpPercent = 0;  // above 100: sensor out of range
    std::uint8_t iapPercent = 0;
    std::uint8_t coolantCode = 0;  // degrees C + 100; 0 = sensor failed
    std::uint8_t airCode = 0;      // degrees C + 100; 0 = sensor failed
    std::uint8_t advanceOffset = 0;

    // Flags: any non-zero byte means on; kept as bytes so that parsing loses nothing.
    std::uint8_t startLimiter = 0;
    std::uint8_t rpmRed = 0;
    std::uint8_t fallSensor = 0;
    std::uint8_t blocking = 0;
    std::uint8_t mapInactive = 0;
    std::uint8_t tpLoad = 0;
    std::uint8_t rpmYellow = 0;
    std::uint8_t servoOk = 0;
    std::uint8_t clutch = 0;
    std::uint8_t tachoMode = 0;  // non-zero tachometer, 0 lambda
    std::uint8_t nitrous = 0;
    std::uint8_t edition = 0;
    std::uint8_t ckps = 0;
    std::uint8_t cmps = 0;

    std::uint16_t coolantCorrection = 0;   // tenths of a percent
    std::uint16_t airCorrection = 0;       // tenths of a percent
    std::uint16_t pressureCorrection = 0;  // tenths of a percent
    std::uint16_t startCorrection = 0;     // tenths of a percent
    std::uint16_t voltageCorrection = 0;   // microseconds + 1000
    std::uint16_t savingCountdown = 0;

    std::uint8_t dataError = 0;
    std::uint8_t version = 0;

    bool operator==(const MonitorValues&) const = default;
};

// A complete monitor frame: 0xB0, the fields, zeros in the uninterpreted bytes, the check byte.
Frame EncodeMonitorFrame(const MonitorValues& values);

// The fields of a monitor frame; neither byte 0 nor the check byte is examined here.
MonitorValues ParseMonitorFrame(const Frame& frame);

}  // namespace fenrola
