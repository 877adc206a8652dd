#include "model/identity.h"

#include "model/image_layout.h"

namespace fenrola {

namespace {

struct MonthEntry {
    std::uint8_t code;
    std::string_view text;
};
constexpr MonthEntry kMonths[] = {{25, " 1"}, {13, " 2"}, {32, " 3"}, {35, " 4"},
                                  {39, " 5"}, {45, " 6"}, {43, " 7"}, {29, " 8"},
                                  {40, " 9"}, {38, "10"}, {51, "11"}, {12, "12"}};

// Two digits of a byte; values above 99 show their last two digits.
std::string TwoDigits(std::uint8_t value) {
    const int v = value % 100;
    return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// A Latin-1 byte as UTF-8, with control characters made visible.
void AppendChar(std::string& out, std::uint8_t c) {
    if (c < 0x20 || c == 0x7F) c = '?';
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string_view MonthText(std::uint8_t code) {
    for (const MonthEntry& m : kMonths)
        if (m.code == code) return m.text;
    return "00";
}

IdentityTexts BuildIdentityTexts(const ParameterImage& image) {
    IdentityTexts t;
    if (image[kIdentityText] != 0) {
        for (int i = 0; i < kIdentityTextLength && image[kIdentityText + i] != 0; ++i)
            AppendChar(t.version, image[kIdentityText + i]);
    } else {
        for (int i = 0; i < kIdentityNameLength; ++i)
            AppendChar(t.version, image[kIdentityName + i]);
        t.version += TwoDigits(image[kIdentityVersion]);
    }
    const std::uint8_t day = image[kIdentityDay];
    t.date = TwoDigits(day);
    if (day < 10) t.date[0] = ' ';
    t.date += '.';
    t.date += MonthText(image[kIdentityMonth]);
    t.date += ".20";
    t.date += TwoDigits(image[kIdentityYear]);
    t.time = TwoDigits(image[kIdentityHour]) + ":" + TwoDigits(image[kIdentityMinute]);
    return t;
}

}  // namespace fenrola
