// A value against the reference's: its side and percent, and a grid's values element by element.
#include <gtest/gtest.h>

#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameters.h"
#include "model/reference_difference.h"

namespace fenrola {
namespace {

TEST(ReferenceDifference, sideAndPercentOfAValue) {
    struct Case {
        const char* what;
        int value;
        int reference;
        ReferenceSide side;
        std::optional<double> percent;
    };
    // Each percent in the table is the value minus the reference over the reference's size: (121 -
    // 100) / 100 gives 21, (-1 - -4) / 4 gives 75, (-2 - 4) / 4 gives -150.
    const Case cases[] = {
        {"richer", 121, 100, ReferenceSide::kMore, 21.0},
        {"leaner", 90, 120, ReferenceSide::kLess, -25.0},
        {"equal", 100, 100, ReferenceSide::kEqual, 0.0},
        {"both zero", 0, 0, ReferenceSide::kEqual, 0.0},
        {"zero reference: no percent", 15, 0, ReferenceSide::kMore, std::nullopt},
        {"down to zero", 0, 40, ReferenceSide::kLess, -100.0},
        // Advance below zero: more advance stays a positive percent of the reference's size.
        {"more advance from a retard", -1, -4, ReferenceSide::kMore, 75.0},
        {"less advance into a retard", -2, 4, ReferenceSide::kLess, -150.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReferenceDifference d = DifferenceOf(c.value, c.reference);
        EXPECT_EQ(d.value, c.value);
        EXPECT_EQ(d.reference, c.reference);
        EXPECT_EQ(d.side, c.side);
        // A zero reference gives no percent at all, so presence is checked first and the value is
        // read only when both sides have one.
        ASSERT_EQ(d.percent.has_value(), c.percent.has_value());
        if (c.percent) {
            // EXPECT_DOUBLE_EQ allows the few units of rounding a division can leave.
            EXPECT_DOUBLE_EQ(*d.percent, *c.percent);
        }
    }
}

// Each element against its own, in shown units, for a map, a speed axis and the advance curve.
TEST(ReferenceDifference, gridElementsLineUpWithTheirOwn) {
    ParameterImage reference{};
    reference[kBike] = 12;
    // The type code goes in before the defaults are loaded, so each grid gets type 12's values.
    LoadDefaults(reference);
    for (const Grid grid : kReferenceGrids) {
        SCOPED_TRACE(static_cast<int>(grid));
        const ParameterDef* def = ParameterOfGrid(grid);
        ASSERT_NE(def, nullptr);
        ParameterImage now = reference;
        // Only the last element is moved, one stored step up, so every earlier element must still
        // come out equal.
        const int last = def->count - 1;
        now[ElementIndex(*def, last)] =
            static_cast<std::uint8_t>(reference[ElementIndex(*def, last)] + 1);
        const auto differences = GridDifferences(now, reference, grid);
        // One difference per element of the grid, in element order.
        ASSERT_EQ(static_cast<int>(differences.size()), def->count);
        for (int e = 0; e < last; ++e)
            EXPECT_EQ(differences[static_cast<std::size_t>(e)].side, ReferenceSide::kEqual) << e;
        const ReferenceDifference& moved = differences.back();
        EXPECT_EQ(moved.side, ReferenceSide::kMore);
        // Both sides are reported in shown units, not stored bytes.
        EXPECT_EQ(moved.value, ToShown(*def, now[ElementIndex(*def, last)]));
        EXPECT_EQ(moved.reference, ToShown(*def, reference[ElementIndex(*def, last)]));
    }
    // Grid::None names no grid, so there are no elements to line up.
    EXPECT_TRUE(GridDifferences(reference, reference, Grid::None).empty());
}

}  // namespace
}  // namespace fenrola
