// The log analysis' limits in the [ANALYSIS] section of the settings file: every limit the dialog
// offers goes there and comes back, the four keys older versions wrote keep their names and
// meaning, a file without the newer keys gives their defaults, and stored numbers out of range
// are bounded rather than overflowing on their way from seconds to milliseconds.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/ride_recording.h"
#include "model/settings_file.h"

namespace fenrola {
namespace {

class AnalysisSettingsFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(temp_.isValid()); }
    TargetAnalysisLimits Read() const {
        return AnalysisLimitsOf(ReadSettingsSection(dir_, AnalysisSettings({})));
    }
    void WriteRaw(const std::string& text) const {
        std::ofstream(SettingsFilePath(dir_), std::ios::binary) << text;
    }
    std::string Text() const {
        std::ifstream in(SettingsFilePath(dir_), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    QTemporaryDir temp_;
    std::filesystem::path dir_{temp_.path().toStdString()};
};

TEST_F(AnalysisSettingsFile, everyLimitOfTheDialogRoundTrips) {
    TargetAnalysisLimits limits;
    limits.maxChangePercent = 20;
    limits.minSamples = 5;
    limits.minCoolantC = -5;
    limits.maxThrottleRate = 30;
    limits.maxChangeWidebandPercent = 50;
    limits.afterStartMs = 12000;
    limits.delayMsRpm = 300000;
    limits.delayConstantMs = 20;
    limits.afterAccelMs = 400;
    const SettingsSection more[] = {AnalysisSettings(limits)};
    ASSERT_TRUE(WriteSettings(dir_, Settings{}, more));
    EXPECT_NE(Text().find("\n[ANALYSIS]\nMaxChangePercent=20\nMinSamples=5\nMinCoolantC=-5\n"
                          "MaxThrottleRate=30\nMaxChangeWidebandPercent=50\nAfterStartS=12\n"
                          "DelayAt1000RpmMs=300\nSensorDelayMs=20\nAccelHoldMs=400\n"),
              std::string::npos)
        << Text();
    EXPECT_EQ(Read(), limits);
}

TEST_F(AnalysisSettingsFile, anOlderFileKeepsItsFourLimitsAndGivesTheDefaultsOfTheRest) {
    WriteRaw("[ANALYSIS]\nMaxChangePercent=20\nMinSamples=5\nMinCoolantC=60\nMaxThrottleRate=30\n");
    TargetAnalysisLimits expected;
    expected.maxChangePercent = 20;
    expected.minSamples = 5;
    expected.minCoolantC = 60;
    expected.maxThrottleRate = 30;
    EXPECT_EQ(Read(), expected);
    WriteRaw("");
    EXPECT_EQ(Read(), TargetAnalysisLimits{});
}

TEST_F(AnalysisSettingsFile, numbersOutOfRangeAreBounded) {
    WriteRaw(
        "[ANALYSIS]\nMaxChangePercent=0\nAfterStartS=2147483647\nDelayAt1000RpmMs=-5\n"
        "AccelHoldMs=99999\nMaxChangeWidebandPercent=1000\n");
    TargetAnalysisLimits expected;
    expected.maxChangePercent = kTargetLimitsLowest.maxChangePercent;
    expected.afterStartMs = kTargetLimitsHighest.afterStartMs;
    expected.delayMsRpm = 0;
    expected.afterAccelMs = kTargetLimitsHighest.afterAccelMs;
    expected.maxChangeWidebandPercent = kTargetLimitsHighest.maxChangeWidebandPercent;
    EXPECT_EQ(Read(), expected);
}

}  // namespace
}  // namespace fenrola
