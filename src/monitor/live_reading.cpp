#include "monitor/live_reading.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>

#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/live_values.h"

namespace fenrola {
namespace {

static_assert(Millivolts(4092) == AdcToMillivolts(4092) &&
              Millivolts(53000) == AdcToMillivolts(53000));

// Pressure sensors: raw counts outside this band are a sensor fault.
constexpr int kPressureRawMin = 421;
constexpr int kPressureRawMax = 4024;  // checked only for types with the upper limit

constexpr int kTemperatureBias = 100;  // temperature codes are degrees C + 100
constexpr int kInjectionUnitUs = 30;
// A four-stroke cycle lasts 120 000 000 / rpm us; duty in percent = 100 t / cycle.
constexpr std::int64_t kDutyDivisor = 1'200'000;
constexpr int kSupplyDivider = 11;     // the unit measures the supply voltage divided by 11
constexpr int kCorrectionBias = 1000;  // the supply-voltage correction is sent as us + 1000

bool PressureSensorFails(std::uint16_t raw, std::uint8_t bike) {
    return raw < kPressureRawMin ||
           (raw > kPressureRawMax && FeaturesOf(bike).upper_pressure_limit);
}

std::optional<int> Celsius(std::uint8_t code) {
    if (code == 0) return std::nullopt;
    return code - kTemperatureBias;
}

}  // namespace

std::string OneDecimal(double value) {
    char buffer[32];
    const auto result =
        std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

LiveReading ComputeLiveReading(const MonitorValues& m, const ParameterImage& image,
                               const ParameterImage* unit_set) {
    LiveReading r;
    const std::uint8_t bike = image[kBike];
    r.rpm = m.rpm;
    if (m.tpPercent <= 100) r.tpPercent = m.tpPercent;
    r.tpMv = Millivolts(m.tpRaw);
    if (!PressureSensorFails(m.iapRaw, bike)) r.iapPercent = m.iapPercent;
    r.iapMv = Millivolts(m.iapRaw);
    r.lambdaMv = Millivolts(m.lambdaRaw);
    r.coolantC = Celsius(m.coolantCode);
    r.coolantMv = Millivolts(m.coolantRaw);
    r.airC = Celsius(m.airCode);
    r.airMv = Millivolts(m.airRaw);
    r.apKpa = m.pressureTenthsKpa * 0.1;
    r.apFailed = PressureSensorFails(m.apRaw, bike);
    r.apMv = Millivolts(m.apRaw);
    r.supplyMv = Millivolts(m.voltageRaw) * kSupplyDivider;

    // The unit reports its advance below its own reference angle, which is a type setting.
    const int reference = (unit_set ? *unit_set : image)[kReferenceAngle];
    r.advanceDeg = m.advanceOffset < reference ? reference - m.advanceOffset : 0;
    r.advanceFromUnit = unit_set != nullptr;

    r.inj14Us = m.injection14 * kInjectionUnitUs;
    r.inj23Us = m.injection23 * kInjectionUnitUs;
    r.inj14HUs = m.injection14H * kInjectionUnitUs;
    r.inj23HUs = m.injection23H * kInjectionUnitUs;
    // rpm x t reaches 1.3e11 for a garbage frame, past 32 bits; in 64 bits the quotient is the
    // same as 32-bit arithmetic wherever that does not overflow, and at most 107 370.
    const int t = std::max({r.inj14Us, r.inj23Us, r.inj14HUs, r.inj23HUs});
    r.dutyPercent = static_cast<int>(std::int64_t{m.rpm} * t / kDutyDivisor);

    r.corrTwPercent = m.coolantCorrection * 0.1;
    r.corrAtPercent = m.airCorrection * 0.1;
    r.corrApPercent = m.pressureCorrection * 0.1;
    r.corrStartPercent = m.startCorrection * 0.1;
    r.corrUUs = m.voltageCorrection - kCorrectionBias;
    return r;
}

}  // namespace fenrola
