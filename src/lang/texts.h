#pragma once
// Texts that exist in Czech, English and German, picked by the language index.

#include <optional>
#include <string_view>

namespace fenrola {

enum Language : unsigned char { kCzech = 0, kEnglish = 1, kGerman = 2 };

// One text in the three languages, UTF-8.
struct Text3 {
    std::string_view cz, en, de;
};

// The text for a language index; nothing for an index outside 0..2.
constexpr std::optional<std::string_view> Pick(int language, const Text3& t) {
    switch (language) {
        case kCzech:
            return t.cz;
        case kEnglish:
            return t.en;
        case kGerman:
            return t.de;
        default:
            return std::nullopt;
    }
}

}  // namespace fenrola
