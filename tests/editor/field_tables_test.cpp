// The editor's tables of fields on the pages as the window builds them: where each field stands
// (the curve a row per point, a map's speeds above its ten rows of cells, the servo curve, the
// temperature corrections, the corrections after start), the arrow keys' steps, and the neighbour
// an arrow moves to: beside it inside a table, the field itself at a table's edge or where the
// neighbour is hidden or disabled, and none outside the tables or for another key.
#include "editor/field_tables.h"

#include <gtest/gtest.h>
#include <QLineEdit>

#include <optional>
#include <string>

#include "editor/grid_controls.h"
#include "editor_form.h"
#include "link/qt_text.h"
#include "model/fuel_maps.h"
#include "model/parameters.h"

namespace fenrola {
namespace {

using Place = FieldTables::Place;

class FieldTablesTest : public ::testing::Test {
  protected:
    QLineEdit* Edit(Grid grid, int element) const {
        return grids.Edits(grid)[static_cast<std::size_t>(element)];
    }
    QLineEdit* Edit(const char* parameter, int element) const {
        return form->findChild<QLineEdit*>(Q(EditName(*FindParameter(parameter), element)));
    }

    std::unique_ptr<QWidget> form = testing::BuildEditorPages();
    GridControls grids{form.get()};
    FieldTables tables{form.get(), grids};
};

TEST(ArrowStep, eachArrowItsRowAndColumnStepOtherKeysNone) {
    EXPECT_EQ(ArrowStep(Qt::Key_Up), std::pair(-1, 0));
    EXPECT_EQ(ArrowStep(Qt::Key_Down), std::pair(1, 0));
    EXPECT_EQ(ArrowStep(Qt::Key_Left), std::pair(0, -1));
    EXPECT_EQ(ArrowStep(Qt::Key_Right), std::pair(0, 1));
    for (const int other : {Qt::Key_Tab, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_A})
        EXPECT_EQ(ArrowStep(other), std::nullopt) << other;
}

TEST_F(FieldTablesTest, everyGridField_standsInItsTableRowAndColumn) {
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(tables.PlaceOf(Edit(Grid::AdvanceSpeed, i)), (Place{0, i, 0})) << i;
        EXPECT_EQ(tables.PlaceOf(Edit(Grid::Advance, i)), (Place{0, i, 1})) << i;
    }
    for (std::size_t m = 0; m < std::size(kFuelMapDefs); ++m) {
        const FuelMapDef& map = kFuelMapDefs[m];
        const int table = static_cast<int>(m) + 1;
        for (int c = 0; c < kMapColumns; ++c)
            EXPECT_EQ(tables.PlaceOf(Edit(map.speeds, c)), (Place{table, 0, c})) << map.name;
        for (int e = 0; e < kMapSize; ++e)
            EXPECT_EQ(tables.PlaceOf(Edit(map.cells, e)),
                      (Place{table, e / kMapColumns + 1, e % kMapColumns}))
                << map.name << " cell " << e;
    }
    const int servo = static_cast<int>(std::size(kFuelMapDefs)) + 1;
    const struct {
        Grid grid;
        int table, row;
    } rows[] = {{Grid::ServoSpeed, servo, 0},
                {Grid::ServoVoltage, servo, 1},
                {Grid::Coolant, servo + 1, 0},
                {Grid::Air, servo + 1, 1}};
    for (const auto& r : rows) {
        const auto edits = grids.Edits(r.grid);
        ASSERT_FALSE(edits.empty());
        for (std::size_t i = 0; i < edits.size(); ++i)
            EXPECT_EQ(tables.PlaceOf(edits[i]), (Place{r.table, r.row, static_cast<int>(i)}));
    }
    for (int e = 0; e < FindParameter("CHOKE.time")->count; ++e) {
        EXPECT_EQ(tables.PlaceOf(Edit("CHOKE.time", e)), (Place{servo + 2, 0, e}));
        EXPECT_EQ(tables.PlaceOf(Edit("CHOKE.correction", e)), (Place{servo + 2, 1, e}));
    }
    EXPECT_EQ(tables.PlaceOf(Edit("LIMITER1", 0)), std::nullopt);
    EXPECT_EQ(tables.PlaceOf(nullptr), std::nullopt);
}

TEST_F(FieldTablesTest, arrow_movesToTheNeighbourAndStaysAtTheEdge) {
    const FuelMapDef& tp14 = MapDef(FuelMap::Tp14);
    const FuelMapDef& iap = MapDef(FuelMap::Iap);
    struct Case {
        const char* name;
        QLineEdit* from;
        int key;
        QLineEdit* to;
    };
    const Case cases[] = {
        {"curve: speed to advance", Edit(Grid::AdvanceSpeed, 3), Qt::Key_Right,
         Edit(Grid::Advance, 3)},
        {"curve: advance to speed", Edit(Grid::Advance, 3), Qt::Key_Left,
         Edit(Grid::AdvanceSpeed, 3)},
        {"curve: next point", Edit(Grid::Advance, 3), Qt::Key_Down, Edit(Grid::Advance, 4)},
        {"curve: first point up", Edit(Grid::AdvanceSpeed, 0), Qt::Key_Up,
         Edit(Grid::AdvanceSpeed, 0)},
        {"curve: last point down", Edit(Grid::Advance, 9), Qt::Key_Down, Edit(Grid::Advance, 9)},
        {"curve: right edge", Edit(Grid::Advance, 5), Qt::Key_Right, Edit(Grid::Advance, 5)},
        {"map: speed down to row 1", Edit(tp14.speeds, 4), Qt::Key_Down, Edit(tp14.cells, 4)},
        {"map: row 1 up to the speed", Edit(tp14.cells, 7), Qt::Key_Up, Edit(tp14.speeds, 7)},
        {"map: speed row top edge", Edit(tp14.speeds, 4), Qt::Key_Up, Edit(tp14.speeds, 4)},
        {"map: cell right", Edit(iap.cells, 54), Qt::Key_Right, Edit(iap.cells, 55)},
        {"map: cell left", Edit(iap.cells, 54), Qt::Key_Left, Edit(iap.cells, 53)},
        {"map: cell down", Edit(iap.cells, 54), Qt::Key_Down, Edit(iap.cells, 64)},
        {"map: last column", Edit(iap.cells, 59), Qt::Key_Right, Edit(iap.cells, 59)},
        {"map: first column", Edit(iap.cells, 60), Qt::Key_Left, Edit(iap.cells, 60)},
        {"map: last row", Edit(iap.cells, 95), Qt::Key_Down, Edit(iap.cells, 95)},
        {"servo: speed to voltage", Edit(Grid::ServoSpeed, 2), Qt::Key_Down,
         Edit(Grid::ServoVoltage, 2)},
        {"temperatures: air to coolant", Edit(Grid::Air, 1), Qt::Key_Up, Edit(Grid::Coolant, 1)},
        {"after start: time to correction", Edit("CHOKE.time", 1), Qt::Key_Down,
         Edit("CHOKE.correction", 1)},
        {"not an arrow", Edit(iap.cells, 54), Qt::Key_PageDown, nullptr},
        {"outside the tables", Edit("LIMITER1", 0), Qt::Key_Down, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.from, nullptr) << c.name;
        EXPECT_EQ(tables.Neighbour(c.from, c.key), c.to) << c.name;
    }
}

TEST_F(FieldTablesTest, neighbourThatCannotTakeTheFocus_leavesTheFieldWhereItIs) {
    QLineEdit* from = Edit(Grid::AdvanceSpeed, 2);
    QLineEdit* next = Edit(Grid::AdvanceSpeed, 3);
    ASSERT_EQ(tables.Neighbour(from, Qt::Key_Down), next);
    next->setEnabled(false);
    EXPECT_EQ(tables.Neighbour(from, Qt::Key_Down), from) << "disabled";
    next->setEnabled(true);
    next->hide();
    EXPECT_EQ(tables.Neighbour(from, Qt::Key_Down), from) << "hidden";
    next->show();
    next->setFocusPolicy(Qt::NoFocus);
    EXPECT_EQ(tables.Neighbour(from, Qt::Key_Down), from) << "no focus";
}

}  // namespace
}  // namespace fenrola
