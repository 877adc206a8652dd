// Type settings in words: a set that holds its type's has nothing to say, one programmed
// otherwise names the settings (the reference angle, a single byte, a table summed up in one
// item) with its values and its type's, bytes a type does not write never count; the texts come
// in the three languages; and a verify that stopped on a page names what differs there, empty
// when no type setting does or when the types differ (BIKE says it then).
#include "model/type_settings_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/bike_types.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

ParameterImage Typed(int code) {
    ParameterImage image;
    image[kBike] = static_cast<std::uint8_t>(code);
    LoadDefaults(image);
    return image;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(TypeSettingsOffType, setsOfTheirTypeHoldNothingElse) {
    for (int code = 0; code < kBikeTypeCount; ++code)
        EXPECT_TRUE(TypeSettingsOffType(Typed(code)).empty()) << code;
    ParameterImage unknown = Typed(12);
    unknown[kBike] = 40;
    unknown[kReferenceAngle] = 11;
    EXPECT_TRUE(TypeSettingsOffType(unknown).empty()) << "no type, no type settings";
}

TEST(TypeSettingsOffType, onlyTheBytesTheTypeWrites) {
    ParameterImage image = Typed(12);  // writes neither byte 39 nor the second table
    image[kTypeByte39] = 7;
    image[kTypeTable2 + 3] = 9;
    EXPECT_TRUE(TypeSettingsOffType(image).empty());
    image[kTypeByte26] = 1;
    image[kTypeTable1 + 4] = 0;
    EXPECT_EQ(TypeSettingsOffType(image),
              (std::vector<TypeSettingDifference>{{kTypeByte26, 1, 85}, {kTypeTable1 + 4, 0, 74}}));
}

TEST(TypeSettingItems, eachKindOfSettingInWords) {
    struct Case {
        std::vector<TypeSettingDifference> bytes;
        std::string words;
    };
    const Case cases[] = {
        {{{kReferenceAngle, 60, 100}}, "reference angle 60° instead of 100°"},
        {{{kTypeByte10, 1, 0}}, "page 1 byte 10: 1 instead of 0"},
        {{{kTypeTable1, 0, 124}, {kTypeTable1 + 9, 0, 80}},
         "page 2 bytes 30–39: 2 of 10 values other"},
        {{{kReferenceAngle, 60, 100},
          {kTypeByte27, 0, 1},
          {kTypeTable1 + 1, 3, 108},
          {kTypeTable2 + 9, 1, 2}},
         "reference angle 60° instead of 100°, page 1 byte 27: 0 instead of 1, page 2 bytes "
         "30–39: 1 of 10 values other, page 2 bytes 90–99: 1 of 10 values other"},
    };
    for (const Case& c : cases) EXPECT_EQ(TypeSettingItems(1, c.bytes), c.words);
}

TEST(TypeSettingsOffText, namesTheSetTheTypeAndTheSettingsInEachLanguage) {
    const TypeSettingsOff off{.side = 1, .code = 25, .bytes = {{kReferenceAngle, 50, 60}}};
    EXPECT_EQ(TypeSettingsOffText(0, "jednotka", off),
              "jednotka: typová nastavení jiná než u typu Harley – referenční úhel 50° místo 60°.");
    EXPECT_EQ(TypeSettingsOffText(1, "unit", off),
              "unit: type settings other than those of type Harley – reference angle 50° instead "
              "of 60°.");
    EXPECT_EQ(TypeSettingsOffText(2, "Einheit", off),
              "Einheit: Typeinstellungen anders als die des Typs Harley – Referenzwinkel 50° statt "
              "60°.");
    // Outside the three languages: English.
    EXPECT_EQ(TypeSettingsOffText(7, "unit", off), TypeSettingsOffText(1, "unit", off));
    EXPECT_NE(NotInFileText(0), NotInFileText(1));
    EXPECT_NE(NotInFileText(2), NotInFileText(1));
}

TEST(VerifyMismatchText, saysWhatThePageHoldsOtherwise) {
    const ParameterImage set = Typed(12);
    const auto page = [&set](int p, std::initializer_list<std::pair<int, int>> changes) {
        ParameterImage unit = set;
        for (const auto& [index, value] : changes) unit[index] = static_cast<std::uint8_t>(value);
        const auto bytes = unit.page(p);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    const std::string only = VerifyMismatchText(1, set, 1, page(1, {{kReferenceAngle, 60}}));
    EXPECT_TRUE(Contains(only,
                         "Page 1 of the unit differs from the set (type Suzuki GSX-R600 "
                         "01-03) only in type settings: reference angle 60° instead of "
                         "100°."))
        << only;
    EXPECT_TRUE(Contains(only, NotInFileText(1))) << only;

    const std::string also = VerifyMismatchText(
        1, set, 2, page(2, {{kTypeTable1, 1}, {kRpmAdv + 2, 33}, {kAirTemp + 1, 99}}));
    EXPECT_TRUE(Contains(also,
                         "Page 2 of the unit differs from the set (type Suzuki GSX-R600 "
                         "01-03) in RPM_ADV[3], AIR_TEMP[2] and in type settings: page 2 "
                         "bytes 30–39: 1 of 10 values other."))
        << also;

    EXPECT_EQ(VerifyMismatchText(1, set, 3, page(3, {{MapCell(kJetTp, 1, 1), 1}})), "")
        << "no type setting differs";
    EXPECT_EQ(VerifyMismatchText(1, set, 1, page(1, {{kBike, 3}, {kReferenceAngle, 101}})), "")
        << "another type: BIKE says it";
    EXPECT_EQ(VerifyMismatchText(1, set, 0, page(0, {})), "");
}

}  // namespace
}  // namespace fenrola
