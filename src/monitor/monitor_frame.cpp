/*
 * Converts between the monitor frame's bytes and MonitorValues through two tables that pair each
 * byte position with a member pointer, so encoding and parsing walk the same list and cannot
 * disagree on where a field lives. 16-bit fields go low byte first through Put16 and Get16, and
 * the eight test values are laid out separately as consecutive 16-bit words from kTest. Encoding
 * starts from an all-zero frame and ends with the check byte; parsing reads only the listed
 * positions.
 */
#include "monitor/monitor_frame.h"

namespace fenrola {
namespace {

// Where a 16-bit field lives; one table drives both encoding and parsing.
struct Field16 {
    std::size_t offset;
    std::uint16_t MonitorValues::*member;
};

// Where an 8-bit field lives.
struct Field8 {
    std::size_t offset;
    std::uint8_t MonitorValues::*member;
};

namespace mb = monitor_byte;

// One entry here serves both directions; each offset needs its high byte free at offset + 1 and
// must not overlap another field or the test words.
constexpr Field16 kFields16[] = {
    {mb::kRpm, &MonitorValues::rpm},
    {mb::kApRaw, &MonitorValues::apRaw},
    {mb::kPressureTenthsKpa, &MonitorValues::pressureTenthsKpa},
    {mb::kIapRaw, &MonitorValues::iapRaw},
    {mb::kTpRaw, &MonitorValues::tpRaw},
    {mb::kLambdaRaw, &MonitorValues::lambdaRaw},
    {mb::kCoolantRaw, &MonitorValues::coolantRaw},
    {mb::kAirRaw, &MonitorValues::airRaw},
    {mb::kVoltageRaw, &MonitorValues::voltageRaw},
    {mb::kInjection14, &MonitorValues::injection14},
    {mb::kInjection23, &MonitorValues::injection23},
    {mb::kInjection14H, &MonitorValues::injection14H},
    {mb::kInjection23H, &MonitorValues::injection23H},
    {mb::kServoMeasuredRaw, &MonitorValues::servoMeasuredRaw},
    {mb::kServoDesiredRaw, &MonitorValues::servoDesiredRaw},
    {mb::kProgramCount, &MonitorValues::programCount},
    {mb::kCoolantCorrection, &MonitorValues::coolantCorrection},
    {mb::kAirCorrection, &MonitorValues::airCorrection},
    {mb::kPressureCorrection, &MonitorValues::pressureCorrection},
    {mb::kStartCorrection, &MonitorValues::startCorrection},
    {mb::kVoltageCorrection, &MonitorValues::voltageCorrection},
    {mb::kSavingCountdown, &MonitorValues::savingCountdown},
};

constexpr Field8 kFields8[] = {
    {mb::kTpPercent, &MonitorValues::tpPercent},
    {mb::kIapPercent, &MonitorValues::iapPercent},
    {mb::kCoolantCode, &MonitorValues::coolantCode},
    {mb::kAirCode, &MonitorValues::airCode},
    {mb::kAdvanceOffset, &MonitorValues::advanceOffset},
    {mb::kStartLimiter, &MonitorValues::startLimiter},
    {mb::kRpmRed, &MonitorValues::rpmRed},
    {mb::kFallSensor, &MonitorValues::fallSensor},
    {mb::kBlocking, &MonitorValues::blocking},
    {mb::kMapInactive, &MonitorValues::mapInactive},
    {mb::kTpLoad, &MonitorValues::tpLoad},
    {mb::kRpmYellow, &MonitorValues::rpmYellow},
    {mb::kServoOk, &MonitorValues::servoOk},
    {mb::kClutch, &MonitorValues::clutch},
    {mb::kTachoMode, &MonitorValues::tachoMode},
    {mb::kNitrous, &MonitorValues::nitrous},
    {mb::kEdition, &MonitorValues::edition},
    {mb::kCkps, &MonitorValues::ckps},
    {mb::kCmps, &MonitorValues::cmps},
    {mb::kDataError, &MonitorValues::dataError},
    {mb::kVersion, &MonitorValues::version},
};

// Little-endian: 3000 (0x0BB8) puts 0xB8 at offset and 0x0B at offset + 1.
void Put16(Frame& frame, std::size_t offset, std::uint16_t value) {
    frame[offset] = static_cast<std::uint8_t>(value & 0xFF);
    frame[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t Get16(const Frame& frame, std::size_t offset) {
    // Both bytes are promoted to int before the shift, so the high byte is not shifted out; the
    // cast keeps the low 16 bits.
    return static_cast<std::uint16_t>(frame[offset] | (frame[offset + 1] << 8));
}

}  // namespace

Frame EncodeMonitorFrame(const MonitorValues& values) {
    // Value-initialised, so every byte that no table names stays zero.
    Frame frame{};
    frame[0] = command::kMonitorAnswer;
    for (const Field16& f : kFields16) Put16(frame, f.offset, values.*f.member);
    for (std::size_t i = 0; i < values.test.size(); ++i) {
        // Test word i sits at kTest + 2i, so Test1 is bytes 33 and 34 and Test8 is bytes 47 and
        // 48.
        Put16(frame, mb::kTest + 2 * i, values.test[i]);
    }
    for (const Field8& f : kFields8) frame[f.offset] = values.*f.member;
    // Written last because CheckByte is computed from the frame, so every field must already be in
    // place.
    frame[kFrameSize - 1] = CheckByte(frame);
    return frame;
}

MonitorValues ParseMonitorFrame(const Frame& frame) {
    MonitorValues values;
    for (const Field16& f : kFields16) values.*f.member = Get16(frame, f.offset);
    for (std::size_t i = 0; i < values.test.size(); ++i) {
        values.test[i] = Get16(frame, mb::kTest + 2 * i);
    }
    for (const Field8& f : kFields8) values.*f.member = frame[f.offset];
    return values;
}

}  // namespace fenrola
