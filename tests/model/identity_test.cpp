// The identity texts built from the unit's page 0: the month codes, day and year formats, the
// identification text that replaces name and version, bytes that are not printable, and the
// unit's Windows-1250 letters.
#include "model/identity.h"

#include <gtest/gtest.h>

#include "model/image_layout.h"

namespace fenrola {
namespace {

// Months one to nine are padded with a blank, so their text is always two characters. The codes
// 26, 0 and 255 match no month and give "00".
TEST(Identity, monthCodes) {
    const std::pair<int, const char*> cases[] = {{25, " 1"}, {13, " 2"}, {32, " 3"}, {35, " 4"},
                                                 {39, " 5"}, {45, " 6"}, {43, " 7"}, {29, " 8"},
                                                 {40, " 9"}, {38, "10"}, {51, "11"}, {12, "12"},
                                                 {26, "00"}, {0, "00"},  {255, "00"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(MonthText(static_cast<std::uint8_t>(code)), text) << code;
    // The codes are the low byte of the ASCII sums of the abbreviations.
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        const auto sum = static_cast<std::uint8_t>(months[m][0] + months[m][1] + months[m][2]);
        // std::stoi skips the leading blank of " 1". The trace for "Jan": 74+97+110 is 281, and
        // its low byte is 25, which the table above gives as " 1".
        EXPECT_EQ(std::stoi(std::string(MonthText(sum))), m + 1) << months[m];
    }
}

TEST(Identity, nameVersionDateAndTime) {
    ParameterImage image;
    const char name[] = "AB7";
    // The name is written once, and only the fields below change per case. The expected version
    // texts therefore all start with "AB7".
    for (int i = 0; i < 3; ++i) image[kIdentityName + i] = static_cast<std::uint8_t>(name[i]);
    struct Case {
        int version, day, month, year, hour, minute;
        const char *v, *d, *t;
    };
    // The version follows the name as two digits (5 gives "05"). The day is padded with a blank,
    // the month comes from its code, the year byte is added to 2000, and hour and minute are
    // padded with zeros.
    const Case cases[] = {
        {5, 25, 13, 2, 16, 21, "AB705", "25. 2.2002", "16:21"},
        {42, 7, 38, 3, 0, 5, "AB742", " 7.10.2003", "00:05"},
        {99, 31, 12, 99, 23, 59, "AB799", "31.12.2099", "23:59"},
        {0, 1, 26, 0, 9, 0, "AB700", " 1.00.2000", "09:00"},
    };
    for (const Case& c : cases) {
        image[kIdentityVersion] = static_cast<std::uint8_t>(c.version);
        image[kIdentityDay] = static_cast<std::uint8_t>(c.day);
        image[kIdentityMonth] = static_cast<std::uint8_t>(c.month);
        image[kIdentityYear] = static_cast<std::uint8_t>(c.year);
        image[kIdentityHour] = static_cast<std::uint8_t>(c.hour);
        image[kIdentityMinute] = static_cast<std::uint8_t>(c.minute);
        const IdentityTexts t = BuildIdentityTexts(image);
        EXPECT_EQ(t.version, c.v);
        EXPECT_EQ(t.date, c.d);
        EXPECT_EQ(t.time, c.t);
    }
}

// Once the identification text is present, the version text shows it instead of the name 'X' and
// the version number.
TEST(Identity, identificationTextReplacesNameAndEndsAtZeroOrThirty) {
    ParameterImage image;
    image[kIdentityName] = 'X';
    const std::string text = "Special build";
    for (std::size_t i = 0; i < text.size(); ++i)
        image[kIdentityText + static_cast<int>(i)] = static_cast<std::uint8_t>(text[i]);
    EXPECT_EQ(BuildIdentityTexts(image).version, "Special build");
    // Exactly thirty characters fill the field, so the version text stops at thirty even though
    // the next byte is not zero.
    for (int i = 0; i < 30; ++i) image[kIdentityText + i] = 'a';
    image[kIdentityText + 30] = 'b';  // beyond the thirty characters
    EXPECT_EQ(BuildIdentityTexts(image).version, std::string(30, 'a'));
}

TEST(Identity, unprintableBytesShowAsQuestionMarks) {
    ParameterImage image;
    image[kIdentityName] = 0x01;
    image[kIdentityName + 1] = 0xE9;  // Latin-1 e acute
    image[kIdentityName + 2] = 'Z';
    image[kIdentityVersion] = 250;  // beyond two digits: the last two
    // The control byte 0x01 becomes '?', the high byte comes out as two UTF-8 bytes, and version
    // 250 keeps its last two digits, "50".
    EXPECT_EQ(BuildIdentityTexts(image).version, "?\xC3\xA9Z50");
}

TEST(Identity, highBytesReadAsWindows1250Letters) {
    struct Case {
        std::uint8_t byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x8A, "\u0160"},
        {0x9A, "\u0161"},
        {0x9E, "\u017E"},
        {0x8E, "\u017D"},
        {0xE8, "\u010D"},
        {0xC8, "\u010C"},
        {0xF8, "\u0159"},
        {0xEC, "\u011B"},
        {0xF9, "\u016F"},
        {0x80, "\u20AC"},
        {0xFF, "\u02D9"},
        // Positions the code page leaves undefined show like control bytes.
        {0x81, "?"},
        {0x83, "?"},
        {0x88, "?"},
        {0x90, "?"},
        {0x98, "?"},
    };
    // One image is reused, and all three bytes are rewritten in each case. The 'a' and 'b' around
    // the tested byte show that the conversion takes nothing from its neighbours and adds nothing
    // to them.
    ParameterImage image;
    for (const Case& c : cases) {
        image[kIdentityText] = 'a';
        image[kIdentityText + 1] = c.byte;
        image[kIdentityText + 2] = 'b';
        EXPECT_EQ(BuildIdentityTexts(image).version, std::string("a") + c.utf8 + "b")
            << std::hex << int{c.byte};
    }
}

}  // namespace
}  // namespace fenrola
