// The parameter description: that its elements sit on exactly the editable bytes the layout
// names and nowhere else; the conversions between stored bytes and shown values (a round trip
// over every byte, the throttle 100 % and after-start encodings, wrap-around of large numbers);
// the control and edit box names with their ranges and steps, including the one up-down whose
// range differs from its neighbours'; and the parameter file's key table with the order of the
// values under each key (the crossed delay and build-up of N2O and RETARD); and the grids, each
// one parameter of its kind's length.
#include "model/parameters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/image_layout.h"

namespace fenrola {
namespace {

// Looks a parameter up by name and records a failed expectation when it is absent. It then returns
// a static default-constructed definition, so the calling test goes on without dereferencing null.
// The returned reference stays valid after the call.
const ParameterDef& Param(std::string_view name) {
    const ParameterDef* def = FindParameter(name);
    EXPECT_NE(def, nullptr) << name;
    static const ParameterDef kMissing{};
    return def != nullptr ? *def : kMissing;
}

// The editable bytes as the layout lists them, independent of the description.
std::vector<int> EditableBytes() {
    // Builds the expected byte list straight from the layout constants: first the single bytes,
    // then the runs below. The description is never consulted, so comparing against it really
    // checks the description.
    std::vector<int> bytes = {kBike,       kRpm2,       kLimiter1,       kLimiter2,   kClutch,
                              kPilotLight, kPrivHyster, kActRpm,         kPrivEnable, kBlokEnable,
                              kIapToTps,   kN2oEnable,  kActBlok,        kActClutch,  kActLim1,
                              kTps0,       kTps100,     kAccelThreshold, kAccelSize,  kStartJet,
                              kCooling,    kTpsMode,    kTempDisplay};
    // Inclusive run, from the first N2O gas byte through the retard delay byte.
    for (int i = kGas1; i <= kRetardDelay; ++i) bytes.push_back(i);
    // Eight consecutive bytes starting at kChokeTime. They have to match the four CHOKE.time and
    // four CHOKE.correction elements, or the coverage test reports a count mismatch.
    for (int i = 0; i < 8; ++i) bytes.push_back(kChokeTime + i);
    for (int i = kTuningLambda; i <= kTuningTime; ++i) bytes.push_back(i);
    // Half-open run: the type table itself is excluded. parameterAt_findsElementOrNothing expects
    // kTypeTable1 + 5 to belong to no parameter.
    for (int i = kWaterTemp; i < kTypeTable1; ++i) bytes.push_back(i);
    for (int i = kRpmPriv; i < kTypeTable2; ++i) bytes.push_back(i);
    // The last run goes from the first JET_TP cell to the end of the image.
    for (int i = kJetTp; i < kImageSize; ++i) bytes.push_back(i);
    return bytes;
}

// Counts how many parameter elements land on each image byte and expects 1 on editable bytes, 0
// elsewhere. A byte claimed twice shows 2, and an editable byte nobody covers shows 0. The message
// splits the index into page and offset, so index 2 × kPageSize + 5 prints "page 2 byte 5".
TEST(Parameters, elements_coverEachEditableByteOnceAndNothingElse) {
    std::vector<int> owners(kImageSize, 0);
    for (const ParameterDef& def : Parameters()) {
        // Program settings live outside the image and own no byte, so ElementIndex is not asked
        // for them.
        if (!InImage(def)) continue;
        for (int i = 0; i < def.count; ++i)
            ++owners[static_cast<std::size_t>(ElementIndex(def, i))];
    }
    std::vector<int> expected(kImageSize, 0);
    for (int index : EditableBytes()) expected[static_cast<std::size_t>(index)] = 1;

    for (int index = 0; index < kImageSize; ++index) {
        EXPECT_EQ(owners[static_cast<std::size_t>(index)],
                  expected[static_cast<std::size_t>(index)])
            << "page " << index / kPageSize << " byte " << index % kPageSize;
    }
}

// insert(...).second is false on a repeated name. The second check requires InImage to be true
// exactly when the kind is not kProgramSetting; EXT_MON is then confirmed to be one such setting.
TEST(Parameters, namesAreUnique_andOnlyExtMonIsOutsideTheImage) {
    std::set<std::string_view> names;
    for (const ParameterDef& def : Parameters()) {
        EXPECT_TRUE(names.insert(def.name).second) << def.name;
        EXPECT_EQ(InImage(def), def.kind != ValueKind::kProgramSetting) << def.name;
    }
    EXPECT_FALSE(InImage(Param("EXT_MON")));
}

// A null name marks a byte that no parameter may claim. The element number is then ignored.
TEST(Parameters, parameterAt_findsElementOrNothing) {
    struct Case {
        int index;
        const char* name;  // nullptr: no parameter holds the byte
        int element;
    };
    // MapCell(kJetTp, 3, 3) expecting element 33 means row 3, column 3 lands at 3 × 10 + 3. The
    // page-1 cases check bytes on that page.
    const Case cases[] = {
        {kLimiter1, "LIMITER1", 0},     {kGasBuildUp, "N2O.buildup", 0},
        {kGasDelay, "N2O.delay", 0},    {kChokeCorrection + 3, "CHOKE.correction", 3},
        {kRpmAdv + 9, "RPM_ADV", 9},    {MapCell(kJetTp, 3, 3), "JET_TP", 33},
        {kJetIap + 99, "JET_IAP", 99},  {kReferenceAngle, nullptr, 0},
        {kTypeTable1 + 5, nullptr, 0},  {kIdentityProtocol, nullptr, 0},
        {ImageIndex(1, 1), nullptr, 0}, {ImageIndex(1, 99), nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto found = ParameterAt(c.index);
        // A case with no name must yield an empty optional and skips the name and element checks.
        if (c.name == nullptr) {
            EXPECT_FALSE(found.has_value()) << c.index;
            continue;
        }
        // ASSERT rather than EXPECT, so found-> is never dereferenced on an empty optional.
        ASSERT_TRUE(found.has_value()) << c.index;
        EXPECT_EQ(found->def->name, c.name);
        EXPECT_EQ(found->element, c.element);
    }
}

// Plain numbers must survive ToShown then ToStored for all 256 bytes, so the factor and offset
// mapping has to be a bijection on a byte. Other kinds are checked only for 0 and 1.
TEST(Parameters, everyByte_roundTripsThroughShownValue) {
    for (const ParameterDef& def : Parameters()) {
        if (def.kind == ValueKind::kNumber) {
            for (int b = 0; b <= 255; ++b) {
                const auto byte = static_cast<std::uint8_t>(b);
                EXPECT_EQ(ToStored(def, ToShown(def, byte)), byte) << def.name << " byte " << b;
            }
        } else {
            EXPECT_EQ(ToStored(def, ToShown(def, 0)), 0) << def.name;
            EXPECT_EQ(ToStored(def, ToShown(def, 1)), 1) << def.name;
        }
    }
}

TEST(Parameters, toStored_dropsRemainderAndWrapsLikeTheFileReader) {
    struct Case {
        const char* name;
        int shown;
        int stored;
    };
    // Worked cases. LIMITER1 divides by 100 and drops the remainder: 9050 → 90, and 74536 becomes
    // 9000 first, then 90. RPM_ADV 30000 → 300 wraps to 44, and 25600 → 256 wraps to 0. TPS.100
    // subtracts 2500, then divides by 10: 4600 → 210, and 0 → −250 wraps to 6. CHOKE.correction
    // subtracts 100, so 99 → 255. RPM2 keeps the number itself modulo 256.
    const Case cases[] = {
        {"LIMITER1", 9050, 90},
        {"LIMITER1", 15050, 150},
        {"LIMITER1", 65536 + 9000, 90},  // numbers are taken modulo 65536 first
        {"RPM_ADV", 25599, 255},
        {"RPM_ADV", 25600, 0},
        {"RPM_ADV", 30000, 44},
        {"TPS.0", 650, 65},
        {"TPS.100", 4030, 153},
        {"TPS.100", 4600, 210},
        {"TPS.100", 2000, 206},
        {"TPS.100", 2009, 206},
        {"TPS.100", 2500, 0},
        {"TPS.100", 5050, 255},
        {"TPS.100", 5060, 0},
        {"TPS.100", 0, 6},
        {"CHOKE.correction", 250, 150},
        {"CHOKE.correction", 150, 50},
        {"CHOKE.correction", 130, 30},
        {"CHOKE.correction", 110, 10},
        {"CHOKE.correction", 100, 0},
        {"CHOKE.correction", 99, 255},
        {"CHOKE.time", 5, 5},
        {"ACCEL.size", 2520, 84},
        {"ACCEL.size", 2549, 84},
        {"NAP_PRIV", 4980, 249},
        {"PRIV_HYSTER", 200, 40},
        {"N2O.delay", 2000, 20},
        {"TUNING.time", 1000, 10},
        {"RPM2", 5, 5},
        {"RPM2", 256, 0},
        {"N2O.enable", 1, 1},
    };
    // Param records a missing name as a failure and otherwise compares against the default
    // definition.
    for (const Case& c : cases) {
        EXPECT_EQ(ToStored(Param(c.name), c.shown), c.stored) << c.name << " " << c.shown;
    }
}

TEST(Parameters, toShown_appliesFactorAndOffset_flagsShowZeroOrOne) {
    struct Case {
        const char* name;
        int byte;
        int shown;
    };
    // The inverse direction: TPS.100 byte 250 → 250 × 10 + 2500 = 5000, and CHOKE.correction 150 →
    // 250. PRIV_HYSTER multiplies by 5 (255 → 1275). Flags show 1 for any nonzero byte, e.g. RPM2
    // byte 5 and ACT_BLOK.fall byte 255.
    const Case cases[] = {
        {"TPS.100", 250, 5000},   {"TPS.100", 210, 4600},
        {"TPS.100", 0, 2500},     {"CHOKE.correction", 150, 250},
        {"LIMITER1", 150, 15000}, {"PRIV_HYSTER", 255, 1275},
        {"NAP_PRIV", 1, 20},      {"ACCEL.size", 84, 2520},
        {"TUNING.rpm", 10, 100},  {"RPM2", 5, 1},
        {"TEMP_DISPLAY", 0, 0},   {"ACT_BLOK.fall", 255, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToShown(Param(c.name), static_cast<std::uint8_t>(c.byte)), c.shown)
            << c.name << " " << c.byte;
    }
}

TEST(Parameters, findControl_mapsEachControlToItsElement) {
    struct Case {
        const char* control;
        const char* name;
        int element;
    };
    // Control names are numbered per parameter. UpDown1–10 is RPM_ADV, 11–20 is ADVANCE, 50–149 is
    // JET_TP (so UpDown73 is element 23), and 160–259 is JET_IAP. Temperature controls are named
    // by degree (Voda_10 element 0, Voda110 element 4). CHOKE.time counts from 1, while
    // CHOKE.correction counts from 0.
    const Case cases[] = {
        {"UpDown1", "RPM_ADV", 0},
        {"UpDown10", "RPM_ADV", 9},
        {"UpDown11", "ADVANCE", 0},
        {"UpDown20", "ADVANCE", 9},
        {"UpDown50", "JET_TP", 0},
        {"UpDown149", "JET_TP", 99},
        {"UpDown73", "JET_TP", 23},
        {"UpDown50i", "JET_TPi", 0},
        {"UpDown149i", "JET_TPi", 99},
        {"UpDown160", "JET_IAP", 0},
        {"UpDown259", "JET_IAP", 99},
        {"UpDownRpmTps1", "RPM_JET_TP", 0},
        {"UpDownRpmTps10i", "RPM_JET_TPi", 9},
        {"UpDownRpmIap10", "RPM_JET_IAP", 9},
        {"UpDownRpmPriv1", "RPM_PRIV", 0},
        {"UpDownNapPriv10", "NAP_PRIV", 9},
        {"UpDownVoda_10", "WATER_TEMP", 0},
        {"UpDownVoda110", "WATER_TEMP", 4},
        {"UpDownVzduch_10", "AIR_TEMP", 0},
        {"UpDownVzduch80", "AIR_TEMP", 3},
        {"UpDownSyticCas1", "CHOKE.time", 0},
        {"UpDownSyticCas4", "CHOKE.time", 3},
        {"UpDownSyticKorekce0", "CHOKE.correction", 0},
        {"UpDownSyticKorekce3", "CHOKE.correction", 3},
        {"UpDownOmez1", "LIMITER1", 0},
        {"UpDown45", "CLUTCH", 0},
        {"UpDown46", "PILOT_LIGHT", 0},
        {"UpDownGasT", "N2O.buildup", 0},
        {"UpDownGasD", "N2O.delay", 0},
        {"UpDownRetardT", "RETARD.buildup", 0},
        {"UpDownRetardD", "RETARD.delay", 0},
        {"UpDownLadeniHyster", "TUNING.accuracy", 0},
        {"CheckBox6", "RPM2", 0},
        {"CheckBoxGas", "N2O.enable", 0},
        {"CheckBoxAktBlok1", "ACT_BLOK.fall", 0},
        {"CheckBoxBlokEnable", "ACT_BLOK.blocking", 0},
        {"CheckBoxExtMonitor", "EXT_MON", 0},
    };
    for (const Case& c : cases) {
        const auto found = FindControl(c.control);
        ASSERT_TRUE(found.has_value()) << c.control;
        EXPECT_EQ(found->def->name, c.name) << c.control;
        EXPECT_EQ(found->element, c.element) << c.control;
        // ControlName must rebuild exactly the name FindControl was given, so the two are inverses
        // on every listed control.
        EXPECT_EQ(ControlName(*found->def, found->element), c.control);
    }
    // Names just past a group's numbers resolve to nothing: UpDown150 follows JET_TP's last
    // control, UpDown21 follows ADVANCE's last.
    EXPECT_FALSE(FindControl("UpDown150").has_value());
    EXPECT_FALSE(FindControl("UpDown21").has_value());
    EXPECT_FALSE(FindControl("ComboBoxBike").has_value());
}

// Walks every element of every parameter. Up-downs need an "UpDown" control and a unique "Edit"
// box, check boxes need an empty edit name, and kNone elements need no control at all. Control
// names must also be unique across all parameters, not just within one.
TEST(Parameters, controlAndEditNames_areUniqueAndOfTheirKind) {
    std::set<std::string> controls;
    std::set<std::string> edits;
    for (const ParameterDef& def : Parameters()) {
        for (int i = 0; i < def.count; ++i) {
            const std::string control = ControlName(def, i);
            const std::string edit = EditName(def, i);
            switch (def.control) {
                case ControlKind::kNone:
                    EXPECT_TRUE(control.empty()) << def.name;
                    break;
                case ControlKind::kUpDown:
                    EXPECT_TRUE(control.starts_with("UpDown")) << control;
                    EXPECT_TRUE(edit.starts_with("Edit")) << edit;
                    EXPECT_TRUE(edits.insert(edit).second) << edit;
                    break;
                case ControlKind::kCheckBox:
                    EXPECT_TRUE(control.starts_with("CheckBox")) << control;
                    EXPECT_TRUE(edit.empty()) << control;
                    break;
            }
            if (!control.empty()) {
                EXPECT_TRUE(controls.insert(control).second) << control;
            }
        }
    }
}

// The edit box name keeps everything after the "UpDown" prefix, including suffixes such as "i" or
// "_10". A check box gets an empty string.
TEST(Parameters, editName_replacesUpDownWithEdit) {
    struct Case {
        const char* control;
        const char* edit;
    };
    const Case cases[] = {
        {"UpDownOmez1", "EditOmez1"},       {"UpDown149i", "Edit149i"},
        {"UpDownVoda_10", "EditVoda_10"},   {"UpDownSyticKorekce0", "EditSyticKorekce0"},
        {"UpDownRpmTps1i", "EditRpmTps1i"}, {"CheckBox6", ""},
    };
    for (const Case& c : cases) {
        const auto found = FindControl(c.control);
        ASSERT_TRUE(found.has_value()) << c.control;
        EXPECT_EQ(EditName(*found->def, found->element), c.edit);
    }
}

TEST(Parameters, rangeOf_givesEditorBoundsAndStep) {
    struct Case {
        const char* control;
        EditorRange range;
    };
    // Ranges are {min, max, step}. The first nine RPM_ADV up-downs stop at 20100 while the tenth
    // reaches 21000. LIMITER1's minimum is 999 against PILOT_LIGHT's 1000. TPS.100 spans 2500–4600
    // in steps of 10, matching its offset and factor.
    const Case cases[] = {
        {"UpDown1", {300, 20100, 100}},
        {"UpDown9", {300, 20100, 100}},
        {"UpDown10", {300, 21000, 100}},
        {"UpDownRpmPriv10", {300, 20100, 100}},
        {"UpDownRpmTps10i", {300, 20100, 100}},
        {"UpDownOmez1", {999, 25000, 100}},
        {"UpDown46", {1000, 25000, 100}},
        {"UpDownTps100", {2500, 4600, 10}},
        {"UpDownNapPriv1", {20, 4980, 20}},
        {"UpDownSyticKorekce3", {100, 350, 1}},
        {"UpDownLadeniRpm", {50, 2000, 50}},
        {"UpDownLadeniCas", {400, 20000, 200}},
        {"UpDown259", {0, 250, 1}},
        {"UpDownVzduch110", {10, 250, 1}},
    };
    for (const Case& c : cases) {
        const auto found = FindControl(c.control);
        ASSERT_TRUE(found.has_value()) << c.control;
        EXPECT_EQ(RangeOf(*found->def, found->element), c.range) << c.control;
    }
}

// A step of a whole number of stored units, and bounds that fit in a byte without wrapping.
TEST(Parameters, everyUpDownRange_stepsWholeUnitsAndStoresWithoutWrap) {
    // The step must be a multiple of the factor, so each click moves whole stored units. Each
    // bound, stored and shown again, may lose only the remainder. For example, LIMITER1's min 999
    // stores as 9 and shows as 900, which lies in (899, 999]; a wrapped byte would fall outside
    // that window.
    for (const ParameterDef& def : Parameters()) {
        if (def.control != ControlKind::kUpDown) continue;
        for (int i = 0; i < def.count; ++i) {
            const EditorRange range = RangeOf(def, i);
            EXPECT_EQ(range.step % def.factor, 0) << ControlName(def, i);
            for (int bound : {range.min, range.max}) {
                const int back = ToShown(def, ToStored(def, bound));
                EXPECT_LE(back, bound) << ControlName(def, i);
                EXPECT_GT(back, bound - def.factor) << ControlName(def, i);
            }
        }
    }
}

// ClampToRange works on shown values per element. TPS.0 byte 10 shows 100, which is below the
// editor minimum, and is raised to a value that stores as 30.
TEST(Parameters, clampToRange_holdsShownValueLikeTheUpDown) {
    const ParameterDef& tps0 = Param("TPS.0");
    EXPECT_EQ(ToStored(tps0, ClampToRange(tps0, 0, ToShown(tps0, 10))), 30);
    const ParameterDef& rpm_adv = Param("RPM_ADV");
    // RPM_ADV element 8 tops out at 20100 while element 9 allows 21000, and 25000 is pulled back
    // to 21000.
    EXPECT_EQ(ClampToRange(rpm_adv, 8, 21000), 20100);
    EXPECT_EQ(ClampToRange(rpm_adv, 9, 21000), 21000);
    EXPECT_EQ(ClampToRange(rpm_adv, 9, 25000), 21000);
    const ParameterDef& limiter = Param("LIMITER1");
    // 15050 is inside LIMITER1's range, so clamping keeps it. Storing then drops the remainder,
    // giving 150 and a shown value of 15000.
    EXPECT_EQ(ToShown(limiter, ToStored(limiter, ClampToRange(limiter, 0, 15050))), 15000);
}

TEST(Parameters, fileKeys_inWrittenOrderWithTheirValueCounts) {
    struct Expected {
        const char* key;
        int count;
    };
    // Keys in the order the file lists them, each with the number of values written under it. The
    // three maps carry 100 values each.
    const Expected expected[] = {
        {"RPM_ADV", 10},  {"ADVANCE", 10},     {"LIMITER1", 1},     {"LIMITER2", 1},
        {"CLUTCH", 1},    {"PILOT_LIGHT", 1},  {"N2O", 5},          {"RETARD", 4},
        {"BIKE", 1},      {"RPM2", 1},         {"EXT_MON", 1},      {"IAP_TO_TPS", 1},
        {"TPS_MODE", 1},  {"ACT_BLOK", 2},     {"ACT_CLUTCH", 1},   {"ACT_LIM1", 1},
        {"ACT_RPM", 1},   {"RPM_JET_TP", 10},  {"JET_TP", 100},     {"RPM_JET_TPi", 10},
        {"JET_TPi", 100}, {"RPM_JET_IAP", 10}, {"JET_IAP", 100},    {"TPS", 2},
        {"ACCEL", 2},     {"START_JET", 1},    {"COOLING", 1},      {"WATER_TEMP", 5},
        {"CHOKE", 8},     {"AIR_TEMP", 5},     {"PRIV_ENABLE", 1},  {"PRIV_HYSTER", 1},
        {"RPM_PRIV", 10}, {"NAP_PRIV", 10},    {"TEMP_DISPLAY", 1}, {"TUNING", 5},
    };
    const auto& keys = FileKeys();
    ASSERT_EQ(keys.size(), std::size(expected));
    for (std::size_t k = 0; k < keys.size(); ++k) {
        EXPECT_EQ(keys[k].key, expected[k].key) << k;
        EXPECT_EQ(keys[k].value_count, expected[k].count) << keys[k].key;
        // value_count and the actual values list must agree. ASSERT stops here so the loop below
        // never reads a short list for this key.
        ASSERT_EQ(static_cast<int>(keys[k].values.size()), expected[k].count) << keys[k].key;
        for (const ParameterElement& value : keys[k].values) {
            EXPECT_NE(value.def, nullptr) << keys[k].key << " has a value no parameter fills";
        }
    }
}

TEST(Parameters, fileKeyValues_followFileOrderIncludingCrossedDelayAndBuildUp) {
    struct Case {
        const char* key;
        std::vector<int> indexes;
    };
    // Value order within a key follows the file, not the image. N2O and RETARD both put the delay
    // before the build-up. CHOKE lists the four times before the four corrections.
    const Case cases[] = {
        {"N2O", {kN2oEnable, kGas1, kGas2, kGasDelay, kGasBuildUp}},
        {"RETARD", {kRetard1, kRetard2, kRetardDelay, kRetardBuildUp}},
        {"ACT_BLOK", {kActBlok, kBlokEnable}},
        {"TPS", {kTps0, kTps100}},
        {"ACCEL", {kAccelThreshold, kAccelSize}},
        {"CHOKE",
         {kChokeTime, kChokeTime + 1, kChokeTime + 2, kChokeTime + 3, kChokeCorrection,
          kChokeCorrection + 1, kChokeCorrection + 2, kChokeCorrection + 3}},
        {"TUNING", {kTuningLambda, kTuningAccuracy, kTuningRpm, kTuningTps, kTuningTime}},
        {"WATER_TEMP",
         {kWaterTemp, kWaterTemp + 1, kWaterTemp + 2, kWaterTemp + 3, kWaterTemp + 4}},
        {"PRIV_HYSTER", {kPrivHyster}},
    };
    for (const Case& c : cases) {
        const FileKey* key = FindFileKey(c.key);
        ASSERT_NE(key, nullptr) << c.key;
        ASSERT_EQ(key->values.size(), c.indexes.size()) << c.key;
        for (std::size_t v = 0; v < c.indexes.size(); ++v) {
            const ParameterElement& value = key->values[v];
            ASSERT_NE(value.def, nullptr) << c.key << " value " << v + 1;
            // Messages number values from 1 to match their position on the file line.
            EXPECT_EQ(ElementIndex(*value.def, value.element), c.indexes[v])
                << c.key << " value " << v + 1;
        }
    }
}

// Each map key lists its 100 values as consecutive image bytes from the map's first cell, in cell
// order.
TEST(Parameters, mapKeys_holdTheirPageInCellOrder) {
    const std::pair<const char*, int> maps[] = {
        {"JET_TP", kJetTp}, {"JET_TPi", kJetTpi}, {"JET_IAP", kJetIap}};
    for (const auto& [name, map] : maps) {
        const FileKey* key = FindFileKey(name);
        ASSERT_NE(key, nullptr) << name;
        ASSERT_EQ(key->values.size(), static_cast<std::size_t>(kMapSize));
        for (int cell = 0; cell < kMapSize; ++cell) {
            const ParameterElement& value = key->values[static_cast<std::size_t>(cell)];
            ASSERT_NE(value.def, nullptr);
            EXPECT_EQ(ElementIndex(*value.def, value.element), map + cell) << name;
        }
    }
}

// Three checks follow. Every file value points back to its own key. Only EXT_MON lies outside the
// image. No two values share a byte.
TEST(Parameters, fileValues_coverEveryElementOnDistinctBytes) {
    std::set<int> bytes;
    int elements = 0;
    for (const ParameterDef& def : Parameters()) elements += def.count;
    int values = 0;
    for (const FileKey& key : FileKeys()) {
        for (const ParameterElement& value : key.values) {
            ++values;
            if (value.def == nullptr) continue;
            EXPECT_EQ(value.def->file_key, key.key);
            if (!InImage(*value.def)) {
                EXPECT_EQ(key.key, "EXT_MON");
                continue;
            }
            EXPECT_TRUE(bytes.insert(ElementIndex(*value.def, value.element)).second)
                << key.key << " repeats a byte";
        }
    }
    // The number of values must equal the total number of elements across all parameters. The
    // distinct byte count must equal EditableBytes().size(), so together with the first test the
    // file writes every editable byte.
    EXPECT_EQ(values, elements);
    EXPECT_EQ(bytes.size(), EditableBytes().size());
}

// Lookup needs the whole key in exact case: "TPS" returns the two-value TPS key, not TPS_MODE, and
// "tps" or "TPS_" return null.
TEST(Parameters, findFileKey_matchesWholeKeyCaseSensitively) {
    ASSERT_NE(FindFileKey("TPS"), nullptr);
    EXPECT_EQ(FindFileKey("TPS")->values.size(), 2u);
    ASSERT_NE(FindFileKey("TPS_MODE"), nullptr);
    EXPECT_EQ(FindFileKey("TPS_MODE")->values.size(), 1u);
    EXPECT_EQ(FindFileKey("tps"), nullptr);
    EXPECT_EQ(FindFileKey("TPS_"), nullptr);
    EXPECT_EQ(FindFileKey("KORVELAN_KEY"), nullptr);
}

// Each grid is one parameter of the length its kind has; only the maps have row captions and
// column spin buttons.
TEST(Parameters, grids_eachOneParameterOfItsKindsLength) {
    struct Case {
        Grid grid;
        const char* parameter;
        GridKind kind;
        int count;
        const char* first_row_label;  // nullptr: none, nor column spins
        const char* first_spin;
    };
    // cases must list the grids in the same order as kGrids. JET_IAP's column spins start at
    // CSpinButton11, unlike the other two maps.
    const Case cases[] = {
        {Grid::AdvanceSpeed, "RPM_ADV", GridKind::kSpeedAxis, 10, nullptr, nullptr},
        {Grid::Advance, "ADVANCE", GridKind::kCurve, 10, nullptr, nullptr},
        {Grid::Tp14Speed, "RPM_JET_TP", GridKind::kSpeedAxis, 10, nullptr, nullptr},
        {Grid::Tp23Speed, "RPM_JET_TPi", GridKind::kSpeedAxis, 10, nullptr, nullptr},
        {Grid::IapSpeed, "RPM_JET_IAP", GridKind::kSpeedAxis, 10, nullptr, nullptr},
        {Grid::Tp14Cells, "JET_TP", GridKind::kCell, 100, "LabelTps1", "CSpinButton1"},
        {Grid::Tp23Cells, "JET_TPi", GridKind::kCell, 100, "LabelTps1i", "CSpinButton1i"},
        {Grid::IapCells, "JET_IAP", GridKind::kCell, 100, "LabelIap1", "CSpinButton11"},
        {Grid::ServoSpeed, "RPM_PRIV", GridKind::kSpeedAxis, 10, nullptr, nullptr},
        {Grid::ServoVoltage, "NAP_PRIV", GridKind::kCurve, 10, nullptr, nullptr},
        {Grid::Coolant, "WATER_TEMP", GridKind::kTemperaturePoint, 5, nullptr, nullptr},
        {Grid::Air, "AIR_TEMP", GridKind::kTemperaturePoint, 5, nullptr, nullptr},
    };
    // Equal sizes plus the element-wise comparison below mean kGrids holds exactly these twelve
    // grids in this order.
    ASSERT_EQ(std::size(cases), std::size(kGrids));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(kGrids[i], c.grid) << c.parameter;
        const ParameterDef* def = ParameterOfGrid(c.grid);
        ASSERT_NE(def, nullptr) << c.parameter;
        EXPECT_EQ(def->name, c.parameter);
        EXPECT_EQ(KindOf(c.grid), c.kind) << c.parameter;
        EXPECT_EQ(def->count, c.count) << c.parameter;
        // Non-map grids must return empty label and spin names, matched against "" when the case
        // has null.
        EXPECT_EQ(RowLabelName(*def, 0), c.first_row_label ? c.first_row_label : "") << c.parameter;
        EXPECT_EQ(ColumnSpinName(*def, 0), c.first_spin ? c.first_spin : "") << c.parameter;
        // Counts the parameters whose grid field names this grid; exactly one must hold it.
        int holders = 0;
        for (const ParameterDef& other : Parameters()) holders += other.grid == c.grid ? 1 : 0;
        EXPECT_EQ(holders, 1) << c.parameter;
    }
    // Grid::None has no parameter.
    EXPECT_EQ(ParameterOfGrid(Grid::None), nullptr);
    // The tenth JET_IAP row label is LabelIap10, while the tenth spin is CSpinButton20, so its
    // spins run 11–20.
    EXPECT_EQ(RowLabelName(Param("JET_IAP"), 9), "LabelIap10");
    EXPECT_EQ(ColumnSpinName(Param("JET_IAP"), 9), "CSpinButton20");
}

}  // namespace
}  // namespace fenrola
