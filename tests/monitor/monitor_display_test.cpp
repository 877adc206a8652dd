// Decoding a monitor frame into the live display: which frames are accepted and that a rejected
// one changes nothing; the complete, ordered label and gauge output of a typical frame in normal
// and extended mode, with texts typed from the display formats; the thresholds of every sensor
// (pressure error band and the type that has no upper limit, throttle out of range, lambda gauge,
// supply-voltage colours, failed temperature sensors), the injection duty, the advance, the
// corrections, the version check, the switch rows and the visibility rules; a frame of extreme
// values with LIMITER2 = 0; decimal points that do not follow the process locale; and the list of
// controls that go stale, which must match what a frame writes.
#include "monitor/monitor_display.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "../model/bike_feature_cases.h"
#include "model/image_layout.h"
#include "monitor/monitor_frame.h"

// The degree sign in UTF-8, spelled as bytes so that the check does not depend on the compiler's
// execution character set.
#define DEG "\xC2\xB0"

namespace fenrola {

// Lets GoogleTest print a StatusColour by name in failure messages; GoogleTest finds it by
// argument-dependent lookup because it sits in the enum's namespace. The table is indexed by the
// enumerator's numeric value, so its order has to match the declaration order of StatusColour,
// with ButtonFace first as "normal".
void PrintTo(StatusColour colour, std::ostream* os) {
    static const char* const kNames[] = {"normal", "window", "red",     "yellow",
                                         "aqua",   "lime",   "fuchsia", "white"};
    *os << kNames[static_cast<int>(colour)];
}

namespace {

// Short aliases for the colours the expectations use; ButtonFace is a label's normal colour, so a
// label that is not highlighted is expected in kNormal.
constexpr StatusColour kNormal = StatusColour::ButtonFace;
constexpr StatusColour kRed = StatusColour::Red;
constexpr StatusColour kYellow = StatusColour::Yellow;
constexpr StatusColour kAqua = StatusColour::Aqua;
constexpr StatusColour kLime = StatusColour::Lime;
constexpr StatusColour kFuchsia = StatusColour::Fuchsia;
constexpr StatusColour kWhite = StatusColour::White;

// The mismatch text the fixture passes in by default. The version cases replace it with other
// texts to show that the decoder copies whatever the context holds and then appends the two
// version numbers.
const char kMismatchEnglish[] = "Unmatched version of PC and Ignition programs!";

// An engine at part throttle; the values are chosen so that every text is easy to type by hand.
MonitorValues TypicalValues() {
    // Each raw converter count reaches the text through AdcToMillivolts, count × 5000 / 4092
    // truncated, so 3000 gives 3665 mV and 2000 gives 2443 mV; the comments beside the fields are
    // those results.
    MonitorValues v;
    v.rpm = 4500;
    v.apRaw = 3000;  // 3665 mV
    v.pressureTenthsKpa = 1013;
    v.iapRaw = 2000;      // 2443 mV
    v.tpRaw = 1500;       // 1832 mV
    v.lambdaRaw = 700;    // 855 mV
    v.coolantRaw = 1200;  // 1466 mV
    v.airRaw = 2500;      // 3054 mV
    // The supply label multiplies the converted 1344 mV by 11, which gives 14784 mV and is shown
    // as 14.8 V.
    v.voltageRaw = 1100;  // 1344 mV, 14784 mV at the battery
    // Injection fields count units of 30 µs: 150 is 4500 µs, 160 is 4800 µs and 10 is 300 µs. The
    // longest, 4800, sets the duty: 4500 × 4800 / 1 200 000 = 18 %.
    v.injection14 = 150;
    v.injection23 = 160;
    v.injection14H = 0;
    v.injection23H = 10;
    v.servoMeasuredRaw = 1000;  // 1221 mV
    v.servoDesiredRaw = 1023;   // 1250 mV
    v.programCount = 17;
    // The eight test words are shown as plain numbers; 65535 shows that the full 16-bit range
    // reaches the text unchanged.
    v.test = {1, 2, 300, 0, 65535, 7, 8, 9};
    v.tpPercent = 37;
    v.iapPercent = 45;
    // Temperature codes are offset by 100, so 185 reads 85 °C and 125 reads 25 °C; code 0 is the
    // failed-sensor case.
    v.coolantCode = 185;
    v.airCode = 125;
    // With the fixture's reference angle of 40, this offset gives an advance of 35°.
    v.advanceOffset = 5;
    v.rpmYellow = 1;
    v.servoOk = 1;
    v.clutch = 1;
    v.tpLoad = 1;
    v.edition = 1;
    v.ckps = 1;
    // The four percentage corrections are tenths of a percent, so 52 reads 5.2 % and 125 reads
    // 12.5 %; the voltage correction is biased by 1000 µs, so 980 reads -20 µs.
    v.coolantCorrection = 52;
    v.airCorrection = 1000;
    v.pressureCorrection = 3;
    v.startCorrection = 125;
    v.voltageCorrection = 980;
    // The decoder compares this with 38; any other value turns the version label into the mismatch
    // message.
    v.version = 38;
    return v;
}

// One frame, the window's state around it, and lookups into the result.
class MonitorDisplayTest : public ::testing::Test {
  protected:
    // Type 12 has the upper pressure limit. LIMITER2 of 120 makes the rpm gauge 4500 / 120 = 37,
    // and the reference angle of 40 gives the typical advance of 35°.
    MonitorDisplayTest() {
        image[kBike] = 12;
        image[kLimiter2] = 120;
        image[kReferenceAngle] = 40;
    }

    // Encodes the fixture's values into a frame and decodes it again, so a case only edits values
    // or a flag before calling this; previous stands for the live values the window held before
    // this frame.
    MonitorDisplay Decode(const LiveValues& previous = {}) const {
        return DecodeFrame(EncodeMonitorFrame(values), previous);
    }
    // Builds the context from the fixture members on every call, so a change to ext, gas,
    // servo_group or mismatch between two decodes takes effect in the next one.
    MonitorDisplay DecodeFrame(const Frame& frame, const LiveValues& previous = {}) const {
        const MonitorContext ctx{.image = image,
                                 .ext_monitor = ext,
                                 .gas_enabled = gas,
                                 .servo_group_visible = servo_group,
                                 .version_mismatch_text = mismatch};
        return DecodeMonitorFrame(frame, ctx, previous);
    }

    // Searches the decoder's output by name. A missing label records a non-fatal failure and
    // returns an empty LabelShow, so the checks that follow fail on its empty fields instead of
    // stopping the test.
    static LabelShow Label(const MonitorDisplay& d, std::string_view name) {
        for (const LabelShow& l : d.labels) {
            if (l.name == name) return l;
        }
        ADD_FAILURE() << "no output for " << name;
        return {};
    }
    // Unlike Label, an absent gauge is a valid result here: the rpm gauge is left out when
    // LIMITER2 is zero, and the cases check for nullopt.
    static std::optional<GaugeShow> Gauge(const MonitorDisplay& d, std::string_view name) {
        for (const GaugeShow& g : d.gauges) {
            if (g.name == name) return g;
        }
        return std::nullopt;
    }
    // Progress and Bar return nullopt both when the gauge is missing and when it does not set that
    // part, so a comparison with a plain value fails in either case.
    static std::optional<int> Progress(const MonitorDisplay& d, std::string_view name) {
        const std::optional<GaugeShow> gauge = Gauge(d, name);
        return gauge ? gauge->progress : std::nullopt;
    }
    static std::optional<StatusColour> Bar(const MonitorDisplay& d, std::string_view name) {
        const std::optional<GaugeShow> gauge = Gauge(d, name);
        return gauge ? gauge->bar : std::nullopt;
    }
    // The placeholder matches no expected text, so a label that gets no text fails any text
    // comparison instead of passing as an empty string.
    static std::string Text(const MonitorDisplay& d, std::string_view name) {
        return Label(d, name).text.value_or("<no text>");
    }

    ParameterImage image;
    MonitorValues values = TypicalValues();
    // ext selects the extended monitor, which appends millivolts to the sensor labels and shows
    // the programming count; gas decides the N2O label's visibility and servo_group that of the
    // two servo labels.
    bool ext = false;
    bool gas = false;
    bool servo_group = true;
    std::string mismatch = kMismatchEnglish;
};

// ---- acceptance --------------------------------------------------------------------------

TEST_F(MonitorDisplayTest, frameAcceptance_needsMonitorTypeAndCorrectCheckByte) {
    // Each case damages a freshly encoded frame in one way and states whether the decoder must
    // still accept it.
    struct Case {
        const char* name;
        std::function<void(Frame&)> damage;
        bool accepted;
    };
    const Case cases[] = {
        {"intact", [](Frame&) {}, true},
        {"check byte low bit off", [](Frame& f) { f[101] ^= 0x01; }, false},
        {"check byte high bit off", [](Frame& f) { f[101] ^= 0x80; }, false},
        {"payload changed after the check", [](Frame& f) { f[1] ^= 0x10; }, false},
        {"other frame type with its own check byte",
         [](Frame& f) {
             // A different type byte with a check byte recomputed to match, so only the type check
             // can reject it.
             f[0] = 0xB1;
             f[101] = CheckByte(f);
         },
         false},
    };
    // Values that no typical frame produces, so a rejected frame must hand them back untouched
    // rather than decoding its own.
    LiveValues previous;
    previous.rpm = 1111;
    previous.lambdaMillivolts = 222;
    previous.savingCountdown = 333;
    previous.edition = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame = EncodeMonitorFrame(values);
        c.damage(frame);
        const MonitorDisplay d = DecodeFrame(frame, previous);
        EXPECT_EQ(d.accepted, c.accepted);
        // The values alone, as a replay that shows nothing takes them, are the same.
        EXPECT_EQ(DecodeMonitorLive(frame), c.accepted ? std::optional(d.live) : std::nullopt);
        if (c.accepted) {
            EXPECT_FALSE(d.labels.empty());
            EXPECT_EQ(d.live.rpm, 4500);
        } else {
            EXPECT_TRUE(d.labels.empty());
            EXPECT_TRUE(d.gauges.empty());
            EXPECT_EQ(d.live.rpm, 1111);
            EXPECT_EQ(d.live.lambdaMillivolts, 222);
            EXPECT_EQ(d.live.savingCountdown, 333);
            EXPECT_EQ(d.live.edition, 4);
        }
    }
}

TEST_F(MonitorDisplayTest, acceptedFrame_replacesEveryLiveValue) {
    // Every field starts at a value the frame below does not carry, so any field the decoder
    // failed to overwrite would show through in the checks.
    LiveValues previous{.rpm = 9999,
                        .lambdaMillivolts = 9999,
                        .tpMillivolts = 9999,
                        .tpPercent = 99,
                        .iapPercent = 99,
                        .coolantCode = 99,
                        .airCode = 99,
                        .mapInactive = 99,
                        .tpLoad = 99,
                        .savingCountdown = 9999,
                        .edition = 99};
    // Fields outside the typical frame get distinct values, so the decoder is seen writing each of
    // them, including an edition of 0 over the previous 99.
    values.mapInactive = 3;
    values.tpLoad = 1;
    values.savingCountdown = 503;
    values.edition = 0;
    const LiveValues live = Decode(previous).live;
    EXPECT_EQ(live.rpm, 4500);
    EXPECT_EQ(live.lambdaMillivolts, 855);
    EXPECT_EQ(live.tpMillivolts, 1832);
    EXPECT_EQ(live.tpPercent, 37);
    EXPECT_EQ(live.iapPercent, 45);
    EXPECT_EQ(live.coolantCode, 185);
    EXPECT_EQ(live.airCode, 125);
    EXPECT_EQ(live.mapInactive, 3);
    EXPECT_EQ(live.tpLoad, 1);
    EXPECT_EQ(live.savingCountdown, 503);
    EXPECT_EQ(live.edition, 0);
}

// ---- the whole output of a typical frame -------------------------------------------------

// One expected label: its texts in normal and extended mode, colour and visibility.
struct LabelRow {
    const char* name;
    // A label that gets no text has nullptr in both modes; the comparison then checks that the
    // text optional is empty.
    const char* normal_text;  // nullptr: the label gets no text
    const char* ext_text;
    // For the colour and the two visibility fields, nullopt means the decoder leaves that property
    // of the label alone, and a value means it sets exactly that.
    std::optional<StatusColour> colour;
    std::optional<bool> visible_normal;
    std::optional<bool> visible_ext;
};

// The expected labels in the order the decoder emits them, built once as a function-local static.
// The extreme-frame case also uses its size as the number of labels that every accepted frame
// writes.
const std::vector<LabelRow>& TypicalLabels() {
    // The rows show the per-label formats: TW and AP corrections pad to five characters, while the
    // AT correction shows 100.0 unpadded. Extended mode adds millivolts only to the sensor labels,
    // the programming count is hidden in normal mode, and the data-error label gets no text and
    // stays hidden while its byte is zero.
    static const std::vector<LabelRow> rows = {
        {"LabelRpm", "RPM = 4500 ", "RPM = 4500 ", kYellow, {}, {}},
        {"LabelPodtlak", "IAP= 45 [%]", "IAP= 45 [%] = 2443 [mV]", kNormal, {}, {}},
        {"LabelLambda", "LAMBDA = 855 [mV]", "LAMBDA = 855 [mV]", {}, {}, {}},
        {"LabelTpsMon", "TP= 37 [%]", "TP= 37 [%]= 1832 [mV]", kNormal, {}, {}},
        {"LabelCasJet14", "INJ. TIME 14 = 4500 [us]", "INJ. TIME 14 = 4500 [us]", {}, {}, {}},
        {"LabelCasJet23", "INJ. TIME 23 = 4800 [us]", "INJ. TIME 23 = 4800 [us]", {}, {}, {}},
        {"LabelCasJet14H", "INJ. TIME 14H = 0 [us]", "INJ. TIME 14H = 0 [us]", {}, {}, {}},
        {"LabelCasJet23H", "INJ. TIME 23H = 300 [us]", "INJ. TIME 23H = 300 [us]", {}, {}, {}},
        {"LabelMaxInjProcent", "INJ. DUTY = 18 [%]", "INJ. DUTY = 18 [%]", {}, {}, {}},
        {"LabelTlak", "AP = 101.3 [kPa]", "AP = 101.3 [kPa] = 3665 [mV]", kNormal, {}, {}},
        {"LabelVoda", "TW= 85 [" DEG "C]", "TW= 85 [" DEG "C]= 1466 [mV]", kNormal, {}, {}},
        {"LabelVzduch", "AT= 25 [" DEG "C]", "AT= 25 [" DEG "C]= 3054 [mV]", kNormal, {}, {}},
        {"LabelNapeti", "U = 14.8 [V]", "U = 14.8 [V]", kNormal, {}, {}},
        {"LabelPriveraPoz", "Servo desired= 1250 [mV]", "Servo desired= 1250 [mV]", kNormal, true,
         true},
        {"LabelPriveraMer", "Servo measured= 1221 [mV]", "Servo measured= 1221 [mV]", kNormal, true,
         true},
        {"LabelBlocking1", "Fall sensor = OFF", "Fall sensor = OFF", kNormal, {}, {}},
        {"LabelBlocking2", "Blocking = OFF", "Blocking = OFF", kNormal, {}, {}},
        {"LabelClutchMon", "Clutch master = ON", "Clutch master = ON", kLime, {}, {}},
        {"LabelLimiter1", "Start limiter = OFF", "Start limiter = OFF", kNormal, {}, {}},
        {"LabelTacho_Lambda", "Tacho/Lambda = Lambda", "Tacho/Lambda = Lambda", kFuchsia, {}, {}},
        {"LabelN2oEnable", "N2O = OFF", "N2O = OFF", kNormal, false, false},
        {"LabelAdvance", "ADVANCE = 35 [" DEG "]", "ADVANCE = 35 [" DEG "]", {}, {}, {}},
        {"LabelKorVoda", "TW correction=  5.2 %", "TW correction=  5.2 %", {}, {}, {}},
        {"LabelKorVzduch", "AT correction=100.0 %", "AT correction=100.0 %", {}, {}, {}},
        {"LabelKorTlak", "AP correction=  0.3 %", "AP correction=  0.3 %", {}, {}, {}},
        {"LabelKorSytic", "Starting corr.= 12.5 %", "Starting corr.= 12.5 %", {}, {}, {}},
        {"LabelKorNapeti", "U correction= -20 us", "U correction= -20 us", {}, {}, {}},
        {"LabelVersion", "RUZOVA DAZURUD", "RUZOVA DAZURUD", kWhite, {}, {}},
        {"LabelSnimacCkps",
         "Pick-up (CKPS) - is running",
         "Pick-up (CKPS) - is running",
         kLime,
         {},
         {}},
        {"LabelSnimacCmps",
         "Pick-up (CMPS) - no signal",
         "Pick-up (CMPS) - no signal",
         kNormal,
         {},
         {}},
        {"LabelEeDataErr", nullptr, nullptr, {}, false, false},
        {"LabelPocetProgramovani",
         "Number of Programing= 17 ",
         "Number of Programing= 17 ",
         {},
         false,
         true},
        {"LabelTest1", "Test1 = 1 ", "Test1 = 1 ", {}, {}, {}},
        {"LabelTest2", "Test2 = 2 ", "Test2 = 2 ", {}, {}, {}},
        {"LabelTest3", "Test3 = 300 ", "Test3 = 300 ", {}, {}, {}},
        {"LabelTest4", "Test4 = 0 ", "Test4 = 0 ", {}, {}, {}},
        {"LabelTest5", "Test5 = 65535 ", "Test5 = 65535 ", {}, {}, {}},
        {"LabelTest6", "Test6 = 7 ", "Test6 = 7 ", {}, {}, {}},
        {"LabelTest7", "Test7 = 8 ", "Test7 = 8 ", {}, {}, {}},
        {"LabelTest8", "Test8 = 9 ", "Test8 = 9 ", {}, {}, {}},
    };
    return rows;
}

// Compares the whole label list entry by entry, so an added, dropped or reordered label fails
// here; the ASSERT on the size keeps the loop from indexing past the shorter list.
TEST_F(MonitorDisplayTest, typicalFrame_showsEveryLabelInDecodingOrder_inBothModes) {
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended" : "normal");
        ext = extended;
        const MonitorDisplay d = Decode();
        const std::vector<LabelRow>& rows = TypicalLabels();
        ASSERT_EQ(d.labels.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const LabelRow& row = rows[i];
            const LabelShow& got = d.labels[i];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(got.name, row.name);
            const char* text = extended ? row.ext_text : row.normal_text;
            // nullptr means the label must get no text at all, which differs from an empty string.
            if (text == nullptr) {
                EXPECT_FALSE(got.text.has_value());
            } else {
                EXPECT_EQ(got.text.value_or("<no text>"), text);
            }
            EXPECT_EQ(got.colour, row.colour);
            EXPECT_EQ(got.visible, extended ? row.visible_ext : row.visible_normal);
        }
    }
}

TEST_F(MonitorDisplayTest, typicalFrame_setsGaugesInDecodingOrder) {
    struct GaugeRow {
        const char* name;
        int progress;
        std::optional<StatusColour> bar;
    };
    // The lambda gauge of 75 comes from 855 mV, the throttle gauge equals the 37 %, the duty gauge
    // equals the 18 % duty, and the coolant gauge shows the 85 °C reading; duty and coolant bars
    // are aqua in their normal range. Intake air has no gauge.
    const GaugeRow rows[] = {
        {"CGaugeRpm", 37, {}},  // 4500 / 120
        {"CGaugeLambda", 75, {}},  {"CGaugeTps", 37, {}},
        {"CGaugeDuty", 18, kAqua}, {"CGaugeVoda", 85, kAqua},
    };
    const MonitorDisplay d = Decode();
    ASSERT_EQ(d.gauges.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(d.gauges[i].name, rows[i].name);
        EXPECT_EQ(d.gauges[i].progress, rows[i].progress);
        EXPECT_EQ(d.gauges[i].bar, rows[i].bar);
    }
}

// What goes stale when the frames stop is exactly what a frame writes, but the version label
// that "No Connection" replaces.
TEST_F(MonitorDisplayTest, liveControlNames_areEveryControlAFrameWritesButTheVersion) {
    const MonitorDisplay d = Decode();
    // Collects every control name the typical frame wrote, labels and gauges alike.
    std::set<std::string_view> written;
    for (const LabelShow& l : d.labels) written.insert(l.name);
    for (const GaugeShow& g : d.gauges) written.insert(g.name);
    // The version label is the one written control that is not stale; erase returning 1 also
    // proves the frame wrote it.
    ASSERT_EQ(written.erase("LabelVersion"), 1u);
    const std::span<const std::string_view> names = LiveControlNames();
    const std::set<std::string_view> stale(names.begin(), names.end());
    // A duplicate in LiveControlNames would collapse in the set and make the two sizes differ.
    EXPECT_EQ(stale.size(), names.size());  // no name twice
    EXPECT_EQ(stale, written);
}

// ---- engine speed ------------------------------------------------------------------------

TEST_F(MonitorDisplayTest, engineSpeed_colourFromFlags_gaugeAsShareOfLimiter2) {
    struct Case {
        std::uint16_t rpm;
        std::uint8_t limiter2;
        std::uint8_t red, yellow;
        StatusColour colour;
        // A gauge of nullopt expects the decoder to leave the rpm gauge out of its output
        // entirely.
        std::optional<int> gauge;  // nullopt: the gauge is left as it was
    };
    // The red flag outranks yellow, and any nonzero yellow byte such as 0x40 counts. The gauge is
    // rpm / LIMITER2 truncated and not capped: 119 / 120 = 0 and 65535 / 10 = 6553. A LIMITER2 of
    // zero drops the gauge instead of dividing.
    const Case cases[] = {
        {4500, 120, 0, 0, kNormal, 37},
        {4500, 120, 0, 1, kYellow, 37},
        {4500, 120, 1, 0, kRed, 37},
        {4500, 120, 1, 1, kRed, 37},
        {4500, 120, 0, 0x40, kYellow, 37},
        {12000, 120, 0, 0, kNormal, 100},
        {119, 120, 0, 0, kNormal, 0},
        {65535, 10, 0, 0, kNormal, 6553},
        {4500, 0, 0, 0, kNormal, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rpm << " rpm, LIMITER2 " << int{c.limiter2});
        values.rpm = c.rpm;
        values.rpmRed = c.red;
        values.rpmYellow = c.yellow;
        image[kLimiter2] = c.limiter2;
        const MonitorDisplay d = Decode();
        EXPECT_EQ(Text(d, "LabelRpm"), "RPM = " + std::to_string(c.rpm) + " ");
        EXPECT_EQ(Label(d, "LabelRpm").colour, c.colour);
        const std::optional<GaugeShow> gauge = Gauge(d, "CGaugeRpm");
        if (c.gauge) {
            ASSERT_TRUE(gauge.has_value());
            EXPECT_EQ(gauge->progress, c.gauge);
        } else {
            EXPECT_FALSE(gauge.has_value());
        }
    }
}

// ---- pressure sensors --------------------------------------------------------------------

TEST_F(MonitorDisplayTest, pressureSensors_errorBandOnRawCounts_typeOneHasNoUpperLimit) {
    struct Case {
        std::uint16_t raw;
        std::uint8_t bike;
        bool fails;
        const char* ext_iap_text;
    };
    // The band works on raw counts: 421 to 4024 read normally. Types 12 and 2 fail at 4025, while
    // type 1 fails only below 421, so even 65535 reads normally for it. Extended text converts the
    // raw count, so 420 gives 513 mV and 65535 gives 80076 mV.
    const Case cases[] = {
        {420, 12, true, "IAP= error = 513 [mV]"},      {421, 12, false, "IAP= 45 [%] = 514 [mV]"},
        {4024, 12, false, "IAP= 45 [%] = 4916 [mV]"},  {4025, 12, true, "IAP= error = 4918 [mV]"},
        {4025, 2, true, "IAP= error = 4918 [mV]"},     {4025, 1, false, "IAP= 45 [%] = 4918 [mV]"},
        {65535, 1, false, "IAP= 45 [%] = 80076 [mV]"}, {420, 1, true, "IAP= error = 513 [mV]"},
        {0, 12, true, "IAP= error = 0 [mV]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "raw " << c.raw << ", BIKE " << int{c.bike});
        values.iapRaw = c.raw;
        // Both sensors get the same raw count, so the IAP and AP labels must fail or pass
        // together.
        values.apRaw = c.raw;
        image[kBike] = c.bike;
        const StatusColour colour = c.fails ? kRed : kNormal;

        ext = false;
        MonitorDisplay d = Decode();
        EXPECT_EQ(Text(d, "LabelPodtlak"), c.fails ? "IAP= error" : "IAP= 45 [%]");
        EXPECT_EQ(Label(d, "LabelPodtlak").colour, colour);
        EXPECT_EQ(Label(d, "LabelTlak").colour, colour);
        // The kPa value comes from pressureTenthsKpa, not from the raw count, so only the colour
        // shows the fault.
        EXPECT_EQ(Text(d, "LabelTlak"), "AP = 101.3 [kPa]");  // the text does not change

        ext = true;
        d = Decode();
        EXPECT_EQ(Text(d, "LabelPodtlak"), c.ext_iap_text);
    }
}

// Above the upper bound only the types with the upper limit report a fault; below the lower one
// every code does.
TEST_F(MonitorDisplayTest, pressureSensors_upperBoundFollowsEachTypesFeature) {
    // Runs every type code in the shared feature table and checks the fault colour above the band
    // against that type's upper-limit flag, then checks that below the band every type turns red.
    for (const testing::BikeFeatureCase& c : testing::kBikeFeatureCases) {
        SCOPED_TRACE(::testing::Message() << "BIKE " << c.code);
        image[kBike] = static_cast<std::uint8_t>(c.code);
        values.iapRaw = 4025;
        values.apRaw = 4025;
        MonitorDisplay d = Decode();
        const StatusColour above = c.upper_pressure_limit ? kRed : kNormal;
        EXPECT_EQ(Label(d, "LabelPodtlak").colour, above);
        EXPECT_EQ(Label(d, "LabelTlak").colour, above);
        values.iapRaw = 420;
        values.apRaw = 420;
        d = Decode();
        EXPECT_EQ(Label(d, "LabelPodtlak").colour, kRed);
        EXPECT_EQ(Label(d, "LabelTlak").colour, kRed);
    }
}

// ---- lambda and the converter ------------------------------------------------------------

TEST(AdcToMillivolts, scalesByFiveVoltsPer4092Counts_truncating) {
    // 4092 counts are exactly 5000 mV; 2000 × 5000 / 4092 = 2443.79, truncated to 2443, and a
    // single count gives 1 mV.
    EXPECT_EQ(AdcToMillivolts(4092), 5000);
    EXPECT_EQ(AdcToMillivolts(1), 1);
    EXPECT_EQ(AdcToMillivolts(0), 0);
    EXPECT_EQ(AdcToMillivolts(2000), 2443);
}

TEST_F(MonitorDisplayTest, lambda_textLiveValueAndGaugeBand) {
    struct Case {
        std::uint16_t raw;
        int mv;
        int gauge;
    };
    // Text and live value are the plain millivolts. The gauge cases fit (mV − 400) / 6, truncated
    // and kept within 0 to 100: 406 mV gives 1, 855 mV gives 455 / 6 = 75, 1000 mV reaches 100,
    // and 5000 mV stays at 100.
    const Case cases[] = {
        {0, 0, 0},      {1, 1, 0},        {327, 399, 0},    {328, 400, 0},     {333, 406, 1},
        {700, 855, 75}, {819, 1000, 100}, {820, 1001, 100}, {4092, 5000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "raw " << c.raw);
        values.lambdaRaw = c.raw;
        const MonitorDisplay d = Decode();
        EXPECT_EQ(Text(d, "LabelLambda"), "LAMBDA = " + std::to_string(c.mv) + " [mV]");
        EXPECT_EQ(d.live.lambdaMillivolts, c.mv);
        EXPECT_EQ(Progress(d, "CGaugeLambda"), c.gauge);
    }
}

// ---- throttle ----------------------------------------------------------------------------

TEST_F(MonitorDisplayTest, throttle_above100PercentIsSensorError) {
    struct Case {
        std::uint8_t percent;
        bool extended;
        const char* text;
        StatusColour colour;
        int gauge;
    };
    // 100 is the last valid percent. From 101 the label reads error with the millivolts in both
    // modes, turns red and drops the gauge to 0, while the live value keeps the raw percent and
    // the 1500-count voltage of 1832 mV.
    const Case cases[] = {
        {100, false, "TP= 100 [%]", kNormal, 100},
        {100, true, "TP= 100 [%]= 1832 [mV]", kNormal, 100},
        {0, false, "TP= 0 [%]", kNormal, 0},
        {101, false, "TP=error = 1832 [mV]", kRed, 0},
        {101, true, "TP=error = 1832 [mV]", kRed, 0},
        {255, false, "TP=error = 1832 [mV]", kRed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.percent} << " %, ext " << c.extended);
        values.tpPercent = c.percent;
        ext = c.extended;
        const MonitorDisplay d = Decode();
        EXPECT_EQ(Text(d, "LabelTpsMon"), c.text);
        EXPECT_EQ(Label(d, "LabelTpsMon").colour, c.colour);
        EXPECT_EQ(Progress(d, "CGaugeTps"), c.gauge);
        EXPECT_EQ(d.live.tpPercent, c.percent);
        EXPECT_EQ(d.live.tpMillivolts, 1832);
    }
}

// ---- injection ---------------------------------------------------------------------------

TEST_F(MonitorDisplayTest, injectionDuty_fromLongestTime_yellowAbove100) {
    struct Case {
        std::uint16_t rpm;
        std::uint16_t t14, t23, t14h, t23h;  // units of 30 us
        int duty;
        StatusColour bar;
    };
    // Duty is rpm × longest time in µs / 1 200 000, truncated: 10000 × 6000 / 1 200 000 = 50. At
    // 12150 µs it is 101.25, so 101, the first yellow bar. The last case multiplies 65535 by 1 966
    // 050 µs, about 1.29e11, and expects the exact 107370.
    const Case cases[] = {
        {10000, 100, 200, 0, 0, 50, kAqua},   // 3000 and 6000 us
        {10000, 0, 0, 0, 400, 100, kAqua},    // 12000 us in the last slot
        {10000, 0, 0, 405, 0, 101, kYellow},  // 12150 us
        {0, 500, 500, 500, 500, 0, kAqua},
        {65535, 65535, 65535, 65535, 65535, 107370, kYellow},  // past 32 bits before dividing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rpm << " rpm, expected duty " << c.duty);
        values.rpm = c.rpm;
        values.injection14 = c.t14;
        values.injection23 = c.t23;
        values.injection14H = c.t14h;
        values.injection23H = c.t23h;
        const MonitorDisplay d = Decode();
        EXPECT_EQ(Text(d, "LabelMaxInjProcent"), "INJ. DUTY = " + std::to_string(c.duty) + " [%]");
        EXPECT_EQ(Progress(d, "CGaugeDuty"), c.duty);
        EXPECT_EQ(Bar(d, "CGaugeDuty"), c.bar);
    }
}

TEST_F(MonitorDisplayTest, injectionTimes_shownInMicroseconds) {
    // 65535 units × 30 µs = 1 966 050 µs, a value beyond 16 bits that must appear in full.
    values.injection14 = 100;
    values.injection23 = 200;
    values.injection14H = 0;
    values.injection23H = 65535;
    const MonitorDisplay d = Decode();
    EXPECT_EQ(Text(d, "LabelCasJet14"), "INJ. TIME 14 = 3000 [us]");
    EXPECT_EQ(Text(d, "LabelCasJet23"), "INJ. TIME 23 = 6000 [us]");
    EXPECT_EQ(Text(d, "LabelCasJet14H"), "INJ. TIME 14H = 0 [us]");
    EXPECT_EQ(Text(d, "LabelCasJet23H"), "INJ. TIME 23H = 1966050 [us]");
}

// ---- temperatures ------------------------------------------------------------------------

TEST_F(MonitorDisplayTest, coolant_failedSensorShows80Red_from100DegreesYellow) {
    struct Case {
        std::uint8_t code;
        bool extended;
        const char* text;
        StatusColour colour;
        int gauge;
        StatusColour bar;
    };
    // The reading is code − 100 °C, so 1 is -99, 60 is -40 and 255 is 155; the gauge follows the
    // shown value, including negative values. Code 0 is a failed sensor, shown as 80 °C with a red
    // label and bar. From 100 °C (code 200) label and bar are yellow; below that the label is
    // normal and the bar aqua.
    const Case cases[] = {
        {0, false, "TW= 80 [" DEG "C]", kRed, 80, kRed},
        {0, true, "TW= 80 [" DEG "C]= 1466 [mV]", kRed, 80, kRed},
        {200, false, "TW= 100 [" DEG "C]", kYellow, 100, kYellow},
        {199, false, "TW= 99 [" DEG "C]", kNormal, 99, kAqua},
        {199, true, "TW= 99 [" DEG "C]= 1466 [mV]", kNormal, 99, kAqua},
        {255, false, "TW= 155 [" DEG "C]", kYellow, 155, kYellow},
        {60, false, "TW= -40 [" DEG "C]", kNormal, -40, kAqua},
        {1, false, "TW= -99 [" DEG "C]", kNormal, -99, kAqua},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << int{c.code} << ", ext " << c.extended);
        values.coolantCode = c.code;
        ext = c.extended;
        const MonitorDisplay d = Decode();
        EXPECT_EQ(Text(d, "LabelVoda"), c.text);
        EXPECT_EQ(Label(d, "LabelVoda").colour, c.colour);
        EXPECT_EQ(Progress(d, "CGaugeVoda"), c.gauge);
        EXPECT_EQ(Bar(d, "CGaugeVoda"), c.bar);
        EXPECT_EQ(d.live.coolantCode, c.code);
    }
}

TEST_F(MonitorDisplayTest, intakeAir_failedSensorShows50Red) {
    struct Case {
        std::uint8_t code;
        bool extended;
        const char* text;
        StatusColour colour;
    };
    // A failed air sensor shows 50 °C in red; code 90 reads -10 °C normally. Extended mode appends
    // the airRaw millivolts even for a failed sensor.
    const Case cases[] = {
        {0, false, "AT= 50 [" DEG "C]", kRed},
        {0, true, "AT= 50 [" DEG "C]= 3054 [mV]", kRed},
        {125, false, "AT= 25 [" DEG "C]", kNormal},
        {90, true, "AT= -10 [" DEG "C]= 3054 [mV]", kNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << int{c.code} << ", ext " << c.extended);
        values.airCode = c.code;
        ext = c.extended;
        const MonitorDisplay d = Decode();
        EXPECT_EQ(Text(d, "LabelVzduch"), c.text);
        EXPECT_EQ(Label(d, "LabelVzduch").colour, c.colour);
        EXPECT_EQ(d.live.airCode, c.code);
    }
}

// ---- supply voltage ----------------------------------------------------------------------

TEST_F(MonitorDisplayTest, supplyVoltage_colourBands) {
    struct Case {
        std::uint16_t raw;
        // The converted millivolts × 11; for example 521 counts give 636 mV and 6996 mV.
        int battery_mv;  // documentation of the case: 11 x the converted reading
        const char* text;
        StatusColour colour;
    };
    // Red up to 6996 mV and again at 18007 mV, yellow from 7007 through 11000 mV and from 15004
    // mV, normal from 11011 through 14993 mV. The text rounds to a tenth of a volt, padded to four
    // characters below 10 V, so 6996 and 7007 mV both read 7.0.
    const Case cases[] = {
        {0, 0, "U =  0.0 [V]", kRed},           {521, 6996, "U =  7.0 [V]", kRed},
        {522, 7007, "U =  7.0 [V]", kYellow},   {819, 11000, "U = 11.0 [V]", kYellow},
        {820, 11011, "U = 11.0 [V]", kNormal},  {1100, 14784, "U = 14.8 [V]", kNormal},
        {1116, 14993, "U = 15.0 [V]", kNormal}, {1117, 15004, "U = 15.0 [V]", kYellow},
        {1340, 18007, "U = 18.0 [V]", kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "raw " << c.raw << " = " << c.battery_mv << " mV");
        values.voltageRaw = c.raw;
        const MonitorDisplay d = Decode();
        EXPECT_EQ(Text(d, "LabelNapeti"), c.text);
        EXPECT_EQ(Label(d, "LabelNapeti").colour, c.colour);
    }
}

// ---- servo, switches and visibility ------------------------------------------------------

TEST_F(MonitorDisplayTest, servoLabels_followGroupVisibility_redWhenServoStateIsZero) {
    struct Case {
        bool group_visible;
        std::uint8_t servo_ok;
        StatusColour colour;
    };
    // A zero state byte turns both servo labels red, and a nonzero byte such as 0x80 leaves them
    // normal; visibility copies the group flag in every case.
    const Case cases[] = {
        {true, 1, kNormal}, {false, 1, kNormal}, {true, 0, kRed}, {false, 0x80, kNormal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "visible " << c.group_visible << ", state " << int{c.servo_ok});
        servo_group = c.group_visible;
        values.servoOk = c.servo_ok;
        const MonitorDisplay d = Decode();
        for (const char* name : {"LabelPriveraPoz", "LabelPriveraMer"}) {
            EXPECT_EQ(Label(d, name).visible, c.group_visible) << name;
            EXPECT_EQ(Label(d, name).colour, c.colour) << name;
        }
    }
}

TEST_F(MonitorDisplayTest, switchRows_anyNonZeroByteIsOn) {
    struct Row {
        // Pointer to the MonitorValues byte that drives this row, so one loop can set each switch
        // in turn.
        std::uint8_t MonitorValues::*flag;
        const char* label;
        const char* on_text;
        StatusColour on_colour;
        const char* off_text;
        StatusColour off_colour;
    };
    // Tacho/Lambda is the one row whose highlight belongs to the off state: off reads Lambda in
    // fuchsia, and on reads Tacho in the normal colour.
    const Row rows[] = {
        {&MonitorValues::fallSensor, "LabelBlocking1", "Fall sensor = ON", kRed,
         "Fall sensor = OFF", kNormal},
        {&MonitorValues::blocking, "LabelBlocking2", "Blocking = ON", kRed, "Blocking = OFF",
         kNormal},
        {&MonitorValues::clutch, "LabelClutchMon", "Clutch master = ON", kLime,
         "Clutch master = OFF", kNormal},
        {&MonitorValues::startLimiter, "LabelLimiter1", "Start Limiter = ON", kWhite,
         "Start limiter = OFF", kNormal},
        {&MonitorValues::tachoMode, "LabelTacho_Lambda", "Tacho/Lambda = Tacho", kNormal,
         "Tacho/Lambda = Lambda", kFuchsia},
        {&MonitorValues::nitrous, "LabelN2oEnable", "N2O = ON", kLime, "N2O = OFF", kNormal},
        {&MonitorValues::ckps, "LabelSnimacCkps", "Pick-up (CKPS) - is running", kLime,
         "Pick-up (CKPS) - no signal", kNormal},
        {&MonitorValues::cmps, "LabelSnimacCmps", "Pick-up (CMPS) - is running", kLime,
         "Pick-up (CMPS) - no signal", kNormal},
    };
    for (const Row& row : rows) {
        for (const std::uint8_t byte : {0x00, 0x01, 0x80, 0xFF}) {
            SCOPED_TRACE(::testing::Message() << row.label << " byte " << int{byte});
            // Reset on every pass, so that only the byte under test differs from the typical frame
            // and no earlier row's byte carries over.
            values = TypicalValues();
            values.*row.flag = byte;
            const MonitorDisplay d = Decode();
            const bool on = byte != 0;
            EXPECT_EQ(Text(d, row.label), on ? row.on_text : row.off_text);
            EXPECT_EQ(Label(d, row.label).colour, on ? row.on_colour : row.off_colour);
        }
    }
}

TEST_F(MonitorDisplayTest, visibility_followsCheckBoxesAndDataErrorByte) {
    struct Case {
        const char* what;
        // Each lambda captures this and changes one fixture input before the decode.
        std::function<void()> set;
        const char* label;
        bool visible;
    };
    // The cases run in order on one fixture and nothing resets between them, so later cases keep
    // earlier settings; each case sets the one input its own label is checked against.
    const Case cases[] = {
        {"gas checked", [this] { gas = true; }, "LabelN2oEnable", true},
        {"gas unchecked", [this] { gas = false; }, "LabelN2oEnable", false},
        {"data error 0", [this] { values.dataError = 0; }, "LabelEeDataErr", false},
        {"data error 1", [this] { values.dataError = 1; }, "LabelEeDataErr", true},
        {"data error 255", [this] { values.dataError = 255; }, "LabelEeDataErr", true},
        {"ext monitor on", [this] { ext = true; }, "LabelPocetProgramovani", true},
        {"ext monitor off", [this] { ext = false; }, "LabelPocetProgramovani", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_EQ(Label(Decode(), c.label).visible, c.visible);
    }
}

// ---- advance, corrections, version -------------------------------------------------------

TEST_F(MonitorDisplayTest, advance_isReferenceAngleMinusOffset_neverNegative) {
    struct Case {
        std::uint8_t reference, offset;
        const char* text;
    };
    // Reference angle minus offset, floored at zero, so 40 − 41 shows 0; 255 − 0 shows the full
    // byte.
    const Case cases[] = {
        {40, 5, "ADVANCE = 35 [" DEG "]"}, {40, 39, "ADVANCE = 1 [" DEG "]"},
        {40, 40, "ADVANCE = 0 [" DEG "]"}, {40, 41, "ADVANCE = 0 [" DEG "]"},
        {0, 0, "ADVANCE = 0 [" DEG "]"},   {255, 0, "ADVANCE = 255 [" DEG "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "reference " << int{c.reference} << ", offset " << int{c.offset});
        image[kReferenceAngle] = c.reference;
        values.advanceOffset = c.offset;
        EXPECT_EQ(Text(Decode(), "LabelAdvance"), c.text);
    }
}

TEST_F(MonitorDisplayTest, corrections_tenthsOfPercentAndSignedMicroseconds) {
    struct Case {
        std::uint16_t MonitorValues::*field;
        std::uint16_t value;
        const char* label;
        const char* text;
    };
    // Tenths of a percent with one decimal, so 65535 reads 6553.5 and outgrows the padding. The
    // voltage correction is the value minus 1000 in signed microseconds: 0 gives -1000 and 65535
    // gives 64535.
    const Case cases[] = {
        {&MonitorValues::coolantCorrection, 0, "LabelKorVoda", "TW correction=  0.0 %"},
        {&MonitorValues::coolantCorrection, 65535, "LabelKorVoda", "TW correction= 6553.5 %"},
        {&MonitorValues::airCorrection, 7, "LabelKorVzduch", "AT correction= 0.7 %"},
        {&MonitorValues::pressureCorrection, 999, "LabelKorTlak", "AP correction= 99.9 %"},
        {&MonitorValues::startCorrection, 1234, "LabelKorSytic", "Starting corr.= 123.4 %"},
        {&MonitorValues::voltageCorrection, 0, "LabelKorNapeti", "U correction= -1000 us"},
        {&MonitorValues::voltageCorrection, 1000, "LabelKorNapeti", "U correction= 0 us"},
        {&MonitorValues::voltageCorrection, 1250, "LabelKorNapeti", "U correction= 250 us"},
        {&MonitorValues::voltageCorrection, 65535, "LabelKorNapeti", "U correction= 64535 us"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.label << " " << c.value);
        // Reset so that each case changes a single field against the typical frame.
        values = TypicalValues();
        values.*c.field = c.value;
        EXPECT_EQ(Text(Decode(), c.label), c.text);
    }
}

TEST_F(MonitorDisplayTest, version_38ShowsEditionInWhite_otherShowsMismatchInRed) {
    struct Case {
        std::uint8_t version, edition;
        const char* mismatch_text;
        const char* text;
        StatusColour colour;
    };
    // At version 38 a nonzero edition (1 or 0x80) gives one white text and edition 0 the other.
    // Any other version gives the context's mismatch text plus "  PC-38, IGN-" and the unit's
    // version, in red; an empty context text leaves only that suffix, and non-ASCII bytes pass
    // through unchanged.
    const Case cases[] = {
        {38, 1, kMismatchEnglish, "RUZOVA DAZURUD", kWhite},
        {38, 0x80, kMismatchEnglish, "RUZOVA DAZURUD", kWhite},
        {38, 0, kMismatchEnglish, "VAVEDO VEVE VAVOZUZ", kWhite},
        {37, 1, kMismatchEnglish, "Unmatched version of PC and Ignition programs!  PC-38, IGN-37",
         kRed},
        {0, 0, "Versionen passen nicht zusammen! \xC3\xA4",
         "Versionen passen nicht zusammen! \xC3\xA4  PC-38, IGN-0", kRed},
        {255, 1, "", "  PC-38, IGN-255", kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "version " << int{c.version} << ", edition " << int{c.edition});
        values.version = c.version;
        values.edition = c.edition;
        mismatch = c.mismatch_text;
        const MonitorDisplay d = Decode();
        EXPECT_EQ(Text(d, "LabelVersion"), c.text);
        EXPECT_EQ(Label(d, "LabelVersion").colour, c.colour);
        // The live edition is recorded from the frame whether or not the versions match.
        EXPECT_EQ(d.live.edition, c.edition);
    }
}

// ---- extremes and locale -----------------------------------------------------------------

TEST_F(MonitorDisplayTest, extremeFrame_withLimiter2Zero_decodesWithoutOverflow) {
    Frame frame;
    // Every byte is 0xFF, so each 16-bit field reads 65535 and each byte flag is set. The type
    // byte is then restored and both sensor codes zeroed to the failed state; the check byte is
    // computed last so that it matches the edited bytes.
    frame.fill(0xFF);
    frame[0] = 0xB0;
    frame[53] = 0;  // coolant sensor failed
    frame[54] = 0;  // air sensor failed
    frame[101] = CheckByte(frame);
    // With every image byte 0xFF the reference angle is 255, and the offset of 255 gives an
    // advance of 0. LIMITER2 is then zeroed, so the rpm gauge is dropped instead of dividing.
    image.bytes.fill(0xFF);
    image[kLimiter2] = 0;

    ext = true;
    const MonitorDisplay d = DecodeFrame(frame);
    ASSERT_TRUE(d.accepted);
    // The standalone live decode must clamp the oversized values the same way the full decode
    // does.
    EXPECT_EQ(DecodeMonitorLive(frame), d.live);  // saturated alike
    EXPECT_FALSE(Gauge(d, "CGaugeRpm").has_value());
    EXPECT_EQ(d.labels.size(), TypicalLabels().size());

    EXPECT_EQ(Text(d, "LabelRpm"), "RPM = 65535 ");
    EXPECT_EQ(Label(d, "LabelRpm").colour, kRed);
    // 65535 counts convert to 80076 mV, and the pressure reads as an error.
    EXPECT_EQ(Text(d, "LabelPodtlak"), "IAP= error = 80076 [mV]");
    EXPECT_EQ(Text(d, "LabelLambda"), "LAMBDA = 80076 [mV]");
    EXPECT_EQ(Progress(d, "CGaugeLambda"), 100);
    EXPECT_EQ(Text(d, "LabelTpsMon"), "TP=error = 80076 [mV]");
    EXPECT_EQ(Text(d, "LabelCasJet14"), "INJ. TIME 14 = 1966050 [us]");
    // 65535 rpm × 1 966 050 µs / 1 200 000 truncates to 107370, far above 100, so the bar is
    // yellow.
    EXPECT_EQ(Text(d, "LabelMaxInjProcent"), "INJ. DUTY = 107370 [%]");
    EXPECT_EQ(Bar(d, "CGaugeDuty"), kYellow);
    EXPECT_EQ(Text(d, "LabelTlak"), "AP = 6553.5 [kPa] = 80076 [mV]");
    EXPECT_EQ(Label(d, "LabelTlak").colour, kRed);
    EXPECT_EQ(Text(d, "LabelVoda"), "TW= 80 [" DEG "C]= 80076 [mV]");
    EXPECT_EQ(Text(d, "LabelVzduch"), "AT= 50 [" DEG "C]= 80076 [mV]");
    // 80076 mV × 11 = 880836 mV, shown as 880.8 V and far above the red threshold.
    EXPECT_EQ(Text(d, "LabelNapeti"), "U = 880.8 [V]");
    EXPECT_EQ(Label(d, "LabelNapeti").colour, kRed);
    EXPECT_EQ(Text(d, "LabelAdvance"), "ADVANCE = 0 [" DEG "]");
    EXPECT_EQ(Text(d, "LabelKorSytic"), "Starting corr.= 6553.5 %");
    EXPECT_EQ(Text(d, "LabelKorNapeti"), "U correction= 64535 us");
    EXPECT_EQ(Text(d, "LabelVersion"), std::string(kMismatchEnglish) + "  PC-38, IGN-255");
    EXPECT_EQ(Label(d, "LabelEeDataErr").visible, true);
    EXPECT_EQ(Text(d, "LabelPocetProgramovani"), "Number of Programing= 65535 ");
    EXPECT_EQ(Text(d, "LabelTest8"), "Test8 = 65535 ");

    // Readings beyond 16 bits of millivolts saturate in the live values instead of wrapping.
    EXPECT_EQ(d.live.lambdaMillivolts, 65535);
    EXPECT_EQ(d.live.tpMillivolts, 65535);
    EXPECT_EQ(d.live.savingCountdown, 65535);
    EXPECT_EQ(d.live.tpPercent, 255);
}

// Restores the numeric locale when a test has changed it.
class NumericLocale {
  public:
    // Copies the current LC_NUMERIC name into a std::string before switching, because the pointer
    // setlocale returns may be overwritten by the next call; ok_ records whether the requested
    // locale exists.
    explicit NumericLocale(const char* name)
        : saved_(std::setlocale(LC_NUMERIC, nullptr)),
          ok_(std::setlocale(LC_NUMERIC, name) != nullptr) {}
    // Puts the saved name back even when the switch failed, so no test leaves the process in
    // another numeric locale.
    ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    bool ok() const { return ok_; }

  private:
    std::string saved_;
    bool ok_;
};

TEST_F(MonitorDisplayTest, decimalTexts_useAPointUnderACommaLocale) {
    // A comma-decimal locale in which printf-style formatting would write 14,8; the expected
    // points show that the decoder's decimals do not follow LC_NUMERIC. The test is skipped where
    // the locale is not installed.
    const NumericLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const MonitorDisplay d = Decode();
    EXPECT_EQ(Text(d, "LabelNapeti"), "U = 14.8 [V]");
    EXPECT_EQ(Text(d, "LabelTlak"), "AP = 101.3 [kPa]");
    EXPECT_EQ(Text(d, "LabelKorSytic"), "Starting corr.= 12.5 %");
}

}  // namespace
}  // namespace fenrola
