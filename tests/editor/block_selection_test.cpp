// The chosen cells of a map, a speed axis or the advance curve on the pages as the window builds
// them: a block given is held to the grid's shape, the frame shows for more than one cell and
// only in the chosen grid; the keys choose as a spreadsheet does (Shift with an arrow grows the
// block from its anchor up to the edge, a plain arrow leaves one cell, Ctrl+Space a column,
// Shift+Space a row, Ctrl+A all of it) and hand copy, paste and the operations with the chosen
// cells to the editor's side.
#include "editor/block_selection.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <optional>
#include <ostream>
#include <vector>

#include "editor/grid_controls.h"
#include "editor_form.h"
#include "model/block_edit.h"
#include "model/fuel_maps.h"

namespace fenrola {

void PrintTo(const BlockSelection::Chosen& c, std::ostream* out) {
    *out << "grid " << static_cast<int>(c.grid) << " from (" << c.block.row << ", "
         << c.block.column << "), " << c.block.rows << " x " << c.block.columns;
}

namespace {

using Chosen = BlockSelection::Chosen;

class BlockSelectionTest : public ::testing::Test {
  protected:
    BlockSelectionTest() {
        form->show();  // the frame is visible only on a shown window
        selection.Copy = [this](const Chosen& c) { copied.push_back(c); };
        selection.Paste = [this](const Chosen& c) { pasted.push_back(c); };
        selection.Operate = [this](const Chosen& c, BlockOp op) {
            operated.push_back(c);
            ops.push_back(op);
        };
    }
    QLineEdit* Cell(Grid grid, int row, int column) const {
        const int columns = BlockShapeOf(grid).columns;
        return grids.Edits(grid)[static_cast<std::size_t>(row * columns + column)];
    }
    // The page of the grid in front, as it is where cells are chosen.
    void Front(Grid grid) const {
        form->findChild<QTabWidget*>(QStringLiteral("PageControl1"))
            ->setCurrentIndex(TabIndex(ParameterOfGrid(grid)->page));
    }
    void Key(QLineEdit* at, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(at, static_cast<Qt::Key>(key), modifiers);
    }

    std::unique_ptr<QWidget> form = testing::BuildEditorPages();
    GridControls grids{form.get()};
    std::uint8_t language = kEnglish;
    BlockSelection selection{grids, language};
    std::vector<Chosen> copied, pasted, operated;
    std::vector<BlockOp> ops;
};

TEST_F(BlockSelectionTest, select_heldToTheGridsShapeFrameOnlyForMoreThanOneCell) {
    const Grid tp14 = MapDef(FuelMap::Tp14).cells;
    const Grid iap = MapDef(FuelMap::Iap).cells;
    EXPECT_EQ(selection.Current(), std::nullopt);
    struct Case {
        const char* name;
        Grid grid;
        CellBlock asked, chosen;
        bool shown;
    };
    const Case cases[] = {
        {"a block", tp14, {2, 3, 4, 2}, {2, 3, 4, 2}, true},
        {"one cell", tp14, {5, 5, 1, 1}, {5, 5, 1, 1}, false},
        {"beyond the corner", iap, {8, 7, 5, 9}, {8, 7, 2, 3}, true},
        {"before the corner", iap, {-3, -1, 5, 3}, {0, 0, 2, 2}, true},
        {"a speed axis", MapDef(FuelMap::Tp23).speeds, {0, 2, 3, 4}, {0, 2, 1, 4}, true},
        {"the curve", Grid::Advance, {1, 0, 3, 1}, {1, 0, 3, 1}, true},
    };
    for (const Case& c : cases) {
        Front(c.grid);
        selection.Select(c.grid, c.asked);
        EXPECT_EQ(selection.Current(), (Chosen{c.grid, c.chosen})) << c.name;
        EXPECT_EQ(selection.Shown(), c.shown) << c.name;
    }
    // An empty block chooses nothing new.
    selection.Select(tp14, {0, 0, 0, 3});
    EXPECT_EQ(selection.Current(), (Chosen{Grid::Advance, {1, 0, 3, 1}}));
}

TEST_F(BlockSelectionTest, keys_chooseAsASpreadsheetDoes) {
    const Grid iap = MapDef(FuelMap::Iap).cells;
    Front(iap);
    selection.Select(iap, {4, 4, 1, 1});
    Key(Cell(iap, 4, 4), Qt::Key_Right, Qt::ShiftModifier);
    Key(Cell(iap, 4, 5), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selection.Current(), (Chosen{iap, {4, 4, 2, 2}}));
    EXPECT_TRUE(selection.Shown());
    Key(Cell(iap, 5, 5), Qt::Key_Up, Qt::ShiftModifier);
    Key(Cell(iap, 4, 5), Qt::Key_Up, Qt::ShiftModifier);  // past the anchor: grows upwards
    EXPECT_EQ(selection.Current(), (Chosen{iap, {3, 4, 2, 2}}));
    for (int i = 0; i < 12; ++i) Key(Cell(iap, 3, 5), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(selection.Current(), (Chosen{iap, {3, 4, 2, 6}})) << "held at the last column";

    Key(Cell(iap, 6, 2), Qt::Key_Left);
    EXPECT_EQ(selection.Current(), (Chosen{iap, {6, 2, 1, 1}}));
    EXPECT_FALSE(selection.Shown());
    Key(Cell(iap, 6, 2), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(selection.Current(), (Chosen{iap, {0, 2, 10, 1}}));
    Key(Cell(iap, 6, 2), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(selection.Current(), (Chosen{iap, {6, 0, 1, 10}}));
    Key(Cell(iap, 6, 2), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selection.Current(), (Chosen{iap, {0, 0, 10, 10}}));

    // A key in another grid starts there.
    const Grid speeds = MapDef(FuelMap::Tp14).speeds;
    Key(Cell(speeds, 0, 7), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(selection.Current(), (Chosen{speeds, {0, 6, 1, 2}}));
}

TEST_F(BlockSelectionTest, commandKeys_handTheChosenCellsOver) {
    const Grid tp23 = MapDef(FuelMap::Tp23).cells;
    const Chosen chosen{tp23, {1, 2, 3, 4}};
    selection.Select(tp23, chosen.block);
    QLineEdit* at = Cell(tp23, 2, 3);
    Key(at, Qt::Key_C, Qt::ControlModifier);
    Key(at, Qt::Key_V, Qt::ControlModifier);
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        BlockOp op;
    } operations[] = {
        {Qt::Key_E, Qt::ControlModifier, BlockOp::kSet},
        {Qt::Key_Plus, Qt::ControlModifier, BlockOp::kAdd},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, BlockOp::kAdd},
        {Qt::Key_Asterisk, Qt::ControlModifier, BlockOp::kScale},
        {Qt::Key_I, Qt::ControlModifier, BlockOp::kInterpolateBoth},
        {Qt::Key_M, Qt::ControlModifier, BlockOp::kSmooth},
        {Qt::Key_D, Qt::ControlModifier, BlockOp::kFillDown},
        {Qt::Key_R, Qt::ControlModifier, BlockOp::kFillRight},
    };
    std::vector<BlockOp> expected;
    for (const auto& o : operations) {
        Key(at, o.key, o.modifiers);
        expected.push_back(o.op);
    }
    Key(at, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);  // a letter takes Ctrl alone
    EXPECT_EQ(copied, std::vector<Chosen>{chosen});
    EXPECT_EQ(pasted, std::vector<Chosen>{chosen});
    EXPECT_EQ(ops, expected);
    EXPECT_EQ(operated, std::vector<Chosen>(expected.size(), chosen));
}

}  // namespace
}  // namespace fenrola
