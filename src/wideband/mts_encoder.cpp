#include "wideband/mts_encoder.h"

#include <algorithm>
#include <cmath>

namespace fenrola {
namespace {

std::uint8_t High(std::uint16_t word) {
    return static_cast<std::uint8_t>(word >> 8);
}

std::uint8_t Low(std::uint16_t word) {
    return static_cast<std::uint8_t>(word & 0xFF);
}

}  // namespace

MtsPacket EncodeMtsPacket(mts::Function function, int value, int afr_tenths) {
    constexpr std::uint16_t kWords = 2;  // the lambda channel
    constexpr std::uint16_t kHeader = 0xA280 | mts::kDataPacket | kWords;
    const auto af = static_cast<std::uint16_t>(std::clamp(afr_tenths, 0, 0xFF));
    const auto l = static_cast<std::uint16_t>(std::clamp(value, 0, mts::kLargestValue));
    const auto first = static_cast<std::uint16_t>(
        mts::kLambdaFixed | static_cast<std::uint16_t>(function) << mts::kFunctionShift |
        (af & 0x80) << 1 | (af & mts::kLow7));
    const auto second =
        static_cast<std::uint16_t>((l >> 7) << mts::kValueHighShift | (l & mts::kLow7));
    return {High(kHeader), Low(kHeader), High(first), Low(first), High(second), Low(second)};
}

MtsPacket EncodeMtsLambda(double lambda, int afr_tenths) {
    const long counts = std::lround((lambda - mts::kLambdaOffset) / mts::kLambdaPerCount);
    return EncodeMtsPacket(mts::Function::kLambda,
                           static_cast<int>(std::clamp<long>(counts, 0, mts::kLargestValue)),
                           afr_tenths);
}

}  // namespace fenrola
