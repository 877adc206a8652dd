// The scatter plot's bins: which cell a value falls into at the axes' ends and beyond, rows left
// out for a missing or outlying x or y, rows without a colour counted but not coloured, the span's
// limits, and the box of bins the pointer reads.
#include "viewer/scatter_bins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace fenrola {
namespace {

// NaN stands for an empty reading in every case below: a missing x, y or colour, or a bin that has
// no mean colour.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each axis is {min, max, cells}, so cells are (max − min) / cells wide. For 0..10 in 5 cells the
// width is 2, so 3.999 falls in cell 1 and 4 in cell 2. The max itself goes to the last cell, not
// to a sixth one. Anything outside the range, or NaN, gives −1. For −50..−10 in 4 cells the width
// is 10, so −15 lands in cell 3. A one-value range takes only that value.
TEST(BinAxisTest, CellOfAValue) {
    struct Case {
        const char* what;
        BinAxis axis;
        double value;
        int cell;
    };
    const Case cases[] = {
        {"the lowest value", {0, 10, 5}, 0, 0},
        {"just below a cell's edge", {0, 10, 5}, 3.999, 1},
        {"on a cell's edge", {0, 10, 5}, 4, 2},
        {"the highest value, in the last cell", {0, 10, 5}, 10, 4},
        {"below the range", {0, 10, 5}, -0.001, -1},
        {"above the range", {0, 10, 5}, 10.001, -1},
        {"NaN", {0, 10, 5}, kNaN, -1},
        {"negative range", {-50, -10, 4}, -15, 3},
        {"a range of one value", {7, 7, 3}, 7, 0},
        {"beside a range of one value", {7, 7, 3}, 7.5, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.axis.CellOf(c.value), c.cell) << c.what;
    // A centre is min + width × (cell + ½): cell 0 gives 0 + 1 = 1, and cell 4 gives 8 + 1 = 9.
    EXPECT_DOUBLE_EQ((BinAxis{0, 10, 5}.Centre(0)), 1);
    EXPECT_DOUBLE_EQ((BinAxis{0, 10, 5}.Centre(4)), 9);
}

// One log row's three readings, which RowsIntoBins picks out through member pointers.
struct Row {
    double x, y, colour;
};

// Rows [first, end) are binned; `binned` is how many of them should land in some bin.
struct BinCase {
    const char* what;
    std::vector<Row> rows;
    std::size_t first, end;
    std::uint64_t binned;
    // One bin looked at: its column, row, count and mean colour (NaN: none).
    int column, row;
    std::uint32_t count;
    double mean;
};

// Columns are 25 wide and rows 5 wide. (10, 1) and (20, 4) both fall in bin (0, 0), so their mean
// is (2 + 6) / 2 = 4. (100, 10) falls in the last column and row. In the span case, rows 1 and 2
// give (2 + 4) / 2 = 3, and the 100s outside the span are never read.
TEST(ScatterBinsTest, RowsIntoBins) {
    // A 4 x 2 grid over x 0..100 and y 0..10.
    const BinAxis x{0, 100, 4}, y{0, 10, 2};
    const BinCase cases[] = {
        {"two rows in one bin average their colours",
         {{10, 1, 2}, {20, 4, 6}},
         0,
         2,
         2,
         0,
         0,
         2,
         4},
        {"the corners of the ranges fall into the edge bins",
         {{0, 0, 1}, {100, 10, 3}},
         0,
         2,
         2,
         3,
         1,
         1,
         3},
        {"rows outside the ranges are left out",
         {{-1, 5, 1}, {101, 5, 1}, {50, -0.5, 1}, {50, 10.5, 1}, {50, 5, 9}},
         0,
         5,
         1,
         2,
         1,
         1,
         9},
        {"an empty x or y leaves the row out",
         {{kNaN, 5, 1}, {50, kNaN, 1}, {60, 6, 4}},
         0,
         3,
         1,
         2,
         1,
         1,
         4},
        {"a row without a colour counts but does not colour",
         {{30, 2, kNaN}, {31, 2, 5}},
         0,
         2,
         2,
         1,
         0,
         2,
         5},
        {"a bin of rows without a colour has no mean", {{30, 2, kNaN}}, 0, 1, 1, 1, 0, 1, kNaN},
        {"only the rows of the span count",
         {{10, 1, 100}, {10, 1, 2}, {10, 1, 4}, {10, 1, 100}},
         1,
         3,
         2,
         0,
         0,
         2,
         3},
        {"an empty span bins nothing", {{10, 1, 1}}, 1, 1, 0, 0, 0, 0, kNaN},
    };
    for (const BinCase& c : cases) {
        // For a member pointer, `at` returns an accessor from row index to that member of this
        // case's rows. It captures `c` by reference, so it is used only within this iteration.
        const auto at = [&](auto member) {
            return [&c, member](std::size_t r) { return c.rows[r].*member; };
        };
        const ScatterBins bins =
            BinRows(c.first, c.end, x, y, at(&Row::x), at(&Row::y), at(&Row::colour));
        EXPECT_EQ(bins.Binned(), c.binned) << c.what;
        EXPECT_EQ(bins.Count(c.column, c.row), c.count) << c.what;
        // NaN never compares equal, so an expected "no mean" is checked with isnan instead.
        if (std::isnan(c.mean))
            EXPECT_TRUE(std::isnan(bins.MeanColour(c.column, c.row))) << c.what;
        else
            EXPECT_DOUBLE_EQ(bins.MeanColour(c.column, c.row), c.mean) << c.what;
    }
}

// With an empty colour callable, rows are still binned and counted, but every mean stays NaN. (1,
// 1) and (2, 1) fall in different cells 1 wide, so the fullest bin holds 1.
TEST(ScatterBinsTest, WithoutAColourEveryBinIsUncoloured) {
    const std::vector<double> xs{1, 2}, ys{1, 1};
    const ScatterBins bins = BinRows(
        0, 2, {0, 4, 4}, {0, 4, 4}, [&](std::size_t r) { return xs[r]; },
        [&](std::size_t r) { return ys[r]; }, {});
    EXPECT_EQ(bins.Binned(), 2u);
    EXPECT_TRUE(std::isnan(bins.MeanColour(1, 1)));
    EXPECT_EQ(bins.MostRows(), 1u);
}

TEST(ScatterBinsTest, BoxSumsTheBinsWithinItClippedToTheGrid) {
    // A 10 × 10 grid with cells 1 wide. Add places one value directly, without a row span.
    ScatterBins bins({0, 10, 10}, {0, 10, 10});
    bins.Add(0.5, 0.5, 10);    // bin (0, 0)
    bins.Add(1.5, 0.5, kNaN);  // bin (1, 0)
    bins.Add(1.5, 1.5, 20);    // bin (1, 1)
    bins.Add(9.5, 9.5, 99);    // bin (9, 9), far away
    bins.Add(1.5, 1.5, 30);    // bin (1, 1) again
    EXPECT_EQ(bins.MostRows(), 2u);

    // Box bounds are columns and rows, inclusive at both ends and clipped to the grid: −3..1
    // becomes 0..1. That covers bins (0, 0), (1, 0) and (1, 1), which hold 4 rows. The NaN row
    // counts toward rows but not toward coloured, so the mean is (10 + 20 + 30) / 3 = 20.
    const BinSummary around = bins.Box(-3, -3, 1, 1);
    EXPECT_EQ(around.rows, 4u);
    EXPECT_EQ(around.coloured, 3u);
    EXPECT_DOUBLE_EQ(around.meanColour, 20);

    const BinSummary corner = bins.Box(8, 8, 12, 12);
    EXPECT_EQ(corner.rows, 1u);
    EXPECT_DOUBLE_EQ(corner.meanColour, 99);

    // Bins 4..6 hold no rows, so rows is 0 and the mean is NaN rather than a division by zero.
    const BinSummary empty = bins.Box(4, 4, 6, 6);
    EXPECT_EQ(empty.rows, 0u);
    EXPECT_TRUE(std::isnan(empty.meanColour));
}

}  // namespace
}  // namespace fenrola
