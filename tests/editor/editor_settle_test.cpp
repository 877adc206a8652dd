// The editor's own helpers on its pages without the window: whether something was typed, settling
// a typed value once (a set put back stays byte for byte until an edit takes the controls over),
// the page turning round both ends and taking what was typed, the frames of the map cells that
// differ from the clean set, and the status line of the − / + buttons and the column spins.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

#include "editor_form.h"
#include "link/qt_text.h"
#include "model/map_edit.h"

namespace fenrola {
namespace {

class EditorHelpers : public ::testing::Test {
  protected:
    QLineEdit* Edit(const char* parameter, int element = 0) const {
        return f.form->findChild<QLineEdit*>(Q(EditName(*FindParameter(parameter), element)));
    }
    Editor& editor() { return *f.editor; }

    testing::EditorForm f;
};

TEST_F(EditorHelpers, typedText_isSettledOnceAsOneStep) {
    EXPECT_FALSE(editor().Typed());
    const int steps = editor().History().Steps();
    editor().SettleTyped();  // nothing typed: nothing to take over
    EXPECT_EQ(editor().History().Steps(), steps);

    Edit("LIMITER1")->setText(QStringLiteral("12000"));
    EXPECT_TRUE(editor().Typed());
    editor().SettleTyped();
    EXPECT_EQ(f.image[kLimiter1], 120);
    EXPECT_EQ(editor().History().Steps(), steps + 1);
    EXPECT_FALSE(editor().Typed());
    editor().SettleTyped();  // taken already
    EXPECT_EQ(editor().History().Steps(), steps + 1);
}

// A value the control cannot show (below its bound) stays as it is while nothing is typed; an
// explicit settle takes the controls over, validated, as one step.
TEST_F(EditorHelpers, setPutBack_staysByteForByteUntilSettled) {
    f.image[kLimiter1] = 5;  // 500 rpm: the field shows its bound
    editor().ShowImage();
    editor().History().Record(Msg::ChangeEdit);
    const int steps = editor().History().Steps();
    EXPECT_FALSE(editor().Typed());
    editor().SettleTyped();
    EXPECT_EQ(f.image[kLimiter1], 5);
    EXPECT_EQ(editor().History().Steps(), steps);

    editor().Settle();
    EXPECT_NE(f.image[kLimiter1], 5);
    EXPECT_EQ(f.image[kLimiter1],
              ToStored(*FindParameter("LIMITER1"),
                       Edit("LIMITER1")->text().remove(QLatin1Char(',')).toInt()));
    EXPECT_EQ(editor().History().Steps(), steps + 1);
}

TEST_F(EditorHelpers, turnPage_goesRoundBothEndsAndTakesWhatWasTyped) {
    QTabWidget* pages = f.Pages();
    const int count = pages->count();
    ASSERT_EQ(count, 8);
    const struct {
        int from, direction, to;
    } cases[] = {{0, -1, count - 1}, {count - 1, +1, 0}, {2, +1, 3}, {3, -1, 2}};
    for (const auto& c : cases) {
        pages->setCurrentIndex(c.from);
        editor().TurnPage(c.direction);
        EXPECT_EQ(pages->currentIndex(), c.to) << c.from << " " << c.direction;
    }
    Edit("LIMITER1")->setText(QStringLiteral("11000"));
    editor().TurnPage(+1);
    EXPECT_EQ(f.image[kLimiter1], 110);
    EXPECT_FALSE(editor().Typed());
}

TEST_F(EditorHelpers, changedCells_framedWhileTheyDifferFromTheCleanSet) {
    const FuelMapDef& tp14 = MapDef(FuelMap::Tp14);
    const FuelMapDef& iap = MapDef(FuelMap::Iap);
    const int tp14_cell = ElementIndex(*ParameterOfGrid(tp14.cells), 37);
    const int iap_cell = ElementIndex(*ParameterOfGrid(iap.cells), 99);
    const auto framed = [this](Grid grid) {
        std::vector<int> cells;
        for (int e = 0; e < kMapSize; ++e)
            if (editor().CellFramed(grid, e)) cells.push_back(e);
        return cells;
    };
    f.image[tp14_cell] = static_cast<std::uint8_t>(f.image[tp14_cell] + 3);
    f.image[iap_cell] = static_cast<std::uint8_t>(f.image[iap_cell] - 1);
    editor().ShowImage();
    EXPECT_EQ(framed(tp14.cells), std::vector<int>{37});
    EXPECT_EQ(framed(iap.cells), std::vector<int>{99});
    EXPECT_EQ(framed(MapDef(FuelMap::Tp23).cells), std::vector<int>{});

    f.image[tp14_cell] = static_cast<std::uint8_t>(f.image[tp14_cell] - 3);  // back as it was
    editor().ShowImage();
    EXPECT_EQ(framed(tp14.cells), std::vector<int>{});
    EXPECT_EQ(framed(iap.cells), std::vector<int>{99});

    editor().History().MarkClean();  // saved: nothing differs any more
    EXPECT_EQ(framed(iap.cells), std::vector<int>{});
    EXPECT_FALSE(editor().CellFramed(iap.cells, -1));
    EXPECT_FALSE(editor().CellFramed(iap.cells, kMapSize));
}

// With the shape kept, a speed typed into a map's axis takes the cells with it in the same step:
// each row's value at the new speed is read off the old speeds; off, the cells stay put.
TEST_F(EditorHelpers, keepShape_typedSpeedMovesTheCellsInTheSameStep) {
    for (int column = 0; column < kMapColumns; ++column)
        for (int row = 0; row < kMapRows; ++row)
            f.image[MapCell(kJetTp, row, column)] = static_cast<std::uint8_t>(100 + 10 * column);
    editor().ShowImage();
    editor().History().Start();
    const int old2 = f.image[kRpmJetTp + 2];
    const int old1 = f.image[kRpmJetTp + 1];
    const int halfway = (old1 + old2) / 2;
    ASSERT_NE(halfway, old1);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        editor().SetKeepShape(keep);
        Edit("RPM_JET_TP", 2)->setText(QString::number(halfway * 100));
        editor().SettleTyped();
        ASSERT_EQ(f.image[kRpmJetTp + 2], halfway);
        const double share = double(halfway - old1) / (old2 - old1);
        EXPECT_EQ(f.image[MapCell(kJetTp, 5, 2)], keep ? std::lround(110 + 10 * share) : 120);
        EXPECT_EQ(f.image[MapCell(kJetTp, 5, 3)], 130);
        ASSERT_TRUE(editor().Undo());
        EXPECT_EQ(f.image[kRpmJetTp + 2], old2);
        EXPECT_EQ(f.image[MapCell(kJetTp, 5, 2)], 120) << "one step takes both back";
    }
    // A speed typed past the next one: validation pushes the next on, and its cells follow too.
    const int old3 = f.image[kRpmJetTp + 3];
    const int old4 = f.image[kRpmJetTp + 4];
    ASSERT_GT(old4 - old3, 2);
    Edit("RPM_JET_TP", 2)->setText(QString::number((old3 + 1) * 100));
    editor().SettleTyped();
    ASSERT_EQ(f.image[kRpmJetTp + 3], old3 + 2);
    EXPECT_EQ(f.image[MapCell(kJetTp, 5, 2)], std::lround(130 + 10.0 * 1 / (old4 - old3)));
    EXPECT_EQ(f.image[MapCell(kJetTp, 5, 3)], std::lround(130 + 10.0 * 2 / (old4 - old3)));
}

// "Table: values, old range → new range"; a single cell or point by where it stands; nothing
// changed said as such.
TEST_F(EditorHelpers, adjustments_sayWhatChanged) {
    const ParameterDef& cells = *ParameterOfGrid(MapDef(FuelMap::Tp14).cells);
    const auto cell = [&](int row, int column) {
        return f.image[ElementIndex(cells, row * kMapColumns + column)];
    };
    const auto range = [](int low, int high) {
        return low == high ? QString::number(low)
                           : QString::number(low) + QStringLiteral("…") + QString::number(high);
    };
    int low = 255, high = 0;
    for (int r = 0; r < kMapRows; ++r) {
        low = std::min<int>(low, cell(r, 3));
        high = std::max<int>(high, cell(r, 3));
    }
    ASSERT_LT(high, kCellMax);
    editor().ColumnClick(EditTable::Tp14, 3, Step::Plus);
    EXPECT_EQ(f.status, QStringLiteral("TP Map 14: 10 values, %1 → %2")
                            .arg(range(low, high), range(low + 1, high + 1)));

    editor().AdjustClick(EditTable::Tp14, Step::Plus);  // the engine stands: no single cell
    EXPECT_EQ(f.status, "TP Map 14: nothing changed");

    f.live.rpm = 4000;
    f.point.tpRow = 5;
    f.point.tp14SpeedIndex = 3;
    const int before = cell(5, 3);
    editor().AdjustClick(EditTable::Tp14, Step::Plus);
    EXPECT_EQ(f.status,
              QStringLiteral("TP Map 14, row 6, column 4: %1 → %2").arg(before).arg(before + 1));

    const ParameterDef& advance = *ParameterOfGrid(Grid::Advance);
    f.point.advanceSpeedIndex = 4;
    const int point = ToShown(advance, f.image[ElementIndex(advance, 4)]);
    editor().AdjustClick(EditTable::Curve, Step::Minus);
    EXPECT_EQ(f.status,
              QStringLiteral("Ignition curve, point 5: %1 → %2").arg(point).arg(point - 1));
}

}  // namespace
}  // namespace fenrola
