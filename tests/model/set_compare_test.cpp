// Comparing two parameter sets: equal sets are "Identical"; a single changed element of each kind
// of key (a single value, one of several values, a map cell, a speed axis point, a temperature
// correction) is found with its label, shown values and place in its grid; page 0 and bytes no
// parameter describes never count; type settings are listed apart by name and place, only
// between two sets that hold their own (not a file's) of one type, and a set whose own are not
// its type's is said so in words, so that a set and its saved file compare identical; a flag
// whose stored bytes differ but show the same is still listed with its bytes; differences come
// in file order; and the text names map cells by their axes (both speeds where the sets lay a
// column differently), with a map's grid of signed differences headed by its axes.
#include "model/set_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>

#include "lang/texts.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "model/validate.h"

namespace fenrola {
namespace {

ParameterImage Defaults(int code) {
    ParameterImage image;
    image[kBike] = static_cast<std::uint8_t>(code);
    LoadDefaults(image);
    ValidateImage(image);
    return image;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SetCompare, equalSets_identical) {
    const ParameterImage a = Defaults(3);
    const SetComparison c = CompareSets(a, a);
    EXPECT_TRUE(c.Identical());
    EXPECT_EQ(FormatComparison(c), "Identical\n");
    EXPECT_TRUE(GridsWithDifferences(c).empty());
}

// A byte to change and how the comparison must report it.
struct SingleChange {
    const char* what;
    int index;
    std::uint8_t value;
    std::string label;
    Grid grid;
    int row, column;
    int shown_factor;  // b - a in shown units for a stored step of 1
};

// One changed byte of each kind of parameter.
class SetCompareSingle : public ::testing::TestWithParam<SingleChange> {};

TEST_P(SetCompareSingle, oneByteChanged_listedWithLabelValuesAndPlace) {
    const SingleChange& t = GetParam();
    const ParameterImage a = Defaults(3);
    ParameterImage b = a;
    b[t.index] = t.value;
    ASSERT_NE(a[t.index], b[t.index]) << t.what;
    const SetComparison c = CompareSets(a, b);
    ASSERT_EQ(c.parameters.size(), 1u) << t.what;
    EXPECT_TRUE(c.type_settings.empty());
    const ParameterDifference& d = c.parameters[0];
    EXPECT_EQ(d.Label(), t.label);
    EXPECT_EQ(d.grid, t.grid);
    EXPECT_EQ(d.row, t.row);
    EXPECT_EQ(d.column, t.column);
    EXPECT_EQ(d.a, ToShown(*d.def, a[t.index]));
    EXPECT_EQ(d.b, ToShown(*d.def, b[t.index]));
    EXPECT_EQ(d.b - d.a, (b[t.index] - a[t.index]) * t.shown_factor);
    EXPECT_EQ(d.stored_a, a[t.index]);
    EXPECT_EQ(d.stored_b, b[t.index]);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SetCompareSingle,
                         ::testing::Values(SingleChange{"single value", kLimiter1, 50, "LIMITER1",
                                                        Grid::None, 0, 0, 100},
                                           SingleChange{"fourth of five values", kGasDelay, 7,
                                                        "N2O[4]", Grid::None, 0, 0, 100},
                                           SingleChange{"map cell", MapCell(kJetTp, 4, 7), 201,
                                                        "JET_TP[48]", Grid::Tp14Cells, 4, 7, 1},
                                           SingleChange{"last map cell", MapCell(kJetIap, 9, 9), 3,
                                                        "JET_IAP[100]", Grid::IapCells, 9, 9, 1},
                                           SingleChange{"speed axis point", kRpmJetTpi + 2, 1,
                                                        "RPM_JET_TPi[3]", Grid::Tp23Speed, 0, 2,
                                                        100},
                                           SingleChange{"temperature correction", kAirTemp + 4, 99,
                                                        "AIR_TEMP[5]", Grid::Air, 0, 4, 1}));

// The first byte of pages 1..5 that neither a parameter nor a type setting uses.
std::optional<int> UnusedByte() {
    for (int i = kPageSize; i < kImageSize; ++i)
        if (!ParameterAt(i) && !IsTypeSettingByte(i)) return i;
    return std::nullopt;
}

TEST(SetCompare, identityAndUnusedBytes_neverCount) {
    const ParameterImage a = Defaults(3);
    ParameterImage b = a;
    b[kIdentityProtocol] = 37;
    b[kIdentityText] = 'X';
    const auto unused = UnusedByte();
    ASSERT_TRUE(unused);
    b[*unused] ^= 0xFF;
    EXPECT_TRUE(CompareSets(a, b).Identical());
}

TEST(SetCompare, typeSettingBytes_listedApartByNameAndPlace) {
    const ParameterImage a = Defaults(3);
    ParameterImage b = a;
    b[kReferenceAngle] = static_cast<std::uint8_t>(a[kReferenceAngle] + 2);
    b[kTypeTable2 + 9] = static_cast<std::uint8_t>(a[kTypeTable2 + 9] + 1);
    const SetComparison c = CompareSets(a, b);
    EXPECT_TRUE(c.parameters.empty());
    ASSERT_EQ(c.type_settings.size(), 2u);
    EXPECT_EQ(c.type_settings[0].image_index, kReferenceAngle);
    EXPECT_EQ(c.type_settings[1].image_index, kTypeTable2 + 9);
    EXPECT_FALSE(c.Identical());
    const std::string text = FormatComparison(c);
    EXPECT_NE(text.find("reference angle, page 1, byte 7: " + std::to_string(a[kReferenceAngle]) +
                        " -> " + std::to_string(b[kReferenceAngle]) + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("type setting, page 2, byte 99: "), std::string::npos) << text;
    // b's own are no longer its type's: said apart, with its name.
    ASSERT_EQ(c.off_type.size(), 1u);
    EXPECT_EQ(c.off_type[0].side, 1);
    EXPECT_EQ(c.off_type[0].code, 3);
    EXPECT_NE(text.find("b: type settings other than those of type Honda CBR 600 RR 03- – "
                        "reference angle"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("A parameter file does not carry type settings"), std::string::npos)
        << text;
}

TEST(SetCompare, otherType_listsBikeNotTheTypeSettingsThatFollowIt) {
    const SetComparison c = CompareSets(Defaults(3), Defaults(12));
    const auto bike = std::find_if(c.parameters.begin(), c.parameters.end(),
                                   [](const ParameterDifference& d) { return d.key == "BIKE"; });
    ASSERT_NE(bike, c.parameters.end());
    EXPECT_EQ(bike->Label(), "BIKE");
    EXPECT_EQ(bike->a, 3);
    EXPECT_EQ(bike->b, 12);
    EXPECT_TRUE(c.type_settings.empty());
    EXPECT_TRUE(c.off_type.empty()) << "both sets hold their type's";
}

// A set read from a unit programmed otherwise holds a reference angle its type does not give;
// saved, the file cannot keep it.
ParameterImage HeldOffType() {
    ParameterImage held = Defaults(12);
    held[kReferenceAngle] = 60;
    return held;
}

TEST(SetCompare, heldSetWithItsSavedFile_identicalOnAllTheFileCarriesWithANote) {
    const ParameterImage held = HeldOffType();
    std::stringstream file;
    WriteParameterFile(file, held, false);
    const std::optional<ParameterImage> saved = LoadParameterSet(file);
    ASSERT_TRUE(saved);
    const SetComparison c = CompareSets(held, *saved, SetOrigin::kHeld, SetOrigin::kFile);
    EXPECT_TRUE(c.Identical());
    EXPECT_TRUE(c.type_settings.empty());
    ASSERT_EQ(c.off_type.size(), 1u);
    EXPECT_EQ(c.off_type[0].side, 0);
    EXPECT_EQ(c.off_type[0].bytes,
              (std::vector<TypeSettingDifference>{{kReferenceAngle, 60, 100}}));
    EXPECT_EQ(FormatComparison(c, "editor", "bike.ign"),
              "Identical\n\neditor: type settings other than those of type Suzuki GSX-R600 "
              "01-03 – reference angle 60° instead of 100°.\nA parameter file does not carry "
              "type settings: opened or programmed, a set gets those of its type.\n");
}

TEST(SetCompare, byOrigin_typeSettingsComparedOnlyBetweenHeldSets) {
    const ParameterImage held = HeldOffType();
    const ParameterImage typed = Defaults(12);
    struct Case {
        SetOrigin a, b;
        std::size_t type_settings, off_type;
    };
    const Case cases[] = {
        {SetOrigin::kHeld, SetOrigin::kHeld, 1, 1},  // the unit against the editor
        {SetOrigin::kHeld, SetOrigin::kFile, 0, 1},  // the editor against a file
        {SetOrigin::kFile, SetOrigin::kHeld, 0, 0},  // the typed side holds its type's
        {SetOrigin::kFile, SetOrigin::kFile, 0, 0},  // two files
    };
    for (const Case& t : cases) {
        const SetComparison c = CompareSets(held, typed, t.a, t.b);
        SCOPED_TRACE(static_cast<int>(t.a) * 10 + static_cast<int>(t.b));
        EXPECT_TRUE(c.parameters.empty());
        EXPECT_EQ(c.type_settings.size(), t.type_settings);
        EXPECT_EQ(c.off_type.size(), t.off_type);
        EXPECT_EQ(c.Identical(), t.type_settings == 0);
    }
}

TEST(SetCompare, flagBytesDifferingButShowingOne_listedWithStoredBytes) {
    ParameterImage a = Defaults(3);
    a[kActRpm] = 1;
    ParameterImage b = a;
    b[kActRpm] = 2;
    const SetComparison c = CompareSets(a, b);
    ASSERT_EQ(c.parameters.size(), 1u);
    EXPECT_EQ(c.parameters[0].a, 1);
    EXPECT_EQ(c.parameters[0].b, 1);
    EXPECT_EQ(FormatComparison(c), "ACT_RPM: 1 -> 1 (stored 1 -> 2)\n");
}

TEST(SetCompare, severalDifferences_inFileOrder) {
    const ParameterImage a = Defaults(3);
    ParameterImage b = a;
    // Changed in the reverse of the file's order.
    b[MapCell(kJetIap, 0, 0)] = static_cast<std::uint8_t>(a[MapCell(kJetIap, 0, 0)] + 1);
    b[kLimiter2] = static_cast<std::uint8_t>(a[kLimiter2] - 1);
    b[kRpmAdv] = static_cast<std::uint8_t>(a[kRpmAdv] + 1);
    const SetComparison c = CompareSets(a, b);
    ASSERT_EQ(c.parameters.size(), 3u);
    EXPECT_EQ(c.parameters[0].Label(), "RPM_ADV[1]");
    EXPECT_EQ(c.parameters[1].Label(), "LIMITER2");
    EXPECT_EQ(c.parameters[2].Label(), "JET_IAP[1]");
}

TEST(SetCompare, mapCells_textNamesThemByTheirAxesAndHeadsTheGridWithThem) {
    ParameterImage a = Defaults(3);
    a[MapCell(kJetTp, 0, 1)] = 100;
    a[MapCell(kJetTp, 9, 9)] = 100;
    ParameterImage b = a;
    b[MapCell(kJetTp, 0, 1)] = 112;
    b[MapCell(kJetTp, 9, 9)] = 95;
    const SetComparison c = CompareSets(a, b);
    ASSERT_EQ(GridsWithDifferences(c), std::vector<Grid>{Grid::Tp14Cells});
    std::vector<int> deltas(100, 0);
    deltas[1] = 12;
    deltas[99] = -5;
    EXPECT_EQ(GridDeltas(c, Grid::Tp14Cells), deltas);
    EXPECT_EQ(FormatComparison(c),
              "TP Map 14, 0 %, 2,000 rpm: 100 -> 112\n"
              "TP Map 14, 100 %, 16,000 rpm: 100 -> 95\n"
              "\n"
              "JET_TP (b - a):\n"
              "      1,000 2,000 3,000 4,000 6,000 8,000 10,000 12,000 14,000 16,000\n"
              "   0%     .   +12     .     .     .     .      .      .      .      .\n"
              "   2%     .     .     .     .     .     .      .      .      .      .\n"
              "   5%     .     .     .     .     .     .      .      .      .      .\n"
              "  10%     .     .     .     .     .     .      .      .      .      .\n"
              "  20%     .     .     .     .     .     .      .      .      .      .\n"
              "  30%     .     .     .     .     .     .      .      .      .      .\n"
              "  40%     .     .     .     .     .     .      .      .      .      .\n"
              "  60%     .     .     .     .     .     .      .      .      .      .\n"
              "  80%     .     .     .     .     .     .      .      .      .      .\n"
              " 100%     .     .     .     .     .     .      .      .      .     -5\n");
    EXPECT_EQ(GridRowHeads(Grid::IapCells).front(), "10%") << "pressure rows";
    EXPECT_EQ(GridColumnHeads(c, Grid::Tp14Cells, kGerman)[6], "10.000");
    EXPECT_EQ(GridColumnHeads(c, Grid::Advance, kGerman)[6], "7") << "a curve's points";
}

TEST(SetCompare, speedsThatDiffer_nameBothSetsSpeeds) {
    ParameterImage a = Defaults(3);
    ParameterImage b = a;
    b[kRpmJetTp + 1] = static_cast<std::uint8_t>(a[kRpmJetTp + 1] + 5);
    b[MapCell(kJetTp, 6, 1)] = static_cast<std::uint8_t>(a[MapCell(kJetTp, 6, 1)] + 3);
    b[MapCell(kJetIap, 4, 1)] = static_cast<std::uint8_t>(a[MapCell(kJetIap, 4, 1)] - 2);
    const SetComparison c = CompareSets(a, b);
    const std::string text = FormatComparison(c);
    EXPECT_TRUE(Contains(text,
                         "RPM_JET_TP[2]: 2000 -> 2500\n"
                         "TP Map 14, 40 %, 2,000/2,500 rpm: 100 -> 103\n"
                         "IAP Map, 50 %, 2,000 rpm: 100 -> 98\n"))
        << text;
    EXPECT_TRUE(Contains(text,
                         "JET_TP (b - a):\n"
                         "      1,000 2,000/2,500 3,000 4,000 6,000 8,000 10,000 12,000 "
                         "14,000 16,000\n"
                         "   0%     .           .     .     .     .     .      .      .  "
                         "    .      .\n"))
        << text;
    EXPECT_TRUE(Contains(text, "  40%     .          +3     .")) << text;
    // Compared the other way round, the other set's speed comes first.
    const SetComparison back = CompareSets(b, a);
    EXPECT_EQ(CellNameOf(back, back.parameters[1], kCzech),
              "TP mapa 14, 40%, 2\u00a0500/2\u00a0000 ot/min");
    EXPECT_EQ(CellNameOf(c, c.parameters[0], kEnglish), "") << "not a map cell";
}

TEST(SetCompare, curvePoint_gridIsOneRow) {
    const ParameterImage a = Defaults(3);
    ParameterImage b = a;
    b[kRpmAdv + 9] = static_cast<std::uint8_t>(a[kRpmAdv + 9] - 2);
    const SetComparison c = CompareSets(a, b);
    EXPECT_EQ(FormatGridDeltas(c, Grid::AdvanceSpeed),
              "RPM_ADV (b - a):\n"
              "       1    2    3    4    5    6    7    8    9   10\n"
              "       .    .    .    .    .    .    .    .    . -200\n");
}

}  // namespace
}  // namespace fenrola
