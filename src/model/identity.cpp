/*
 * Turns the identity page of a ParameterImage into three display texts: the name and version, the
 * build date and the build time. BuildIdentityTexts reads fixed image indexes from image_layout.h.
 * Character bytes go through AppendChar, which maps Windows-1250 to UTF-8 using the high-byte
 * table. Numbers go through TwoDigits, and the month byte is looked up in kMonths by MonthText.
 */
#include "model/identity.h"

#include "model/image_layout.h"

namespace fenrola {

namespace {

// Pairs a stored month code with its two-character text. Months below ten carry a leading space,
// so the date keeps the same width.
struct MonthEntry {
    std::uint8_t code;
    std::string_view text;
};
constexpr MonthEntry kMonths[] = {{25, " 1"}, {13, " 2"}, {32, " 3"}, {35, " 4"},
                                  {39, " 5"}, {45, " 6"}, {43, " 7"}, {29, " 8"},
                                  {40, " 9"}, {38, "10"}, {51, "11"}, {12, "12"}};

// Two digits of a byte; values above 99 show their last two digits.
std::string TwoDigits(std::uint8_t value) {
    // Only the last two decimal digits survive, for example 123 becomes 23 and then "23", and 5
    // becomes "05".
    const int v = value % 100;
    return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// Windows-1250, the unit's code page, for bytes 0x80..0xFF; 0 where the code page has no
// character.
constexpr char16_t kWindows1250High[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// A Windows-1250 byte as UTF-8, with control characters and undefined bytes made visible.
void AppendChar(std::string& out, std::uint8_t c) {
    char32_t code = c;
    // Bytes the code page leaves undefined come out of the table as 0, so the next check turns
    // them into '?' like any control character.
    if (c >= 0x80) code = kWindows1250High[c - 0x80];
    if (code < 0x20 || code == 0x7F) code = '?';
    // Encodes as UTF-8 in one, two or three bytes. The table holds char16_t values, so nothing
    // needs the four-byte form. For example, 0x00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string_view MonthText(std::uint8_t code) {
    // Linear search over the twelve entries. A code that matches none, including 0, falls through
    // to "00".
    for (const MonthEntry& m : kMonths)
        if (m.code == code) return m.text;
    return "00";
}

IdentityTexts BuildIdentityTexts(const ParameterImage& image) {
    IdentityTexts t;
    // The identity text is read up to its first zero byte or 30 bytes, whichever comes first.
    if (image[kIdentityText] != 0) {
        for (int i = 0; i < kIdentityTextLength && image[kIdentityText + i] != 0; ++i)
            AppendChar(t.version, image[kIdentityText + i]);
    } else {
        // All three name bytes are always taken, so a zero byte here shows as '?' rather than
        // ending the name.
        for (int i = 0; i < kIdentityNameLength; ++i)
            AppendChar(t.version, image[kIdentityName + i]);
        t.version += TwoDigits(image[kIdentityVersion]);
    }
    const std::uint8_t day = image[kIdentityDay];
    t.date = TwoDigits(day);
    // The day is space-padded, not zero-padded: 7 gives "07", then " 7".
    if (day < 10) t.date[0] = ' ';
    t.date += '.';
    t.date += MonthText(image[kIdentityMonth]);
    // The year byte is an offset from 2000: 3 gives ".2003". Values above 99 keep only their last
    // two digits.
    t.date += ".20";
    t.date += TwoDigits(image[kIdentityYear]);
    // Neither hour nor minute is range-checked. For example, 9 and 5 give "09:05".
    t.time = TwoDigits(image[kIdentityHour]) + ":" + TwoDigits(image[kIdentityMinute]);
    return t;
}

}  // namespace fenrola
