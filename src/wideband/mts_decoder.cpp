#include "wideband/mts_decoder.h"

#include <cstddef>

#include "wideband/mts_protocol.h"

namespace fenrola {
namespace {

bool IsHeader(std::uint8_t high, std::uint8_t low) {
    return (high & mts::kHeaderHighMask) == mts::kHeaderHighMask && (low & mts::kTopBit) != 0;
}

std::uint16_t WordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// Words after the header.
std::size_t PacketWords(std::uint16_t header) {
    return static_cast<std::size_t>((header & mts::kLengthHighBit) >> 1 | (header & mts::kLow7));
}

WidebandSample ChannelSample(std::uint16_t first, std::uint16_t second) {
    const auto function =
        static_cast<mts::Function>(first >> mts::kFunctionShift & mts::kFunctionBits);
    const int value =
        (second >> mts::kValueHighShift & mts::kValueHighBits) << 7 | (second & mts::kLow7);
    switch (function) {
        case mts::Function::kLambda:
            return LambdaSample(mts::kLambdaOffset + value * mts::kLambdaPerCount);
        case mts::Function::kOxygenLevel:
            return {WidebandStatus::kOxygenLevel, 0.0, value};
        case mts::Function::kFreeAirCalibrating:
            return {WidebandStatus::kFreeAirCalibrating, 0.0, value};
        case mts::Function::kFreeAirCalibrationNeeded:
            return {WidebandStatus::kFreeAirCalibrationNeeded, 0.0, value};
        case mts::Function::kWarmingUp:
            return {WidebandStatus::kWarmingUp, 0.0, value};
        case mts::Function::kHeaterCalibrating:
            return {WidebandStatus::kHeaterCalibrating, 0.0, value};
        case mts::Function::kError:
            return {WidebandStatus::kSensorError, 0.0, value};
        case mts::Function::kReserved:
            break;
    }
    return {WidebandStatus::kReserved, 0.0, value};
}

}  // namespace

void MtsDecoder::Feed(std::span<const std::uint8_t> bytes, std::vector<WidebandSample>& out) {
    kept_.insert(kept_.end(), bytes.begin(), bytes.end());
    std::size_t at = 0;
    while (at + 1 < kept_.size()) {
        if (!IsHeader(kept_[at], kept_[at + 1])) {
            // Garbage, or the rest of a packet whose header went by before the port was read.
            ++at;
            ++dropped_;
            continue;
        }
        const std::size_t size = 2 + 2 * PacketWords(WordAt(kept_, at));
        std::size_t bad = 0;
        for (std::size_t i = at + 2; i < at + size && i < kept_.size() && bad == 0; ++i) {
            if ((kept_[i] & mts::kTopBit) != 0) bad = i;
        }
        if (bad != 0) {
            // A packet cut short: the next header started in it.
            ++dropped_;
            at = bad;
            continue;
        }
        if (at + size > kept_.size()) break;  // the rest has not come yet
        TakePacket(std::span<const std::uint8_t>(kept_).subspan(at, size), out);
        at += size;
    }
    // A last byte that cannot start a header is garbage already.
    if (at + 1 == kept_.size() && (kept_[at] & mts::kHeaderHighMask) != mts::kHeaderHighMask) {
        ++at;
        ++dropped_;
    }
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(at));
}

void MtsDecoder::TakePacket(std::span<const std::uint8_t> packet,
                            std::vector<WidebandSample>& out) {
    if ((WordAt(packet, 0) & mts::kDataPacket) == 0) return;  // a query's response
    for (std::size_t at = 2; at + 1 < packet.size(); at += 2) {
        const std::uint16_t word = WordAt(packet, at);
        if ((word & mts::kChannelTwoWords) == 0) continue;  // an aux channel
        if (at + 3 >= packet.size() || (word & mts::kLambdaFixedMask) != mts::kLambdaFixed ||
            (WordAt(packet, at + 2) & mts::kValueWordMask) != 0) {
            ++dropped_;  // a channel of another kind, or cut by the packet's end
            return;
        }
        out.push_back(ChannelSample(word, WordAt(packet, at + 2)));
        return;
    }
}

}  // namespace fenrola
