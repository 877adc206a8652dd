// Command-line options of the simulated unit's executable: every knob and live value is read in
// both "--name value" and "--name=value" forms, command lists accept hex and decimal, bad or
// missing values are refused with a reason, and the parsed options reach the unit. The engine's
// options (ride, held point, map in use, probe, need, lambda noise and lag) reach the engine, and
// hand-set values the engine owns cannot be given beside a ride.
#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/bike_types.h"
#include "model/image_layout.h"

namespace fenrola::sim {
namespace {

std::optional<SimOptions> Parse(std::vector<std::string_view> args, std::string* error = nullptr) {
    std::string ignored;
    return ParseSimOptions(args, error ? error : &ignored);
}

int AdcToMillivolts(int raw) {
    return raw * 5000 / 4092;
}

TEST(SimOptions, noArguments_giveAFaultlessUnit) {
    const auto o = Parse({});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->faults.dropFraction, 0.0);
    EXPECT_EQ(o->faults.corruptFraction, 0.0);
    EXPECT_TRUE(o->faults.silentCommands.empty());
    EXPECT_EQ(o->faults.lateMs, 0);
    EXPECT_EQ(o->faults.protocolVersion, 38);
    EXPECT_FALSE(o->faults.pace);
    EXPECT_FALSE(o->faults.burst);
    EXPECT_TRUE(o->linkPath.empty());
    EXPECT_FALSE(o->rpm);
}

TEST(SimOptions, everyKnob_isRead) {
    const auto o = Parse({"--drop", "0.25", "--corrupt=0.1", "--silent", "0x40,65,0x30",
                          "--late-ms", "300", "--version=37", "--pace", "--seed", "99", "--link",
                          "/tmp/x", "--saving-ms-per-count", "2", "--burst", "0.3"});
    ASSERT_TRUE(o);
    EXPECT_DOUBLE_EQ(o->faults.dropFraction, 0.25);
    EXPECT_DOUBLE_EQ(o->faults.corruptFraction, 0.1);
    EXPECT_EQ(o->faults.silentCommands, (std::set<std::uint8_t>{0x40, 0x41, 0x30}));
    EXPECT_EQ(o->faults.lateMs, 300);
    EXPECT_EQ(o->faults.protocolVersion, 37);
    EXPECT_TRUE(o->faults.pace);
    EXPECT_EQ(o->seed, 99u);
    EXPECT_EQ(o->linkPath, "/tmp/x");
    EXPECT_EQ(o->savingMsPerCount, 2);
    EXPECT_TRUE(o->faults.burst);
    EXPECT_DOUBLE_EQ(o->faults.holdFraction, 0.3);
}

TEST(SimOptions, liveValues_reachTheUnitInEngineeringUnits) {
    const auto o = Parse({"--rpm", "6500", "--tp", "55", "--iap=70", "--lambda-mv", "820",
                          "--coolant", "-5", "--air", "31", "--voltage-mv", "12100"});
    ASSERT_TRUE(o);
    SimUnit unit;
    ApplySimOptions(*o, unit);
    const MonitorValues& v = unit.monitor();
    EXPECT_EQ(v.rpm, 6500);
    EXPECT_EQ(v.tpPercent, 55);
    EXPECT_EQ(v.iapPercent, 70);
    EXPECT_NEAR(AdcToMillivolts(v.lambdaRaw), 820, 1);
    EXPECT_EQ(v.coolantCode, 95);
    EXPECT_EQ(v.airCode, 131);
    EXPECT_NEAR(AdcToMillivolts(v.voltageRaw) * 11, 12100, 11);
}

TEST(SimOptions, knobs_reachTheUnit) {
    const auto o = Parse({"--silent", "0x30", "--saving-ms-per-count", "7"});
    ASSERT_TRUE(o);
    SimUnit unit;
    ApplySimOptions(*o, unit);
    EXPECT_EQ(unit.SavingMsPerCount(), 7);
    unit.Receive(MonitorRequest(), 0);
    EXPECT_EQ(unit.Available(100), 0u);
}

TEST(SimOptions, referenceAngle_makesAUnitProgrammedOtherwise) {
    const auto o = Parse({"--reference-angle", "60", "--rpm", "3000"});
    ASSERT_TRUE(o);
    SimUnit unit;
    ApplySimOptions(*o, unit);
    EXPECT_EQ(unit.memory()[kReferenceAngle], 60);
    EXPECT_EQ(TypeSettingsOffType(unit.memory()),
              (std::vector<TypeSettingDifference>{{kReferenceAngle, 60, 100}}));
    // The advance its curve gives at that speed, counted below its own reference angle.
    EXPECT_EQ(60 - unit.monitor().advanceOffset, CurveAdvanceDegrees(unit.memory(), 3000));
    std::string error;
    EXPECT_FALSE(Parse({"--reference-angle", "9"}, &error));
    EXPECT_FALSE(error.empty());
}

TEST(SimOptions, engineOptions_reachTheEngineAndItsFrame) {
    const auto o = Parse({"--hold", "4000:20:55", "--iap-map", "--need", "100", "--need-cell",
                          "iap,5,4,120", "--need-cell=tp23,0,9,90", "--lambda-noise", "0",
                          "--lambda-lag-ms=0", "--coolant", "40", "--air", "10"});
    ASSERT_TRUE(o);
    SimUnit unit;
    ApplySimOptions(*o, unit);
    const EngineModel& engine = unit.engine();
    EXPECT_TRUE(engine.Running());
    EXPECT_TRUE(engine.IapMapInUse());
    EXPECT_EQ(engine.Need({FuelMap::kIap, 5, 4}), 120);
    EXPECT_EQ(engine.Need({FuelMap::kTp23, 0, 9}), 90);
    EXPECT_EQ(engine.Need({FuelMap::kTp14, 5, 4}), 100) << "--need fills every other cell";
    unit.Update(0);
    const MonitorValues& v = unit.monitor();
    EXPECT_EQ(v.rpm, 4000);
    EXPECT_EQ(v.iapPercent, 55);
    EXPECT_EQ(v.tpLoad, 0);
    EXPECT_EQ(v.coolantCode, 140) << "the coolant's starting temperature";
    EXPECT_EQ(v.airCode, 110) << "the ambient temperature";
    // Pressure row 5, column 4 of the factory map holds 108, twelve steps under its need of 120;
    // without noise or lag that reads exactly 800 - 12 * 20 mV.
    EXPECT_EQ(AdcToMillivolts(v.lambdaRaw), 560);
}

TEST(SimOptions, rideForms_areRead) {
    std::string error;
    const auto listed = Parse({"--ride", "1000:10:20:2,~3000:30:60:0.5,repeat", "--probe", "23"});
    ASSERT_TRUE(listed);
    ASSERT_TRUE(listed->ride);
    ASSERT_EQ(listed->ride->steps.size(), 2u);
    EXPECT_TRUE(listed->ride->steps[1].ramp);
    EXPECT_EQ(listed->ride->steps[1].durationMs, 500);
    EXPECT_TRUE(listed->ride->repeat);
    SimUnit unit;
    ApplySimOptions(*listed, unit);
    unit.Update(0);
    EXPECT_EQ(unit.engine().state().probeCell.map, FuelMap::kTp23);

    for (std::vector<std::string_view> demo : {std::vector<std::string_view>{"--ride", "demo"},
                                               std::vector<std::string_view>{"--engine-demo"}}) {
        const auto o = Parse(demo);
        ASSERT_TRUE(o && o->ride) << demo[0];
        EXPECT_EQ(o->ride->steps.size(), DemoRide().steps.size()) << demo[0];
        EXPECT_TRUE(o->ride->repeat) << demo[0];
    }
}

TEST(SimOptions, badEngineValuesAndConflicts_areRefusedWithAReason) {
    const std::vector<std::vector<std::string_view>> cases = {
        {"--ride", "1000:10"},
        {"--ride", "1000:10:20:0"},
        {"--hold", "1000:10"},
        {"--hold", "70000:0:0"},
        {"--need", "256"},
        {"--need-cell", "tp15,0,0,100"},
        {"--need-cell", "tp14,10,0,100"},
        {"--need-cell", "tp14,0,0"},
        {"--lambda-noise", "-1"},
        {"--lambda-lag-ms", "70000"},
        {"--probe", "12"},
        {"--iap-map=1"},
        {"--ride", "demo", "--hold", "1000:0:30"},
        {"--engine-demo", "--ride", "demo"},
        {"--hold", "1000:0:30", "--rpm", "2000"},
        {"--lambda-mv", "500", "--engine-demo"},
        {"--voltage-mv=12000", "--ride", "demo"},
    };
    for (const auto& args : cases) {
        std::string error;
        EXPECT_FALSE(Parse(args, &error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(error.empty()) << args[0];
    }
    std::string error;
    Parse({"--ride", "1000:10"}, &error);
    EXPECT_NE(error.find("RPM:TP:IAP:SECONDS"), std::string::npos) << error;
}

TEST(SimOptions, badValues_areRefusedWithAReason) {
    const std::vector<std::vector<std::string_view>> cases = {
        {"--drop", "1.5"},     {"--burst", "2"},
        {"--drop", "-0.1"},    {"--corrupt", "abc"},
        {"--silent", "0x40,"}, {"--silent", "300"},
        {"--silent", "0xZZ"},  {"--late-ms", "-1"},
        {"--version", "256"},  {"--seed", "-3"},
        {"--rpm", "70000"},    {"--tp", "12x"},
        {"--coolant", "200"},  {"--saving-ms-per-count", "0"},
        {"--link", ""},        {"--rpm"},
        {"--bogus"},           {"extra"},
    };
    for (const auto& args : cases) {
        std::string error;
        EXPECT_FALSE(Parse(args, &error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

// The refusals are the program's visible words: each names the argument as it was typed.
TEST(SimOptions, refusals_nameTheArgumentAsTyped) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--pace", "--bogus=3"}, "unknown option --bogus=3"},
        {{"extra"}, "unknown option extra"},
        {{"-"}, "unknown option -"},
        {{"-x"}, "unknown option -x"},
        {{"-hx"}, "unknown option -hx"},
        {{"-h=1"}, "unknown option -h=1"},
        {{"-rpm", "5"}, "unknown option -rpm"},
        {{"--pace=1"}, "unknown option --pace=1"},
        {{"--help=yes"}, "unknown option --help=yes"},
        {{"--rpm"}, "option --rpm needs a value"},
        {{"--seed", "5", "--link"}, "option --link needs a value"},
        {{"--rpm", "70000"}, "bad value for --rpm: 70000"},
        {{"--rpm=12x"}, "bad value for --rpm: 12x"},
        {{"--link="}, "bad value for --link: "},
        {{"--drop", "0.5", "--drop", "2", "--drop", "3"}, "bad value for --drop: 2"},
        {{"--need-cell", "iap,0,0,1", "--need-cell=iap,0,0"}, "bad value for --need-cell: iap,0,0"},
        {{"--ride", "demo", "--hold", "1:2:3"},
         "only one of --ride, --hold and --engine-demo may be given"},
        {{"--engine-demo", "--engine-demo"},
         "only one of --ride, --hold and --engine-demo may be given"},
        {{"--hold", "1000:0:30", "--rpm", "2000"},
         "--rpm cannot be set beside --hold: the engine sets it"},
        {{"--tp", "20", "--engine-demo"},
         "--tp cannot be set beside --engine-demo: the engine sets it"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.args, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// The whole line is read before any value is: a word the unit does not know, or an option left
// without its value at the end, is named even behind a bad value; "--" ends the options.
TEST(SimOptions, lineShape_isCheckedBeforeTheValues) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--drop", "2", "--bogus"}, "unknown option --bogus"},
        {{"--rpm", "70000", "--seed"}, "option --seed needs a value"},
        {{"--", "--rpm"}, "unknown option --rpm"},
        {{"--pace", "--", "extra"}, "unknown option extra"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.args, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    const auto ended = Parse({"--pace", "--"});
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->faults.pace);
}

TEST(SimOptions, wideband_isReadAndReachesTheEngine) {
    const auto none = Parse({});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->widebandLink.empty());
    const auto o = Parse({"--hold", "3000:20:40", "--wideband", "/tmp/wb", "--wideband-format=mts",
                          "--wideband-delay-ms", "250"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->widebandLink, "/tmp/wb");
    EXPECT_EQ(o->widebandFormat, WidebandFormat::kMts);
    EXPECT_FALSE(o->widebandAfr);
    EXPECT_EQ(o->widebandDelayMs, 250);
    SimUnit unit;
    ApplySimOptions(*o, unit);
    EXPECT_EQ(unit.engine().wideband().DelayMs(), 250);
    const auto text = Parse({"--wideband=/tmp/wb", "--wideband-afr", "--wideband-format", "text"});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->widebandFormat, WidebandFormat::kText);
    EXPECT_TRUE(text->widebandAfr);
}

TEST(SimOptions, wideband_badValuesAndConflicts_areRefusedWithAReason) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--wideband", ""}, "bad value for --wideband: "},
        {{"--wideband", "/tmp/wb", "--wideband-format", "csv"},
         "bad value for --wideband-format: csv"},
        {{"--wideband", "/tmp/wb", "--wideband-delay-ms", "-5"},
         "bad value for --wideband-delay-ms: -5"},
        {{"--wideband-format", "mts"}, "--wideband-format needs --wideband"},
        {{"--wideband-afr"}, "--wideband-afr needs --wideband"},
        {{"--wideband-delay-ms", "50"}, "--wideband-delay-ms needs --wideband"},
        {{"--wideband", "/tmp/wb", "--wideband-format", "mts", "--wideband-afr"},
         "--wideband-afr is for --wideband-format text: the MTS protocol sends lambda"},
        {{"--wideband", "/tmp/x", "--link", "/tmp/x"},
         "--wideband and --link cannot name the same path"},
        {{"--wideband-afr=1"}, "unknown option --wideband-afr=1"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.args, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(SimOptions, help_isRecognised) {
    const auto o = Parse({"--help"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->help);
    for (const char* name :
         {"--late-ms", "--ride", "--hold", "--engine-demo", "--need", "--need-cell", "--iap-map",
          "--probe", "--lambda-noise", "--lambda-lag-ms", "--reference-angle", "--wideband PATH",
          "--wideband-format text|mts", "--wideband-afr", "--wideband-delay-ms"}) {
        EXPECT_NE(SimUsage().find(name), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace fenrola::sim
