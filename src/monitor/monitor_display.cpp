/*
 * Turns one monitor answer frame into the window's label texts, colours, visibility and gauge
 * positions, plus the live values the rest of the program tracks. A frame with the wrong command
 * byte or a failed check returns the previous live values with no labels. Otherwise the frame is
 * parsed and the readings are computed once through ComputeLiveReading. The Show steps then append
 * through a Display helper in a fixed order. Some steps adjust the label they just added through
 * Last, so their order matters.
 */
#include "monitor/monitor_display.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "model/image_layout.h"
#include "monitor/monitor_frame.h"

namespace fenrola {
namespace {

using Colour = StatusColour;
// Labels that are not in a warning or fault state use the button-face colour.
constexpr Colour kNormal = StatusColour::ButtonFace;

constexpr int kCoolantStandIn = 80;    // shown while the coolant sensor has failed
constexpr int kAirStandIn = 50;        // shown while the air sensor has failed
constexpr int kCoolantWarningC = 100;  // yellow from here on

// Both bounds are inclusive. 7000 mV or less and 17999 mV or more read red; up to 11000 mV and
// from 14999 mV read yellow; everything between is normal.
constexpr int kVoltsRedLow = 7000, kVoltsYellowLow = 11000;  // millivolts, inclusive
constexpr int kVoltsYellowHigh = 14999, kVoltsRedHigh = 17999;

// With 6 mV per step, the 400..1000 mV span maps onto gauge positions 0..100.
constexpr int kLambdaGaugeLow = 400, kLambdaGaugeHigh = 1000, kLambdaMvPerStep = 6;

// Clamps to the 16-bit range, so a millivolt value above 65535 saturates instead of wrapping.
constexpr std::uint16_t Saturate16(int value) {
    return static_cast<std::uint16_t>(std::clamp(value, 0, 0xFFFF));
}

// Text longer than 159 characters is cut to fit the buffer, and a negative vsnprintf result (an
// encoding error) gives an empty string.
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
std::string Fixed4Dot1(double value) {
    std::string text = OneDecimal(value);
    // Pads on the left to at least four characters, as "%4.1f" would: 5.0 becomes " 5.0".
    if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
    return text;
}

// Builds the output in the order the steps run.
class Display {
  public:
    // Keeps a reference to the output, so the MonitorDisplay must outlive this helper. Each call
    // appends exactly one entry.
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
    // Lets a step change the label it appended last. It must follow at least one Label call, since
    // back() on an empty vector is undefined.
    LabelShow& Last() { return out_.labels.back(); }

  private:
    MonitorDisplay& out_;
};

void ShowSpeed(const MonitorValues& m, const LiveReading& r, const ParameterImage& image,
               Display& d) {
    // rpmRed takes precedence over rpmYellow.
    const Colour colour = m.rpmRed ? Colour::Red : m.rpmYellow ? Colour::Yellow : kNormal;
    d.Label("LabelRpm", Format("RPM = %d ", r.rpm), colour);
    // Validation keeps LIMITER2 in 10..250; an image that escaped it leaves the gauge as it was.
    if (const int limiter2 = image[kLimiter2]; limiter2 != 0)
        d.Gauge("CGaugeRpm", r.rpm / limiter2);
}

void ShowIntakePressure(const LiveReading& r, bool ext, Display& d) {
    // An empty percentage means the pressure sensor failed. Only in the extended monitor is the
    // raw millivolt value appended.
    if (!r.iapPercent) {
        d.Label("LabelPodtlak", ext ? Format("IAP= error = %d [mV]", r.iapMv) : "IAP= error",
                Colour::Red);
    } else {
        d.Label("LabelPodtlak",
                ext ? Format("IAP= %d [%%] = %d [mV]", *r.iapPercent, r.iapMv)
                    : Format("IAP= %d [%%]", *r.iapPercent),
                kNormal);
    }
}

void ShowLambda(const LiveReading& r, Display& d) {
    const int mv = r.lambdaMv;
    d.Label("LabelLambda", Format("LAMBDA = %d [mV]", mv));
    // Example: 700 mV gives (700 - 400) / 6 = 50. Anything below 400 mV reads 0, and anything
    // above 1000 mV reads 100.
    const int gauge = mv < kLambdaGaugeLow    ? 0
                      : mv > kLambdaGaugeHigh ? 100
                                              : (mv - kLambdaGaugeLow) / kLambdaMvPerStep;
    d.Gauge("CGaugeLambda", gauge);
}

void ShowThrottle(const LiveReading& r, bool ext, Display& d) {
    // An out-of-range throttle reading always shows its millivolts, even outside the extended
    // monitor, and drops the gauge to zero.
    if (!r.tpPercent) {
        d.Label("LabelTpsMon", Format("TP=error = %d [mV]", r.tpMv), Colour::Red);
        d.Gauge("CGaugeTps", 0);
    } else {
        d.Label("LabelTpsMon",
                ext ? Format("TP= %d [%%]= %d [mV]", *r.tpPercent, r.tpMv)
                    : Format("TP= %d [%%]", *r.tpPercent),
                kNormal);
        d.Gauge("CGaugeTps", *r.tpPercent);
    }
}

void ShowInjection(const LiveReading& r, Display& d) {
    d.Label("LabelCasJet14", Format("INJ. TIME 14 = %d [us]", r.inj14Us));
    d.Label("LabelCasJet23", Format("INJ. TIME 23 = %d [us]", r.inj23Us));
    d.Label("LabelCasJet14H", Format("INJ. TIME 14H = %d [us]", r.inj14HUs));
    d.Label("LabelCasJet23H", Format("INJ. TIME 23H = %d [us]", r.inj23HUs));
    const int duty = r.dutyPercent;
    d.Label("LabelMaxInjProcent", Format("INJ. DUTY = %d [%%]", duty));
    // Duty above 100 percent turns the bar yellow; otherwise the bar is aqua.
    d.Gauge("CGaugeDuty", duty, duty > 100 ? Colour::Yellow : Colour::Aqua);
}

void ShowAbsolutePressure(const LiveReading& r, bool ext, Display& d) {
    // Goes through Fixed4Dot1 so that the kPa value keeps a decimal point under any locale.
    const std::string kpa = Fixed4Dot1(r.apKpa);
    d.Label("LabelTlak",
            ext ? Format("AP = %s [kPa] = %d [mV]", kpa.c_str(), r.apMv)
                : Format("AP = %s [kPa]", kpa.c_str()),
            r.apFailed ? Colour::Red : kNormal);
}

// A temperature label's text; prefix is "TW" or "AT".
std::string TemperatureText(const char* prefix, bool ext, int celsius, int mv) {
    return ext ? Format("%s= %d [°C]= %d [mV]", prefix, celsius, mv)
               : Format("%s= %d [°C]", prefix, celsius);
}

void ShowTemperatures(const LiveReading& r, bool ext, Display& d) {
    if (!r.coolantC) {
        d.Label("LabelVoda", TemperatureText("TW", ext, kCoolantStandIn, r.coolantMv), Colour::Red);
        d.Gauge("CGaugeVoda", kCoolantStandIn, Colour::Red);
    } else {
        const int celsius = *r.coolantC;
        // From 100 °C on, both the label and the bar turn yellow.
        const bool hot = celsius >= kCoolantWarningC;
        d.Label("LabelVoda", TemperatureText("TW", ext, celsius, r.coolantMv),
                hot ? Colour::Yellow : kNormal);
        d.Gauge("CGaugeVoda", celsius, hot ? Colour::Yellow : Colour::Aqua);
    }

    // The air temperature has no gauge, and a failure shows 50 °C in red.
    d.Label("LabelVzduch", TemperatureText("AT", ext, r.airC.value_or(kAirStandIn), r.airMv),
            r.airC ? kNormal : Colour::Red);
}

void ShowSupplyVoltage(const LiveReading& r, Display& d) {
    const int v = r.supplyMv;
    // Example: 12600 mV is normal, 11000 mV is yellow, and 7000 mV is red.
    const Colour colour = (v <= kVoltsRedLow || v >= kVoltsRedHigh)         ? Colour::Red
                          : (v <= kVoltsYellowLow || v >= kVoltsYellowHigh) ? Colour::Yellow
                                                                            : kNormal;
    d.Label("LabelNapeti", "U = " + Fixed4Dot1(r.SupplyVolts()) + " [V]", colour);
}

void ShowServo(const MonitorValues& m, bool group_visible, Display& d) {
    const Colour colour = m.servoOk ? kNormal : Colour::Red;
    // Both servo labels share one colour from servoOk and follow the group's visibility. The
    // millivolts are converted here because LiveReading carries no servo values.
    d.Label("LabelPriveraPoz", Format("Servo desired= %d [mV]", Millivolts(m.servoDesiredRaw)),
            colour);
    d.Last().visible = group_visible;
    d.Label("LabelPriveraMer", Format("Servo measured= %d [mV]", Millivolts(m.servoMeasuredRaw)),
            colour);
    d.Last().visible = group_visible;
}

// One switch input of the unit and how its label reads in either state.
struct SwitchRow {
    // Pointer to the MonitorValues member holding this switch's state; nonzero means on.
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
// The order of the rows here is the order in which their labels are appended.
constexpr SwitchRow kInputRows[] = {
    {&MonitorValues::clutch, "LabelClutchMon", "Clutch master = ON", Colour::Lime,
     "Clutch master = OFF", kNormal},
    {&MonitorValues::startLimiter, "LabelLimiter1", "Start Limiter = ON", Colour::White,
     "Start limiter = OFF", kNormal},
    {&MonitorValues::tachoMode, "LabelTacho_Lambda", "Tacho/Lambda = Tacho", kNormal,
     "Tacho/Lambda = Lambda", Colour::Fuchsia},
};
// Kept out of the tables because ShowSwitches sets its visibility through Last, which needs it to
// be the final row appended.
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
    for (const SwitchRow& row : kInputRows) ShowSwitch(m, row, d);
    ShowSwitch(m, kNitrousRow, d);
    // Only the nitrous row follows gas_enabled; the other switch labels keep their visibility.
    d.Last().visible = gas_enabled;
}

void ShowAdvance(const LiveReading& r, Display& d) {
    // The degrees come from the unit's reference angle or the editor's, as LiveReading records in
    // advanceFromUnit.
    d.Label("LabelAdvance", Format("ADVANCE = %d [°]", r.advanceDeg));
}

void ShowCorrections(const LiveReading& r, Display& d) {
    d.Label("LabelKorVoda", "TW correction= " + Fixed4Dot1(r.corrTwPercent) + " %");
    d.Label("LabelKorVzduch", "AT correction=" + Fixed4Dot1(r.corrAtPercent) + " %");
    d.Label("LabelKorTlak", "AP correction= " + Fixed4Dot1(r.corrApPercent) + " %");
    d.Label("LabelKorSytic", "Starting corr.= " + Fixed4Dot1(r.corrStartPercent) + " %");
    d.Label("LabelKorNapeti", Format("U correction= %d us", r.corrUUs));
}

void ShowVersion(const MonitorValues& m, const MonitorContext& ctx, Display& d) {
    // A matching protocol version shows one of two fixed texts chosen by the edition byte. A
    // mismatch shows the context's message followed by the PC's and the unit's protocol numbers.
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

// One label per test counter, in order; the array's size ties it to kMonitorTestCount.
constexpr std::string_view kTestLabels[kMonitorTestCount] = {
    "LabelTest1", "LabelTest2", "LabelTest3", "LabelTest4",
    "LabelTest5", "LabelTest6", "LabelTest7", "LabelTest8",
};

void ShowCounters(const MonitorValues& m, bool ext, Display& d) {
    // The data-error label is only shown or hidden, and its text is left as it is.
    d.Visible("LabelEeDataErr", m.dataError != 0);
    d.Label("LabelPocetProgramovani", Format("Number of Programing= %d ", m.programCount));
    // The programming count is visible only in the extended monitor.
    d.Last().visible = ext;
    for (int i = 0; i < kMonitorTestCount; ++i) {
        d.Label(kTestLabels[i], Format("Test%d = %d ", i + 1, m.test[static_cast<std::size_t>(i)]));
    }
}

// The names of the controls the Show steps fill, in step order; LabelVersion is not among them.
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

LiveValues LiveValuesOf(const MonitorValues& m) {
    // The lambda and throttle millivolts saturate at 65535. The 32-bit millivolts of a corrupt raw
    // value can exceed that, and the 16-bit fields would otherwise wrap.
    return {.rpm = m.rpm,
            .lambdaMillivolts = Saturate16(Millivolts(m.lambdaRaw)),
            .tpMillivolts = Saturate16(Millivolts(m.tpRaw)),
            .tpPercent = m.tpPercent,
            .iapPercent = m.iapPercent,
            .coolantCode = m.coolantCode,
            .airCode = m.airCode,
            .mapInactive = m.mapInactive,
            .tpLoad = m.tpLoad,
            .savingCountdown = m.savingCountdown,
            .edition = m.edition};
}

std::optional<LiveValues> DecodeMonitorLive(const Frame& frame) {
    // Uses the same acceptance test as DecodeMonitorFrame, but builds no labels.
    if (frame[0] != command::kMonitorAnswer || !FrameIsCorrect(frame)) return std::nullopt;
    return LiveValuesOf(ParseMonitorFrame(frame));
}

MonitorDisplay DecodeMonitorFrame(const Frame& frame, const MonitorContext& ctx,
                                  const LiveValues& previous) {
    // A rejected frame keeps the previous live values, so callers see no change.
    MonitorDisplay out{.accepted = false, .live = previous, .labels = {}, .gauges = {}};
    if (frame[0] != command::kMonitorAnswer || !FrameIsCorrect(frame)) return out;
    out.accepted = true;
    // About forty labels and a dozen gauges a frame: grown once, not step by step.
    out.labels.reserve(48);
    out.gauges.reserve(16);

    const MonitorValues m = ParseMonitorFrame(frame);
    out.live = LiveValuesOf(m);
    Display d(out);
    const LiveReading r = ComputeLiveReading(m, ctx.image, ctx.unit_set);
    // The readings are computed once and stored, so that the labels and anything else reading this
    // result use the same numbers.
    out.reading = r;
    // The Show calls must stay in this order, because ShowServo, ShowSwitches and ShowCounters
    // adjust entries through Last right after appending them.
    ShowSpeed(m, r, ctx.image, d);
    ShowIntakePressure(r, ctx.ext_monitor, d);
    ShowLambda(r, d);
    ShowThrottle(r, ctx.ext_monitor, d);
    ShowInjection(r, d);
    ShowAbsolutePressure(r, ctx.ext_monitor, d);
    ShowTemperatures(r, ctx.ext_monitor, d);
    ShowSupplyVoltage(r, d);
    ShowServo(m, ctx.servo_group_visible, d);
    ShowSwitches(m, ctx.gas_enabled, d);
    ShowAdvance(r, d);
    ShowCorrections(r, d);
    ShowVersion(m, ctx, d);
    ShowPickUps(m, d);
    ShowCounters(m, ctx.ext_monitor, d);
    return out;
}

}  // namespace fenrola
