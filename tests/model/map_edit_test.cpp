// Bulk adjustments of the editor's tables on the image: the curve's single point (refused below
// the first curve speed, held under 60 degrees, validated before stepping) and whole curve (- stops
// at 0, + capped by the reference angle); the three maps' single cell (refused with the engine
// stopped, exactly the operating cell), column and whole map at 0 and 250; TP map 14 dragging TP
// map 23 along only in coupled mode, at TP map 23's own column and within each map's own limits;
// TP map 23 moving alone; the servo's limits at 20 and 4980 mV and its single point with the
// engine stopped; the Tools menu's pages; throttle calibration ranges and encoding; and the
// coupled rule that keeps a TP map 23 value's offset from its TP map 14 partner.
#include "model/map_edit.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "image_changes.h"
#include "model/image_layout.h"
#include "model/validate.h"

namespace fenrola {
namespace {

// A valid image whose tables sit well inside their limits; ValidateImage leaves it unchanged.
ParameterImage Baseline() {
    // Every speed axis is set to 10, 20, ..., 100, the same on all five, so TP map 14 and TP map
    // 23 share axes until a test changes one. Advance points 20 to 29 sit below both 60 and the
    // reference angle 75. Servo values are 100 to 109 and map cells are 100, far from 0 and 250,
    // so no single step meets a limit unless a test sets one.
    ParameterImage image;
    image[kReferenceAngle] = 75;
    image[kLimiter1] = image[kLimiter2] = image[kPilotLight] = 100;
    image[kGasBuildUp] = image[kRetardBuildUp] = 10;
    for (int i = 0; i < kAxisLength; ++i) {
        for (int axis : {kRpmAdv, kRpmJetTp, kRpmJetTpi, kRpmJetIap, kRpmPriv})
            image[axis + i] = static_cast<std::uint8_t>(10 + 10 * i);
        image[kAdvance + i] = static_cast<std::uint8_t>(20 + i);
        image[kNapPriv + i] = static_cast<std::uint8_t>(100 + i);
        // i % kChokeLength walks the four choke bytes more than once, but writes the same 0, 1, 2,
        // 3 each time.
        image[kChokeTime + i % kChokeLength] = static_cast<std::uint8_t>(i % kChokeLength);
    }
    for (int map : {kJetTp, kJetTpi, kJetIap})
        for (int cell = 0; cell < kMapSize; ++cell) image[map + cell] = 100;
    return image;
}

// Takes the image by value and returns a copy with only the TPS mode byte set to the coupled code.
ParameterImage Coupled(ParameterImage image) {
    image[kTpsMode] = static_cast<std::uint8_t>(TpsMode::Coupled);
    return image;
}

// An engine at distinct indexes on every axis, so a wrong axis or row shows.
OperatingPoint Running() {
    // TP map 14 is read at speed index 3 and TP map 23 at 7. A coupled edit that put the partner
    // cell at TP map 14's column would therefore be caught. belowFirstAdvancePoint 0 leaves the
    // curve point editable.
    return OperatingPoint{.advanceSpeedIndex = 4,
                          .belowFirstAdvancePoint = 0,
                          .servoSpeedIndex = 6,
                          .tp14SpeedIndex = 3,
                          .tp23SpeedIndex = 7,
                          .iapSpeedIndex = 1,
                          .tpRow = 2,
                          .iapRow = 8};
}

// The map tests pass this for a running engine and 0 for a stopped one.
constexpr std::uint16_t kRunningRpm = 3000;

// Edits may first hold the image to its limits, as the reference-angle case shows. This check
// makes sure that alone changes nothing in Baseline, so each later ChangedBytes against Baseline
// is the edit only.
TEST(BaselineImage, IsLeftUnchangedByValidation) {
    ParameterImage image = Baseline();
    ValidateImage(image);
    EXPECT_EQ(ChangedBytes(Baseline(), image), Changes{});
}

// --- Curve ---

TEST(CurveSinglePoint, BelowFirstPointOrEngineStopped_ChangesNothing) {
    // With the flag set, neither step changes anything, whether the engine is running or stopped.
    OperatingPoint point = Running();
    point.belowFirstAdvancePoint = 1;
    for (std::uint16_t rpm : {std::uint16_t{0}, kRunningRpm}) {
        for (Step step : {Step::Minus, Step::Plus}) {
            ParameterImage image = Baseline();
            AdjustTable(image, EditTable::Curve, step, false, point, rpm);
            EXPECT_EQ(ChangedBytes(Baseline(), image), Changes{}) << "rpm " << rpm;
        }
    }
}

// A single point is lowered down to 0 and raised only while below 60, so 59 goes to 60 and 60
// stays.
TEST(CurveSinglePoint, AboveFirstPoint_MovesOnlyTheOperatingPoint) {
    const int at = kAdvance + Running().advanceSpeedIndex;
    const struct {
        Step step;
        int start, expected;
    } cases[] = {
        {Step::Minus, 30, 29}, {Step::Plus, 30, 31}, {Step::Minus, 0, 0},
        {Step::Plus, 59, 60},  {Step::Plus, 60, 60},  // a single point is raised only below 60
    };
    for (const auto& c : cases) {
        ParameterImage before = Baseline();
        before[at] = static_cast<std::uint8_t>(c.start);
        ParameterImage image = before;
        AdjustTable(image, EditTable::Curve, c.step, false, Running(), kRunningRpm);
        // When the step is refused the start value remains, so no byte is expected to differ.
        const Changes expected = c.start == c.expected ? Changes{} : Changes{{at, c.expected}};
        EXPECT_EQ(ChangedBytes(before, image), expected) << "from " << c.start;
    }
}

TEST(CurveSinglePoint, EngineSpeedZeroButAboveFirstPointFlagClear_StillMoves) {
    // The curve's only condition is the first-point flag; the live speed is not checked.
    ParameterImage image = Baseline();
    // Advance index 4 holds 24 in Baseline, so one Plus gives 25.
    AdjustTable(image, EditTable::Curve, Step::Plus, false, Running(), 0);
    EXPECT_EQ(ChangedBytes(Baseline(), image), (Changes{{kAdvance + 4, 25}}));
}

// The point at 50 is first cut to the reference angle 40 and then stepped down to 39. Stepping
// first and cutting afterwards would leave 40.
TEST(CurveSinglePoint, AdvanceAboveReferenceAngle_IsCutBeforeTheStep) {
    ParameterImage image = Baseline();
    image[kReferenceAngle] = 40;
    image[kAdvance + 4] = 50;
    AdjustTable(image, EditTable::Curve, Step::Minus, false, Running(), kRunningRpm);
    EXPECT_EQ(image[kAdvance + 4], 39);
}

TEST(CurveSinglePoint, PlusOnPointAtReferenceAngle_StaysAtIt) {
    ParameterImage image = Baseline();
    image[kReferenceAngle] = 40;
    image[kAdvance + 4] = 40;
    AdjustTable(image, EditTable::Curve, Step::Plus, false, Running(), kRunningRpm);
    EXPECT_EQ(image[kAdvance + 4], 40);
}

// Every point drops by one except the one already at 0, so Baseline's 20 + i becomes 19 + i.
TEST(CurveAll, Minus_LowersEveryPointAndKeepsZero) {
    ParameterImage image = Baseline();
    image[kAdvance + 0] = 0;
    image[kAdvance + 1] = 5;
    AdjustTable(image, EditTable::Curve, Step::Minus, true, Running(), kRunningRpm);
    EXPECT_EQ(image[kAdvance + 0], 0);
    EXPECT_EQ(image[kAdvance + 1], 4);
    for (int i = 2; i < kAxisLength; ++i) EXPECT_EQ(image[kAdvance + i], 20 + i - 1) << i;
}

// For the whole curve the cap is the reference angle, not 60. With reference 75 or 61 the point at
// 60 reaches 61, and with reference 60 it stays. Point 0 going from 20 to 21 in each case shows
// the rest still moved.
TEST(CurveAll, Plus_RaisesPastSixtyUpToTheReferenceAngle) {
    const struct {
        int reference, start, expected;
    } cases[] = {
        {75, 60, 61},
        {61, 60, 61},
        {60, 60, 60},
        {125, 125, 125},
    };
    for (const auto& c : cases) {
        ParameterImage image = Baseline();
        image[kReferenceAngle] = static_cast<std::uint8_t>(c.reference);
        image[kAdvance + 9] = static_cast<std::uint8_t>(c.start);
        AdjustTable(image, EditTable::Curve, Step::Plus, true, Running(), kRunningRpm);
        EXPECT_EQ(image[kAdvance + 9], c.expected) << "reference " << c.reference;
        EXPECT_EQ(image[kAdvance + 0], 21);
    }
}

// The whole-curve edit checks neither the first-point flag nor the engine speed.
TEST(CurveAll, BelowFirstPointAndEngineStopped_StillMovesEveryPoint) {
    OperatingPoint point = Running();
    point.belowFirstAdvancePoint = 1;
    ParameterImage image = Baseline();
    AdjustTable(image, EditTable::Curve, Step::Plus, true, point, 0);
    for (int i = 0; i < kAxisLength; ++i) EXPECT_EQ(image[kAdvance + i], 21 + i) << i;
}

// --- Maps ---

struct MapCase {
    EditTable table;
    int map;
    int row, column;  // the cell at Running()
};

// Each operating cell is taken from Running(). The TP maps use row tpRow 2 and the column of their
// own speed index, 3 and 7. The IAP map uses row iapRow 8 and column iapSpeedIndex 1.
const MapCase kMapCases[] = {
    {EditTable::Tp14, kJetTp, 2, 3},
    {EditTable::Tp23, kJetTpi, 2, 7},
    {EditTable::Iap, kJetIap, 8, 1},
};

// Exactly one byte changes, one step away from 100.
TEST(MapSingleCell, EngineRunning_MovesExactlyTheOperatingCell) {
    for (const MapCase& m : kMapCases) {
        for (Step step : {Step::Minus, Step::Plus}) {
            ParameterImage image = Baseline();
            AdjustTable(image, m.table, step, false, Running(), kRunningRpm);
            const int expected = step == Step::Plus ? 101 : 99;
            EXPECT_EQ(ChangedBytes(Baseline(), image),
                      (Changes{{MapCell(m.map, m.row, m.column), expected}}))
                << "map at " << m.map;
        }
    }
}

// With the engine stopped a single-cell edit is refused, and in coupled mode the TP map 23 partner
// does not move either.
TEST(MapSingleCell, EngineStopped_ChangesNothingEvenWhenCoupled) {
    for (const MapCase& m : kMapCases) {
        for (Step step : {Step::Minus, Step::Plus}) {
            const ParameterImage before = Coupled(Baseline());
            ParameterImage image = before;
            AdjustTable(image, m.table, step, false, Running(), 0);
            EXPECT_EQ(ChangedBytes(before, image), Changes{}) << "map at " << m.map;
        }
    }
}

// How a map is moved: its operating cell, one column, or all of it.
enum class Reach { Cell, Column, All };

// Column edits use the case's operating column, so Cell, Column and All all include the same cell
// and can be compared on it.
void Move(ParameterImage& image, const MapCase& m, Reach reach, Step step) {
    switch (reach) {
        case Reach::Cell:
            AdjustTable(image, m.table, step, false, Running(), kRunningRpm);
            break;
        case Reach::Column:
            AdjustColumn(image, m.table, m.column, step);
            break;
        case Reach::All:
            AdjustTable(image, m.table, step, true, Running(), kRunningRpm);
            break;
    }
}

// The cell under test starts at the limit its step moves towards and must stay there. The cell one
// row below, wrapped by kMapRows to stay on the map, sits in the same column and shows whether the
// rest of the step still happened. It stays 100 for Cell and becomes 101 or 99 for Column and All.
TEST(MapLimits, CellAt250NotRaisedAndAt0NotLowered_ForCellColumnAndAll) {
    const struct {
        Step step;
        int limit, other, moved;
    } limits[] = {{Step::Plus, 250, 100, 101}, {Step::Minus, 0, 100, 99}};
    for (const MapCase& m : kMapCases) {
        for (Reach reach : {Reach::Cell, Reach::Column, Reach::All}) {
            for (const auto& l : limits) {
                ParameterImage before = Baseline();
                const int at = MapCell(m.map, m.row, m.column);
                before[at] = static_cast<std::uint8_t>(l.limit);
                ParameterImage image = before;
                Move(image, m, reach, l.step);
                EXPECT_EQ(image[at], l.limit)
                    << "map at " << m.map << " reach " << static_cast<int>(reach);
                // Neighbours in the same column move unless only one cell was asked for.
                const int below = MapCell(m.map, (m.row + 1) % kMapRows, m.column);
                EXPECT_EQ(image[below], reach == Reach::Cell ? l.other : l.moved);
            }
        }
    }
}

// Column 5 is none of the cases' operating columns, so the ten changed cells come from the column
// argument, not from Running().
TEST(MapColumn, MovesTheTenCellsOfThatColumnOnly) {
    for (const MapCase& m : kMapCases) {
        ParameterImage image = Baseline();
        AdjustColumn(image, m.table, 5, Step::Plus);
        Changes expected;
        for (int row = 0; row < kMapRows; ++row) expected[MapCell(m.map, row, 5)] = 101;
        EXPECT_EQ(ChangedBytes(Baseline(), image), expected) << "map at " << m.map;
    }
}

// The curve and the servo have no columns, and -1 and 10 fall outside columns 0 to 9.
TEST(MapColumn, TablesWithoutColumnsOrColumnOutsideTheMap_ChangeNothing) {
    const struct {
        EditTable table;
        int column;
    } cases[] = {
        {EditTable::Curve, 0}, {EditTable::Servo, 0}, {EditTable::Tp14, -1}, {EditTable::Iap, 10}};
    for (const auto& c : cases) {
        ParameterImage image = Baseline();
        AdjustColumn(image, c.table, c.column, Step::Plus);
        EXPECT_EQ(ChangedBytes(Baseline(), image), Changes{}) << "column " << c.column;
    }
}

// All moves the whole map even at speed 0. The expected set names only this map's cells, so with
// Baseline's TPS mode TP map 14 drags no other map.
TEST(MapAll, MovesEveryCellOfThatMapOnly) {
    for (const MapCase& m : kMapCases) {
        ParameterImage image = Baseline();
        AdjustTable(image, m.table, Step::Minus, true, Running(), 0);
        Changes expected;
        for (int cell = 0; cell < kMapSize; ++cell) expected[m.map + cell] = 99;
        EXPECT_EQ(ChangedBytes(Baseline(), image), expected) << "map at " << m.map;
    }
}

// --- Coupling of TP map 14 and TP map 23 ---

TEST(CoupledTp14, SingleCell_AlsoMovesTp23CellAtItsOwnColumnWhenAxesDiffer) {
    // Changing TP map 23's last axis point makes the two axes differ. The partner cell still moves
    // at row 2 and TP map 23's own column 7, from 100 to 101.
    ParameterImage before = Coupled(Baseline());
    before[kRpmJetTpi + 9] = 200;  // axes differ
    ParameterImage image = before;
    AdjustTable(image, EditTable::Tp14, Step::Plus, false, Running(), kRunningRpm);
    EXPECT_EQ(ChangedBytes(before, image),
              (Changes{{MapCell(kJetTp, 2, 3), 101}, {MapCell(kJetTpi, 2, 7), 101}}));
}

// Each case puts one map at a limit. That map stays put while its partner still takes the step, so
// one map's limit does not block the other.
TEST(CoupledTp14, EachMapStopsAtItsOwnLimit) {
    const struct {
        Reach reach;
        Step step;
        int tp14, tp23, expected14, expected23;
    } cases[] = {
        {Reach::Cell, Step::Plus, 250, 100, 250, 101},
        {Reach::Cell, Step::Minus, 100, 0, 99, 0},
        {Reach::Column, Step::Plus, 100, 250, 101, 250},
        {Reach::Column, Step::Minus, 0, 100, 0, 99},
        {Reach::All, Step::Plus, 250, 100, 250, 101},
        {Reach::All, Step::Minus, 100, 0, 99, 0},
    };
    const MapCase tp14 = kMapCases[0];
    for (const auto& c : cases) {
        ParameterImage image = Coupled(Baseline());
        // The single cell drags TP map 23 at tp23SpeedIndex; column and All at the same column.
        const int column23 = c.reach == Reach::Cell ? Running().tp23SpeedIndex : tp14.column;
        const int at14 = MapCell(kJetTp, tp14.row, tp14.column);
        const int at23 = MapCell(kJetTpi, tp14.row, column23);
        image[at14] = static_cast<std::uint8_t>(c.tp14);
        image[at23] = static_cast<std::uint8_t>(c.tp23);
        Move(image, tp14, c.reach, c.step);
        EXPECT_EQ(image[at14], c.expected14) << "reach " << static_cast<int>(c.reach);
        EXPECT_EQ(image[at23], c.expected23) << "reach " << static_cast<int>(c.reach);
    }
}

// Column and All on TP map 14 in coupled mode change the same cells in TP map 23, each one from
// 100 to 101.
TEST(CoupledTp14, ColumnAndAll_MoveBothMapsWholly) {
    for (Reach reach : {Reach::Column, Reach::All}) {
        ParameterImage image = Coupled(Baseline());
        Move(image, kMapCases[0], reach, Step::Plus);
        Changes expected;
        for (int row = 0; row < kMapRows; ++row)
            for (int column = 0; column < kMapColumns; ++column)
                if (reach == Reach::All || column == kMapCases[0].column)
                    for (int map : {kJetTp, kJetTpi}) expected[MapCell(map, row, column)] = 101;
        EXPECT_EQ(ChangedBytes(Coupled(Baseline()), image), expected)
            << "reach " << static_cast<int>(reach);
    }
}

// ASSERT_EQ ends the case at the first changed TP map 23 byte instead of reporting up to 100
// failures.
TEST(Tp14OutsideCoupledMode, LeavesTp23Alone) {
    for (TpsMode mode : {TpsMode::Separate, TpsMode::Tp14ToTp23, TpsMode::Tp23ToTp14}) {
        for (Reach reach : {Reach::Cell, Reach::Column, Reach::All}) {
            ParameterImage image = Baseline();
            image[kTpsMode] = static_cast<std::uint8_t>(mode);
            Move(image, kMapCases[0], reach, Step::Plus);
            for (int cell = 0; cell < kMapSize; ++cell)
                ASSERT_EQ(image[kJetTpi + cell], 100) << "mode " << static_cast<int>(mode);
        }
    }
}

// For Column the case's column is 7, and All covers every cell. Cell (2, 7) therefore reads 99 in
// all three reaches, while TP map 14 stays at 100.
TEST(CoupledTp23, ItsOwnButtonsAndSpinButtons_ChangeTp23Alone) {
    for (Reach reach : {Reach::Cell, Reach::Column, Reach::All}) {
        ParameterImage image = Coupled(Baseline());
        Move(image, kMapCases[1], reach, Step::Minus);
        for (int cell = 0; cell < kMapSize; ++cell)
            ASSERT_EQ(image[kJetTp + cell], 100) << "reach " << static_cast<int>(reach);
        EXPECT_EQ(image[MapCell(kJetTpi, 2, 7)], 99);
    }
}

// --- Servo ---

TEST(Servo, StopsAt20And4980Millivolts) {
    // One servo unit is 20 mV, so 1 is 20 mV and 249 is 4980 mV. Values already beyond those
    // limits, 0 and 250, are neither stepped further nor pulled back into range.
    const struct {
        bool all;
        Step step;
        int start, expected;
    } cases[] = {
        {false, Step::Minus, 1, 1},    {false, Step::Plus, 249, 249}, {false, Step::Minus, 2, 1},
        {false, Step::Plus, 248, 249}, {true, Step::Minus, 1, 1},     {true, Step::Plus, 249, 249},
        {false, Step::Minus, 0, 0},    {false, Step::Plus, 250, 250},  // beyond the limits
    };
    // Index 6 is the servo's operating point in Running().
    const int at = kNapPriv + Running().servoSpeedIndex;
    for (const auto& c : cases) {
        ParameterImage image = Baseline();
        image[at] = static_cast<std::uint8_t>(c.start);
        AdjustTable(image, EditTable::Servo, c.step, c.all, Running(), kRunningRpm);
        EXPECT_EQ(image[at], c.expected) << "from " << c.start << (c.all ? " all" : "");
    }
}

// Unlike the maps, the servo's single-point edit still works with the engine stopped. With
// OperatingPoint{} it lowers point 0 from 100 to 99.
TEST(Servo, SinglePointWithEngineStopped_ChangesPointZero) {
    ParameterImage image = Baseline();
    AdjustTable(image, EditTable::Servo, Step::Minus, false, OperatingPoint{}, 0);
    EXPECT_EQ(ChangedBytes(Baseline(), image), (Changes{{kNapPriv, 99}}));
}

// Baseline's 100 + i becomes 101 + i, and no other byte changes.
TEST(Servo, All_MovesTheTenVoltagesOnly) {
    ParameterImage image = Baseline();
    AdjustTable(image, EditTable::Servo, Step::Plus, true, Running(), 0);
    Changes expected;
    for (int i = 0; i < kAxisLength; ++i) expected[kNapPriv + i] = 101 + i;
    EXPECT_EQ(ChangedBytes(Baseline(), image), expected);
}

// --- Tools menu ---

TEST(TableOfPage, TablePagesHaveTheirTableOthersNone) {
    // Pages 0 to 7 are listed in order, and pages 4, 6 and 7 have no table. Pages -1 and 8 also
    // give none.
    const std::optional<EditTable> expected[] = {
        EditTable::Curve, EditTable::Tp14,  EditTable::Tp23, EditTable::Iap,
        std::nullopt,     EditTable::Servo, std::nullopt,    std::nullopt};
    for (int page = 0; page < 8; ++page) EXPECT_EQ(TableOfPage(page), expected[page]) << page;
    EXPECT_EQ(TableOfPage(-1), std::nullopt);
    EXPECT_EQ(TableOfPage(8), std::nullopt);
}

// --- Throttle calibration ---

TEST(CalibrateTps, StoresVoltagesInsideTheRangeOnly) {
    // CalibrateTps0 stores 300 and 2500 mV and refuses 299 and 2510; it stores millivolts / 10,
    // truncated, so 1239 gives 123. CalibrateTps100 stores 2500 and 4600 and refuses 2499 and
    // 4610; it stores (millivolts - 2500) / 10, so 3337 gives 837 / 10 = 83. A refused voltage
    // returns false and leaves the image alone.
    const struct {
        bool (*calibrate)(ParameterImage&, int);
        int index;
        int millivolts;
        std::optional<int> stored;
    } cases[] = {
        {CalibrateTps0, kTps0, 299, std::nullopt},
        {CalibrateTps0, kTps0, 300, 30},
        {CalibrateTps0, kTps0, 1239, 123},
        {CalibrateTps0, kTps0, 2500, 250},
        {CalibrateTps0, kTps0, 2510, std::nullopt},
        {CalibrateTps100, kTps100, 2499, std::nullopt},
        {CalibrateTps100, kTps100, 2500, 0},
        {CalibrateTps100, kTps100, 2509, 0},
        {CalibrateTps100, kTps100, 3337, 83},
        {CalibrateTps100, kTps100, 4600, 210},
        {CalibrateTps100, kTps100, 4610, std::nullopt},
    };
    for (const auto& c : cases) {
        ParameterImage image = Baseline();
        // Both bytes start at 77, a value no case stores, so every write shows as a change.
        image[kTps0] = image[kTps100] = 77;
        const ParameterImage before = image;
        EXPECT_EQ(c.calibrate(image, c.millivolts), c.stored.has_value()) << c.millivolts;
        const Changes expected =
            c.stored && *c.stored != 77 ? Changes{{c.index, *c.stored}} : Changes{};
        EXPECT_EQ(ChangedBytes(before, image), expected) << c.millivolts;
    }
}

// --- Coupled rule for typed values ---

TEST(CoupledPartner, KeepsTheOffsetHeldToTheRange) {
    // Each expected value is stored23 + (new14 - stored14), held to [lo, hi]. Going from 240 to
    // 250 adds 10, so 245 would become 255 and is held at 250. Going from 10 to 0 gives 3 - 10 =
    // -7, which is held at 0. The hi of 255 in the later cases shows that the range comes from the
    // caller.
    const struct {
        int stored14, new14, stored23, lo, hi, expected;
    } cases[] = {
        {100, 120, 90, 0, 250, 110},  {100, 120, 95, 0, 250, 115},
        {240, 250, 245, 0, 250, 250},                            // held at the top
        {10, 0, 3, 0, 250, 0},                                   // not -7
        {100, 100, 42, 0, 250, 42},   {40, 45, 40, 0, 255, 45},  // equal speed axes copy
        {40, 45, 52, 0, 255, 57},     {200, 201, 255, 0, 255, 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoupledPartner(c.stored14, c.new14, c.stored23, c.lo, c.hi), c.expected)
            << c.stored14 << "->" << c.new14 << " partner " << c.stored23;
}

}  // namespace
}  // namespace fenrola
