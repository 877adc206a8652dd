// The descriptions of the fuel maps and the curves against their known values, written out: the
// place of each map and its speed axis in the image, its image page and editor tab, its rows and
// their captions, the range of its cells, its names in the log and in the file; that the
// parameter table's map and curve entries agree with them; and the row and column of a map's cell
// at an operating point.
#include "model/fuel_maps.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/map_edit.h"
#include "model/operating_point.h"
#include "model/parameters.h"

namespace fenrola {
namespace {

using Captions = std::array<std::string_view, 10>;
using Rows = std::array<int, 10>;

// Throttle rows are spaced unevenly, closer together near closed throttle: 0, 2 and 5 come before
// the steps of ten. Both TP maps share this list, so a change here is checked against both.
constexpr Rows kThrottle = {0, 2, 5, 10, 20, 30, 40, 60, 80, 100};
// Pressure rows run evenly from 10 to 100 in steps of ten, so IAP row 0 is 10, not 0.
constexpr Rows kPressure = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
constexpr Captions kThrottleCaptions = {"0%",  "2%",  "5%",  "10%", "20%",
                                        "30%", "40%", "60%", "80%", "100%"};
constexpr Captions kPressureCaptions = {"10%", "20%", "30%", "40%", "50%",
                                        "60%", "70%", "80%", "90%", "100%"};

// One map's expected description, written out by hand so the test does not read it back from the
// table it checks. Rows and captions are pointers to the shared arrays above, since two maps use
// the same ones.
struct MapCase {
    FuelMap map;
    std::string_view name;  // log and tuning
    std::string_view cells_key, speeds_key;
    int image_page;
    int first_cell;  // image index
    int speed_axis;  // image index
    int tab;
    Msg title;
    const Rows* rows;
    const Captions* captions;
};

// The three maps sit at cells 300, 400 and 500, on image pages 3, 4 and 5, and on editor tabs 1 to
// 3. Their speed axes sit at 260, 270 and 280.
const MapCase kMaps[] = {
    {FuelMap::Tp14, "TP14", "JET_TP", "RPM_JET_TP", 3, 300, 260, 1, Msg::TableTp14, &kThrottle,
     &kThrottleCaptions},
    {FuelMap::Tp23, "TP23", "JET_TPi", "RPM_JET_TPi", 4, 400, 270, 2, Msg::TableTp23, &kThrottle,
     &kThrottleCaptions},
    {FuelMap::Iap, "IAP", "JET_IAP", "RPM_JET_IAP", 5, 500, 280, 3, Msg::TableIap, &kPressure,
     &kPressureCaptions},
};

TEST(FuelMaps, eachMap_placeNamesPageAndTitle) {
    for (const MapCase& c : kMaps) {
        const FuelMapDef& def = MapDef(c.map);
        EXPECT_EQ(def.id, c.map) << c.name;
        EXPECT_EQ(FuelMapName(c.map), c.name);
        EXPECT_EQ(def.cells_key, c.cells_key) << c.name;
        EXPECT_EQ(def.speeds_key, c.speeds_key) << c.name;
        EXPECT_EQ(ImagePageOf(c.map), c.image_page) << c.name;
        EXPECT_EQ(def.first_cell, c.first_cell) << c.name;
        EXPECT_EQ(def.speed_axis, c.speed_axis) << c.name;
        // The page is compared through TabIndex, so this checks the tab a maintainer sees, not the
        // page's own value.
        EXPECT_EQ(TabIndex(def.page), c.tab) << c.name;
        EXPECT_EQ(def.title, c.title) << c.name;
    }
}

TEST(FuelMaps, eachMap_rowValuesAndCaptions) {
    for (const MapCase& c : kMaps) {
        for (int row = 0; row < 10; ++row) {
            // std::array is indexed by size_t, so the loop's int row is converted once here.
            const auto r = static_cast<std::size_t>(row);
            // RowValue gives the number behind the row: for IAP, row 0 gives 10.
            EXPECT_EQ(RowValue(c.map, row), (*c.rows)[r]) << c.name << " row " << row;
            EXPECT_EQ(RowCaption(c.map, row), (*c.captions)[r]) << c.name << " row " << row;
        }
    }
}

TEST(FuelMaps, findFuelMap_takesExactlyTheLogsNames) {
    const struct {
        std::string_view name;
        std::optional<FuelMap> map;
    } cases[] = {
        {"TP14", FuelMap::Tp14}, {"TP23", FuelMap::Tp23},  {"IAP", FuelMap::Iap},
        {"none", std::nullopt},  {"tp14", std::nullopt},   {"TP14 ", std::nullopt},
        {"", std::nullopt},      {"JET_TP", std::nullopt},
    };
    // The names are matched exactly: case differs in "tp14", a trailing blank in "TP14 ", and
    // "JET_TP" is a file key. All three give nullopt, as does the empty name.
    for (const auto& c : cases) EXPECT_EQ(FindFuelMap(c.name), c.map) << "'" << c.name << "'";
}

TEST(FuelMaps, cellRange_isZeroTo250InStepsOfOne) {
    EXPECT_EQ(kCellMax, 250);
    for (const MapCase& c : kMaps) {
        const ParameterDef* def = FindParameter(c.cells_key);
        ASSERT_NE(def, nullptr) << c.name;
        // The first, a middle and the last of a map's 100 cells are checked, since RangeOf takes
        // the cell and could give different ranges within one parameter.
        for (int cell : {0, 55, 99})
            EXPECT_EQ(RangeOf(*def, cell), (EditorRange{0, 250, 1})) << c.name << " " << cell;
    }
}

// The parameter table's entries of a map take its place, its tab and its grids.
TEST(FuelMaps, parameterTable_agreesWithTheMaps) {
    // For each map, its cells parameter must cover 100 entries from the map's first cell. Its
    // speeds parameter must cover 10 entries from its speed axis with factor 100. Both must be on
    // the map's tab and point at the map's own grids.
    for (const MapCase& c : kMaps) {
        const ParameterDef* cells = FindParameter(c.cells_key);
        const ParameterDef* speeds = FindParameter(c.speeds_key);
        ASSERT_NE(cells, nullptr) << c.name;
        ASSERT_NE(speeds, nullptr) << c.name;
        EXPECT_EQ(cells->index, c.first_cell) << c.name;
        EXPECT_EQ(cells->count, 100) << c.name;
        EXPECT_EQ(cells->file_key, c.cells_key) << c.name;
        EXPECT_EQ(TabIndex(cells->page), c.tab) << c.name;
        EXPECT_EQ(cells->grid, MapDef(c.map).cells) << c.name;
        EXPECT_EQ(speeds->index, c.speed_axis) << c.name;
        EXPECT_EQ(speeds->count, 10) << c.name;
        EXPECT_EQ(speeds->factor, 100) << c.name;
        EXPECT_EQ(speeds->file_key, c.speeds_key) << c.name;
        EXPECT_EQ(TabIndex(speeds->page), c.tab) << c.name;
        EXPECT_EQ(speeds->grid, MapDef(c.map).speeds) << c.name;
        // MapOfGrid is the reverse of MapDef(...).cells, so a grid leads back to its map.
        EXPECT_EQ(MapOfGrid(cells->grid), c.map) << c.name;
    }
    // A curve's grid and a map's speed grid belong to no map's cells, so both give nullopt.
    EXPECT_EQ(MapOfGrid(Grid::Advance), std::nullopt);
    EXPECT_EQ(MapOfGrid(Grid::Tp14Speed), std::nullopt);
}

// The editor's controls of a map, as the page builder names them.
TEST(FuelMaps, controlNames_ofTheFirstAndLastOfEachKind) {
    const struct {
        FuelMap map;
        std::string_view first_cell, last_cell, first_speed, last_speed, first_row, last_row,
            first_spin, last_spin, group, header;
    } cases[] = {
        {FuelMap::Tp14, "UpDown50", "UpDown149", "UpDownRpmTps1", "UpDownRpmTps10", "LabelTps1",
         "LabelTps10", "CSpinButton1", "CSpinButton10", "GroupBoxTps", "LabelRpmHeader"},
        {FuelMap::Tp23, "UpDown50i", "UpDown149i", "UpDownRpmTps1i", "UpDownRpmTps10i",
         "LabelTps1i", "LabelTps10i", "CSpinButton1i", "CSpinButton10i", "GroupBoxTpsi",
         "LabelRpmHeaderi"},
        {FuelMap::Iap, "UpDown160", "UpDown259", "UpDownRpmIap1", "UpDownRpmIap10", "LabelIap1",
         "LabelIap10", "CSpinButton11", "CSpinButton20", "GroupBox7", "LabelRpmHeaderIap"},
    };
    // The first and last names of each kind fix where the numbering starts. Tp14 cells run
    // UpDown50 to UpDown149. Tp23 uses the same numbers with a trailing "i". IAP cells start at
    // UpDown160, and its spin buttons continue at 11 after the TP maps' 1 to 10.
    for (const auto& c : cases) {
        EXPECT_EQ(MapDef(c.map).group_box, c.group);
        EXPECT_EQ(MapDef(c.map).speed_header, c.header);
        // ParameterOfGrid leads from the map's grid to its table entry, and the control names are
        // built from that entry, not from the map.
        const ParameterDef& cells = *ParameterOfGrid(MapDef(c.map).cells);
        const ParameterDef& speeds = *ParameterOfGrid(MapDef(c.map).speeds);
        EXPECT_EQ(ControlName(cells, 0), c.first_cell);
        EXPECT_EQ(ControlName(cells, 99), c.last_cell);
        EXPECT_EQ(ControlName(speeds, 0), c.first_speed);
        EXPECT_EQ(ControlName(speeds, 9), c.last_speed);
        EXPECT_EQ(RowLabelName(cells, 0), c.first_row);
        EXPECT_EQ(RowLabelName(cells, 9), c.last_row);
        EXPECT_EQ(ColumnSpinName(cells, 0), c.first_spin);
        EXPECT_EQ(ColumnSpinName(cells, 9), c.last_spin);
    }
}

TEST(EditTables, buttonsTitleValuesAndMap_ofEachTable) {
    const struct {
        EditTable table;
        std::string_view minus, plus, all;
        Msg title;
        Grid values;
        std::optional<FuelMap> map;
    } cases[] = {
        {EditTable::Curve, "BitBtnIgnMinus", "BitBtnIgnPlus", "CheckBoxIgnAll", Msg::TableCurve,
         Grid::Advance, std::nullopt},
        {EditTable::Tp14, "BitBtnJetTpsMinus", "BitBtnJetTpsPlus", "CheckBoxJetTpsAll",
         Msg::TableTp14, Grid::Tp14Cells, FuelMap::Tp14},
        {EditTable::Tp23, "BitBtnJetTpsMinusi", "BitBtnJetTpsPlusi", "CheckBoxJetTpsAlli",
         Msg::TableTp23, Grid::Tp23Cells, FuelMap::Tp23},
        {EditTable::Iap, "BitBtnJetIapMinus", "BitBtnJetIapPlus", "CheckBoxJetIapAll",
         Msg::TableIap, Grid::IapCells, FuelMap::Iap},
        {EditTable::Servo, "BitBtnServoMinus", "BitBtnServoPlus", "CheckBoxPrivAll",
         Msg::TableServo, Grid::ServoVoltage, std::nullopt},
    };
    // Each editor table's minus, plus and all controls, its title and its value grid are checked.
    // The curve and servo tables have no map.
    for (const auto& c : cases) {
        const TableButtons buttons = ButtonsOf(c.table);
        EXPECT_EQ(buttons.minus, c.minus);
        EXPECT_EQ(buttons.plus, c.plus);
        EXPECT_EQ(buttons.all, c.all);
        EXPECT_EQ(TitleOf(c.table), c.title) << c.minus;
        EXPECT_EQ(ValuesOf(c.table), c.values) << c.minus;
        EXPECT_EQ(MapOf(c.table), c.map) << c.minus;
        // TableOf is the reverse of MapOf, so it is only checked for tables that have a map.
        if (c.map) {
            EXPECT_EQ(TableOf(*c.map), c.table) << c.minus;
        }
    }
}

TEST(Curves, eachCurve_placeTabTitleAndParameters) {
    const struct {
        Curve curve;
        std::string_view speeds_key, values_key;
        int speed_axis, first_value, tab;
        Msg title;
    } cases[] = {
        {Curve::Advance, "RPM_ADV", "ADVANCE", 210, 220, 0, Msg::TableCurve},
        {Curve::Servo, "RPM_PRIV", "NAP_PRIV", 240, 250, 5, Msg::TableServo},
    };
    // In both curves the values start ten places after the speed axis, at 220 and 250.
    for (const auto& c : cases) {
        const CurveDef& def = CurveDefOf(c.curve);
        EXPECT_EQ(def.id, c.curve) << c.speeds_key;
        EXPECT_EQ(def.speed_axis, c.speed_axis) << c.speeds_key;
        EXPECT_EQ(def.first_value, c.first_value) << c.speeds_key;
        EXPECT_EQ(TabIndex(def.page), c.tab) << c.speeds_key;
        EXPECT_EQ(def.title, c.title) << c.speeds_key;
        const ParameterDef* speeds = FindParameter(c.speeds_key);
        const ParameterDef* values = FindParameter(c.values_key);
        ASSERT_NE(speeds, nullptr) << c.speeds_key;
        ASSERT_NE(values, nullptr) << c.values_key;
        EXPECT_EQ(speeds->index, c.speed_axis) << c.speeds_key;
        EXPECT_EQ(values->index, c.first_value) << c.values_key;
        EXPECT_EQ(TabIndex(speeds->page), c.tab) << c.speeds_key;
        EXPECT_EQ(TabIndex(values->page), c.tab) << c.values_key;
        // Pointers are compared, so ParameterOfGrid must return the very entry FindParameter
        // finds, not an equal copy.
        EXPECT_EQ(ParameterOfGrid(def.speeds), speeds) << c.speeds_key;
        EXPECT_EQ(ParameterOfGrid(def.values), values) << c.values_key;
    }
}

// Every axis and row of the operating point distinct, so a map reading another's shows.
TEST(FuelMaps, rowAndColumnOn_readTheMapsOwnLoadAndAxis) {
    // The two TP maps share tpRow but have their own speed indexes. The values 1 to 7 are
    // distinct, so reading another map's row or column gives a wrong number.
    const OperatingPoint point{.advanceSpeedIndex = 1,
                               .belowFirstAdvancePoint = 0,
                               .servoSpeedIndex = 2,
                               .tp14SpeedIndex = 3,
                               .tp23SpeedIndex = 4,
                               .iapSpeedIndex = 5,
                               .tpRow = 6,
                               .iapRow = 7};
    const struct {
        FuelMap map;
        int row, column;
    } cases[] = {{FuelMap::Tp14, 6, 3}, {FuelMap::Tp23, 6, 4}, {FuelMap::Iap, 7, 5}};
    for (const auto& c : cases) {
        // Tp14 takes tpRow 6 and its own column 3. Tp23 takes the same row 6 but column 4. IAP
        // takes iapRow 7 and column 5.
        EXPECT_EQ(RowOn(point, c.map), c.row) << FuelMapName(c.map);
        EXPECT_EQ(ColumnOn(point, c.map), c.column) << FuelMapName(c.map);
    }
}

// The operating point reads each map's column from that map's own speed axis in the image.
TEST(FuelMaps, operatingPoint_readsEachMapsAxisAtItsPlace) {
    // The axes at 210 and 240 are the advance and servo curves' axes, and 260, 270 and 280 are the
    // three maps'.
    ParameterImage image;
    // Axes of 1..10 thousand rpm; each map's axis one thousand higher than the one before it.
    const struct { int axis, shift; } axes[] = {{210, 0}, {240, 0}, {260, 0}, {270, 10}, {280, 20}};
    // Byte 10*(i+1)+shift, read with the speed factor of 100, puts 5000 rpm at i=4 where shift is
    // 0. With shift 10, byte 50 is at i=3; with shift 20, it is at i=2.
    for (const auto& a : axes)
        for (int i = 0; i < 10; ++i)
            image[a.axis + i] = static_cast<std::uint8_t>(10 * (i + 1) + a.shift);
    // 5000 rpm lies exactly on an axis point of every axis, so each index below is where byte 50
    // sits, not a choice between two points.
    const LiveValues live{.rpm = 5000};
    const OperatingPoint point = ComputeOperatingPoint(live, image);
    EXPECT_EQ(point.advanceSpeedIndex, 4);
    EXPECT_EQ(point.servoSpeedIndex, 4);
    EXPECT_EQ(point.tp14SpeedIndex, 4);
    // Tp23's axis is one thousand higher, so 5000 rpm is one index earlier than Tp14's.
    EXPECT_EQ(point.tp23SpeedIndex, 3);
    EXPECT_EQ(point.iapSpeedIndex, 2);
}

}  // namespace
}  // namespace fenrola
