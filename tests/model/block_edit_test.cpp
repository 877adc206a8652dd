// Operations on a block of a grid's values: the block shape of each grid; every operation on a
// 3 x 3 block of TP map 14 and on five points of the advance curve, against hand-computed
// results (rounding halves away from zero, holding to the range, the curve's cap at the reference
// angle, the speed axis rounded to its step and kept ascending); coupled TP maps (the TP map 23
// partner keeps its offset, TP map 23 itself refused); refusals that leave the image unchanged;
// copy then paste giving the same cells; and pasted values past the edge or out of range.
#include "model/block_edit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "image_changes.h"
#include "model/block_text.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/validate.h"

namespace fenrola {
namespace {

// A valid image: speeds 1000..10000 rpm on every axis, every map cell 100, the advance curve
// below a reference angle of 40 degrees.
ParameterImage Baseline() {
    // The image starts default-constructed, and only the bytes set below are given values;
    // BlockFixture checks that validation finds nothing to change in the result.
    ParameterImage image;
    // The reference angle caps the advance curve: in the curve cases, a set of 50 or a scale of
    // 10000 % ends at 40 in every point.
    image[kReferenceAngle] = 40;
    image[kLimiter1] = image[kLimiter2] = image[kPilotLight] = 100;
    image[kGasBuildUp] = image[kRetardBuildUp] = 10;
    // Ascending, and all below the reference angle of 40. Points 1 and 7 (12 and 35) sit just
    // outside the curve block, so smoothing points 2 and 6 reads them.
    constexpr int kAdvance10[kAxisLength] = {10, 12, 15, 20, 26, 30, 33, 35, 36, 36};
    for (int i = 0; i < kAxisLength; ++i) {
        // Each axis byte is the speed in hundreds of rpm: i = 0 gives 10, shown as 1000 rpm, and i
        // = 9 gives 100, shown as 10000 rpm.
        for (int axis : {kRpmAdv, kRpmJetTp, kRpmJetTpi, kRpmJetIap, kRpmPriv})
            image[axis + i] = static_cast<std::uint8_t>(10 + 10 * i);
        image[kAdvance + i] = static_cast<std::uint8_t>(kAdvance10[i]);
        image[kNapPriv + i] = static_cast<std::uint8_t>(100 + i);
    }
    for (int i = 0; i < kChokeLength; ++i) image[kChokeTime + i] = static_cast<std::uint8_t>(i);
    // The three map areas are filled whole, so every neighbour that smoothing reads outside the TP
    // block is 100.
    for (int map : {kJetTp, kJetTpi, kJetIap})
        for (int cell = 0; cell < kMapSize; ++cell) image[map + cell] = 100;
    return image;
}

// The 3 x 3 block of TP map 14 at row 2, column 3; the cells around it hold 100.
constexpr CellBlock kTpBlock{2, 3, 3, 3};
// Row-major values that reach the rounding and range edges: 171 at 50 % is 85.5, stored 86 as a
// half away from zero, and at 110 % is 188.1, stored 188. Adding 60 takes only 200 past 250, and
// subtracting 95 takes only 90 below 0.
constexpr std::array<int, 9> kTpValues = {100, 104, 120, 90, 140, 150, 160, 171, 200};

// Index i runs row-major through the block: i = 5 lands at row 2 + 5 / 3 = 3, column 3 + 5 % 3 =
// 5, with value 150.
ParameterImage WithTpBlock() {
    ParameterImage image = Baseline();
    for (int i = 0; i < 9; ++i)
        image[MapCell(kJetTp, kTpBlock.row + i / 3, kTpBlock.column + i % 3)] =
            static_cast<std::uint8_t>(kTpValues[static_cast<std::size_t>(i)]);
    return image;
}

// Takes the image by value and switches only the TPS mode byte, so either fixture can be coupled
// without touching any other byte.
ParameterImage Coupled(ParameterImage image) {
    image[kTpsMode] = static_cast<std::uint8_t>(TpsMode::Coupled);
    return image;
}

// Every test starts from this fixture, so it must already satisfy ValidateImage: the validated
// copy is compared with a fresh WithTpBlock, and no byte may differ.
TEST(BlockFixture, IsLeftUnchangedByValidation) {
    ParameterImage image = WithTpBlock();
    ValidateImage(image);
    EXPECT_EQ(ChangedBytes(WithTpBlock(), image), Changes{});
}

// Shapes are rows by columns: the maps are 10 x 10, each TP or IAP speed line is one row of 10,
// and the curve and its speeds are one column of 10. The servo, coolant, air and single-value
// grids are {0, 0}, and the refusal cases show servo and None refused as kNotBlockGrid.
TEST(BlockShape, FollowsHowEachGridIsLaidOut) {
    struct Case {
        Grid grid;
        BlockShape shape;
        bool thousands;  // a pasted "4,500" may mean 4500
    };
    const Case cases[] = {
        {Grid::Tp14Cells, {10, 10}, false}, {Grid::Tp23Cells, {10, 10}, false},
        {Grid::IapCells, {10, 10}, false},  {Grid::Tp14Speed, {1, 10}, true},
        {Grid::Tp23Speed, {1, 10}, true},   {Grid::IapSpeed, {1, 10}, true},
        {Grid::Advance, {10, 1}, false},    {Grid::AdvanceSpeed, {10, 1}, true},
        {Grid::ServoSpeed, {0, 0}, true},   {Grid::ServoVoltage, {0, 0}, true},
        {Grid::Coolant, {0, 0}, false},     {Grid::Air, {0, 0}, false},
        {Grid::None, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.grid));
        EXPECT_EQ(BlockShapeOf(c.grid), c.shape);
        EXPECT_EQ(HoldsThousands(c.grid), c.thousands);
    }
    // ElementAt counts row-major within the grid, so row 2, column 3 of a 10-wide map is 2 * 10 +
    // 3 = 23. A one-row line takes the column, and the one-column curve takes the row.
    EXPECT_EQ(ElementAt(Grid::Tp14Cells, 2, 3), 23);
    EXPECT_EQ(ElementAt(Grid::Tp14Speed, 0, 7), 7);
    EXPECT_EQ(ElementAt(Grid::Advance, 7, 0), 7);
}

// The arguments are two corners as row, column pairs. The block starts at the smaller row and
// column and includes both ends: rows 2..4 and columns 3..5 give {2, 3, 3, 3}, and one corner
// given twice gives a 1 x 1 block.
TEST(BlockBetween, TakesCornersInAnyOrder) {
    EXPECT_EQ(BlockBetween(4, 5, 2, 3), (CellBlock{2, 3, 3, 3}));
    EXPECT_EQ(BlockBetween(2, 5, 4, 3), (CellBlock{2, 3, 3, 3}));
    EXPECT_EQ(BlockBetween(7, 7, 7, 7), (CellBlock{7, 7, 1, 1}));
}

// One operation on kTpBlock: value is the operand of set, add and subtract, and a percentage for
// scale; it is passed as 0 where the operation takes none.
struct OpCase {
    const char* name;
    BlockOp op;
    double value;
    std::array<int, 9> block;  // the block's cells afterwards, row-major
    // Counts cells whose stored value differs afterwards: the 100 % scale and the corner cells of
    // the interpolations end as they were and are not counted.
    int changed;
    // Counts cells held to TP map 14's range of 0..250, as in set 300 or scale 10000 %.
    int limited;
};

// clang-format off
const OpCase kTpCases[] = {
    {"set", BlockOp::kSet, 123, {123, 123, 123, 123, 123, 123, 123, 123, 123}, 9, 0},
    {"set a half rounds up", BlockOp::kSet, 12.5, {13, 13, 13, 13, 13, 13, 13, 13, 13}, 9, 0},
    {"set above the range", BlockOp::kSet, 300,
     {250, 250, 250, 250, 250, 250, 250, 250, 250}, 9, 9},
    {"set below the range", BlockOp::kSet, -4, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 9, 9},
    {"add", BlockOp::kAdd, 7, {107, 111, 127, 97, 147, 157, 167, 178, 207}, 9, 0},
    {"add to the top", BlockOp::kAdd, 60, {160, 164, 180, 150, 200, 210, 220, 231, 250}, 9, 1},
    {"subtract to the bottom", BlockOp::kSubtract, 95, {5, 9, 25, 0, 45, 55, 65, 76, 105}, 9, 1},
    {"scale 110 %", BlockOp::kScale, 110, {110, 114, 132, 99, 154, 165, 176, 188, 220}, 9, 0},
    {"scale 50 %", BlockOp::kScale, 50, {50, 52, 60, 45, 70, 75, 80, 86, 100}, 9, 0},
    {"scale 100 %", BlockOp::kScale, 100, kTpValues, 0, 0},
    {"scale 0 %", BlockOp::kScale, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 9, 0},
    {"scale 10000 %", BlockOp::kScale, 10000, {250, 250, 250, 250, 250, 250, 250, 250, 250}, 9, 9},
    {"interpolate rows", BlockOp::kInterpolateRows, 0,
     {100, 104, 120, 130, 138, 160, 160, 171, 200}, 3, 0},
    {"interpolate columns", BlockOp::kInterpolateColumns, 0,
     {100, 110, 120, 90, 120, 150, 160, 180, 200}, 3, 0},
    {"interpolate both", BlockOp::kInterpolateBoth, 0,
     {100, 110, 120, 130, 145, 160, 160, 180, 200}, 5, 0},
    // Each cell with its neighbours in the map, the 100s around the block included.
    {"smooth", BlockOp::kSmooth, 0, {99, 113, 115, 118, 131, 142, 124, 154, 144}, 9, 0},
    {"fill down", BlockOp::kFillDown, 0, {100, 104, 120, 100, 104, 120, 100, 104, 120}, 6, 0},
    {"fill right", BlockOp::kFillRight, 0, {100, 100, 100, 90, 90, 90, 160, 160, 160}, 6, 0},
};
// clang-format on

TEST(BlockOnTpMap, EachOperationGivesTheHandComputedCells) {
    // Interpolating rows puts each middle cell halfway between the block's top and bottom rows:
    // (104 + 171) / 2 = 137.5, stored 138. Interpolating both gives the centre the mean of the
    // four corners, 145. Smooth averages a cell with its existing up, down, left and right
    // neighbours as they were before the operation: 140 becomes (140 + 104 + 171 + 90 + 150) / 5 =
    // 131, and 120 becomes 574 / 5, stored 115. Fill down copies the top row; fill right copies
    // the left column.
    for (const OpCase& c : kTpCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh fixture, and the expected image differs from it only
        // inside the block, so an empty ChangedBytes also shows that no byte outside the block was
        // written.
        ParameterImage image = WithTpBlock();
        const BlockResult result = ApplyBlock(image, Grid::Tp14Cells, kTpBlock, c.op, c.value);
        ASSERT_TRUE(result.Done());
        ParameterImage expected = WithTpBlock();
        for (int i = 0; i < 9; ++i)
            expected[MapCell(kJetTp, kTpBlock.row + i / 3, kTpBlock.column + i % 3)] =
                static_cast<std::uint8_t>(c.block[static_cast<std::size_t>(i)]);
        EXPECT_EQ(ChangedBytes(expected, image), Changes{});
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_EQ(result.limited, c.limited);
        EXPECT_EQ(result.followed, 0);  // the maps are separate: TP map 23 stays
    }
}

// At row 0, column 0 only the right and down neighbours exist, so the mean is over three values
// instead of five.
TEST(BlockOnTpMap, SmoothAtTheMapsCornerTakesTheNeighboursThatExist) {
    ParameterImage image = Baseline();
    image[MapCell(kJetTp, 0, 0)] = 130;
    ASSERT_TRUE(ApplyBlock(image, Grid::Tp14Cells, {0, 0, 1, 1}, BlockOp::kSmooth).Done());
    EXPECT_EQ(image[MapCell(kJetTp, 0, 0)], 110);  // (130 + 100 + 100) / 3
}

// Points 2..6 of the advance curve, which holds 15, 20, 26, 30, 33 there; reference angle 40.
constexpr CellBlock kCurveBlock{2, 0, 5, 1};

struct CurveCase {
    const char* name;
    BlockOp op;
    double value;
    // Points 2..6 after the operation, from top to bottom.
    std::array<int, 5> points;
    int changed;
    int limited;
};

// clang-format off
const CurveCase kCurveCases[] = {
    {"set above the reference angle", BlockOp::kSet, 50, {40, 40, 40, 40, 40}, 5, 5},
    {"add", BlockOp::kAdd, 12, {27, 32, 38, 40, 40}, 5, 2},
    {"subtract", BlockOp::kSubtract, 18, {0, 2, 8, 12, 15}, 5, 1},
    {"scale 10000 %", BlockOp::kScale, 10000, {40, 40, 40, 40, 40}, 5, 5},
    {"scale 0 %", BlockOp::kScale, 0, {0, 0, 0, 0, 0}, 5, 0},
    {"interpolate rows", BlockOp::kInterpolateRows, 0, {15, 20, 24, 29, 33}, 2, 0},
    {"interpolate columns", BlockOp::kInterpolateColumns, 0, {15, 20, 26, 30, 33}, 0, 0},
    {"interpolate both", BlockOp::kInterpolateBoth, 0, {15, 20, 24, 29, 33}, 2, 0},
    {"smooth", BlockOp::kSmooth, 0, {16, 20, 25, 30, 33}, 2, 0},
    {"fill down", BlockOp::kFillDown, 0, {15, 15, 15, 15, 15}, 4, 0},
    {"fill right", BlockOp::kFillRight, 0, {15, 20, 26, 30, 33}, 0, 0},
};
// clang-format on

TEST(BlockOnAdvanceCurve, EachOperationGivesTheHandComputedPoints) {
    // Add 12 gives 42 and 45 for the last two points, both held at 40, so limited is 2; subtract
    // 18 takes 15 to -3, held at 0. Interpolating rows runs from 15 to 33 in steps of 4.5, so 19.5
    // and 28.5 round to 20 and 29 and only 26 and 30 change. Smooth reads points outside the
    // block: point 2 becomes (12 + 15 + 20) / 3, stored 16. With a single column, interpolating
    // columns and fill right change nothing.
    for (const CurveCase& c : kCurveCases) {
        SCOPED_TRACE(c.name);
        ParameterImage image = Baseline();
        const BlockResult result = ApplyBlock(image, Grid::Advance, kCurveBlock, c.op, c.value);
        ASSERT_TRUE(result.Done());
        ParameterImage expected = Baseline();
        // The curve's points are consecutive bytes, one per row, so row 2 + i sits at kAdvance + 2
        // + i.
        for (int i = 0; i < 5; ++i)
            expected[kAdvance + kCurveBlock.row + i] =
                static_cast<std::uint8_t>(c.points[static_cast<std::size_t>(i)]);
        EXPECT_EQ(ChangedBytes(expected, image), Changes{});
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_EQ(result.limited, c.limited);
    }
}

// Speeds are set in rpm and stored in hundreds of rpm, rounded to 100 rpm steps counted from 300
// rpm. Each later speed that is not above the one before it is raised one step above it: three 40s
// become 40, 41, 42.
TEST(BlockOnSpeedAxis, RoundsToTheStepAndKeepsTheAxisAscending) {
    struct Case {
        const char* name;
        Grid grid;
        CellBlock block;
        double value;
        int first_index;  // image index of the block's first speed
        // The expected bytes from first_index on, in hundreds of rpm.
        std::vector<int> stored;
        int changed;
        // In the first case all three bytes (30, 40, 50) change, and the two pushed speeds inside
        // the block count as limited. In the half-step case, the speed pushed from 40 to 42 lies
        // outside the block and counts only as changed.
        int limited;
    };
    const Case cases[] = {
        // 4049 rpm rounds to 4000; the two after it are pushed above it by the ascending rule.
        {"map speeds", Grid::Tp14Speed, {0, 2, 1, 3}, 4049, kRpmJetTp + 2, {40, 41, 42}, 3, 2},
        // A half step rounds up: (4050 - 300) / 100 = 37.5 steps; the next speed moves above it.
        {"half a step", Grid::IapSpeed, {0, 2, 1, 1}, 4050, kRpmJetIap + 2, {41, 42}, 2, 0},
        // Below the range: both 300 rpm, the second then raised to 400.
        {"curve speeds", Grid::AdvanceSpeed, {0, 0, 2, 1}, 0, kRpmAdv, {3, 4}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterImage image = Baseline();
        const BlockResult result = ApplyBlock(image, c.grid, c.block, BlockOp::kSet, c.value);
        ASSERT_TRUE(result.Done());
        for (std::size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_EQ(image[c.first_index + static_cast<int>(i)], c.stored[i]) << i;
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_EQ(result.limited, c.limited);
    }
}

TEST(BlockCoupled, TpMap23PartnerKeepsItsOffsetWithinItsRange) {
    ParameterImage image = Coupled(Baseline());
    image[MapCell(kJetTpi, 2, 3)] = 90;
    image[MapCell(kJetTpi, 2, 4)] = 245;
    image[MapCell(kJetTp, 2, 5)] = 120;  // already at the value: its partner stays
    image[MapCell(kJetTpi, 2, 5)] = 77;
    const ParameterImage before = image;
    // Each TP map 23 cell keeps its difference from its TP map 14 cell. At (2, 3), 100 goes to
    // 120, so its partner goes from 90 to 110. At (2, 4), the partner would reach 245 + 20 = 265
    // and is held at 250. At (2, 5), the cell already holds 120, so neither it nor its partner 77
    // changes. followed counts the two partners moved.
    const BlockResult result = ApplyBlock(image, Grid::Tp14Cells, {2, 3, 1, 3}, BlockOp::kSet, 120);
    ASSERT_TRUE(result.Done());
    EXPECT_EQ(ChangedBytes(before, image), (Changes{{MapCell(kJetTp, 2, 3), 120},
                                                    {MapCell(kJetTp, 2, 4), 120},
                                                    {MapCell(kJetTpi, 2, 3), 110},
                                                    {MapCell(kJetTpi, 2, 4), 250}}));
    EXPECT_EQ(result.changed, 2);
    EXPECT_EQ(result.followed, 2);
}

TEST(BlockCoupled, TpMap14SpeedsMoveTpMap23Speeds) {
    ParameterImage image = Coupled(Baseline());
    // 4500 rpm is exactly (4500 - 300) / 100 = 42 steps, stored 45. The TP map 23 byte at the same
    // column gets the same value and is counted once in followed.
    const BlockResult result =
        ApplyBlock(image, Grid::Tp14Speed, {0, 3, 1, 1}, BlockOp::kSet, 4500);
    ASSERT_TRUE(result.Done());
    EXPECT_EQ(image[kRpmJetTp + 3], 45);
    EXPECT_EQ(image[kRpmJetTpi + 3], 45);
    EXPECT_EQ(result.followed, 1);
}

TEST(BlockCoupled, SeparateMapsLeaveTpMap23Alone) {
    ParameterImage image = Baseline();
    const ParameterImage before = image;
    ASSERT_TRUE(
        ApplyBlock(image, Grid::Tp14Cells, WholeGrid(Grid::Tp14Cells), BlockOp::kAdd, 5).Done());
    for (int cell = 0; cell < kMapSize; ++cell)
        EXPECT_EQ(image[kJetTpi + cell], before[kJetTpi + cell]);
}

TEST(BlockRefused, ChangesNothingAndSaysWhy) {
    struct Case {
        const char* name;
        bool coupled;
        Grid grid;
        CellBlock block;
        BlockOp op;
        double value;
        BlockRefusal reason;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Past the bottom means rows 9..10 of a 10-row map, and past the right means columns 8..10. A
    // second column on the curve, or a second row on a speed line, is refused the same way.
    const Case cases[] = {
        {"no rows",
         false,
         Grid::Tp14Cells,
         {2, 2, 0, 3},
         BlockOp::kSet,
         1,
         BlockRefusal::kEmptyBlock},
        {"no columns",
         false,
         Grid::Tp14Cells,
         {2, 2, 3, 0},
         BlockOp::kSet,
         1,
         BlockRefusal::kEmptyBlock},
        {"past the bottom",
         false,
         Grid::Tp14Cells,
         {9, 0, 2, 1},
         BlockOp::kSet,
         1,
         BlockRefusal::kOutsideGrid},
        {"past the right",
         false,
         Grid::IapCells,
         {0, 8, 1, 3},
         BlockOp::kAdd,
         1,
         BlockRefusal::kOutsideGrid},
        {"left of the grid",
         false,
         Grid::Tp14Cells,
         {0, -1, 1, 2},
         BlockOp::kSet,
         1,
         BlockRefusal::kOutsideGrid},
        {"curve has one column",
         false,
         Grid::Advance,
         {0, 1, 1, 1},
         BlockOp::kSet,
         1,
         BlockRefusal::kOutsideGrid},
        {"axis has one row",
         false,
         Grid::Tp14Speed,
         {0, 0, 2, 1},
         BlockOp::kSet,
         3000,
         BlockRefusal::kOutsideGrid},
        {"coupled TP map 23",
         true,
         Grid::Tp23Cells,
         {0, 0, 1, 1},
         BlockOp::kSet,
         1,
         BlockRefusal::kReadOnly},
        {"coupled TP map 23 speeds",
         true,
         Grid::Tp23Speed,
         {0, 0, 1, 1},
         BlockOp::kSet,
         3000,
         BlockRefusal::kReadOnly},
        {"scale below 0",
         false,
         Grid::Tp14Cells,
         {0, 0, 2, 2},
         BlockOp::kScale,
         -1,
         BlockRefusal::kNegativeScale},
        {"not a number",
         false,
         Grid::Tp14Cells,
         {0, 0, 2, 2},
         BlockOp::kAdd,
         nan,
         BlockRefusal::kBadValue},
        {"servo",
         false,
         Grid::ServoVoltage,
         {0, 0, 1, 1},
         BlockOp::kSet,
         100,
         BlockRefusal::kNotBlockGrid},
        {"single value",
         false,
         Grid::None,
         {0, 0, 1, 1},
         BlockOp::kSet,
         1,
         BlockRefusal::kNotBlockGrid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The coupled cases start from the coupled fixture, since TP map 23 is read-only only
        // then; TpMap23IsEditableWhenSeparate checks the other case.
        const ParameterImage before = c.coupled ? Coupled(WithTpBlock()) : WithTpBlock();
        ParameterImage image = before;
        const BlockResult result = ApplyBlock(image, c.grid, c.block, c.op, c.value);
        EXPECT_EQ(result.refused, c.reason);
        EXPECT_EQ(result.changed, 0);
        // The whole image is compared, so a byte written anywhere before the refusal would fail
        // the case, not only a byte inside the block.
        EXPECT_EQ(image, before);
    }
}

TEST(BlockCoupled, TpMap23IsEditableWhenSeparate) {
    ParameterImage image = WithTpBlock();
    // Row 0, column 0 of TP map 23 is its first byte, at kJetTpi.
    EXPECT_TRUE(ApplyBlock(image, Grid::Tp23Cells, {0, 0, 1, 1}, BlockOp::kSet, 7).Done());
    EXPECT_EQ(image[kJetTpi], 7);
}

TEST(BlockClipboard, CopyGivesTabSeparatedShownValues) {
    const ParameterImage image = WithTpBlock();
    // Cells are tab-separated, and every row ends with a newline, the last included. Speeds are
    // shown in rpm (byte 10 as 1000), while map and curve values are shown as stored.
    EXPECT_EQ(BlockToText(image, Grid::Tp14Cells, kTpBlock),
              "100\t104\t120\n90\t140\t150\n160\t171\t200\n");
    EXPECT_EQ(BlockToText(image, Grid::Tp14Speed, {0, 0, 1, 3}), "1000\t2000\t3000\n");
    EXPECT_EQ(BlockToText(image, Grid::Advance, {1, 0, 2, 1}), "12\n15\n");
    // Rows 9..10 reach past the bottom, so the text is empty instead of holding the one row that
    // exists.
    EXPECT_EQ(BlockToText(image, Grid::Tp14Cells, {9, 9, 2, 1}), "");
    // TP map 23 may be copied while it is read-only.
    EXPECT_EQ(BlockToText(Coupled(image), Grid::Tp23Cells, {0, 0, 1, 2}), "100\t100\n");
}

// Copy then paste gives the same values. The curve stands as a column and the speed lines as
// rows: a line pasted into the other goes along it; a block of more than one line does not turn.
TEST(BlockClipboard, CopyThenPasteGivesTheSameCells) {
    struct Case {
        const char* name;
        Grid from;
        CellBlock block;
        Grid to;
        int row, column;
        bool turned;  // pasted along a line of the other direction
    };
    const Case cases[] = {
        {"block elsewhere in the map", Grid::Tp14Cells, kTpBlock, Grid::Tp14Cells, 7, 7, false},
        {"whole map into another", Grid::Tp14Cells, WholeGrid(Grid::Tp14Cells), Grid::IapCells, 0,
         0, false},
        {"curve points", Grid::Advance, {0, 0, 10, 1}, Grid::Advance, 0, 0, false},
        {"a speed line into the curve's speeds", Grid::Tp14Speed, WholeGrid(Grid::Tp14Speed),
         Grid::AdvanceSpeed, 0, 0, true},
        {"the curve's speeds into a speed line", Grid::AdvanceSpeed, WholeGrid(Grid::AdvanceSpeed),
         Grid::Tp23Speed, 0, 0, true},
        {"part of the curve's speeds into the same places of a speed line",
         Grid::AdvanceSpeed,
         {2, 0, 4, 1},
         Grid::IapSpeed,
         0,
         2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterImage image = WithTpBlock();
        // Curve speeds become 1000, 1700, ... 7300 rpm: still ascending, but unlike the map
        // speeds, so a paste between a speed line and the curve's speeds must write new values to
        // pass.
        for (int i = 0; i < kAxisLength; ++i)
            image[kRpmAdv + i] = static_cast<std::uint8_t>(10 + 7 * i);
        std::string text = BlockToText(image, c.from, c.block);
        const BlockText parsed = ParseBlockText(text);
        ASSERT_EQ(parsed.error, BlockTextError::kNone);
        // PasteBlock takes the target's top-left row and column and the parsed rows; a one-line
        // block is laid along the target line whichever way that line runs.
        const BlockResult result = PasteBlock(image, c.to, c.row, c.column, parsed.rows);
        ASSERT_TRUE(result.Done()) << static_cast<int>(result.refused);
        // Every copied value fits the target's range, so no cell is held to it.
        EXPECT_EQ(result.limited, 0);
        CellBlock pasted{c.row, c.column, c.block.rows, c.block.columns};
        // For a one-column copy such as the curve speeds 2..5, "2400\n3100\n3800\n4500\n" becomes
        // "2400 3100 3800 4500 ", then "2400\t3100\t3800\t4500\t", and the last tab becomes a
        // newline. A row copy goes the other way: "1000\t2000\n" becomes "1000\n2000\n". A space
        // serves as the spare character because the shown values hold none.
        if (c.turned) {
            // The same values, the other way round.
            std::swap(pasted.rows, pasted.columns);
            std::replace(text.begin(), text.end(), '\n', ' ');
            std::replace(text.begin(), text.end(), '\t', '\n');
            std::replace(text.begin(), text.end(), ' ', '\t');
            text.back() = '\n';
        }
        EXPECT_EQ(BlockToText(image, c.to, pasted), text);
    }
    // Two rows stay two rows, and do not fit into the curve.
    ParameterImage image = WithTpBlock();
    const ParameterImage before = image;
    EXPECT_EQ(PasteBlock(image, Grid::Advance, 0, 0, {{20, 21}, {22, 23}}).refused,
              BlockRefusal::kOutsideGrid);
    EXPECT_EQ(image, before);
}

TEST(BlockPaste, PastTheEdgeIsRefusedAndChangesNothing) {
    ParameterImage image = WithTpBlock();
    const std::vector<std::vector<double>> three_by_three(3, std::vector<double>(3, 50.0));
    // None of these origins leaves room for 3 x 3: row 8 needs rows 8..10, column 8 needs columns
    // 8..10, and row 10 is outside the map altogether. After each refusal, the image must still
    // equal the fixture.
    for (const auto& [row, column] :
         {std::pair{8, 0}, std::pair{0, 8}, std::pair{8, 8}, std::pair{10, 0}}) {
        const BlockResult result = PasteBlock(image, Grid::Tp14Cells, row, column, three_by_three);
        EXPECT_EQ(result.refused, BlockRefusal::kOutsideGrid) << row << "," << column;
        EXPECT_EQ(image, WithTpBlock());
    }
    // A speed line has one row, so three rows do not fit even at 0, 0.
    EXPECT_EQ(PasteBlock(image, Grid::Tp14Speed, 0, 0, three_by_three).refused,
              BlockRefusal::kOutsideGrid);
    // No rows, and rows of unequal length, are both refused as kEmptyBlock instead of as a shape
    // past the edge.
    EXPECT_EQ(PasteBlock(image, Grid::Tp14Cells, 0, 0, {}).refused, BlockRefusal::kEmptyBlock);
    EXPECT_EQ(PasteBlock(image, Grid::Tp14Cells, 0, 0, {{1, 2}, {3}}).refused,
              BlockRefusal::kEmptyBlock);
    EXPECT_EQ(image, WithTpBlock());
    ParameterImage coupled = Coupled(WithTpBlock());
    EXPECT_EQ(PasteBlock(coupled, Grid::Tp23Cells, 0, 0, {{1}}).refused, BlockRefusal::kReadOnly);
    EXPECT_EQ(coupled, Coupled(WithTpBlock()));
}

TEST(BlockPaste, OutOfRangeValuesAreLimitedAndCounted) {
    ParameterImage image = WithTpBlock();
    // CRLF line ends are accepted, and the comma in "12,4" is read as a decimal mark: the cell
    // stores 12, not 124. 12.5 rounds up to 13, while 300 and -5 are held at 250 and 0, the two
    // cells counted as limited.
    const BlockText parsed = ParseBlockText("300\t-5\r\n12,4\t12.5\r\n");
    ASSERT_EQ(parsed.error, BlockTextError::kNone);
    const BlockResult result = PasteBlock(image, Grid::Tp14Cells, 0, 0, parsed.rows);
    ASSERT_TRUE(result.Done());
    EXPECT_EQ(BlockToText(image, Grid::Tp14Cells, {0, 0, 2, 2}), "250\t0\n12\t13\n");
    EXPECT_EQ(result.changed, 4);
    EXPECT_EQ(result.limited, 2);
}

TEST(BlockPaste, CoupledTpMap14PasteMovesThePartners) {
    ParameterImage image = Coupled(Baseline());
    // In Baseline, each TP map 23 cell equals its partner (all 100), so each partner ends at the
    // pasted value. The middle cell gets 100 over 100, so neither it nor its partner changes, and
    // followed stays at 2.
    const BlockResult result = PasteBlock(image, Grid::Tp14Cells, 0, 0, {{90, 100, 130}});
    ASSERT_TRUE(result.Done());
    EXPECT_EQ(BlockToText(image, Grid::Tp23Cells, {0, 0, 1, 3}), "90\t100\t130\n");
    EXPECT_EQ(result.followed, 2);
}

// The status bar names the fault: a reason mapped to another's message would mislead.
TEST(BlockMessages, EachFaultHasItsOwnText) {
    struct Case {
        Msg id;
        std::string_view english;
    };
    const Case cases[] = {
        {MessageOf(BlockRefusal::kNone), "%1: %2 cells changed, %3 limited."},
        {MessageOf(BlockRefusal::kNotBlockGrid), "This table cannot be edited as a block."},
        {MessageOf(BlockRefusal::kEmptyBlock), "No cell is selected."},
        {MessageOf(BlockRefusal::kOutsideGrid),
         "The block reaches past the table's edge: nothing was changed."},
        {MessageOf(BlockRefusal::kReadOnly),
         "TP Map 23 is read-only while the TP maps are coupled."},
        {MessageOf(BlockRefusal::kNegativeScale), "The scale must be at least 0 %."},
        {MessageOf(BlockRefusal::kBadValue), "The value is not a number."},
        {MessageOf(BlockTextError::kEmpty), "The clipboard holds no numbers."},
        {MessageOf(BlockTextError::kNotANumber),
         "The pasted text is not a number (line %1, field %2): nothing was changed."},
        {MessageOf(BlockTextError::kRagged),
         "The pasted rows differ in length (line %1): nothing was changed."},
        {MessageOf(BlockTextError::kThousands),
         "The pasted number (line %1, field %2) may hold a thousands separator; write it without: "
         "nothing was changed."},
    };
    // MessageOf maps both refusals and text-parse errors to a Msg. The English text is compared
    // whole, with placeholders such as %1 included as written.
    for (const Case& c : cases) EXPECT_EQ(MessageText(c.id).en, c.english);
}

}  // namespace
}  // namespace fenrola
