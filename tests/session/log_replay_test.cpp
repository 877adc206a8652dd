// Playing a log's frames back: rows without a whole frame are skipped, so are times no ride has
// (a table read elsewhere may hold any number), frames fall due by log time at 1× and at the fast
// preset, which is the 4× the menu item names in each language, nothing falls due while paused, a
// step takes the next frame whatever the pace, a pause of the connection is waited out, and the
// replay ends after the last.
#include "session/log_replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <memory>
#include <string>

#include "lang/ui_texts.h"
#include "session/ride_log.h"
#include "session/ride_log_table_builder.h"

namespace fenrola {
namespace {

// A log of frames whose byte 1 numbers them, at the given times; `holes` rows carry no frame.
RideLogTable Table(std::initializer_list<int> times, std::initializer_list<int> holes = {}) {
    std::string text = RideLogHeader();
    int n = 0;
    for (const int t : times) {
        Frame f = MakeFrame(command::kMonitorAnswer);
        f[1] = static_cast<std::uint8_t>(n);
        const bool hole = std::find(holes.begin(), holes.end(), n) != holes.end();
        text += std::to_string(t) +
                ",2026-12-13T05:40:12.250+01:00,0,,,0,,,,0.0,0,0,0,0,0.0,0.0,0.0,0.0,0,none,,,0," +
                (hole ? std::string() : FrameHex(f)) + ",,\n";
        ++n;
    }
    return ReadRideLogText(text);
}

std::shared_ptr<const RideLogTable> Shared(RideLogTable table) {
    return std::make_shared<const RideLogTable>(std::move(table));
}

std::shared_ptr<const RideLogTable> Log(std::initializer_list<int> times,
                                        std::initializer_list<int> holes = {}) {
    return Shared(Table(times, holes));
}

std::vector<int> Numbers(const std::vector<Frame>& frames) {
    std::vector<int> numbers;
    for (const Frame& f : frames) numbers.push_back(f[1]);
    return numbers;
}

TEST(LogReplay, rowsWithoutAFrameAreSkipped) {
    const auto table = Log({1000, 1330, 1660, 1990}, {1, 3});
    ASSERT_TRUE(table->Complete()) << table->problem;
    LogReplay replay(table);
    EXPECT_EQ(replay.Count(), 2u);
    EXPECT_EQ(replay.Skipped(), 2u);
    EXPECT_EQ(replay.DurationMs(), 660);
}

TEST(LogReplay, framesFallDueByLogTimeAtTheChosenSpeed) {
    struct Case {
        const char* name;
        int speed;
        std::vector<std::vector<int>> per_tick;  // frame numbers due in each 55 ms tick
    };
    // Frames at 0, 100, 330 and 335 ms of log time.
    const Case cases[] = {
        {"1x", 1, {{0}, {1}, {}, {}, {}, {2}, {3}}},        // 55, 110, 165 ... 385 ms
        {"fast", LogReplay::kFastSpeed, {{0, 1}, {2, 3}}},  // 4x: 220, 440 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogReplay replay(Log({5000, 5100, 5330, 5335}));
        replay.SetSpeed(c.speed);
        for (const auto& due : c.per_tick) EXPECT_EQ(Numbers(replay.Advance(55)), due);
        EXPECT_TRUE(replay.Finished());
        EXPECT_EQ(replay.TimeMs(), 335);
    }
}

// The window's fast speed item plays at the factor its caption names.
TEST(LogReplay, fastPreset_isTheFactorTheMenuItemNames) {
    const auto captions = MenuCaptions();
    const auto item = std::find_if(captions.begin(), captions.end(),
                                   [](const UiText& t) { return t.name == "MenuReplaySpeed4"; });
    ASSERT_NE(item, captions.end());
    const std::string factor = "&" + std::to_string(LogReplay::kFastSpeed) + "×";
    for (const int language : {kCzech, kEnglish, kGerman}) {
        const std::string caption(Pick(language, item->text).value_or(""));
        EXPECT_NE(caption.find(factor), std::string::npos) << caption;
    }
}

TEST(LogReplay, pausedNothingFallsDueAndAStepTakesTheNextFrame) {
    LogReplay replay(Log({0, 1000, 2000}));
    replay.SetPaused(true);
    EXPECT_TRUE(replay.Advance(5000).empty());
    ASSERT_TRUE(replay.Next().has_value());
    const auto second = replay.Next();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ((*second)[1], 1);
    EXPECT_EQ(replay.TimeMs(), 1000);
    // Going on from where the step left the clock.
    replay.SetPaused(false);
    EXPECT_TRUE(replay.Advance(500).empty());
    EXPECT_EQ(Numbers(replay.Advance(500)), std::vector<int>{2});
    EXPECT_FALSE(replay.Next().has_value());
}

TEST(LogReplay, timesNoRideHasAreSkipped) {
    RideLogTable table = Table({0, 1000, 2000, 3000, 4000, 5000, 6000});
    ASSERT_TRUE(table.Complete()) << table.problem;
    const int time = table.Column("time_ms");
    // Far beyond any integer, at the ends of the 64-bit range, before the start.
    const double absurd[] = {1e300, 9.3e18, -9.3e18, -1, NAN};
    for (std::size_t i = 0; i < std::size(absurd); ++i)
        RideLogTableBuilder::SetNumber(table, i + 1, time, absurd[i]);
    LogReplay replay(Shared(std::move(table)));
    EXPECT_EQ(replay.Count(), 2u);
    EXPECT_EQ(replay.Skipped(), 5u);
    EXPECT_EQ(replay.DurationMs(), 6000);
    EXPECT_EQ(Numbers(replay.Advance(6000)), (std::vector<int>{0, 6}));
}

TEST(LogReplay, aPauseOfTheConnectionIsWaitedOut) {
    std::string text = RideLogHeader();
    const auto row = [](int t, int n) {
        Frame f = MakeFrame(command::kMonitorAnswer);
        f[1] = static_cast<std::uint8_t>(n);
        return RideLogRow({.timeMs = t,
                           .wallTime = {},
                           .reading = {},
                           .cell = {},
                           .tuning = false,
                           .frameHex = FrameHex(f),
                           .wideband = {}});
    };
    text += row(0, 0) + RideLogGapRow(1300, {}) + row(3000, 1);
    LogReplay replay(Shared(ReadRideLogText(text)));
    EXPECT_EQ(replay.Count(), 2u);
    EXPECT_EQ(replay.DurationMs(), 3000);
    EXPECT_EQ(Numbers(replay.Advance(2900)), std::vector<int>{0});
    EXPECT_EQ(Numbers(replay.Advance(100)), std::vector<int>{1});
}

TEST(LogReplay, aLogWithoutFramesHasNothingToPlay) {
    LogReplay replay(Shared(ReadRideLogText("time_ms,rpm\n0,1200\n")));
    EXPECT_EQ(replay.Count(), 0u);
    EXPECT_TRUE(replay.Finished());
    EXPECT_TRUE(replay.Advance(55).empty());
}

}  // namespace
}  // namespace fenrola
