// The controller's port on the caller's tick, with a clock the test moves: stale from the start,
// fresh while readings come, stale once they stop for longer than the stale time; a status that
// ends the last lambda at once; garbage that never makes a value; the device that goes away is
// closed, tried again each second and read again once back; a device missing at the start is
// waited for the same way; a tick never takes more than its share of a flood.
#include "wideband/wideband_input.h"

#include <gtest/gtest.h>

#include "feed.h"
#include "link/memory_port_opener.h"
#include "wideband/mts_decoder.h"
#include "wideband/mts_encoder.h"
#include "wideband/text_line_decoder.h"

namespace fenrola {
namespace {

using testing::Bytes;

class WidebandInputTest : public ::testing::Test {
  protected:
    void OpenText(std::int64_t nowMs = 0) {
        ASSERT_TRUE(
            input_.Open("/dev/ttyUSB1", std::make_unique<TextLineDecoder>(false, 14.7), nowMs));
        port_ = opener_.last;
    }
    void Send(std::string_view text) { port_->Feed(Bytes(text)); }

    MemoryPortOpener opener_;
    WidebandInput input_{opener_};
    MemoryPort* port_ = nullptr;
};

TEST_F(WidebandInputTest, staleFromTheStart_freshWhileReadingsCome_staleWhenTheyStop) {
    EXPECT_FALSE(input_.Reading(0).fresh);
    OpenText();
    input_.Tick(0);
    EXPECT_FALSE(input_.Reading(0).fresh);
    EXPECT_EQ(input_.Reading(0).Lambda(), std::nullopt);

    Send("\n0.98\n");
    input_.Tick(55);
    WidebandReading r = input_.Reading(55);
    EXPECT_TRUE(r.fresh);
    EXPECT_EQ(r.Lambda(), 0.98);
    EXPECT_EQ(r.atMs, 55);
    // Two in one tick: the newer stands.
    Send("1.01\n0.93\n");
    input_.Tick(110);
    EXPECT_EQ(input_.Reading(110).Lambda(), 0.93);
    EXPECT_EQ(input_.ReadingsTaken(), 3u);

    // Silent: fresh up to the stale time after the last reading, stale after it.
    for (std::int64_t t = 165; t <= 110 + WidebandInput::kDefaultStaleMs; t += 55) {
        input_.Tick(t);
        EXPECT_EQ(input_.Reading(t).Lambda(), 0.93) << t;
    }
    input_.Tick(110 + WidebandInput::kDefaultStaleMs + 1);
    r = input_.Reading(110 + WidebandInput::kDefaultStaleMs + 1);
    EXPECT_FALSE(r.fresh);
    EXPECT_EQ(r.Lambda(), std::nullopt);
    EXPECT_EQ(r.atMs, 110);  // when the last one came, for the log

    input_.SetStaleMs(2000);
    EXPECT_TRUE(input_.Reading(1000).fresh);
}

TEST_F(WidebandInputTest, garbageOnly_neverAValueAndGoesStale) {
    OpenText();
    Send("\n0.98\n");
    input_.Tick(0);
    for (std::int64_t t = 55; t < 1000; t += 55) {
        Send("#!garbage 1.2.3\n\x01\x02");
        input_.Tick(t);
        const auto lambda = input_.Reading(t).Lambda();
        if (lambda) {
            EXPECT_EQ(*lambda, 0.98) << t;
        }
    }
    EXPECT_FALSE(input_.Reading(1000).fresh);
}

TEST_F(WidebandInputTest, statusOrOutOfRange_endsTheLastLambdaAtOnce) {
    ASSERT_TRUE(input_.Open("/dev/ttyUSB1", std::make_unique<MtsDecoder>(), 0));
    port_ = opener_.last;
    port_->Feed(EncodeMtsLambda(0.9));
    input_.Tick(0);
    EXPECT_EQ(input_.Reading(0).Lambda(), 0.9);
    port_->Feed(EncodeMtsPacket(mts::Function::kWarmingUp, 650));
    input_.Tick(55);
    WidebandReading r = input_.Reading(55);
    EXPECT_TRUE(r.fresh);
    EXPECT_EQ(r.Lambda(), std::nullopt);
    EXPECT_EQ(r.sample.status, WidebandStatus::kWarmingUp);
    EXPECT_EQ(r.sample.detail, 650);
    port_->Feed(EncodeMtsLambda(1.9));
    input_.Tick(110);
    r = input_.Reading(110);
    EXPECT_EQ(r.Lambda(), std::nullopt);
    EXPECT_EQ(r.sample.status, WidebandStatus::kOutOfRange);
}

TEST_F(WidebandInputTest, deviceGone_closedTriedEverySecondAndReadAgainOnceBack) {
    OpenText(0);
    Send("\n0.98\n");
    input_.Tick(0);
    port_->SetLost(true);
    opener_.missing = {"/dev/ttyUSB1"};
    opener_.opened.clear();
    input_.Tick(55);
    EXPECT_FALSE(input_.IsOpen());
    EXPECT_TRUE(input_.Awaited());
    // Tried once a second while away (at the ticks 1100, 2145 and 3190), never in between.
    std::int64_t t = 55;
    while (t < 3300) input_.Tick(t += 55);
    EXPECT_EQ(opener_.opened.size(), 3u);
    EXPECT_FALSE(input_.Reading(t).fresh);
    ASSERT_TRUE(input_.LastOpenError());
    EXPECT_EQ(input_.LastOpenError()->kind, OpenError::Kind::NoSuchDevice);

    opener_.missing.clear();
    while (!input_.IsOpen() && t < 6000) input_.Tick(t += 55);
    ASSERT_TRUE(input_.IsOpen());
    EXPECT_EQ(t, 4235);  // the next try, a second after the last
    EXPECT_FALSE(input_.Awaited());
    EXPECT_EQ(opener_.opened.back(), "/dev/ttyUSB1");
    // The new port starts anywhere in a line.
    opener_.last->Feed(Bytes("97\n1.03\n"));
    input_.Tick(t + 55);
    EXPECT_EQ(input_.Reading(t + 55).Lambda(), 1.03);
}

TEST_F(WidebandInputTest, deviceMissingAtOpen_failsWithTheReasonAndIsWaitedFor) {
    opener_.missing = {"/dev/ttyUSB1"};
    std::string error;
    EXPECT_FALSE(
        input_.Open("/dev/ttyUSB1", std::make_unique<TextLineDecoder>(false, 14.7), 0, &error));
    EXPECT_EQ(error, MemoryPortOpener::Detail(OpenError::Kind::NoSuchDevice));
    EXPECT_TRUE(input_.Awaited());
    input_.Tick(500);
    EXPECT_EQ(opener_.opened.size(), 1u);
    opener_.missing.clear();
    input_.Tick(1000);
    EXPECT_TRUE(input_.IsOpen());

    // Closed on purpose: no more tries, nothing kept.
    input_.Close();
    opener_.opened.clear();
    for (std::int64_t t = 1000; t < 4000; t += 55) input_.Tick(t);
    EXPECT_TRUE(opener_.opened.empty());
    EXPECT_FALSE(input_.Awaited());
}

TEST_F(WidebandInputTest, noDevice_nothingOpenedOrTried) {
    OpenText();
    EXPECT_FALSE(input_.Open("", std::make_unique<TextLineDecoder>(false, 14.7), 0));
    EXPECT_FALSE(input_.IsOpen());
    EXPECT_FALSE(input_.Awaited());
    opener_.opened.clear();
    for (std::int64_t t = 0; t < 3000; t += 55) input_.Tick(t);
    EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(WidebandInputTest, flood_aTickTakesItsShareAndTheRestWaits) {
    OpenText();
    std::string flood = "\n";
    while (flood.size() < 3 * WidebandInput::kMostBytesPerTick) flood += "0.98\n";
    Send(flood);
    input_.Tick(0);
    EXPECT_EQ(port_->BytesWaiting(), flood.size() - WidebandInput::kMostBytesPerTick);
    EXPECT_TRUE(input_.Reading(0).fresh);
}

}  // namespace
}  // namespace fenrola
