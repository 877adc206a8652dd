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
        case kCzech: return t.cz;
        case kEnglish: return t.en;
        case kGerman: return t.de;
        default: return std::nullopt;
    }
}

// Texts the window keeps for later use, set with the language.
namespace kept {
inline constexpr Text3 kSavingText{"Ukládání:", "Saving:", "Speicherung:"};
inline constexpr Text3 kProgramHeaderText{"Programování:", "Program device:", "Programmieren:"};
inline constexpr Text3 kVersionMismatchText{
    "Neshodné verze proramu v PC a v zapalování!", "Unmatched version of PC and Ignition programs!",
    "Programm der Zündung ist nicht kompatibel mit dem Programm am PC!"};
}  // namespace kept

// The same text in every language.
inline constexpr std::string_view kComOpeningError = "Com opening error";

}  // namespace fenrola
