#pragma once
// The simulated unit's memory as it comes from the factory: its identity page and a plausible
// parameter set in pages 1..5.

#include <cstdint>
#include <string_view>

#include "model/parameter_image.h"

namespace fenrola::sim {

// Identity page byte positions.
namespace identity_byte {
inline constexpr int kName = 0;  // three characters
inline constexpr int kProgramVersion = 3;
inline constexpr int kDay = 4;
inline constexpr int kMonth = 5;  // month code, see MonthCode
inline constexpr int kYear = 6;   // two digits, 2000 + value
inline constexpr int kHour = 7;
inline constexpr int kMinute = 8;
inline constexpr int kProtocolVersion = 10;
inline constexpr int kText = 16;  // 30 characters, used when its first byte is not zero
inline constexpr int kTextLength = 30;
}  // namespace identity_byte

// Month code of the identity page: low byte of the sum of the ASCII codes of "Jan".."Dec".
std::uint8_t MonthCode(std::string_view englishAbbreviation);

// Fresh memory: identity page 0 with protocol version 38 and settings that pass validation, with
// the type settings of its type as this tool writes them.
ParameterImage FactoryMemory();

}  // namespace fenrola::sim
