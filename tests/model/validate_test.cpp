// ValidateImage: every clamp and ordering step at its bounds, taken from a valid image so that a
// case shows exactly which bytes a step changes; the documented edge cases (speed axes from
// all-zero, all-255 and flat tables, the limiter and gas orderings, the advance cut made before
// the reference angle is clamped); that bytes no step checks keep their value; that any image
// comes out within every bound and order and is then left unchanged by another pass; and the
// language and port settings checked alongside the image; and the ends of every editor range
// against the bounds, with the places where the validation keeps less listed.
#include "model/validate.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameters.h"

namespace fenrola {
namespace {

using ByteValues = std::vector<std::pair<int, int>>;

// A run of consecutive bytes starting at first.
ByteValues Run(int first, std::vector<int> values) {
    ByteValues run;
    for (std::size_t i = 0; i < values.size(); ++i)
        run.emplace_back(first + static_cast<int>(i), values[i]);
    return run;
}

ByteValues Fill(int first, int count, int value) {
    return Run(first, std::vector<int>(static_cast<std::size_t>(count), value));
}

ByteValues operator+(ByteValues a, const ByteValues& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void Apply(ParameterImage& image, const ByteValues& values) {
    for (const auto& [index, value] : values) image[index] = static_cast<std::uint8_t>(value);
}

// Every checked byte well inside its bounds.
ParameterImage ValidBaseline() {
    ParameterImage image;
    for (int axis : {kRpmAdv, kRpmJetTp, kRpmJetTpi, kRpmJetIap, kRpmPriv}) {
        Apply(image, Run(axis, {10, 20, 30, 40, 60, 80, 100, 120, 140, 160}));
    }
    Apply(image, Fill(kAdvance, kAxisLength, 30));
    for (int map : {kJetTp, kJetTpi, kJetIap}) Apply(image, Fill(map, kMapSize, 100));
    Apply(image, {{kReferenceAngle, 75},
                  {kLimiter1, 100},
                  {kLimiter2, 140},
                  {kClutch, 10},
                  {kPilotLight, 120},
                  {kGas1, 20},
                  {kGas2, 60},
                  {kGasDelay, 20},
                  {kGasBuildUp, 30},
                  {kRetard1, 5},
                  {kRetard2, 10},
                  {kRetardDelay, 20},
                  {kRetardBuildUp, 30},
                  {kTps0, 110},
                  {kTps100, 180},
                  {kStartJet, 10}});
    Apply(image, Run(kChokeTime, {5, 10, 15, 20}) + Run(kChokeCorrection, {150, 50, 30, 10}));
    return image;
}

// Bytes set on the valid image, and the bytes validation must leave differing from that input.
struct ValidateCase {
    std::string name;
    ByteValues set;
    ByteValues expect;
};

std::vector<ValidateCase> Cases() {
    std::vector<ValidateCase> cases = {
        // Advance curve speeds and the advance.
        {"rpmAdvTenTens_becomes10To19", Fill(kRpmAdv, 10, 10),
         Run(kRpmAdv, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19})},
        {"rpmAdvAtLowerBounds_unchanged", Run(kRpmAdv, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), {}},
        {"rpmAdvAtUpperBounds_unchanged",
         Run(kRpmAdv, {191, 192, 193, 194, 195, 196, 197, 198, 199, 200}),
         {}},
        {"rpmAdvDip_raisedAbovePredecessor", {{kRpmAdv + 4, 35}}, {{kRpmAdv + 4, 41}}},
        {"rpmAdvEqualNeighbour_raisedByOne", {{kRpmAdv + 9, 140}}, {{kRpmAdv + 9, 141}}},
        {"advanceAboveReference_cutToReference",
         {{kAdvance + 3, 76}, {kAdvance + 4, 75}},
         {{kAdvance + 3, 75}}},
        {"referenceBelow10_advanceCutToItBeforeItIsRaised",
         {{kReferenceAngle, 5}, {kAdvance, 8}, {kAdvance + 1, 4}},
         Fill(kAdvance, 10, 5) + ByteValues{{kAdvance + 1, 4}, {kReferenceAngle, 10}}},
        {"referenceAbove125_advanceBelowOldReferenceKept",
         {{kReferenceAngle, 200}, {kAdvance, 150}, {kAdvance + 1, 220}},
         {{kReferenceAngle, 125}, {kAdvance + 1, 200}}},
        {"referenceAt10_unchanged", {{kReferenceAngle, 10}}, Fill(kAdvance, 10, 10)},
        {"referenceAt125_unchanged", {{kReferenceAngle, 125}}, {}},

        // Limiters, clutch and pilot light.
        {"limiter1Below10_raisedTo10", {{kLimiter1, 9}}, {{kLimiter1, 10}}},
        {"limiter1Above250_loweredAndLimiter2RaisedToIt",
         {{kLimiter1, 251}},
         {{kLimiter1, 250}, {kLimiter2, 250}}},
        {"limiter2Below10_raisedTo10", {{kLimiter1, 10}, {kLimiter2, 0}}, {{kLimiter2, 10}}},
        {"limiter2Above250_loweredTo250", {{kLimiter2, 255}}, {{kLimiter2, 250}}},
        {"limiter2BelowLimiter1_raisedToLimiter1",
         {{kLimiter1, 150}, {kLimiter2, 120}},
         {{kLimiter2, 150}}},
        {"limitersAtBounds_unchanged", {{kLimiter1, 10}, {kLimiter2, 250}}, {}},
        {"clutchAbove100_loweredTo100", {{kClutch, 101}}, {{kClutch, 100}}},
        {"clutchAt100_unchanged", {{kClutch, 100}}, {}},
        {"pilotLightBelow10_raisedTo10", {{kPilotLight, 9}}, {{kPilotLight, 10}}},
        {"pilotLightAbove250_loweredTo250", {{kPilotLight, 251}}, {{kPilotLight, 250}}},

        // Nitrous.
        {"gasesAbove100_loweredTo100", {{kGas1, 101}, {kGas2, 255}}, {{kGas1, 100}, {kGas2, 100}}},
        {"gas2BelowGas1_gas1LoweredToGas2", {{kGas1, 80}, {kGas2, 50}}, {{kGas1, 50}}},
        {"gas2Above100BelowGas1Above100_bothEnd100",
         {{kGas1, 200}, {kGas2, 150}},
         {{kGas1, 100}, {kGas2, 100}}},
        {"n2oBuildUpZero_raisedTo1", {{kGasBuildUp, 0}}, {{kGasBuildUp, 1}}},
        {"n2oBuildUpAbove200_loweredTo200", {{kGasBuildUp, 201}}, {{kGasBuildUp, 200}}},
        {"n2oDelayAbove200_loweredTo200", {{kGasDelay, 255}}, {{kGasDelay, 200}}},
        {"n2oDelayZero_unchanged", {{kGasDelay, 0}}, {}},

        // Retard.
        {"retardsAbove25_loweredTo25",
         {{kRetard1, 26}, {kRetard2, 26}},
         {{kRetard1, 25}, {kRetard2, 25}}},
        {"retard2BelowRetard1_retard1LoweredToRetard2",
         {{kRetard1, 20}, {kRetard2, 10}},
         {{kRetard1, 10}}},
        {"retard2Above25BelowRetard1_bothEnd25",
         {{kRetard1, 255}, {kRetard2, 30}},
         {{kRetard1, 25}, {kRetard2, 25}}},
        {"retardDelayAbove200_loweredTo200", {{kRetardDelay, 201}}, {{kRetardDelay, 200}}},
        {"retardDelayZero_unchanged", {{kRetardDelay, 0}}, {}},
        {"retardBuildUpZero_raisedTo1", {{kRetardBuildUp, 0}}, {{kRetardBuildUp, 1}}},
        {"retardBuildUpAbove200_loweredTo200", {{kRetardBuildUp, 255}}, {{kRetardBuildUp, 200}}},

        // Throttle sensor and start injection.
        {"tpsVoltagesAbove250_loweredTo250",
         {{kTps0, 251}, {kTps100, 255}},
         {{kTps0, 250}, {kTps100, 250}}},
        {"tpsVoltagesAt250_unchanged", {{kTps0, 250}, {kTps100, 250}}, {}},
        {"startJetAbove50_loweredTo50", {{kStartJet, 51}}, {{kStartJet, 50}}},
        {"startJetAt50_unchanged", {{kStartJet, 50}}, {}},

        // After-start correction.
        {"chokeTimesAllZero_become0To3", Fill(kChokeTime, 4, 0), Run(kChokeTime, {0, 1, 2, 3})},
        {"chokeTimesAll255_become247To250", Fill(kChokeTime, 4, 255),
         Run(kChokeTime, {247, 248, 249, 250})},
        {"chokeTimesDescending_madeAscendingFromFirst", Run(kChokeTime, {20, 15, 10, 5}),
         Run(kChokeTime, {20, 21, 22, 23})},
        {"chokeTimesEqual_madeAscending", Fill(kChokeTime, 4, 5), Run(kChokeTime, {5, 6, 7, 8})},
        {"chokeCorrectionsAbove250_loweredTo250", Run(kChokeCorrection, {251, 255, 250, 0}),
         Run(kChokeCorrection, {250, 250})},
    };

    // The speed axis rule holds for every axis alike.
    const std::pair<const char*, int> axes[] = {{"rpmAdv", kRpmAdv},
                                                {"rpmJetTp", kRpmJetTp},
                                                {"rpmJetTpi", kRpmJetTpi},
                                                {"rpmJetIap", kRpmJetIap},
                                                {"rpmPriv", kRpmPriv}};
    for (const auto& [name, axis] : axes) {
        cases.push_back({std::string(name) + "AllZero_becomes3To12", Fill(axis, 10, 0),
                         Run(axis, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12})});
        cases.push_back({std::string(name) + "All255_becomes191To200", Fill(axis, 10, 255),
                         Run(axis, {191, 192, 193, 194, 195, 196, 197, 198, 199, 200})});
    }
    const std::pair<const char*, int> maps[] = {
        {"jetTp", kJetTp}, {"jetTpi", kJetTpi}, {"jetIap", kJetIap}};
    for (const auto& [name, map] : maps) {
        cases.push_back(
            {std::string(name) + "CellsAbove250_loweredTo250",
             {{map, 251}, {MapCell(map, 4, 7), 255}, {map + kMapSize - 1, 251}, {map + 1, 250}},
             {{map, 250}, {MapCell(map, 4, 7), 250}, {map + kMapSize - 1, 250}}});
    }
    return cases;
}

class ValidateStep : public testing::TestWithParam<ValidateCase> {};

TEST_P(ValidateStep, changesOnlyTheExpectedBytes) {
    ParameterImage image = ValidBaseline();
    Apply(image, GetParam().set);
    ParameterImage expected = image;
    Apply(expected, GetParam().expect);

    ValidateImage(image);

    for (int index = 0; index < kImageSize; ++index) {
        EXPECT_EQ(image[index], expected[index])
            << "page " << index / kPageSize << " byte " << index % kPageSize;
    }
}

INSTANTIATE_TEST_SUITE_P(Validate, ValidateStep, testing::ValuesIn(Cases()),
                         [](const auto& test_info) { return test_info.param.name; });

TEST(Validate, validBaseline_unchanged) {
    ParameterImage image = ValidBaseline();
    ValidateImage(image);
    EXPECT_EQ(image, ValidBaseline());
}

// Bytes that some step of the validation checks.
std::vector<bool> CheckedBytes() {
    std::vector<bool> checked(kImageSize, false);
    auto mark = [&](int first, int count) {
        for (int i = 0; i < count; ++i) checked[static_cast<std::size_t>(first + i)] = true;
    };
    for (int axis : {kRpmAdv, kAdvance, kRpmJetTp, kRpmJetTpi, kRpmJetIap, kRpmPriv})
        mark(axis, 10);
    for (int map : {kJetTp, kJetTpi, kJetIap}) mark(map, kMapSize);
    for (int single :
         {kReferenceAngle, kLimiter1, kLimiter2, kClutch, kPilotLight, kTps0, kTps100, kStartJet}) {
        mark(single, 1);
    }
    mark(kGas1, 8);  // gases, build-up and delay of N2O and RETARD
    mark(kChokeTime, 8);
    return checked;
}

TEST(Validate, bytesNoStepChecks_keepTheirValue) {
    const std::vector<bool> checked = CheckedBytes();
    for (int fill : {0x00, 0x7F, 0xFF}) {
        ParameterImage image;
        image.bytes.fill(static_cast<std::uint8_t>(fill));
        ValidateImage(image);
        for (int index = 0; index < kImageSize; ++index) {
            if (checked[static_cast<std::size_t>(index)]) continue;
            EXPECT_EQ(image[index], fill) << "fill " << fill << " page " << index / kPageSize
                                          << " byte " << index % kPageSize;
        }
    }
}

void ExpectAxisValid(const ParameterImage& image, int axis, int count, int low, int high) {
    for (int i = 0; i < count; ++i) {
        EXPECT_GE(image[axis + i], low + i) << "index " << axis + i;
        EXPECT_LE(image[axis + i], high + i) << "index " << axis + i;
        if (i > 0) {
            EXPECT_GT(image[axis + i], image[axis + i - 1]) << "index " << axis + i;
        }
    }
}

// A reference angle above 125 lets the advance keep a value above the clamped angle, which a
// second pass would cut (see referenceAbove125 above); random images keep it in range here.
TEST(Validate, randomImages_endWithinEveryBoundAndStayOnSecondPass) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 500; ++round) {
        ParameterImage image;
        for (auto& b : image.bytes) b = static_cast<std::uint8_t>(byte(random));
        image[kReferenceAngle] = static_cast<std::uint8_t>(byte(random) % 126);

        ValidateImage(image);

        for (int axis : {kRpmAdv, kRpmJetTp, kRpmJetTpi, kRpmJetIap, kRpmPriv}) {
            ExpectAxisValid(image, axis, kAxisLength, 3, 191);
        }
        ExpectAxisValid(image, kChokeTime, kChokeLength, 0, 247);
        for (int i = 0; i < kAxisLength; ++i)
            EXPECT_LE(image[kAdvance + i], image[kReferenceAngle]);
        for (int map : {kJetTp, kJetTpi, kJetIap}) {
            for (int cell = 0; cell < kMapSize; ++cell) EXPECT_LE(image[map + cell], 250);
        }
        for (int i = 0; i < kChokeLength; ++i) EXPECT_LE(image[kChokeCorrection + i], 250);
        EXPECT_GE(image[kReferenceAngle], 10);
        EXPECT_GE(image[kLimiter1], 10);
        EXPECT_LE(image[kLimiter1], image[kLimiter2]);
        EXPECT_LE(image[kLimiter2], 250);
        EXPECT_LE(image[kGas1], image[kGas2]);
        EXPECT_LE(image[kGas2], 100);
        EXPECT_LE(image[kRetard1], image[kRetard2]);
        EXPECT_LE(image[kRetard2], 25);
        for (int build_up : {kGasBuildUp, kRetardBuildUp}) {
            EXPECT_GE(image[build_up], 1);
            EXPECT_LE(image[build_up], 200);
        }

        const ParameterImage once = image;
        ValidateImage(image);
        ASSERT_EQ(image, once) << "round " << round;
    }
}

struct SettingsCase {
    int language;
    int com_port;
    int expected_language;
    int expected_com_port;
};

TEST(Validate, languageAbove2AndPortAbove10_becomeEnglishAndPort1) {
    const SettingsCase cases[] = {
        {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 10, 2, 10}, {3, 11, 1, 1}, {255, 255, 1, 1}, {2, 11, 2, 1},
    };
    for (const SettingsCase& c : cases) {
        ParameterImage image;
        std::uint8_t language = static_cast<std::uint8_t>(c.language);
        std::uint8_t com_port = static_cast<std::uint8_t>(c.com_port);
        ValidateImage(image, language, com_port);
        EXPECT_EQ(language, c.expected_language) << c.language;
        EXPECT_EQ(com_port, c.expected_com_port) << c.com_port;
        EXPECT_EQ(image[kLimiter1], 10) << "the image is validated as well";
    }
}

// ---- the editor's ranges against the bounds -----------------------------------------------

enum class Bound { kMin, kMax };

// Every element of the description at the same end of its editor range, on a type's defaults
// (so that the orderings between parameters hold at either end).
ParameterImage AtBound(Bound bound) {
    ParameterImage image;
    image[kBike] = 12;
    LoadDefaults(image);
    for (const ParameterDef& def : Parameters()) {
        if (!InImage(def) || def.control == ControlKind::kNone) continue;
        for (int e = 0; e < def.count; ++e) {
            const EditorRange range = RangeOf(def, e);
            image[ElementIndex(def, e)] =
                ToStored(def, bound == Bound::kMin ? range.min : range.max);
        }
    }
    return image;
}

// Where the validation keeps less than the editor allows. Element e comes out as first + step * e
// (shown units); every other element keeps the end of its range.
struct RangeException {
    const char* parameter;
    Bound bound;
    int first;
    int step;
};
// clang-format off
constexpr RangeException kRangeExceptions[] = {
    // Speed axes: point i within 300 + 100 i .. 19100 + 100 i rpm, room for ascending points;
    // the advance curve's last point allows 21000 in the editor but keeps 20000 too.
    {"RPM_ADV", Bound::kMin, 300, 100},     {"RPM_ADV", Bound::kMax, 19100, 100},
    {"RPM_JET_TP", Bound::kMin, 300, 100},  {"RPM_JET_TP", Bound::kMax, 19100, 100},
    {"RPM_JET_TPi", Bound::kMin, 300, 100}, {"RPM_JET_TPi", Bound::kMax, 19100, 100},
    {"RPM_JET_IAP", Bound::kMin, 300, 100}, {"RPM_JET_IAP", Bound::kMax, 19100, 100},
    {"RPM_PRIV", Bound::kMin, 300, 100},    {"RPM_PRIV", Bound::kMax, 19100, 100},
    // After-start times: time i within i .. 247 + i, ascending.
    {"CHOKE.time", Bound::kMin, 0, 1},      {"CHOKE.time", Bound::kMax, 247, 1},
    // The advance is cut to the type's reference angle (100 degrees for type 12).
    {"ADVANCE", Bound::kMax, 100, 0},
    // 999 rpm stores 9, below the limiters' lowest stored 10.
    {"LIMITER1", Bound::kMin, 1000, 0},     {"LIMITER2", Bound::kMin, 1000, 0},
    // Build-up times of at least 100 ms; delays and build-ups of at most 20000 ms.
    {"N2O.buildup", Bound::kMin, 100, 0},   {"RETARD.buildup", Bound::kMin, 100, 0},
    {"N2O.delay", Bound::kMax, 20000, 0},   {"N2O.buildup", Bound::kMax, 20000, 0},
    {"RETARD.delay", Bound::kMax, 20000, 0}, {"RETARD.buildup", Bound::kMax, 20000, 0},
};
// clang-format on

const RangeException* ExceptionFor(std::string_view parameter, Bound bound) {
    for (const RangeException& x : kRangeExceptions) {
        if (x.parameter == parameter && x.bound == bound) return &x;
    }
    return nullptr;
}

TEST(Validate, editorRangeEnds_surviveUnlessListed) {
    for (const Bound bound : {Bound::kMin, Bound::kMax}) {
        const ParameterImage set = AtBound(bound);
        ParameterImage validated = set;
        ValidateImage(validated);
        for (const ParameterDef& def : Parameters()) {
            if (!InImage(def) || def.control == ControlKind::kNone) continue;
            const RangeException* exception = ExceptionFor(def.name, bound);
            for (int e = 0; e < def.count; ++e) {
                const int index = ElementIndex(def, e);
                const int expected =
                    exception ? exception->first + exception->step * e : ToShown(def, set[index]);
                EXPECT_EQ(ToShown(def, validated[index]), expected)
                    << def.name << "[" << e << "] at the range's "
                    << (bound == Bound::kMin ? "minimum " : "maximum ") << ToShown(def, set[index]);
            }
        }
    }
}

}  // namespace
}  // namespace fenrola
