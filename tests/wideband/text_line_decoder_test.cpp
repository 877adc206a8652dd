// Text lines of a wideband controller: which lines are readings (a number with a label before or
// after it) and which are dropped (garbage, two numbers, signs, overlong); lambda or AFR by the
// setting, refused outside the sensor's range; a stream cut at every byte, several readings in
// one chunk, and a line whose start went by before the port was read, which never counts.
#include "wideband/text_line_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "feed.h"

namespace fenrola {
namespace {

using testing::Bytes;

TEST(ParseReadingLine, numbersWithTheirLabels) {
    const struct {
        std::string_view line;
        std::optional<double> number;
    } cases[] = {
        {"0.98", 0.98},
        {"14.7", 14.7},
        {"AFR 14.4", 14.4},
        {"lambda=0.981", 0.981},
        {"Lambda: 1.02", 1.02},
        {"14.4 AFR", 14.4},
        {"λ 0.95", 0.95},
        {"  0.98\t", 0.98},
        {"O2 0.90", 0.90},
        {".98", 0.98},
        {"1", 1.0},
        {"AFR 14.4 afr", 14.4},
        // No reading.
        {"", std::nullopt},
        {"AFR", std::nullopt},
        {"14.7 0.98", std::nullopt},
        {"-0.98", std::nullopt},
        {"+0.98", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e0", std::nullopt},
        {"0,98", std::nullopt},
        {"AFR lambda 14.7", std::nullopt},
        {"14.7 AFR lambda", std::nullopt},
        {"14.7\x01", std::nullopt},
        {"#$%", std::nullopt},
        {"0.98x", std::nullopt},
        {"0000000000000.98", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseReadingLine(c.line), c.number) << c.line;
}

// Each reading line after a first line end, as the decoder takes it in lambda or AFR.
TEST(TextLineDecoder, lambdaOrAfrBySettingAndRefusedOutsideTheSensorsRange) {
    const struct {
        bool afr;
        double stoich;
        std::string_view line;
        WidebandStatus status;
        double lambda;
    } cases[] = {
        {false, 14.7, "0.98", WidebandStatus::kLambda, 0.98},
        {false, 14.7, "0.50", WidebandStatus::kLambda, 0.50},
        {false, 14.7, "1.60", WidebandStatus::kLambda, 1.60},
        {false, 14.7, "0.49", WidebandStatus::kOutOfRange, 0.49},
        {false, 14.7, "1.61", WidebandStatus::kOutOfRange, 1.61},
        // AFR sent while lambda is set: refused, never taken as a lambda of 14.7.
        {false, 14.7, "14.7", WidebandStatus::kOutOfRange, 14.7},
        {true, 14.7, "AFR 14.7", WidebandStatus::kLambda, 1.0},
        {true, 14.7, "13.23", WidebandStatus::kLambda, 0.9},
        {true, 9.8, "9.8", WidebandStatus::kLambda, 1.0},
        {true, 14.7, "7.0", WidebandStatus::kOutOfRange, 7.0 / 14.7},
        {true, 14.7, "24.0", WidebandStatus::kOutOfRange, 24.0 / 14.7},
        // Lambda sent while AFR is set.
        {true, 14.7, "0.98", WidebandStatus::kOutOfRange, 0.98 / 14.7},
    };
    for (const auto& c : cases) {
        TextLineDecoder decoder(c.afr, c.stoich);
        const auto out = testing::FeedWhole(decoder, Bytes("\n" + std::string(c.line) + "\r\n"));
        ASSERT_EQ(out.size(), 1u) << c.line;
        EXPECT_EQ(out[0].status, c.status) << c.line;
        EXPECT_NEAR(out[0].lambda, c.lambda, 1e-9) << c.line;
    }
}

// Three readings among garbage, CR, LF and CR LF line ends: whatever the cut, the same readings.
TEST(TextLineDecoder, cutAtEveryByte_sameReadingsAsWhole) {
    const std::string stream =
        "\r\n0.98\r\nnoise &*( 0.5.5\nlambda=1.021\r\x01\x02\xff\n\nAFR 0.876\n";
    const auto bytes = Bytes(stream);
    for (std::size_t at = 0; at <= bytes.size(); ++at) {
        TextLineDecoder decoder(false, 14.7);
        const auto out = testing::FeedCut(decoder, bytes, at);
        ASSERT_EQ(out.size(), 3u) << "cut at " << at;
        EXPECT_DOUBLE_EQ(out[0].lambda, 0.98);
        EXPECT_DOUBLE_EQ(out[1].lambda, 1.021);
        EXPECT_DOUBLE_EQ(out[2].lambda, 0.876);
        EXPECT_EQ(decoder.Dropped(), 2u) << "cut at " << at;
    }
    TextLineDecoder decoder(false, 14.7);
    EXPECT_EQ(testing::FeedByteByByte(decoder, bytes).size(), 3u);
}

// The port opened in the middle of "11.02": the "1.02" that is left is no reading; nor is a line
// that has not ended yet.
TEST(TextLineDecoder, lineWhoseStartWasNotSeen_dropped) {
    TextLineDecoder decoder(false, 14.7);
    auto out = testing::FeedWhole(decoder, Bytes("1.02\r\n0.97\r\n0.9"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].lambda, 0.97);
    out = testing::FeedWhole(decoder, Bytes("5\n"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].lambda, 0.95);
    // Reset, as when the port is opened again: what follows starts anywhere in a line.
    decoder.Reset();
    EXPECT_TRUE(testing::FeedWhole(decoder, Bytes("0.99\n")).empty());
    EXPECT_EQ(testing::FeedWhole(decoder, Bytes("0.99\n")).size(), 1u);
}

TEST(TextLineDecoder, overlongLine_droppedWholeAndTheNextLineCounts) {
    TextLineDecoder decoder(false, 14.7);
    const std::string padded =
        "\n" + std::string(TextLineDecoder::kLongestLine, ' ') + "0.98\n1.01\n";
    const auto out = testing::FeedWhole(decoder, Bytes(padded));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].lambda, 1.01);
    EXPECT_EQ(decoder.Dropped(), 1u);
    // Just within the length, the same line is a reading.
    TextLineDecoder within(false, 14.7);
    const std::string fits = "\n" + std::string(TextLineDecoder::kLongestLine - 4, ' ') + "0.98\n";
    EXPECT_EQ(testing::FeedWhole(within, Bytes(fits)).size(), 1u);
}

TEST(TextLineDecoder, severalReadingsInOneChunk_allInOrder) {
    TextLineDecoder decoder(true, 14.7);
    const auto out = testing::FeedWhole(decoder, Bytes("\n14.7\n13.2\n16.1\n"));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[0].lambda, 1.0, 1e-12);
    EXPECT_NEAR(out[1].lambda, 13.2 / 14.7, 1e-12);
    EXPECT_NEAR(out[2].lambda, 16.1 / 14.7, 1e-12);
}

}  // namespace
}  // namespace fenrola
