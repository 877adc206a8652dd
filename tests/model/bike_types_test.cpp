// Motorcycle types: the selector's items (texts with their inner and trailing blanks, the code each
// item stores and the item each code shows, Harley's out-of-order code, " ----" and codes outside
// 0..28); LoadDefaults for every type, read back in shown units through the parameter description
// against the per-type table, the common defaults, the advance and servo curves of types that share
// or differ in them, the maps' column speeds; the bytes LoadDefaults must leave alone (page 0,
// BIKE, bytes no parameter holds, type-setting bytes a type does not write, also across two loads);
// an unknown code getting only the common defaults; ApplyTypeSettings writing its row and nothing
// else; every type's default set passing validation unchanged; and every code's features.
#include "model/bike_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bike_feature_cases.h"
#include "model/image_layout.h"
#include "model/parameters.h"
#include "model/validate.h"

namespace fenrola {
namespace {

using Ten = std::array<int, kAxisLength>;

// Every byte distinct from its neighbours and not 0, so that a write or a missed write shows.
ParameterImage Patterned() {
    // Byte i becomes (i * 37 + 11) % 251 + 1, which always lies in 1..251. For example, byte 0
    // becomes 12 and byte 1 becomes 49. Neighbours differ by 37 modulo 251, so they never match.
    ParameterImage image;
    for (int i = 0; i < kImageSize; ++i)
        image[i] = static_cast<std::uint8_t>((i * 37 + 11) % 251 + 1);
    return image;
}

// An image with every byte set to one value, used as a base where every byte is 0xFF.
ParameterImage Filled(std::uint8_t value) {
    ParameterImage image;
    image.bytes.fill(value);
    return image;
}

// The code must be stored in kBike before LoadDefaults, which picks the type from that byte. The
// base defaults to a patterned image, so unwritten bytes stay visible.
ParameterImage WithDefaults(int code, ParameterImage image = Patterned()) {
    image[kBike] = static_cast<std::uint8_t>(code);
    LoadDefaults(image);
    return image;
}

// Finds the parameter by name and converts the stored byte of the given element into shown units.
// An unknown name records a test failure and returns -1 instead of aborting, so the remaining
// checks still run.
int Shown(const ParameterImage& image, std::string_view parameter, int element = 0) {
    const ParameterDef* def = FindParameter(parameter);
    if (def == nullptr) {
        ADD_FAILURE() << "no parameter " << parameter;
        return -1;
    }
    return ToShown(*def, image[ElementIndex(*def, element)]);
}

template <std::size_t N>
std::array<int, N> ShownRun(const ParameterImage& image, std::string_view parameter) {
    std::array<int, N> run{};
    for (std::size_t i = 0; i < N; ++i) run[i] = Shown(image, parameter, static_cast<int>(i));
    return run;
}

Ten StoredRun(const ParameterImage& image, int first) {
    // Takes ten stored bytes from `first` as they are, with no unit conversion.
    Ten run{};
    for (int i = 0; i < kAxisLength; ++i) run[static_cast<std::size_t>(i)] = image[first + i];
    return run;
}

// "page.byte: before -> after" for every byte that differs.
std::string Differences(const ParameterImage& before, const ParameterImage& after) {
    // An empty string means the images are equal. Otherwise there is one line per changed byte;
    // for example, index 107 with 12 changed to 75 reads "1.7: 12 -> 75".
    std::string text;
    for (int i = 0; i < kImageSize; ++i) {
        if (before[i] == after[i]) continue;
        text += std::to_string(i / kPageSize) + "." + std::to_string(i % kPageSize) + ": " +
                std::to_string(before[i]) + " -> " + std::to_string(after[i]) + "\n";
    }
    return text;
}

// Types that write page 1 byte 39 and page 2 bytes 90-99.
const std::set<int> kCodesWithSecondTable = {3, 20, 22};

// Type-setting bytes a code writes.
std::set<int> TypeSettingBytes(int code) {
    // Every type writes page 1 bytes 7, 10, 26 and 27 and the ten bytes 2.30–2.39. The three
    // second-table codes also write 1.39 and 2.90–2.99.
    std::set<int> bytes = {ImageIndex(1, 7), ImageIndex(1, 10), ImageIndex(1, 26),
                           ImageIndex(1, 27)};
    for (int i = 0; i < kAxisLength; ++i) bytes.insert(ImageIndex(2, 30 + i));
    if (kCodesWithSecondTable.contains(code)) {
        bytes.insert(ImageIndex(1, 39));
        for (int i = 0; i < kAxisLength; ++i) bytes.insert(ImageIndex(2, 90 + i));
    }
    return bytes;
}

// --- The type selector ---

TEST(BikeSelector, ItemsBeforeTheLast_StoreEachTypeCodeOnce) {
    // Every item before the no-type item must give a code. Sorted, the codes must equal
    // 0..kBikeTypeCount-1, so no code is missing or repeated.
    std::vector<int> codes;
    for (int item = 0; item < kNoBikeItem; ++item) {
        const auto code = BikeCodeOfItem(item);
        ASSERT_TRUE(code.has_value()) << "item " << item;
        codes.push_back(*code);
    }
    std::sort(codes.begin(), codes.end());
    std::vector<int> all_codes(kBikeTypeCount);
    for (int c = 0; c < kBikeTypeCount; ++c) all_codes[static_cast<std::size_t>(c)] = c;
    EXPECT_EQ(codes, all_codes);
}

TEST(BikeSelector, NoTypeItemAndItemsOutsideTheList_StoreNoCode) {
    // The no-type item, negative items, items past the list and 255 give no code.
    for (int item : {kNoBikeItem, -1, kBikeItemCount, 255}) {
        EXPECT_FALSE(BikeCodeOfItem(item).has_value()) << "item " << item;
    }
}

TEST(BikeSelector, EachTypeCode_ShowsTheItemThatStoresIt) {
    // Item to code and back must give the same item, so the mapping has no gaps either way.
    for (int item = 0; item < kNoBikeItem; ++item) {
        EXPECT_EQ(ItemOfBikeCode(*BikeCodeOfItem(item)), item);
    }
}

TEST(BikeSelector, CodeOutsideTheTypes_ShowsNoTypeItem) {
    // Any code outside the types shows the no-type item, including negative and large codes.
    for (int code : {29, 40, 255, -1, 1000}) EXPECT_EQ(ItemOfBikeCode(code), kNoBikeItem) << code;
}

TEST(BikeSelector, Harley_StoresCode25AndCode25ShowsIt) {
    // Item 2 stores code 25, so item order and code order differ here.
    EXPECT_EQ(BikeItemText(2), "Harley");
    EXPECT_EQ(BikeCodeOfItem(2), std::optional<BikeCode>(25));
    EXPECT_EQ(ItemOfBikeCode(25), 2);
}

TEST(BikeSelector, Texts_KeepTheirInnerAndTrailingBlanks) {
    struct Case {
        int item;
        std::string_view text;
    };
    // Texts are compared exactly, with their inner double blanks and trailing blanks. The no-type
    // item reads " ----", and items outside the list give an empty text.
    const Case cases[] = {
        {0, "Aprilia RSV MILLE               98-"},
        {7, "Honda CBR 1100 XX               "},
        {9, "Kawasaki  ZX 6R TVK        02"},
        {10, "Kawasaki  ZX6RR              03 "},
        {12, "Kawasaki  ZX10 R              04   "},
        {25, "Suzuki TL 1000 S               "},
        {28, "Yamaha YZF-R6                 03-"},
        {29, " ----"},
        {30, ""},
        {-1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(BikeItemText(c.item), c.text) << "item " << c.item;
}

// --- LoadDefaults ---

// One row of the per-type defaults, shown values.
struct TypeRow {
    // Values are in shown units, as Shown returns them, not stored bytes.
    int code;
    int rpm2;
    int limiter1;
    int limiter2;
    int pilot_light;
    int act_blok;
    int tps0;
    int tps100;
    int start_jet;
    std::array<int, kTempCorrectionLength> water;
    std::array<int, kTempCorrectionLength> air;
};

// clang-format off
const TypeRow kTypeRows[] = {
    {0, 1, 8000, 11000, 9000, 1, 650, 4030, 10,
     {150, 138, 111, 100, 92}, {121, 110, 100, 92, 84}},
    {1, 1, 7000, 10800, 8800, 1, 340, 4730, 10,
     {113, 109, 105, 100, 97}, {109, 105, 100, 100, 100}},
    {2, 1, 10000, 14000, 12000, 1, 500, 4420, 10,
     {136, 125, 111, 100, 99}, {119, 109, 100, 100, 100}},
    {3, 1, 10000, 14000, 12000, 1, 500, 4420, 10,
     {136, 125, 111, 100, 99}, {119, 109, 100, 100, 100}},
    {4, 1, 9000, 12000, 10000, 1, 500, 4420, 10,
     {160, 139, 126, 100, 100}, {121, 105, 100, 98, 98}},
    {5, 1, 8000, 11000, 9000, 1, 500, 4420, 10,
     {139, 110, 104, 100, 99}, {121, 110, 100, 97, 97}},
    {6, 0, 10000, 14000, 12000, 1, 1100, 4300, 10,
     {112, 107, 103, 100, 97}, {106, 103, 100, 100, 100}},
    {7, 1, 10000, 14000, 12000, 0, 1030, 4300, 10,
     {134, 118, 110, 100, 100}, {111, 107, 100, 95, 95}},
    {8, 1, 9000, 12000, 10000, 0, 670, 4020, 12,
     {125, 114, 107, 100, 98}, {113, 107, 100, 97, 93}},
    {9, 1, 8000, 11000, 9000, 0, 1080, 4190, 10,
     {125, 114, 107, 100, 98}, {113, 107, 100, 97, 93}},
    {10, 1, 8000, 11000, 9000, 0, 1080, 4190, 10,
     {125, 114, 107, 100, 98}, {113, 107, 100, 97, 93}},
    {11, 0, 10000, 14000, 12000, 1, 1100, 4300, 10,
     {112, 107, 103, 100, 97}, {106, 103, 100, 100, 100}},
    {12, 0, 10000, 14000, 12000, 1, 1100, 4300, 10,
     {112, 107, 103, 100, 97}, {106, 103, 100, 100, 100}},
    {13, 0, 9500, 13600, 11600, 1, 1100, 4300, 12,
     {117, 111, 104, 100, 99}, {110, 105, 100, 100, 100}},
    {14, 0, 9000, 12000, 10000, 1, 1100, 4300, 13,
     {113, 109, 105, 100, 97}, {109, 105, 100, 100, 100}},
    {15, 0, 9000, 12000, 10000, 0, 1100, 4300, 13,
     {113, 109, 105, 100, 97}, {109, 105, 100, 100, 100}},
    {16, 0, 7500, 10500, 8500, 0, 1100, 4300, 13,
     {113, 109, 105, 100, 97}, {109, 105, 100, 100, 100}},
    {17, 0, 8000, 10000, 9000, 1, 1100, 4300, 10,
     {125, 107, 100, 100, 100}, {105, 102, 100, 100, 100}},
    {18, 1, 8000, 12000, 10000, 0, 660, 3890, 10,
     {115, 107, 104, 100, 96}, {105, 101, 100, 90, 85}},
    {19, 1, 8000, 15000, 13000, 0, 660, 3890, 10,
     {124, 120, 109, 100, 98}, {115, 109, 100, 98, 93}},
    {20, 1, 10000, 14000, 12000, 0, 1030, 4300, 10,
     {134, 118, 110, 100, 100}, {111, 107, 100, 95, 95}},
    {21, 0, 10000, 14000, 12000, 0, 1100, 4300, 10,
     {112, 107, 103, 100, 97}, {106, 103, 100, 100, 100}},
    {22, 1, 9000, 12400, 12000, 1, 500, 4420, 10,
     {136, 125, 111, 100, 99}, {119, 109, 100, 100, 100}},
    {23, 1, 8000, 10500, 9000, 1, 500, 4420, 10,
     {160, 139, 126, 100, 100}, {121, 105, 100, 98, 98}},
    {24, 0, 9500, 13600, 11600, 0, 1100, 4300, 12,
     {117, 111, 104, 100, 99}, {110, 105, 100, 100, 100}},
    {25, 0, 7000, 10000, 8000, 1, 480, 4480, 20,
     {150, 138, 111, 100, 92}, {121, 110, 100, 92, 84}},
    {26, 0, 8000, 10000, 9000, 1, 1100, 4300, 10,
     {125, 107, 100, 100, 100}, {105, 102, 100, 100, 100}},
    {27, 1, 8000, 14000, 10000, 0, 660, 3890, 10,
     {115, 107, 104, 100, 96}, {105, 101, 100, 90, 85}},
    {28, 0, 7500, 10500, 8500, 0, 1100, 4300, 13,
     {113, 109, 105, 100, 97}, {109, 105, 100, 100, 100}},
};
// clang-format on

TEST(LoadDefaults, EveryType_ShowsItsRowOfSingleValuesAndTemperatureCorrections) {
    // The table must have one row per type, so a type added without a row fails here instead of
    // going unchecked.
    ASSERT_EQ(std::size(kTypeRows), static_cast<std::size_t>(kBikeTypeCount));
    for (const TypeRow& row : kTypeRows) {
        SCOPED_TRACE("code " + std::to_string(row.code));
        const ParameterImage image = WithDefaults(row.code);
        EXPECT_EQ(Shown(image, "RPM2"), row.rpm2);
        EXPECT_EQ(Shown(image, "LIMITER1"), row.limiter1);
        EXPECT_EQ(Shown(image, "LIMITER2"), row.limiter2);
        EXPECT_EQ(Shown(image, "PILOT_LIGHT"), row.pilot_light);
        // ACT_BLOK.fall and the two TPS points come from the type row, not from the common
        // defaults.
        EXPECT_EQ(Shown(image, "ACT_BLOK.fall"), row.act_blok);
        EXPECT_EQ(Shown(image, "TPS.0"), row.tps0);
        EXPECT_EQ(Shown(image, "TPS.100"), row.tps100);
        EXPECT_EQ(Shown(image, "START_JET"), row.start_jet);
        EXPECT_EQ(ShownRun<kTempCorrectionLength>(image, "WATER_TEMP"), row.water);
        EXPECT_EQ(ShownRun<kTempCorrectionLength>(image, "AIR_TEMP"), row.air);
    }
}

TEST(LoadDefaults, AnyCode_ShowsTheCommonDefaults) {
    struct Common {
        std::string_view parameter;
        int element;
        int shown;
    };
    // Water element 3 and air element 2 are 100 for every code, which matches every row of
    // kTypeRows.
    const Common common[] = {
        {"CLUTCH", 0, 100},           {"PRIV_HYSTER", 0, 200},      {"ACT_RPM", 0, 1},
        {"PRIV_ENABLE", 0, 1},        {"ACT_CLUTCH", 0, 1},         {"ACT_LIM1", 0, 1},
        {"ACT_BLOK.blocking", 0, 0},  {"N2O.enable", 0, 0},         {"TEMP_DISPLAY", 0, 0},
        {"IAP_TO_TPS", 0, 5},         {"ACCEL.threshold", 0, 300},  {"ACCEL.size", 0, 2520},
        {"COOLING", 0, 100},          {"N2O.gas1", 0, 20},          {"N2O.gas2", 0, 60},
        {"N2O.delay", 0, 2000},       {"N2O.buildup", 0, 3000},     {"RETARD.retard1", 0, 0},
        {"RETARD.retard2", 0, 0},     {"RETARD.delay", 0, 2000},    {"RETARD.buildup", 0, 3000},
        {"TPS_MODE", 0, 1},           {"CHOKE.time", 0, 5},         {"CHOKE.time", 1, 10},
        {"CHOKE.time", 2, 15},        {"CHOKE.time", 3, 20},        {"CHOKE.correction", 0, 250},
        {"CHOKE.correction", 1, 150}, {"CHOKE.correction", 2, 130}, {"CHOKE.correction", 3, 110},
        {"TUNING.lambda", 0, 800},    {"TUNING.accuracy", 0, 50},   {"TUNING.rpm", 0, 100},
        {"TUNING.tps", 0, 1},         {"TUNING.time", 0, 1000},     {"WATER_TEMP", 3, 100},
        {"AIR_TEMP", 2, 100},         {"RPM_ADV", 0, 1000},         {"RPM_ADV", 1, 2000},
        {"RPM_ADV", 2, 3000},         {"RPM_ADV", 3, 4000},         {"RPM_PRIV", 9, 16000},
    };
    // Code 40 is outside the types and must get the same common defaults as real types.
    for (int code : {0, 12, 25, 28, 40}) {
        SCOPED_TRACE("code " + std::to_string(code));
        const ParameterImage image = WithDefaults(code);
        for (const Common& c : common) {
            EXPECT_EQ(Shown(image, c.parameter, c.element), c.shown)
                << c.parameter << "[" << c.element << "]";
        }
        EXPECT_EQ(image[kTpsMode], static_cast<std::uint8_t>(TpsMode::Coupled));
        // All three maps start with every cell at 100.
        for (int map : {kJetTp, kJetTpi, kJetIap}) {
            for (int cell = 0; cell < kMapSize; ++cell)
                ASSERT_EQ(image[map + cell], 100) << "map at " << map << " cell " << cell;
        }
    }
}

TEST(LoadDefaults, AdvanceCurve_CommonLowSpeedsThenTheTypesPoints) {
    struct Case {
        int code;
        Ten rpm_adv;  // rpm
        Ten advance;  // degrees
    };
    // clang-format off
    const Case cases[] = {
        {0, {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 10000, 12000},
            {13, 14, 20, 28, 31, 33, 31, 31, 31, 31}},
        {4, {1000, 2000, 3000, 4000, 5000, 6000, 8000, 10000, 12000, 14000},
            {5, 10, 23, 40, 40, 40, 40, 37, 37, 37}},
        {19, {1000, 2000, 3000, 4000, 6000, 8000, 10000, 12000, 14000, 16000},
            {14, 22, 38, 39, 38, 40, 35, 32, 32, 28}},
        {25, {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000},
            {13, 14, 20, 28, 31, 33, 31, 34, 34, 34}},
        {28, {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 10000, 12000},
            {10, 25, 28, 26, 29, 31, 29, 29, 29, 29}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        const ParameterImage image = WithDefaults(c.code);
        EXPECT_EQ(ShownRun<kAxisLength>(image, "RPM_ADV"), c.rpm_adv);
        EXPECT_EQ(ShownRun<kAxisLength>(image, "ADVANCE"), c.advance);
    }
}

TEST(LoadDefaults, EveryType_MapColumnSpeedsEqualItsAdvanceSpeeds) {
    // Stored bytes are compared, so the three maps' column speeds are copied from the advance
    // speeds byte for byte.
    for (int code = 0; code < kBikeTypeCount; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const ParameterImage image = WithDefaults(code);
        const Ten advance_speeds = StoredRun(image, kRpmAdv);
        EXPECT_EQ(StoredRun(image, kRpmJetTp), advance_speeds);
        EXPECT_EQ(StoredRun(image, kRpmJetTpi), advance_speeds);
        EXPECT_EQ(StoredRun(image, kRpmJetIap), advance_speeds);
    }
}

TEST(LoadDefaults, ServoCurve_SharedByItsGroupOtherwiseTheGeneralOne) {
    struct Case {
        int code;
        Ten rpm_priv;  // stored, rpm / 100
        Ten nap_priv;  // stored, mV / 20
    };
    const Ten general_rpm = {10, 20, 30, 40, 60, 80, 100, 120, 140, 160};
    const Ten general_nap = {100, 105, 110, 115, 120, 125, 130, 135, 140, 145};
    const Ten group_4_rpm = {25, 26, 63, 64, 150, 151, 152, 153, 154, 160};
    const Ten group_4_nap = {135, 226, 226, 24, 24, 24, 24, 24, 24, 24};
    const Ten group_18_rpm = {3, 4, 41, 46, 65, 75, 90, 120, 140, 160};
    const Ten group_18_nap = {30, 45, 45, 61, 61, 68, 93, 93, 93, 93};
    // Codes 4, 22 and 23 share one curve and codes 18 and 27 another. Code 8 has its own. Code 0
    // is the general curve except that its first speed is 12. The remaining codes get the general
    // curve.
    const Case cases[] = {
        {0, {12, 20, 30, 40, 60, 80, 100, 120, 140, 160}, general_nap},
        {4, group_4_rpm, group_4_nap},
        {22, group_4_rpm, group_4_nap},
        {23, group_4_rpm, group_4_nap},
        {8,
         {10, 20, 30, 40, 55, 90, 100, 120, 140, 160},
         {143, 143, 114, 86, 43, 43, 206, 206, 206, 206}},
        {18, group_18_rpm, group_18_nap},
        {27, group_18_rpm, group_18_nap},
        {1, general_rpm, general_nap},
        {12, general_rpm, general_nap},
        {28, general_rpm, general_nap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        const ParameterImage image = WithDefaults(c.code);
        EXPECT_EQ(StoredRun(image, kRpmPriv), c.rpm_priv);
        EXPECT_EQ(StoredRun(image, kNapPriv), c.nap_priv);
    }
}

TEST(LoadDefaults, AnyCode_LeavesPageZeroBikeAndBytesNoParameterHolds) {
    // Three codes outside the types are checked along with every type.
    std::vector<int> codes = {29, 40, 255};
    for (int code = 0; code < kBikeTypeCount; ++code) codes.push_back(code);
    for (int code : codes) {
        SCOPED_TRACE("code " + std::to_string(code));
        ParameterImage before = Patterned();
        before[kBike] = static_cast<std::uint8_t>(code);
        const ParameterImage after = WithDefaults(code, before);
        // A code outside the types writes no type-setting bytes, so every byte no parameter holds
        // must keep its patterned value.
        const std::set<int> type_bytes =
            code < kBikeTypeCount ? TypeSettingBytes(code) : std::set<int>{};
        for (int i = 0; i < kImageSize; ++i) {
            const bool page0 = i < kPageSize;
            const bool unheld = !ParameterAt(i).has_value() && !type_bytes.contains(i);
            // Page 0, the bike byte and bytes held by neither a parameter nor the type settings
            // must keep their patterned values.
            if (page0 || unheld || i == kBike) {
                EXPECT_EQ(after[i], before[i]) << "byte " << i / kPageSize << "." << i % kPageSize;
            }
        }
    }
}

TEST(LoadDefaults, Code3ThenCode0_SecondTableAndByte39StayAsCode3WroteThem) {
    const Ten second_table = {224, 224, 224, 224, 224, 210, 226, 211, 210, 209};
    // Code 3 writes byte 39 as 1 and the second table.
    ParameterImage image = WithDefaults(3, ParameterImage{});
    EXPECT_EQ(image[kTypeByte39], 1);
    EXPECT_EQ(StoredRun(image, kTypeTable2), second_table);

    // Code 0 is not in kCodesWithSecondTable. Loading it over code 3's result must change its own
    // settings, shown by the reference angle 75, yet leave byte 39 and the second table as code 3
    // wrote them.
    image = WithDefaults(0, image);
    EXPECT_EQ(image[kReferenceAngle], 75);  // code 0's own settings did apply
    EXPECT_EQ(image[kTypeByte39], 1);
    EXPECT_EQ(StoredRun(image, kTypeTable2), second_table);
}

TEST(LoadDefaults, UnknownCode_WritesOnlyCommonDefaultsAndFixedColumnSpeeds) {
    const ParameterImage before = Patterned();
    const ParameterImage after = WithDefaults(40, before);
    EXPECT_EQ(after[kBike], 40);

    // For an unknown code, the three maps' column speeds take this fixed run rather than a type's
    // advance speeds.
    const Ten fixed = {1000, 2000, 3000, 4000, 6000, 8000, 10000, 12000, 14000, 16000};
    for (std::string_view axis : {"RPM_JET_TP", "RPM_JET_TPi", "RPM_JET_IAP"})
        EXPECT_EQ(ShownRun<kAxisLength>(after, axis), fixed) << axis;

    // What only a type gives: single values, temperature points, curves and type settings.
    std::vector<int> untouched = {kRpm2,      kLimiter1, kLimiter2,      kPilotLight,
                                  kActBlok,   kTps0,     kTps100,        kStartJet,
                                  kWaterTemp, kAirTemp,  kWaterTemp + 4, kAirTemp + 4};
    // Only RPM_ADV from element 4 on is a type's own, since the first four speeds are common.
    for (int i = kRpmAdv + 4; i < kRpmAdv + kAxisLength; ++i) untouched.push_back(i);
    for (int i = 0; i < kAxisLength; ++i) {
        untouched.push_back(kAdvance + i);
        untouched.push_back(kNapPriv + i);
        // RPM_PRIV element 9 is the common 16000, so only the first nine elements are left to the
        // type.
        if (i < 9) untouched.push_back(kRpmPriv + i);
    }
    // Code 3 has the full set of type-setting bytes, so this covers every byte any type could
    // write.
    for (int i : TypeSettingBytes(3)) untouched.push_back(i);  // every type-setting byte
    for (int i : untouched) {
        EXPECT_EQ(after[i], before[i]) << "byte " << i / kPageSize << "." << i % kPageSize;
    }
}

// --- ApplyTypeSettings ---

TEST(ApplyTypeSettings, Types_WriteTheirRowAndNothingElse) {
    struct Case {
        int code;
        int reference_angle;
        int byte10;
        int byte26;
        int byte27;
        std::optional<int> byte39;
        Ten table1;
        std::optional<Ten> table2;
    };
    // byte39 and table2 hold values only for second-table codes. For the others the expected value
    // is the byte as it was before, since they must not touch it.
    const Case cases[] = {
        {0,
         75,
         1,
         75,
         1,
         std::nullopt,
         {124, 124, 120, 120, 117, 115, 114, 114, 114, 114},
         std::nullopt},
        {13,
         100,
         0,
         85,
         1,
         std::nullopt,
         {124, 122, 87, 77, 45, 18, 243, 221, 225, 228},
         std::nullopt},
        {20,
         73,
         0,
         65,
         2,
         2,
         {158, 159, 157, 157, 157, 137, 73, 37, 29, 29},
         Ten{148, 148, 148, 148, 148, 127, 51, 32, 33, 29}},
        {22,
         101,
         0,
         70,
         1,
         1,
         {150, 149, 187, 183, 184, 171, 124, 141, 157, 158},
         Ten{224, 224, 224, 224, 224, 210, 226, 211, 210, 209}},
        {26,
         90,
         1,
         75,
         0,
         std::nullopt,
         {184, 184, 184, 124, 124, 124, 124, 124, 124, 124},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        ParameterImage before = Patterned();
        before[kBike] = static_cast<std::uint8_t>(c.code);
        ParameterImage after = before;
        // ApplyTypeSettings takes the type from kBike in the same image.
        ApplyTypeSettings(after);

        EXPECT_EQ(after[kReferenceAngle], c.reference_angle);
        EXPECT_EQ(after[kTypeByte10], c.byte10);
        EXPECT_EQ(after[kTypeByte26], c.byte26);
        EXPECT_EQ(after[kTypeByte27], c.byte27);
        EXPECT_EQ(after[kTypeByte39], c.byte39.value_or(before[kTypeByte39]));
        EXPECT_EQ(StoredRun(after, kTypeTable1), c.table1);
        EXPECT_EQ(StoredRun(after, kTypeTable2), c.table2.value_or(StoredRun(before, kTypeTable2)));

        const std::set<int> written = TypeSettingBytes(c.code);
        // Any byte outside the code's set that changed stops the case at once.
        for (int i = 0; i < kImageSize; ++i) {
            if (written.contains(i)) continue;
            ASSERT_EQ(after[i], before[i]) << "byte " << i / kPageSize << "." << i % kPageSize;
        }
    }
}

TEST(ApplyTypeSettings, CodeOutsideTheTypes_WritesNothing) {
    // Codes outside the types must change no byte at all.
    for (int code : {29, 40, 255}) {
        ParameterImage image = Patterned();
        image[kBike] = static_cast<std::uint8_t>(code);
        const ParameterImage before = image;
        ApplyTypeSettings(image);
        EXPECT_EQ(Differences(before, image), "") << "code " << code;
    }
}

// --- Validation of the default sets ---

TEST(LoadDefaults, EveryType_GivesAnImageValidationLeavesUnchanged) {
    // The defaults are laid over all-zero, all-0xFF and patterned bases. Bytes LoadDefaults leaves
    // alone then hold those values, and validation must still change nothing.
    const ParameterImage bases[] = {ParameterImage{}, Filled(0xFF), Patterned()};
    for (int code = 0; code < kBikeTypeCount; ++code) {
        for (const ParameterImage& base : bases) {
            const ParameterImage defaults = WithDefaults(code, base);
            ParameterImage validated = defaults;
            ValidateImage(validated);
            EXPECT_EQ(Differences(defaults, validated), "") << "code " << code;
        }
    }
}

TEST(BikeFeatures, EveryCode_HasItsFeaturesAndUnknownCodesTheDefaults) {
    // The expected features come from the hand-written table in bike_feature_cases.h, which
    // includes codes 29 and 255.
    for (const testing::BikeFeatureCase& c : testing::kBikeFeatureCases) {
        const BikeFeatures expected{.h_injectors = c.h_injectors,
                                    .display = c.display,
                                    .ckps = c.ckps,
                                    .cmps = c.cmps,
                                    .upper_pressure_limit = c.upper_pressure_limit};
        EXPECT_EQ(FeaturesOf(c.code), expected) << "code " << c.code;
    }
    // Negative and large codes give a default-constructed BikeFeatures.
    EXPECT_EQ(FeaturesOf(-1), BikeFeatures{});
    EXPECT_EQ(FeaturesOf(1000), BikeFeatures{});
}

// The bytes a type writes, written out as page and byte: compare and the type check walk exactly
// these, so one left out would let a type's setting differ unseen.
TEST(TypeSettingBytes, AreTheTypeBytesOfPagesOneAndTwo) {
    // Indices are written as page * 100 + byte, so 107 is page 1 byte 7.
    std::set<int> expected = {1 * 100 + 7, 1 * 100 + 10, 1 * 100 + 26, 1 * 100 + 27, 1 * 100 + 39};
    for (int byte = 30; byte < 40; ++byte) expected.insert(2 * 100 + byte);
    for (int byte = 90; byte < 100; ++byte) expected.insert(2 * 100 + byte);
    // Walks all 600 indices of the six pages, so a byte wrongly counted as a type setting fails
    // too.
    for (int index = 0; index < 600; ++index) {
        EXPECT_EQ(IsTypeSettingByte(index), expected.contains(index))
            << "page " << index / 100 << " byte " << index % 100;
    }
}

}  // namespace
}  // namespace fenrola
