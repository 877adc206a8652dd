#pragma once
// The one description of each fuel map and of the two curves with - / + buttons: where they live
// in the image, their speed axis, the editor page and controls they sit on, the rows of a map and
// the range of its cells, and the names the ride log, the tuning and the messages give them. The
// parameter table takes its map and curve entries from here; validation, the map edits, the
// tuning, the ride log, the analysis and the editor's map pages read the same descriptions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lang/messages.h"
#include "model/image_layout.h"
#include "model/parameters.h"

namespace fenrola {

// The three fuel maps, in the order of their image pages and editor tabs.
enum class FuelMap : std::uint8_t { Tp14, Tp23, Iap };
inline constexpr std::array<FuelMap, 3> kFuelMaps = {FuelMap::Tp14, FuelMap::Tp23, FuelMap::Iap};

// Every map cell holds 0..kCellMax percent of the base injection.
inline constexpr int kCellMax = 250;
inline constexpr EditorRange kCellRange{0, kCellMax, 1};

// Row values of the maps in percent of throttle or of intake pressure; not stored in the image.
inline constexpr std::array<int, kMapRows> kThrottleRows = {0, 2, 5, 10, 20, 30, 40, 60, 80, 100};
inline constexpr std::array<int, kMapRows> kPressureRows = {10, 20, 30, 40, 50,
                                                            60, 70, 80, 90, 100};

// What a map's rows stand for, and so which operating-point row selects its cell.
enum class MapLoad : std::uint8_t { Throttle, Pressure };

// One fuel map: kMapRows x kMapColumns cells, row-major, with a speed for each column.
struct FuelMapDef {
    FuelMap id{};
    std::string_view name{};  // in the ride log's map column and the tuning's corrections
    Msg title{};              // the table's name in the editor's messages
    MapLoad load{};
    std::span<const int, kMapRows> rows;  // percent of each row, from row 0
    int first_cell = 0;                   // image index of row 0, column 0
    int speed_axis = 0;                   // image index of the first of its kAxisLength speeds
    std::string_view cells_key{};         // parameter name and file key of the cells
    std::string_view speeds_key{};        // parameter name and file key of the speeds
    EditorPage page = EditorPage::kNone;
    Grid cells = Grid::None;
    Grid speeds = Grid::None;
    // Editor controls: the box around the map and the caption of its speeds; then, '#' replaced
    // by a number, the cells' up-downs from first_cell_control on, the speeds' from 1, the row
    // captions from 1 and the column spin buttons from first_spin.
    std::string_view group_box{};
    std::string_view speed_header{};
    std::string_view cell_controls{};
    int first_cell_control = 0;
    std::string_view speed_controls{};
    std::string_view row_labels{};
    std::string_view column_spins{};
    int first_spin = 0;
    // The - / + buttons and the box that makes them act on every cell.
    std::string_view minus_button{};
    std::string_view plus_button{};
    std::string_view all_box{};
};

// clang-format off
inline constexpr FuelMapDef kFuelMapDefs[] = {
    {.id = FuelMap::Tp14, .name = "TP14", .title = Msg::TableTp14, .load = MapLoad::Throttle,
     .rows = kThrottleRows, .first_cell = kJetTp, .speed_axis = kRpmJetTp,
     .cells_key = "JET_TP", .speeds_key = "RPM_JET_TP", .page = EditorPage::kTp14,
     .cells = Grid::Tp14Cells, .speeds = Grid::Tp14Speed,
     .group_box = "GroupBoxTps", .speed_header = "LabelRpmHeader",
     .cell_controls = "UpDown#", .first_cell_control = 50, .speed_controls = "UpDownRpmTps#",
     .row_labels = "LabelTps#", .column_spins = "CSpinButton#", .first_spin = 1,
     .minus_button = "BitBtnJetTpsMinus", .plus_button = "BitBtnJetTpsPlus",
     .all_box = "CheckBoxJetTpsAll"},
    {.id = FuelMap::Tp23, .name = "TP23", .title = Msg::TableTp23, .load = MapLoad::Throttle,
     .rows = kThrottleRows, .first_cell = kJetTpi, .speed_axis = kRpmJetTpi,
     .cells_key = "JET_TPi", .speeds_key = "RPM_JET_TPi", .page = EditorPage::kTp23,
     .cells = Grid::Tp23Cells, .speeds = Grid::Tp23Speed,
     .group_box = "GroupBoxTpsi", .speed_header = "LabelRpmHeaderi",
     .cell_controls = "UpDown#i", .first_cell_control = 50, .speed_controls = "UpDownRpmTps#i",
     .row_labels = "LabelTps#i", .column_spins = "CSpinButton#i", .first_spin = 1,
     .minus_button = "BitBtnJetTpsMinusi", .plus_button = "BitBtnJetTpsPlusi",
     .all_box = "CheckBoxJetTpsAlli"},
    {.id = FuelMap::Iap, .name = "IAP", .title = Msg::TableIap, .load = MapLoad::Pressure,
     .rows = kPressureRows, .first_cell = kJetIap, .speed_axis = kRpmJetIap,
     .cells_key = "JET_IAP", .speeds_key = "RPM_JET_IAP", .page = EditorPage::kIap,
     .cells = Grid::IapCells, .speeds = Grid::IapSpeed,
     .group_box = "GroupBox7", .speed_header = "LabelRpmHeaderIap",
     .cell_controls = "UpDown#", .first_cell_control = 160, .speed_controls = "UpDownRpmIap#",
     .row_labels = "LabelIap#", .column_spins = "CSpinButton#", .first_spin = 11,
     .minus_button = "BitBtnJetIapMinus", .plus_button = "BitBtnJetIapPlus",
     .all_box = "CheckBoxJetIapAll"},
};
// clang-format on

constexpr const FuelMapDef& MapDef(FuelMap map) {
    return kFuelMapDefs[static_cast<std::size_t>(map)];
}

// The image page that holds a map's cells: the page a tuning step writes.
constexpr int ImagePageOf(FuelMap map) {
    return MapDef(map).first_cell / kPageSize;
}

// "TP14", "TP23" or "IAP".
constexpr std::string_view FuelMapName(FuelMap map) {
    return MapDef(map).name;
}

// The map of that exact name, or none.
std::optional<FuelMap> FindFuelMap(std::string_view name);

// Percent of a map's row (0..kMapRows - 1).
constexpr int RowValue(FuelMap map, int row) {
    return MapDef(map).rows[static_cast<std::size_t>(row)];
}

// The caption of a map's row as the editor shows it: "10%".
std::string RowCaption(FuelMap map, int row);

// The map whose cells form a grid, or none.
std::optional<FuelMap> MapOfGrid(Grid grid);

// The two curves over a speed axis that have - / + buttons.
enum class Curve : std::uint8_t { Advance, Servo };

struct CurveDef {
    Curve id{};
    Msg title{};
    int speed_axis = 0;   // image index of the first of its kAxisLength speeds
    int first_value = 0;  // image index of the value over the first speed
    EditorPage page = EditorPage::kNone;
    Grid speeds = Grid::None;
    Grid values = Grid::None;
    // The captions over (or beside) its speeds and its values.
    std::string_view speed_header{};
    std::string_view value_header{};
    // The - / + buttons and the box that makes them act on every point.
    std::string_view minus_button{};
    std::string_view plus_button{};
    std::string_view all_box{};
};

inline constexpr CurveDef kCurveDefs[] = {
    {.id = Curve::Advance,
     .title = Msg::TableCurve,
     .speed_axis = kRpmAdv,
     .first_value = kAdvance,
     .page = EditorPage::kIgnition,
     .speeds = Grid::AdvanceSpeed,
     .values = Grid::Advance,
     .speed_header = "Label1",
     .value_header = "Label2",
     .minus_button = "BitBtnIgnMinus",
     .plus_button = "BitBtnIgnPlus",
     .all_box = "CheckBoxIgnAll"},
    {.id = Curve::Servo,
     .title = Msg::TableServo,
     .speed_axis = kRpmPriv,
     .first_value = kNapPriv,
     .page = EditorPage::kServo,
     .speeds = Grid::ServoSpeed,
     .values = Grid::ServoVoltage,
     .speed_header = "LabelRpmPriv",
     .value_header = "LabelNapPriv",
     .minus_button = "BitBtnServoMinus",
     .plus_button = "BitBtnServoPlus",
     .all_box = "CheckBoxPrivAll"},
};

constexpr const CurveDef& CurveDefOf(Curve curve) {
    return kCurveDefs[static_cast<std::size_t>(curve)];
}

// The tables of the editor, each a curve or a fuel map above: the advance curve, the three fuel
// maps and the servo curve, each with its - / + buttons. The graphs show the first four.
enum class EditTable : std::uint8_t { Curve, Tp14, Tp23, Iap, Servo };

inline constexpr EditTable kEditTables[] = {EditTable::Curve, EditTable::Tp14, EditTable::Tp23,
                                            EditTable::Iap, EditTable::Servo};

// The fuel map a table is, none for the curves; and the table of a fuel map.
std::optional<FuelMap> MapOf(EditTable table);
EditTable TableOf(FuelMap map);

// The editor's - / + buttons of a table and its "All" box.
struct TableButtons {
    std::string_view minus, plus, all;
};
TableButtons ButtonsOf(EditTable table);

// The grid of the values a table's - / + move.
Grid ValuesOf(EditTable table);

// The table's name in messages.
Msg TitleOf(EditTable table);

// The table whose - / + the Tools menu presses on a page of the editor, if that page has one.
std::optional<EditTable> TableOfPage(int page_index);

}  // namespace fenrola
