#pragma once
// The 102-byte frame that every exchange with the unit consists of, in both directions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace fenrola {

inline constexpr std::size_t kFrameSize = 102;
inline constexpr std::size_t kPayloadSize = 100;

using Frame = std::array<std::uint8_t, kFrameSize>;

// Command bytes of requests and answers.
namespace command {
inline constexpr std::uint8_t kWritePage = 0x00;  // + page 0..5
inline constexpr std::uint8_t kReadPage = 0x40;   // + page 0..5
inline constexpr std::uint8_t kMonitor = 0x30;
inline constexpr std::uint8_t kAnswerBit = 0x80;
inline constexpr std::uint8_t kMonitorAnswer = kMonitor ^ kAnswerBit;  // 0xB0
inline constexpr std::uint8_t kPageMask = 0x3F;
inline constexpr std::uint8_t kReadBit = 0x40;
}  // namespace command

// NOT byte 0, XORed with payload bytes 1..100.
std::uint8_t CheckByte(std::span<const std::uint8_t, kFrameSize> frame);

// True when 0xFF XOR all 102 bytes is 0.
bool FrameIsCorrect(std::span<const std::uint8_t, kFrameSize> frame);

// True for the first byte of an answer the unit sends: 0x80..0x85, 0xC0..0xC5 and 0xB0. A
// request echoed by the line starts otherwise.
bool IsAnswerCommand(std::uint8_t command);

// A frame with the given command, payload (zeros when empty) and its check byte.
Frame MakeFrame(std::uint8_t command, std::span<const std::uint8_t> payload = {});

// The request every idle sixth tick sends: 0x30, 100 zeros, 0xCF.
Frame MonitorRequest();

inline std::span<const std::uint8_t, kPayloadSize> Payload(const Frame& frame) {
    return std::span<const std::uint8_t, kPayloadSize>(frame.data() + 1, kPayloadSize);
}

}  // namespace fenrola
