// Command-line options of the simulated unit's executable: every knob and live value is read in
// both "--name value" and "--name=value" forms, command lists accept hex and decimal, bad or
// missing values are refused with a reason, and the parsed options reach the unit.
#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    EXPECT_TRUE(o->linkPath.empty());
    EXPECT_FALSE(o->rpm);
}

TEST(SimOptions, everyKnob_isRead) {
    const auto o = Parse({"--drop", "0.25", "--corrupt=0.1", "--silent", "0x40,65,0x30",
                          "--late-ms", "300", "--version=37", "--pace", "--seed", "99", "--link",
                          "/tmp/x", "--saving-ms-per-count", "2"});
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

TEST(SimOptions, badValues_areRefusedWithAReason) {
    const std::vector<std::vector<std::string_view>> cases = {
        {"--drop", "1.5"},
        {"--drop", "-0.1"},
        {"--corrupt", "abc"},
        {"--silent", "0x40,"},
        {"--silent", "300"},
        {"--silent", "0xZZ"},
        {"--late-ms", "-1"},
        {"--version", "256"},
        {"--seed", "-3"},
        {"--rpm", "70000"},
        {"--tp", "12x"},
        {"--coolant", "200"},
        {"--saving-ms-per-count", "0"},
        {"--link", ""},
        {"--rpm"},
        {"--bogus"},
        {"extra"},
    };
    for (const auto& args : cases) {
        std::string error;
        EXPECT_FALSE(Parse(args, &error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(SimOptions, help_isRecognised) {
    const auto o = Parse({"--help"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->help);
    EXPECT_NE(SimUsage().find("--late-ms"), std::string::npos);
}

}  // namespace
}  // namespace fenrola::sim
