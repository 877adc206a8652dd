#pragma once
// The texts built from the unit's identity page: name and version, build date, build time.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/parameter_image.h"

namespace fenrola {

struct IdentityTexts {
    std::string version;  // "FNR07", or the identification text when there is one
    std::string date;     // " 7.03.2003"
    std::string time;     // "09:05"
};

// The month shown for a MonthCode (sum of the ASCII codes of "Jan".."Dec", low byte); "00" for
// any other code.
std::string_view MonthText(std::uint8_t code);

// Characters are taken as Windows-1250 and given as UTF-8; control characters and the bytes the
// code page leaves undefined show as '?'.
IdentityTexts BuildIdentityTexts(const ParameterImage& image);

}  // namespace fenrola
