// The MTS serial protocol of LC-1/LC-2-style controllers: the bit layout against packets written
// out by hand, each function's status and value, the encoder's packets read back, a stream cut
// at every byte, several packets in one chunk, garbage and a packet cut by the next header
// (found again from that header on), query responses and aux channels, and lambdas outside the
// sensor's range refused.
#include "wideband/mts_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "feed.h"
#include "wideband/mts_encoder.h"

namespace fenrola {
namespace {

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<std::uint8_t> V(const MtsPacket& p) {
    return {p.begin(), p.end()};
}

// Packets as a controller sends them, bits laid out by hand: header 0xB282 (data, two words),
// the channel's function in bits 12..10 of its first word and AFR multiplier 147 (0x93: bit 8
// and 0x13), and the value split as 6 high bits over 7 low ones.
TEST(MtsDecoder, packetsWrittenOutByHand) {
    const struct {
        std::vector<std::uint8_t> bytes;
        WidebandSample sample;
    } cases[] = {
        // L = 500: lambda 1.000.
        {{0xB2, 0x82, 0x43, 0x13, 0x03, 0x74}, {WidebandStatus::kLambda, 1.0, 0}},
        // L = 0x0A7 = 167: lambda 0.667.
        {{0xB2, 0x82, 0x43, 0x13, 0x01, 0x27}, {WidebandStatus::kLambda, 0.667, 0}},
        // L = 1000: lambda 1.500.
        {{0xB2, 0x82, 0x43, 0x13, 0x07, 0x68}, {WidebandStatus::kLambda, 1.5, 0}},
        // Function 1..7 in bits 12..10 (0x47, 0x4B, ...), value 0x0123 = 291.
        {{0xB2, 0x82, 0x47, 0x13, 0x02, 0x23}, {WidebandStatus::kOxygenLevel, 0.0, 291}},
        {{0xB2, 0x82, 0x4B, 0x13, 0x02, 0x23}, {WidebandStatus::kFreeAirCalibrating, 0.0, 291}},
        {{0xB2, 0x82, 0x4F, 0x13, 0x02, 0x23},
         {WidebandStatus::kFreeAirCalibrationNeeded, 0.0, 291}},
        {{0xB2, 0x82, 0x53, 0x13, 0x02, 0x23}, {WidebandStatus::kWarmingUp, 0.0, 291}},
        {{0xB2, 0x82, 0x57, 0x13, 0x02, 0x23}, {WidebandStatus::kHeaterCalibrating, 0.0, 291}},
        {{0xB2, 0x82, 0x5B, 0x13, 0x02, 0x23}, {WidebandStatus::kSensorError, 0.0, 291}},
        {{0xB2, 0x82, 0x5F, 0x13, 0x02, 0x23}, {WidebandStatus::kReserved, 0.0, 291}},
        // The recording bit and the two ignored bits of the header change nothing.
        {{0xFE, 0x82, 0x43, 0x13, 0x03, 0x74}, {WidebandStatus::kLambda, 1.0, 0}},
        // An aux channel before the lambda channel is skipped (three words).
        {{0xB2, 0x83, 0x01, 0x7F, 0x43, 0x13, 0x03, 0x74}, {WidebandStatus::kLambda, 1.0, 0}},
        // Lean beyond the sensor's range: L = 1200, lambda 1.7.
        {{0xB2, 0x82, 0x43, 0x13, 0x09, 0x30}, {WidebandStatus::kOutOfRange, 1.7, 0}},
    };
    for (const auto& c : cases) {
        MtsDecoder decoder;
        const auto out = testing::FeedWhole(decoder, c.bytes);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].status, c.sample.status) << static_cast<int>(c.sample.status);
        EXPECT_NEAR(out[0].lambda, c.sample.lambda, 1e-9);
        EXPECT_EQ(out[0].detail, c.sample.detail);
        EXPECT_EQ(decoder.Dropped(), 0u);
    }
}

TEST(MtsEncoder, lambdaAndStatusPacketsMatchTheLayoutAndReadBack) {
    EXPECT_EQ(EncodeMtsLambda(1.0), (MtsPacket{0xB2, 0x82, 0x43, 0x13, 0x03, 0x74}));
    EXPECT_EQ(EncodeMtsPacket(mts::Function::kWarmingUp, 291),
              (MtsPacket{0xB2, 0x82, 0x53, 0x13, 0x02, 0x23}));
    // E85's multiplier 98: bit 8 clear.
    EXPECT_EQ(EncodeMtsLambda(1.0, 98), (MtsPacket{0xB2, 0x82, 0x42, 0x62, 0x03, 0x74}));
    for (double lambda : {0.5, 0.731, 0.999, 1.0, 1.234, 1.6}) {
        MtsDecoder decoder;
        const auto out = testing::FeedWhole(decoder, V(EncodeMtsLambda(lambda)));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].status, WidebandStatus::kLambda);
        EXPECT_NEAR(out[0].lambda, lambda, 1e-9);
    }
}

// Garbage, a packet cut short by the next header, a query response and three readings: the same
// three whatever the cut.
TEST(MtsDecoder, cutAtEveryByte_sameReadingsAsWhole) {
    const auto stream = Join({
        {0x13, 0x03, 0x74, 0x00, 0x7F},                      // the tail of a packet, then garbage
        V(EncodeMtsLambda(0.95)),                            //
        {0xB2, 0x82, 0x43},                                  // cut by the next header
        V(EncodeMtsPacket(mts::Function::kWarmingUp, 400)),  //
        {0xA2, 0x81, 0x00, 0x4E},                            // a response to a query
        {0x80, 0xFF, 0x01},                                  // garbage with top bits
        V(EncodeMtsLambda(1.05)),
    });
    for (std::size_t at = 0; at <= stream.size(); ++at) {
        MtsDecoder decoder;
        const auto out = testing::FeedCut(decoder, stream, at);
        ASSERT_EQ(out.size(), 3u) << "cut at " << at;
        EXPECT_NEAR(out[0].lambda, 0.95, 1e-9);
        EXPECT_EQ(out[1].status, WidebandStatus::kWarmingUp);
        EXPECT_EQ(out[1].detail, 400);
        EXPECT_NEAR(out[2].lambda, 1.05, 1e-9);
    }
    MtsDecoder decoder;
    EXPECT_EQ(testing::FeedByteByByte(decoder, stream).size(), 3u);
    EXPECT_GT(decoder.Dropped(), 0u);
}

TEST(MtsDecoder, severalPacketsInOneChunk_allInOrder) {
    MtsDecoder decoder;
    const auto out = testing::FeedWhole(
        decoder, Join({V(EncodeMtsLambda(0.8)), V(EncodeMtsLambda(0.9)), V(EncodeMtsLambda(1.1))}));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[0].lambda, 0.8, 1e-9);
    EXPECT_NEAR(out[1].lambda, 0.9, 1e-9);
    EXPECT_NEAR(out[2].lambda, 1.1, 1e-9);
}

// No reading from a packet that holds no lambda channel of this kind, and none from one whose
// header says more words than came before the next header.
TEST(MtsDecoder, packetsWithoutALambdaChannel_giveNothing) {
    const std::vector<std::uint8_t> cases[] = {
        {0xB2, 0x80},                                // no words
        {0xB2, 0x81, 0x01, 0x7F},                    // an aux channel only
        {0xB2, 0x81, 0x43, 0x13},                    // a lambda channel cut by the packet's end
        {0xB2, 0x82, 0x63, 0x13, 0x03, 0x74},        // bit 13 set: no lambda channel
        {0xB2, 0x82, 0x41, 0x13, 0x03, 0x74},        // bit 9 clear
        {0xB2, 0x82, 0x43, 0x13, 0x43, 0x74},        // bit 14 of the value word set
        {0xB2, 0x85, 0x43, 0x13, 0x03, 0x74, 0x00},  // longer than what came before the next
    };
    for (const auto& bytes : cases) {
        MtsDecoder decoder;
        auto all = bytes;
        const auto next = EncodeMtsLambda(1.2);
        all.insert(all.end(), next.begin(), next.end());
        const auto out = testing::FeedWhole(decoder, all);
        // Only the packet after it.
        ASSERT_EQ(out.size(), 1u) << static_cast<int>(bytes[1]);
        EXPECT_NEAR(out[0].lambda, 1.2, 1e-9);
    }
}

TEST(MtsDecoder, reset_dropsAnUnfinishedPacket) {
    MtsDecoder decoder;
    const auto packet = EncodeMtsLambda(1.0);
    std::vector<WidebandSample> out;
    decoder.Feed(std::span<const std::uint8_t>(packet).first(4), out);
    decoder.Reset();
    decoder.Feed(std::span<const std::uint8_t>(packet).subspan(4), out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace fenrola
