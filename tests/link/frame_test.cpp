// The frame codec: the check byte rule, the exact bytes of the requests, and rejection of damage.
#include "link/frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace fenrola {
namespace {

TEST(Frame, monitorRequest_isCommandHundredZerosAndCF) {
    const Frame f = MonitorRequest();
    EXPECT_EQ(f[0], 0x30);
    for (std::size_t k = 1; k <= 100; ++k) EXPECT_EQ(f[k], 0) << k;
    EXPECT_EQ(f[101], 0xCF);
    EXPECT_TRUE(FrameIsCorrect(f));
}

TEST(Frame, readRequestPage2_checkByteIsNotCommand) {
    const Frame f = MakeFrame(command::kReadPage + 2);
    EXPECT_EQ(f[0], 0x42);
    EXPECT_EQ(f[101], 0xBD);
}

TEST(Frame, writeRequest_carriesPayloadUnchangedWithXorCheck) {
    std::vector<std::uint8_t> page(100);
    std::uint8_t x = 0;
    for (int i = 0; i < 100; ++i) {
        page[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + 3);
        x ^= page[static_cast<std::size_t>(i)];
    }
    const Frame f = MakeFrame(command::kWritePage + 3, page);
    EXPECT_EQ(f[0], 0x03);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(f[static_cast<std::size_t>(i) + 1], page[static_cast<std::size_t>(i)]);
    EXPECT_EQ(f[101], static_cast<std::uint8_t>(~0x03 ^ x));
    EXPECT_TRUE(FrameIsCorrect(f));
}

TEST(Frame, anySingleBitFlip_isRejected) {
    std::vector<std::uint8_t> page(100, 0x5A);
    const Frame good = MakeFrame(0xC1, page);
    ASSERT_TRUE(FrameIsCorrect(good));
    for (std::size_t byte = 0; byte < kFrameSize; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            Frame bad = good;
            bad[byte] ^= static_cast<std::uint8_t>(1u << bit);
            EXPECT_FALSE(FrameIsCorrect(bad)) << "byte " << byte << " bit " << bit;
        }
    }
}

}  // namespace
}  // namespace fenrola
