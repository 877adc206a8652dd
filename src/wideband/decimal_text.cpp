#include "wideband/decimal_text.h"

#include <array>
#include <charconv>

namespace fenrola {

std::string Decimal(double value, int decimals) {
    std::array<char, 64> text{};
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "?";
    return std::string(text.data(), end);
}

}  // namespace fenrola
