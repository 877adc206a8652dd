#pragma once
// The layout of the MTS serial protocol as LC-1/LC-2-style wideband controllers send it; the
// decoder and the encoder share it.
//
// Words of 16 bits go high byte first; there is no checksum. A packet is a header word and as many
// words as its length says:
//   header          1 R 1 D x x 1 B7 | 1 B6..B0    R recording, D 1 = data (0 = query response),
//                                                  B7..B0 the words that follow, x ignored
//   lambda channel  0 1 0 F2 F1 F0 1 A7 | 0 A6..A0  F the function (status), A the AFR multiplier
//                                                  in tenths (147 = 14.7)
//                   0 0 L12..L7 | 0 L6..L0          L the value
//   aux channel     one word with bit 14 clear: skipped
// The header is the only word whose two bytes have their top bits set; every byte of the words
// that follow it has its top bit clear. With function 0 the lambda is L / 1000 + 0.5.

#include <cstdint>

namespace fenrola::mts {

inline constexpr std::uint8_t kHeaderHighMask = 0xA2;  // set in the header's first byte
inline constexpr std::uint8_t kTopBit = 0x80;          // set in both header bytes, in no other
inline constexpr std::uint16_t kDataPacket = 0x1000;
inline constexpr std::uint16_t kLengthHighBit = 0x0100;  // B7
inline constexpr std::uint16_t kLow7 = 0x007F;

inline constexpr std::uint16_t kChannelTwoWords = 0x4000;  // a lambda channel: two words
inline constexpr std::uint16_t kLambdaFixedMask = 0xE280;
inline constexpr std::uint16_t kLambdaFixed = 0x4200;
inline constexpr int kFunctionShift = 10;
inline constexpr std::uint16_t kFunctionBits = 0x7;
inline constexpr std::uint16_t kAfrHighBit = 0x0100;     // A7
inline constexpr std::uint16_t kValueWordMask = 0xC080;  // clear in the value word
inline constexpr int kValueHighShift = 8;
inline constexpr std::uint16_t kValueHighBits = 0x3F;  // L12..L7
inline constexpr int kLargestValue = 0x1FFF;
inline constexpr int kLargestLength = 0xFF;

inline constexpr double kLambdaOffset = 0.5;
inline constexpr double kLambdaPerCount = 0.001;
inline constexpr int kPetrolAfrTenths = 147;

// The function bits of a lambda channel.
enum class Function : std::uint8_t {
    kLambda = 0,       // L is lambda
    kOxygenLevel = 1,  // L is the oxygen level in tenths of a percent
    kFreeAirCalibrating = 2,
    kFreeAirCalibrationNeeded = 3,
    kWarmingUp = 4,          // L is the heater's temperature in tenths of a percent of its goal
    kHeaterCalibrating = 5,  // L counts down
    kError = 6,              // L is the error code
    kReserved = 7,
};

}  // namespace fenrola::mts
