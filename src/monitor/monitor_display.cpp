#include "monitor/monitor_display.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "model/bike_types.h"
#include "model/image_layout.h"
#include "monitor/monitor_frame.h"

namespace fenrola {
namespace {

using Colour = StatusColour;
constexpr Colour kNormal = StatusColour::ButtonFace;

// Pressure sensors: raw counts outside this band are a sensor fault.
constexpr int kPressureRawMin = 421;
constexpr int kPressureRawMax = 4024;  // checked only for types with the upper limit

constexpr int kTemperatureBias = 100;     // temperature codes are degrees C + 100
constexpr int kCoolantStandIn = 80;       // shown while the coolant sensor has failed
constexpr int kAirStandIn = 50;           // shown while the air sensor has failed
constexpr int kCoolantWarningCode = 200;  // 100 degrees C

constexpr int kInjectionUnitUs = 30;
// A four-stroke cycle lasts 120 000 000 / rpm us; duty in percent = 100 t / cycle.
constexpr std::int64_t kDutyDivisor = 1'200'000;

constexpr int kSupplyDivider = 11;  // the unit measures the supply voltage divided by 11
constexpr int kVoltsRedLow = 7000, kVoltsYellowLow = 11000;  // millivolts, inclusive
constexpr int kVoltsYellowHigh = 14999, kVoltsRedHigh = 17999;

constexpr int kLambdaGaugeLow = 400, kLambdaGaugeHigh = 1000, kLambdaMvPerStep = 6;
constexpr int kCorrectionBias = 1000;  // the supply-voltage correction is sent as us + 1000

// AdcToMillivolts in 32 bits: its 16-bit result wraps above raw 53 634, which a 12-bit converter
// never sends but a corrupt frame with a matching check byte can.
constexpr int Millivolts(std::uint16_t raw) {
    return static_cast<int>(std::uint32_t{raw} * 5000u / 4092u);
}
static_assert(Millivolts(4092) == AdcToMillivolts(4092) &&
              Millivolts(53000) == AdcToMillivolts(53000));

constexpr std::uint16_t Saturate16(int value) {
    return static_cast<std::uint16_t>(std::clamp(value, 0, 0xFFFF));
}

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
    char buffer[160];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::string(buffer,
                       static_cast<std::size_t>(std::clamp<int>(length, 0, sizeof buffer - 1)));
}

// "%4.1f" with a decimal point whatever the locale: printf follows LC_NUMERIC, which the Qt
// application takes from the environment (a comma on a German desktop).
std::string Fixed4_1(double value) {
    char buffer[32];
    const auto result =
        std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed, 1);
    std::string text(buffer, result.ptr);
    if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
    return text;
}

bool PressureSensorFails(std::uint16_t raw, std::uint8_t bike) {
    return raw < kPressureRawMin ||
           (raw > kPressureRawMax && FeaturesOf(bike).upper_pressure_limit);
}

// Builds the output in the order the steps run.
class Display {
  public:
    explicit Display(MonitorDisplay& out) : out_(out) {}

    void Label(std::string_view name, std::string text, Colour colour) {
        out_.labels.push_back({.name = name, .text = std::move(text), .colour = colour});
    }
    void Label(std::string_view name, std::string text) {
        out_.labels.push_back({.name = name, .text = std::move(text)});
    }
    void Visible(std::string_view name, bool visible) {
        out_.labels.push_back({.name = name, .visible = visible});
    }
    void Gauge(std::string_view name, int progress, std::optional<Colour> bar = std::nullopt) {
        out_.gauges.push_back({.name = name, .progress = progress, .bar = bar});
    }
    LabelShow& Last() { return out_.labels.back(); }
    LiveValues& Live() { return out_.live; }

  private:
    MonitorDisplay& out_;
};

void ShowSpeed(const MonitorValues& m, const ParameterImage& image, Display& d) {
    d.Live().rpm = m.rpm;
    const Colour colour = m.rpmRed ? Colour::Red : m.rpmYellow ? Colour::Yellow : kNormal;
    d.Label("LabelRpm", Format("RPM = %d ", m.rpm), colour);
    // Validation keeps LIMITER2 in 10..250; an image that escaped it leaves the gauge as it was.
    if (const int limiter2 = image[kLimiter2]; limiter2 != 0)
        d.Gauge("CGaugeRpm", m.rpm / limiter2);
}

void ShowIntakePressure(const MonitorValues& m, const MonitorContext& ctx, Display& d) {
    d.Live().iapPercent = m.iapPercent;
    const int mv = Millivolts(m.iapRaw);
    if (PressureSensorFails(m.iapRaw, ctx.image[kBike])) {
        d.Label("LabelPodtlak",
                ctx.ext_monitor ? Format("IAP= error = %d [mV]", mv) : std::string("IAP= error"),
                Colour::Red);
    } else {
        d.Label("LabelPodtlak",
                ctx.ext_monitor ? Format("IAP= %d [%%] = %d [mV]", m.iapPercent, mv)
                                : Format("IAP= %d [%%]", m.iapPercent),
                kNormal);
    }
}

void ShowLambda(const MonitorValues& m, Display& d) {
    const int mv = Millivolts(m.lambdaRaw);
    d.Live().lambdaMillivolts = Saturate16(mv);
    d.Label("LabelLambda", Format("LAMBDA = %d [mV]", mv));
    const int gauge = mv < kLambdaGaugeLow    ? 0
                      : mv > kLambdaGaugeHigh ? 100
                                              : (mv - kLambdaGaugeLow) / kLambdaMvPerStep;
    d.Gauge("CGaugeLambda", gauge);
}

void ShowThrottle(const MonitorValues& m, bool ext, Display& d) {
    const int mv = Millivolts(m.tpRaw);
    d.Live().tpMillivolts = Saturate16(mv);
    d.Live().tpPercent = m.tpPercent;
    if (m.tpPercent > 100) {
        d.Label("LabelTpsMon", Format("TP=error = %d [mV]", mv), Colour::Red);
        d.Gauge("CGaugeTps", 0);
    } else {
        d.Label("LabelTpsMon",
                ext ? Format("TP= %d [%%]= %d [mV]", m.tpPercent, mv)
                    : Format("TP= %d [%%]", m.tpPercent),
                kNormal);
        d.Gauge("CGaugeTps", m.tpPercent);
    }
}

void ShowInjection(const MonitorValues& m, Display& d) {
    const int t14 = m.injection14 * kInjectionUnitUs;
    const int t23 = m.injection23 * kInjectionUnitUs;
    const int t14h = m.injection14H * kInjectionUnitUs;
    const int t23h = m.injection23H * kInjectionUnitUs;
    d.Label("LabelCasJet14", Format("INJ. TIME 14 = %d [us]", t14));
    d.Label("LabelCasJet23", Format("INJ. TIME 23 = %d [us]", t23));
    d.Label("LabelCasJet14H", Format("INJ. TIME 14H = %d [us]", t14h));
    d.Label("LabelCasJet23H", Format("INJ. TIME 23H = %d [us]", t23h));

    // rpm x t reaches 1.3e11 for a garbage frame, past 32 bits; in 64 bits the quotient is the
    // same as 32-bit arithmetic wherever that does not overflow, and at most 107 370.
    const int t = std::max({t14, t23, t14h, t23h});
    const int duty = static_cast<int>(std::int64_t{m.rpm} * t / kDutyDivisor);
    d.Label("LabelMaxInjProcent", Format("INJ. DUTY = %d [%%]", duty));
    d.Gauge("CGaugeDuty", duty, duty > 100 ? Colour::Yellow : Colour::Aqua);
}

void ShowAbsolutePressure(const MonitorValues& m, const MonitorContext& ctx, Display& d) {
    const std::string kpa = Fixed4_1(m.pressureTenthsKpa * 0.1);
    const int mv = Millivolts(m.apRaw);
    d.Label("LabelTlak",
            ctx.ext_monitor ? Format("AP = %s [kPa] = %d [mV]", kpa.c_str(), mv)
                            : Format("AP = %s [kPa]", kpa.c_str()),
            PressureSensorFails(m.apRaw, ctx.image[kBike]) ? Colour::Red : kNormal);
}

// A temperature label's text; prefix is "TW" or "AT".
std::string TemperatureText(const char* prefix, bool ext, int celsius, int mv) {
    return ext ? Format("%s= %d [°C]= %d [mV]", prefix, celsius, mv)
               : Format("%s= %d [°C]", prefix, celsius);
}

void ShowTemperatures(const MonitorValues& m, bool ext, Display& d) {
    d.Live().coolantCode = m.coolantCode;
    d.Live().airCode = m.airCode;

    const int coolant_mv = Millivolts(m.coolantRaw);
    if (m.coolantCode == 0) {
        d.Label("LabelVoda", TemperatureText("TW", ext, kCoolantStandIn, coolant_mv), Colour::Red);
        d.Gauge("CGaugeVoda", kCoolantStandIn, Colour::Red);
    } else {
        const int celsius = m.coolantCode - kTemperatureBias;
        const bool hot = m.coolantCode >= kCoolantWarningCode;
        d.Label("LabelVoda", TemperatureText("TW", ext, celsius, coolant_mv),
                hot ? Colour::Yellow : kNormal);
        d.Gauge("CGaugeVoda", celsius, hot ? Colour::Yellow : Colour::Aqua);
    }

    const int air_mv = Millivolts(m.airRaw);
    const bool air_failed = m.airCode == 0;
    const int air_celsius = air_failed ? kAirStandIn : m.airCode - kTemperatureBias;
    d.Label("LabelVzduch", TemperatureText("AT", ext, air_celsius, air_mv),
            air_failed ? Colour::Red : kNormal);
}

void ShowSupplyVoltage(const MonitorValues& m, Display& d) {
    const int v = Millivolts(m.voltageRaw) * kSupplyDivider;
    const Colour colour = (v <= kVoltsRedLow || v >= kVoltsRedHigh)         ? Colour::Red
                          : (v <= kVoltsYellowLow || v >= kVoltsYellowHigh) ? Colour::Yellow
                                                                            : kNormal;
    d.Label("LabelNapeti", "U = " + Fixed4_1(v * 0.001) + " [V]", colour);
}

void ShowServo(const MonitorValues& m, bool group_visible, Display& d) {
    const Colour colour = m.servoOk ? kNormal : Colour::Red;
    d.Label("LabelPriveraPoz", Format("Servo desired= %d [mV]", Millivolts(m.servoDesiredRaw)),
            colour);
    d.Last().visible = group_visible;
    d.Label("LabelPriveraMer", Format("Servo measured= %d [mV]", Millivolts(m.servoMeasuredRaw)),
            colour);
    d.Last().visible = group_visible;
}

// One switch input of the unit and how its label reads in either state.
struct SwitchRow {
    std::uint8_t MonitorValues::*flag;
    std::string_view label;
    const char* on_text;
    Colour on_colour;
    const char* off_text;
    Colour off_colour;
};

// Rows shown before mapInactive and tpLoad are stored, and the rows after them.
constexpr SwitchRow kSafetyRows[] = {
    {&MonitorValues::fallSensor, "LabelBlocking1", "Fall sensor = ON", Colour::Red,
     "Fall sensor = OFF", kNormal},
    {&MonitorValues::blocking, "LabelBlocking2", "Blocking = ON", Colour::Red, "Blocking = OFF",
     kNormal},
};
constexpr SwitchRow kInputRows[] = {
    {&MonitorValues::clutch, "LabelClutchMon", "Clutch master = ON", Colour::Lime,
     "Clutch master = OFF", kNormal},
    {&MonitorValues::startLimiter, "LabelLimiter1", "Start Limiter = ON", Colour::White,
     "Start limiter = OFF", kNormal},
    {&MonitorValues::tachoMode, "LabelTacho_Lambda", "Tacho/Lambda = Tacho", kNormal,
     "Tacho/Lambda = Lambda", Colour::Fuchsia},
};
constexpr SwitchRow kNitrousRow = {.flag = &MonitorValues::nitrous,
                                   .label = "LabelN2oEnable",
                                   .on_text = "N2O = ON",
                                   .on_colour = Colour::Lime,
                                   .off_text = "N2O = OFF",
                                   .off_colour = kNormal};

void ShowSwitch(const MonitorValues& m, const SwitchRow& row, Display& d) {
    const bool on = m.*row.flag != 0;
    d.Label(row.label, on ? row.on_text : row.off_text, on ? row.on_colour : row.off_colour);
}

void ShowSwitches(const MonitorValues& m, bool gas_enabled, Display& d) {
    for (const SwitchRow& row : kSafetyRows) ShowSwitch(m, row, d);
    d.Live().mapInactive = m.mapInactive;
    d.Live().tpLoad = m.tpLoad;
    for (const SwitchRow& row : kInputRows) ShowSwitch(m, row, d);
    ShowSwitch(m, kNitrousRow, d);
    d.Last().visible = gas_enabled;
}

void ShowAdvance(const MonitorValues& m, const ParameterImage& image, Display& d) {
    const int reference = image[kReferenceAngle];
    const int advance = m.advanceOffset < reference ? reference - m.advanceOffset : 0;
    d.Label("LabelAdvance", Format("ADVANCE = %d [°]", advance));
}

void ShowCorrections(const MonitorValues& m, Display& d) {
    d.Label("LabelKorVoda", "TW correction= " + Fixed4_1(m.coolantCorrection * 0.1) + " %");
    d.Label("LabelKorVzduch", "AT correction=" + Fixed4_1(m.airCorrection * 0.1) + " %");
    d.Label("LabelKorTlak", "AP correction= " + Fixed4_1(m.pressureCorrection * 0.1) + " %");
    d.Label("LabelKorSytic", "Starting corr.= " + Fixed4_1(m.startCorrection * 0.1) + " %");
    d.Label("LabelKorNapeti", Format("U correction= %d us", m.voltageCorrection - kCorrectionBias));
}

void ShowVersion(const MonitorValues& m, const MonitorContext& ctx, Display& d) {
    if (m.version == kProtocolVersion) {
        d.Label("LabelVersion", m.edition ? "RUZOVA DAZURUD" : "VAVEDO VEVE VAVOZUZ",
                Colour::White);
    } else {
        d.Label("LabelVersion",
                ctx.version_mismatch_text + Format("  PC-%d, IGN-%d", kProtocolVersion, m.version),
                Colour::Red);
    }
}

void ShowPickUps(const MonitorValues& m, Display& d) {
    d.Label("LabelSnimacCkps",
            m.ckps ? "Pick-up (CKPS) - is running" : "Pick-up (CKPS) - no signal",
            m.ckps ? Colour::Lime : kNormal);
    d.Label("LabelSnimacCmps",
            m.cmps ? "Pick-up (CMPS) - is running" : "Pick-up (CMPS) - no signal",
            m.cmps ? Colour::Lime : kNormal);
}

constexpr std::string_view kTestLabels[kMonitorTestCount] = {
    "LabelTest1", "LabelTest2", "LabelTest3", "LabelTest4",
    "LabelTest5", "LabelTest6", "LabelTest7", "LabelTest8",
};

void ShowCounters(const MonitorValues& m, bool ext, Display& d) {
    d.Visible("LabelEeDataErr", m.dataError != 0);
    d.Label("LabelPocetProgramovani", Format("Number of Programing= %d ", m.programCount));
    d.Last().visible = ext;
    for (int i = 0; i < kMonitorTestCount; ++i) {
        d.Label(kTestLabels[i], Format("Test%d = %d ", i + 1, m.test[static_cast<std::size_t>(i)]));
    }
}

constexpr std::string_view kLiveControls[] = {
    "LabelRpm",          "CGaugeRpm",       "LabelPodtlak",    "LabelLambda",
    "CGaugeLambda",      "LabelTpsMon",     "CGaugeTps",       "LabelCasJet14",
    "LabelCasJet23",     "LabelCasJet14H",  "LabelCasJet23H",  "LabelMaxInjProcent",
    "CGaugeDuty",        "LabelTlak",       "LabelVoda",       "CGaugeVoda",
    "LabelVzduch",       "LabelNapeti",     "LabelPriveraPoz", "LabelPriveraMer",
    "LabelBlocking1",    "LabelBlocking2",  "LabelClutchMon",  "LabelLimiter1",
    "LabelTacho_Lambda", "LabelN2oEnable",  "LabelAdvance",    "LabelKorVoda",
    "LabelKorVzduch",    "LabelKorTlak",    "LabelKorSytic",   "LabelKorNapeti",
    "LabelSnimacCkps",   "LabelSnimacCmps", "LabelEeDataErr",  "LabelPocetProgramovani",
    "LabelTest1",        "LabelTest2",      "LabelTest3",      "LabelTest4",
    "LabelTest5",        "LabelTest6",      "LabelTest7",      "LabelTest8",
};

}  // namespace

std::span<const std::string_view> LiveControlNames() {
    return kLiveControls;
}

MonitorDisplay DecodeMonitorFrame(const Frame& frame, const MonitorContext& ctx,
                                  const LiveValues& previous) {
    MonitorDisplay out{.accepted = false, .live = previous, .labels = {}, .gauges = {}};
    if (frame[0] != command::kMonitorAnswer || !FrameIsCorrect(frame)) return out;
    out.accepted = true;

    const MonitorValues m = ParseMonitorFrame(frame);
    Display d(out);
    ShowSpeed(m, ctx.image, d);
    ShowIntakePressure(m, ctx, d);
    ShowLambda(m, d);
    ShowThrottle(m, ctx.ext_monitor, d);
    ShowInjection(m, d);
    ShowAbsolutePressure(m, ctx, d);
    ShowTemperatures(m, ctx.ext_monitor, d);
    ShowSupplyVoltage(m, d);
    ShowServo(m, ctx.servo_group_visible, d);
    ShowSwitches(m, ctx.gas_enabled, d);
    ShowAdvance(m, ctx.image, d);
    ShowCorrections(m, d);
    out.live.savingCountdown = m.savingCountdown;
    out.live.edition = m.edition;
    ShowVersion(m, ctx, d);
    ShowPickUps(m, d);
    ShowCounters(m, ctx.ext_monitor, d);
    return out;
}

}  // namespace fenrola
