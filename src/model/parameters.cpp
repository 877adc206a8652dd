/*
 * Holds the table of every editor parameter and derives from it the lookups the rest of the
 * program uses: by name, by image index, by control name and by grid, plus the ordered file keys.
 * BuildFileKeys fills each written key format with the parameter elements sharing its file_key.
 * BuildControlIndex names every element of each parameter that has a control. Both results are
 * built once on first use and kept in function-local statics that point into kParameters. ToShown
 * and ToStored convert between a stored byte and the editor's value through factor and offset.
 */
#include "model/parameters.h"

#include <algorithm>
#include <unordered_map>

#include "model/fuel_maps.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

constexpr auto kFlag = ValueKind::kFlag;
constexpr auto kProgramSetting = ValueKind::kProgramSetting;
constexpr auto kUpDown = ControlKind::kUpDown;
constexpr auto kCheckBox = ControlKind::kCheckBox;
constexpr auto kIgnition = EditorPage::kIgnition;
constexpr auto kIap = EditorPage::kIap;
constexpr auto kGas = EditorPage::kGas;
constexpr auto kServo = EditorPage::kServo;
constexpr auto kMisc = EditorPage::kMisc;
constexpr auto kTuning = EditorPage::kTuning;
constexpr EditorRange kFlagRange{0, 1, 1};
// In steps of 100, this range covers stored speed bytes 3..201.
constexpr EditorRange kSpeedRange{300, 20100, 100};
constexpr EditorRange kTempRange{10, 250, 1};

// The water and air corrections are named after their temperatures, -10 written as "_10".
constexpr std::string_view kWaterNames[] = {"UpDownVoda_10", "UpDownVoda20", "UpDownVoda50",
                                            "UpDownVoda80", "UpDownVoda110"};
constexpr std::string_view kAirNames[] = {"UpDownVzduch_10", "UpDownVzduch20", "UpDownVzduch50",
                                          "UpDownVzduch80", "UpDownVzduch110"};

// CurveDefOf is evaluated at compile time, so the curve entries of kParameters take fixed image
// positions.
constexpr CurveDef kAdvanceCurve = CurveDefOf(Curve::Advance);
constexpr CurveDef kServoCurve = CurveDefOf(Curve::Servo);

// A map's speeds and cells, laid out as its description says.
constexpr ParameterDef MapSpeeds(FuelMap map) {
    // A factor of 100 makes a stored 30 show as 3000 rpm, the same scale as the advance and servo
    // speed axes.
    const FuelMapDef& m = MapDef(map);
    return {.name = m.speeds_key,
            .index = m.speed_axis,
            .count = kAxisLength,
            .factor = 100,
            .control = kUpDown,
            .pattern = m.speed_controls,
            .first_number = 1,
            .range = kSpeedRange,
            .file_key = m.speeds_key,
            .page = m.page,
            .grid = m.speeds,
            .print_hidden = true};
}

// The map's kMapSize cells start at first_cell. Row labels and column spin names come from the map
// description, and spin numbering starts at first_spin.
constexpr ParameterDef MapCells(FuelMap map) {
    const FuelMapDef& m = MapDef(map);
    return {.name = m.cells_key,
            .index = m.first_cell,
            .count = kMapSize,
            .control = kUpDown,
            .pattern = m.cell_controls,
            .first_number = m.first_cell_control,
            .range = kCellRange,
            .file_key = m.cells_key,
            .page = m.page,
            .grid = m.cells,
            .row_labels = m.row_labels,
            .column_spins = m.column_spins,
            .first_spin = m.first_spin,
            .print_hidden = true};
}

// clang-format off
constexpr ParameterDef kParameters[] = {
    {.name = "RPM_ADV", .index = kAdvanceCurve.speed_axis, .count = kAxisLength, .factor = 100,
     .control = kUpDown, .pattern = "UpDown#", .first_number = 1, .range = kSpeedRange,
     .last_max = 21000, .file_key = "RPM_ADV", .page = kAdvanceCurve.page,
     .grid = kAdvanceCurve.speeds, .print_hidden = true},
    {.name = "ADVANCE", .index = kAdvanceCurve.first_value, .count = kAxisLength,
     .control = kUpDown, .pattern = "UpDown#", .first_number = 11, .range = {0, 125, 1},
     .file_key = "ADVANCE", .page = kAdvanceCurve.page, .grid = kAdvanceCurve.values,
     .print_hidden = true},
    {.name = "LIMITER1", .index = kLimiter1, .factor = 100, .control = kUpDown,
     .pattern = "UpDownOmez1", .range = {999, 25000, 100}, .file_key = "LIMITER1",
     .page = kIgnition, .print_hidden = true},
    {.name = "LIMITER2", .index = kLimiter2, .factor = 100, .control = kUpDown,
     .pattern = "UpDownOmez2", .range = {999, 25000, 100}, .file_key = "LIMITER2",
     .page = kIgnition, .print_hidden = true},
    {.name = "CLUTCH", .index = kClutch, .factor = 10, .control = kUpDown,
     .pattern = "UpDown45", .range = {0, 1000, 10}, .file_key = "CLUTCH", .page = kIgnition,
     .print_hidden = true},
    {.name = "PILOT_LIGHT", .index = kPilotLight, .factor = 100, .control = kUpDown,
     .pattern = "UpDown46", .range = {1000, 25000, 100}, .file_key = "PILOT_LIGHT",
     .page = kIgnition, .print_hidden = true},

    {.name = "N2O.enable", .index = kN2oEnable, .kind = kFlag, .control = kCheckBox,
     .pattern = "CheckBoxGas", .range = kFlagRange, .file_key = "N2O", .file_position = 0,
     .page = kGas},
    {.name = "N2O.gas1", .index = kGas1, .control = kUpDown,
     .pattern = "UpDownGas1", .range = {0, 100, 1}, .file_key = "N2O", .file_position = 1,
     .page = kGas, .print_hidden = true},
    {.name = "N2O.gas2", .index = kGas2, .control = kUpDown,
     .pattern = "UpDownGas2", .range = {0, 100, 1}, .file_key = "N2O", .file_position = 2,
     .page = kGas, .print_hidden = true},
    {.name = "N2O.delay", .index = kGasDelay, .factor = 100, .control = kUpDown,
     .pattern = "UpDownGasD", .range = {0, 25500, 100}, .file_key = "N2O", .file_position = 3,
     .page = kGas, .print_hidden = true},
    {.name = "N2O.buildup", .index = kGasBuildUp, .factor = 100, .control = kUpDown,
     .pattern = "UpDownGasT", .range = {0, 25500, 100}, .file_key = "N2O", .file_position = 4,
     .page = kGas, .print_hidden = true},

    {.name = "RETARD.retard1", .index = kRetard1, .control = kUpDown,
     .pattern = "UpDownRetard1", .range = {0, 25, 1}, .file_key = "RETARD", .file_position = 0,
     .page = kGas, .print_hidden = true},
    {.name = "RETARD.retard2", .index = kRetard2, .control = kUpDown,
     .pattern = "UpDownRetard2", .range = {0, 25, 1}, .file_key = "RETARD", .file_position = 1,
     .page = kGas, .print_hidden = true},
    {.name = "RETARD.delay", .index = kRetardDelay, .factor = 100, .control = kUpDown,
     .pattern = "UpDownRetardD", .range = {0, 25500, 100}, .file_key = "RETARD",
     .file_position = 2, .page = kGas, .print_hidden = true},
    {.name = "RETARD.buildup", .index = kRetardBuildUp, .factor = 100, .control = kUpDown,
     .pattern = "UpDownRetardT", .range = {0, 25500, 100}, .file_key = "RETARD",
     .file_position = 3, .page = kGas, .print_hidden = true},

    // The type selector and the map mode menu show these; they are not plain controls.
    {.name = "BIKE", .index = kBike, .file_key = "BIKE", .page = kIgnition},
    {.name = "RPM2", .index = kRpm2, .kind = kFlag, .control = kCheckBox,
     .pattern = "CheckBox6", .range = kFlagRange, .file_key = "RPM2", .page = kIgnition},
    {.name = "EXT_MON", .index = kNotInImage, .kind = kProgramSetting, .control = kCheckBox,
     .pattern = "CheckBoxExtMonitor", .range = kFlagRange, .file_key = "EXT_MON",
     .page = kMisc, .print_hidden = true},
    {.name = "IAP_TO_TPS", .index = kIapToTps, .control = kUpDown,
     .pattern = "UpDownIapToTps", .range = {0, 100, 1}, .file_key = "IAP_TO_TPS",
     .page = kIap, .print_hidden = true},
    {.name = "TPS_MODE", .index = kTpsMode, .file_key = "TPS_MODE"},
    {.name = "ACT_BLOK.fall", .index = kActBlok, .kind = kFlag, .control = kCheckBox,
     .pattern = "CheckBoxAktBlok1", .range = kFlagRange, .file_key = "ACT_BLOK",
     .file_position = 0, .page = kIgnition},
    {.name = "ACT_BLOK.blocking", .index = kBlokEnable, .kind = kFlag, .control = kCheckBox,
     .pattern = "CheckBoxBlokEnable", .range = kFlagRange, .file_key = "ACT_BLOK",
     .file_position = 1, .page = kIgnition},
    {.name = "ACT_CLUTCH", .index = kActClutch, .kind = kFlag, .control = kCheckBox,
     .pattern = "CheckBoxAktClutch", .range = kFlagRange, .file_key = "ACT_CLUTCH",
     .page = kIgnition},
    {.name = "ACT_LIM1", .index = kActLim1, .kind = kFlag, .control = kCheckBox,
     .pattern = "CheckBoxAktLimiter1", .range = kFlagRange, .file_key = "ACT_LIM1",
     .page = kIgnition},
    {.name = "ACT_RPM", .index = kActRpm, .kind = kFlag, .control = kCheckBox,
     .pattern = "CheckBoxAktRpm", .range = kFlagRange, .file_key = "ACT_RPM",
     .page = kIgnition},

    MapSpeeds(FuelMap::Tp14),
    MapCells(FuelMap::Tp14),
    MapSpeeds(FuelMap::Tp23),
    MapCells(FuelMap::Tp23),
    MapSpeeds(FuelMap::Iap),
    MapCells(FuelMap::Iap),

    {.name = "TPS.0", .index = kTps0, .factor = 10, .control = kUpDown,
     .pattern = "UpDownTps0", .range = {300, 2500, 10}, .file_key = "TPS", .file_position = 0,
     .page = kMisc, .print_hidden = true, .edit_on_click = true},
    {.name = "TPS.100", .index = kTps100, .factor = 10, .offset = 2500, .control = kUpDown,
     .pattern = "UpDownTps100", .range = {2500, 4600, 10}, .file_key = "TPS",
     .file_position = 1, .page = kMisc, .print_hidden = true, .edit_on_click = true},
    {.name = "ACCEL.threshold", .index = kAccelThreshold, .factor = 10, .control = kUpDown,
     .pattern = "UpDownAkcelPrah", .range = {10, 2500, 10}, .file_key = "ACCEL",
     .file_position = 0, .page = kMisc, .print_hidden = true, .edit_on_click = true},
    {.name = "ACCEL.size", .index = kAccelSize, .factor = 30, .control = kUpDown,
     .pattern = "UpDownAkcelJet", .range = {0, 7500, 30}, .file_key = "ACCEL",
     .file_position = 1, .page = kMisc, .print_hidden = true, .edit_on_click = true},
    {.name = "START_JET", .index = kStartJet, .control = kUpDown,
     .pattern = "UpDownStartJet", .range = {0, 50, 1}, .file_key = "START_JET",
     .page = kMisc, .print_hidden = true, .edit_on_click = true},
    {.name = "COOLING", .index = kCooling, .control = kUpDown,
     .pattern = "UpDownChlazeni", .range = {0, 100, 1}, .file_key = "COOLING",
     .page = kMisc, .print_hidden = true, .edit_on_click = true},
    {.name = "WATER_TEMP", .index = kWaterTemp, .count = kTempCorrectionLength,
     .control = kUpDown, .names = kWaterNames, .range = kTempRange, .file_key = "WATER_TEMP",
     .page = kMisc, .grid = Grid::Coolant, .print_hidden = true, .edit_on_click = true},
    {.name = "CHOKE.time", .index = kChokeTime, .count = kChokeLength, .control = kUpDown,
     .pattern = "UpDownSyticCas#", .first_number = 1, .range = {0, 250, 1},
     .file_key = "CHOKE", .file_position = 0, .page = kMisc, .print_hidden = true,
     .edit_on_click = true},
    {.name = "CHOKE.correction", .index = kChokeCorrection, .count = kChokeLength,
     .offset = 100, .control = kUpDown, .pattern = "UpDownSyticKorekce#", .first_number = 0,
     .range = {100, 350, 1}, .file_key = "CHOKE", .file_position = 4, .page = kMisc,
     .print_hidden = true, .edit_on_click = true},
    {.name = "AIR_TEMP", .index = kAirTemp, .count = kTempCorrectionLength,
     .control = kUpDown, .names = kAirNames, .range = kTempRange, .file_key = "AIR_TEMP",
     .page = kMisc, .grid = Grid::Air, .print_hidden = true, .edit_on_click = true},

    {.name = "PRIV_ENABLE", .index = kPrivEnable, .kind = kFlag, .control = kCheckBox,
     .pattern = "CheckBoxPrivEnable", .range = kFlagRange, .file_key = "PRIV_ENABLE",
     .page = kServo},
    {.name = "PRIV_HYSTER", .index = kPrivHyster, .factor = 5, .control = kUpDown,
     .pattern = "UpDownPrivHyster", .range = {0, 1275, 5}, .file_key = "PRIV_HYSTER",
     .page = kServo, .print_hidden = true},
    {.name = "RPM_PRIV", .index = kServoCurve.speed_axis, .count = kAxisLength, .factor = 100,
     .control = kUpDown, .pattern = "UpDownRpmPriv#", .first_number = 1, .range = kSpeedRange,
     .file_key = "RPM_PRIV", .page = kServoCurve.page, .grid = kServoCurve.speeds,
     .print_hidden = true},
    {.name = "NAP_PRIV", .index = kServoCurve.first_value, .count = kAxisLength, .factor = 20,
     .control = kUpDown, .pattern = "UpDownNapPriv#", .first_number = 1,
     .range = {20, 4980, 20}, .file_key = "NAP_PRIV", .page = kServoCurve.page,
     .grid = kServoCurve.values, .print_hidden = true},
    {.name = "TEMP_DISPLAY", .index = kTempDisplay, .kind = kFlag, .control = kCheckBox,
     .pattern = "CheckBoxTempDisplay", .range = kFlagRange, .file_key = "TEMP_DISPLAY",
     .page = kIgnition},

    {.name = "TUNING.lambda", .index = kTuningLambda, .factor = 10, .control = kUpDown,
     .pattern = "UpDownLadeniLambda", .range = {400, 1000, 10}, .file_key = "TUNING",
     .file_position = 0, .page = kTuning, .print_hidden = true, .edit_on_click = true},
    {.name = "TUNING.accuracy", .index = kTuningAccuracy, .factor = 10, .control = kUpDown,
     .pattern = "UpDownLadeniHyster", .range = {10, 400, 10}, .file_key = "TUNING",
     .file_position = 1, .page = kTuning, .print_hidden = true, .edit_on_click = true},
    {.name = "TUNING.rpm", .index = kTuningRpm, .factor = 10, .control = kUpDown,
     .pattern = "UpDownLadeniRpm", .range = {50, 2000, 50}, .file_key = "TUNING",
     .file_position = 2, .page = kTuning, .print_hidden = true, .edit_on_click = true},
    {.name = "TUNING.tps", .index = kTuningTps, .control = kUpDown,
     .pattern = "UpDownLadeniTps", .range = {0, 20, 1}, .file_key = "TUNING",
     .file_position = 3, .page = kTuning, .print_hidden = true, .edit_on_click = true},
    {.name = "TUNING.time", .index = kTuningTime, .factor = 100, .control = kUpDown,
     .pattern = "UpDownLadeniCas", .range = {400, 20000, 200}, .file_key = "TUNING",
     .file_position = 4, .page = kTuning, .print_hidden = true, .edit_on_click = true},
};

// The keys in the order they are written. RETARD is padded further than the rest; PRIV_ENABLE,
// PRIV_HYSTER and TEMP_DISPLAY are not padded and write their values one column wider.
constexpr FileKey kFileKeyFormats[] = {
    {.key = "RPM_ADV", .value_count = 10},
    {.key = "ADVANCE", .value_count = 10, .empty_line_after = true},
    {.key = "LIMITER1"},
    {.key = "LIMITER2"},
    {.key = "CLUTCH"},
    {.key = "PILOT_LIGHT"},
    {.key = "N2O", .value_count = 5},
    {.key = "RETARD", .value_count = 4, .lead_width = 17, .empty_line_after = true},
    {.key = "BIKE"},
    {.key = "RPM2"},
    {.key = "EXT_MON"},
    {.key = "IAP_TO_TPS"},
    {.key = "TPS_MODE"},
    {.key = "ACT_BLOK", .value_count = 2},
    {.key = "ACT_CLUTCH"},
    {.key = "ACT_LIM1"},
    {.key = "ACT_RPM", .empty_line_after = true},
    {.key = "RPM_JET_TP", .value_count = 10},
    {.key = "JET_TP", .value_count = 100, .per_line = 10, .continuation_width = 12,
     .closing_blank_line = true, .empty_line_after = true},
    {.key = "RPM_JET_TPi", .value_count = 10},
    {.key = "JET_TPi", .value_count = 100, .per_line = 10, .continuation_width = 12,
     .closing_blank_line = true, .empty_line_after = true},
    {.key = "RPM_JET_IAP", .value_count = 10},
    {.key = "JET_IAP", .value_count = 100, .per_line = 10, .continuation_width = 12,
     .closing_blank_line = true},
    {.key = "TPS", .value_count = 2},
    {.key = "ACCEL", .value_count = 2},
    {.key = "START_JET"},
    {.key = "COOLING"},
    {.key = "WATER_TEMP", .value_count = 5},
    {.key = "CHOKE", .value_count = 8, .per_line = 4},  // corrections on a line without key
    {.key = "AIR_TEMP", .value_count = 5, .empty_line_after = true},
    {.key = "PRIV_ENABLE", .lead_width = 11, .field_width = 6},
    {.key = "PRIV_HYSTER", .lead_width = 11, .field_width = 6},
    {.key = "RPM_PRIV", .value_count = 10},
    {.key = "NAP_PRIV", .value_count = 10, .empty_line_after = true},
    {.key = "TEMP_DISPLAY", .field_width = 6, .empty_line_after = true},
    {.key = "TUNING", .value_count = 5},
};
// clang-format on

std::vector<FileKey> BuildFileKeys() {
    // The key formats are copied, and their values are filled in here from kParameters.
    std::vector<FileKey> keys(std::begin(kFileKeyFormats), std::end(kFileKeyFormats));
    for (FileKey& key : keys) {
        // Sizing to value_count first gives a key its declared number of slots, even where a
        // parameter starts beyond position 0.
        key.values.resize(static_cast<std::size_t>(key.value_count));
        for (const ParameterDef& def : kParameters) {
            if (def.file_key != key.key) continue;
            for (int i = 0; i < def.count; ++i) {
                const auto position = static_cast<std::size_t>(def.file_position + i);
                // The list grows when a parameter reaches past value_count. For N2O, enable takes
                // position 0, gas1 1, gas2 2, delay 3 and buildup 4, filling the five declared
                // slots.
                if (position >= key.values.size()) key.values.resize(position + 1);
                // The pointer refers to a kParameters entry with static storage, so it stays valid
                // for the cached FileKeys().
                key.values[position] = ParameterElement{&def, i};
            }
        }
    }
    return keys;
}

// The pattern with '#' replaced by the number; a pattern without '#' is the name itself.
std::string Numbered(std::string_view pattern, int number) {
    std::string name(pattern);
    const auto mark = name.find('#');
    // Only the first '#' is replaced; for example, "UpDown#" with 11 gives "UpDown11".
    if (mark != std::string::npos) name.replace(mark, 1, std::to_string(number));
    return name;
}

std::unordered_map<std::string, ParameterElement> BuildControlIndex() {
    std::unordered_map<std::string, ParameterElement> index;
    for (const ParameterDef& def : kParameters) {
        // Parameters without a control get no entry, so FindControl cannot reach them.
        if (def.control == ControlKind::kNone) continue;
        // emplace keeps the first element when two parameters produce the same name.
        for (int i = 0; i < def.count; ++i)
            index.emplace(ControlName(def, i), ParameterElement{&def, i});
    }
    return index;
}

}  // namespace

std::span<const ParameterDef> Parameters() {
    return kParameters;
}

const ParameterDef* FindParameter(std::string_view name) {
    // The scan is linear and returns the first parameter with that name, or nullptr when none
    // matches.
    for (const ParameterDef& def : kParameters) {
        if (def.name == name) return &def;
    }
    return nullptr;
}

std::optional<ParameterElement> ParameterAt(int image_index) {
    for (const ParameterDef& def : kParameters) {
        // Parameters outside the image are skipped. An index covered by ADVANCE's block, such as
        // its first_value + 3, comes back as element 3 of ADVANCE.
        if (InImage(def) && image_index >= def.index && image_index < def.index + def.count) {
            return ParameterElement{&def, image_index - def.index};
        }
    }
    return std::nullopt;
}

std::optional<ParameterElement> FindControl(std::string_view control_name) {
    // The index is built on the first call only; C++ runs this initialization once even when calls
    // race. The lookup needs a std::string key, hence the conversion.
    static const auto index = BuildControlIndex();
    const auto found = index.find(std::string(control_name));
    if (found == index.end()) return std::nullopt;
    return found->second;
}

std::string ControlName(const ParameterDef& def, int element) {
    if (def.control == ControlKind::kNone) return {};
    // The names list is indexed directly by element, as WATER_TEMP and AIR_TEMP use it, so it
    // needs one entry per element.
    if (!def.names.empty()) return std::string(def.names[static_cast<std::size_t>(element)]);
    // RPM_ADV and ADVANCE share "UpDown#" but start at 1 and 11, giving UpDown1..UpDown10 and
    // UpDown11..UpDown20.
    return Numbered(def.pattern, def.first_number + element);
}

std::string EditName(const ParameterDef& def, int element) {
    constexpr std::string_view kUpDownPrefix = "UpDown";
    // Only up-down controls have an edit box, so other kinds return an empty name.
    if (def.control != ControlKind::kUpDown) return {};
    std::string name = ControlName(def, element);
    // "UpDown11" becomes "Edit11" and "UpDownVoda20" becomes "EditVoda20". A name without the
    // prefix is returned unchanged.
    if (name.starts_with(kUpDownPrefix)) name.replace(0, kUpDownPrefix.size(), "Edit");
    return name;
}

std::string RowLabelName(const ParameterDef& def, int row) {
    if (def.row_labels.empty()) return {};
    // Row labels are numbered from 1, so row 0 uses number 1.
    return Numbered(def.row_labels, row + 1);
}

std::string ColumnSpinName(const ParameterDef& def, int column) {
    if (def.column_spins.empty()) return {};
    // Column c is named with number first_spin + c.
    return Numbered(def.column_spins, def.first_spin + column);
}

const ParameterDef* ParameterOfGrid(Grid grid) {
    // Grid::None is refused before the scan. Otherwise the first parameter with that grid is
    // returned.
    if (grid == Grid::None) return nullptr;
    for (const ParameterDef& def : kParameters) {
        if (def.grid == grid) return &def;
    }
    return nullptr;
}

EditorRange RangeOf(const ParameterDef& def, int element) {
    EditorRange range = def.range;
    // Only the last element gets last_max. For RPM_ADV, element 9 may reach 21000 while elements
    // 0..8 stop at 20100.
    if (def.last_max != 0 && element == def.count - 1) range.max = def.last_max;
    return range;
}

int ClampToRange(const ParameterDef& def, int element, int shown) {
    const EditorRange range = RangeOf(def, element);
    // The clamp is done in shown units, and std::clamp needs min <= max.
    return std::clamp(shown, range.min, range.max);
}

int ToShown(const ParameterDef& def, std::uint8_t byte) {
    // Flags and program settings show 1 for any nonzero byte.
    if (def.kind != ValueKind::kNumber) return byte != 0 ? 1 : 0;
    // With TPS.100 (factor 10, offset 2500), byte 130 shows as 3800 mV.
    return byte * def.factor + def.offset;
}

std::uint8_t ToStored(const ParameterDef& def, int shown) {
    // The shown value is first taken modulo 65536, so the arithmetic below works on 0..65535.
    const int value = static_cast<std::uint16_t>(shown);
    // Flags and program settings store the value's low byte without scaling.
    if (def.kind != ValueKind::kNumber) return static_cast<std::uint8_t>(value);
    // Rounding down (not toward zero) keeps values below the offset on the wrap-around the
    // throttle and after-start encodings are defined by.
    const int above_offset = value - def.offset;
    int quotient = above_offset / def.factor;
    // With factor 10 and offset 2500, a shown 2495 gives above_offset -5. Division truncates that
    // to 0, and this step lowers it to -1, stored as 255. A shown 3805 gives 1305 / 10 = 130.
    if (above_offset % def.factor != 0 && above_offset < 0) --quotient;
    return static_cast<std::uint8_t>(quotient);
}

const std::vector<FileKey>& FileKeys() {
    // Built once on first use; FindFileKey and the file reader and writer all use this same
    // vector, in write order.
    static const std::vector<FileKey> keys = BuildFileKeys();
    return keys;
}

const FileKey* FindFileKey(std::string_view key) {
    // The scan is linear and returns the first key with equal text. nullptr lets the reader skip
    // unknown words.
    for (const FileKey& file_key : FileKeys()) {
        if (file_key.key == key) return &file_key;
    }
    return nullptr;
}

}  // namespace fenrola
