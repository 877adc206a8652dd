// Operations on chosen cells of a map on the window: the selection is made with Shift+arrows and
// Ctrl+A and survives the marking of a tick; each operation is one step of the undo history and
// says in the status bar what it changed; copy then paste gives the same cells through the
// clipboard; a malformed clipboard, a block past the map's edge and a running tuning change
// nothing; in coupled mode TP map 23 follows. The operations' keys do what their menu items do,
// also on the speed axes and the advance curve, and with programming after a change one
// operation programs the unit once.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <cmath>
#include <functional>

#include "editor/block_selection.h"
#include "editor/editor.h"
#include "form_fixture.h"
#include "model/image_layout.h"
#include "model/tp_mode.h"

namespace fenrola {
namespace {

class BlockWindow : public testing::FormFixture {
  protected:
    void Start() {
        Create({"ENGLISH"});
        unit.memory() = form->Image();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    Editor& editor() { return form->EditorPart(); }
    BlockSelection& selection() { return editor().Selection(); }
    ParameterImage& image() { return form->Image(); }
    QString Status() { return form->statusBar()->currentMessage(); }
    QLineEdit* Cell(int row, int column) {
        return editor().Grids().Edits(Grid::Tp14Cells)[static_cast<std::size_t>(10 * row + column)];
    }
    int Tp14(int row, int column) { return image()[MapCell(kJetTp, row, column)]; }
    int Tp23(int row, int column) { return image()[MapCell(kJetTpi, row, column)]; }
    void SetCells(int value) {
        for (int i = 0; i < 100; ++i) {
            image()[kJetTp + i] = static_cast<std::uint8_t>(value);
            image()[kJetTpi + i] = static_cast<std::uint8_t>(value);
        }
        editor().ShowImage();
        editor().Settle();
    }
    void Choose(int row, int column, int rows, int columns) {
        selection().Select(Grid::Tp14Cells, {row, column, rows, columns});
    }
    void ShowPage(EditorPage page) {
        Control<QTabWidget>("PageControl1")->setCurrentIndex(TabIndex(page));
        QApplication::processEvents();
    }
    QLineEdit* Field(Grid grid, int row, int column) {
        return editor().Grids().Edits(grid)[static_cast<std::size_t>(ElementAt(grid, row, column))];
    }
    // A field's value without the grouping of thousands ("1,000").
    static int Number(const QLineEdit* edit) {
        return edit->text().remove(QRegularExpression(QStringLiteral("[^0-9-]"))).toInt();
    }
    // Sets one field through the selection's own Set, as a technician would.
    void SetField(Grid grid, int row, int column, double value) {
        dialogs.number_answer = value;
        selection().Select(grid, {row, column, 1, 1});
        selection().Action(BlockOp::kSet)->trigger();
    }
    // TP map 14 with values that every operation changes differently.
    void Pattern() {
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
                image()[MapCell(kJetTp, r, c)] =
                    static_cast<std::uint8_t>(60 + 7 * r + (c * c) % 11);
        editor().ShowImage();
        editor().Settle();
    }
};

TEST_F(BlockWindow, shiftArrowsAndCtrlA_chooseBlocksThatATickLeavesAlone) {
    Start();
    Control<QTabWidget>("PageControl1")->setCurrentIndex(TabIndex(EditorPage::kTp14));
    QApplication::processEvents();
    Cell(2, 3)->setFocus();
    QApplication::processEvents();
    QTest::keyClick(Cell(2, 3), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_TRUE(selection().Current());
    EXPECT_EQ(selection().Current()->grid, Grid::Tp14Cells);
    EXPECT_EQ(selection().Current()->block, (CellBlock{2, 3, 3, 2}));
    EXPECT_EQ(QApplication::focusWidget(), Cell(4, 4)) << "the focus goes with the corner";
    EXPECT_TRUE(selection().Shown());
    // The engine runs and the marking moves: the selection stays.
    unit.engine().Hold(4000, 30, 50);
    Tick(40);
    EXPECT_EQ(selection().Current()->block, (CellBlock{2, 3, 3, 2}));
    EXPECT_TRUE(selection().Shown());
    // Shift+Left at the edge stays inside the map.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(selection().Current()->block, (CellBlock{2, 0, 3, 4}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selection().Current()->block, (CellBlock{0, 0, 10, 10}));
    // The column and the row of the field with the focus, (4, 0).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(selection().Current()->block, (CellBlock{0, 0, 10, 1}));
    // The focus coming back from the menu, a dialog or another window keeps the block; Tab
    // leaves it.
    for (const Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason,
                                         Qt::MenuBarFocusReason, Qt::TabFocusReason}) {
        SCOPED_TRACE(reason);
        QFocusEvent back(QEvent::FocusIn, reason);
        QApplication::sendEvent(QApplication::focusWidget(), &back);
        EXPECT_EQ(selection().Current()->block.rows, reason == Qt::TabFocusReason ? 1 : 10);
    }
    // Shift+Tab leaves it too: the cell with the cursor is where a paste starts.
    Cell(5, 5)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(selection().Current()->block, (CellBlock{0, 0, 10, 10}));
    QTest::keyClick(Cell(5, 5), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), Cell(5, 4));
    EXPECT_EQ(selection().Current()->block, (CellBlock{5, 4, 1, 1}));
    Cell(4, 0)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(selection().Current()->block, (CellBlock{4, 0, 1, 10}));
    // A plain arrow moves to one cell again, also at the edge where the focus cannot move.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(selection().Current()->block, (CellBlock{4, 1, 1, 1}));
    EXPECT_FALSE(selection().Shown());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(selection().Current()->block, (CellBlock{4, 0, 2, 2}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(selection().Current()->block, (CellBlock{5, 0, 1, 1}));
    EXPECT_FALSE(selection().Shown());

    // A drag chooses from the pressed cell to the one under the mouse; the right button inside
    // keeps the cells for their menu.
    const QPoint from = Cell(1, 1)->rect().center();
    QTest::mousePress(Cell(1, 1), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from),
                     QPointF(Cell(3, 2)->mapToGlobal(Cell(3, 2)->rect().center())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Cell(1, 1), &move);
    QTest::mouseRelease(Cell(1, 1), Qt::LeftButton, {}, from);
    EXPECT_EQ(selection().Current()->block, (CellBlock{1, 1, 3, 2}));
    QTest::mousePress(Cell(2, 2), Qt::RightButton, {}, Cell(2, 2)->rect().center());
    EXPECT_EQ(selection().Current()->block, (CellBlock{1, 1, 3, 2}));
    EXPECT_TRUE(selection().Shown());
}

TEST_F(BlockWindow, eachOperation_isOneUndoStepAndSaysWhatItChanged) {
    Start();
    SetCells(100);
    struct Case {
        BlockOp op;
        std::optional<double> asked;
        int corner, far;  // cell (1, 1) and (2, 2) after the operation
        const char* status;
    };
    const Case cases[] = {
        {BlockOp::kSet, 120, 120, 120, "TP Map 14: 4 cells changed, 0 limited."},
        {BlockOp::kAdd, -30, 70, 70, "TP Map 14: 4 cells changed, 0 limited."},
        {BlockOp::kScale, 300, 250, 250, "TP Map 14: 4 cells changed, 4 limited."},
        {BlockOp::kSmooth, std::nullopt, 100, 100, "TP Map 14: 0 cells changed, 0 limited."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        const ParameterImage before = image();
        dialogs.number_answer = c.asked;
        Choose(1, 1, 2, 2);
        selection().Action(c.op)->trigger();
        EXPECT_EQ(Tp14(1, 1), c.corner);
        EXPECT_EQ(Tp14(2, 2), c.far);
        EXPECT_EQ(Tp14(0, 0), 100) << "outside the block";
        EXPECT_EQ(Status(), QString::fromUtf8(c.status));
        EXPECT_EQ(Cell(2, 2)->text(), QString::number(c.far)) << "the fields show it";
        if (image() == before) continue;
        EXPECT_TRUE(Control<QAction>("MenuUndo")->text().contains("change of the selected cells"))
            << Control<QAction>("MenuUndo")->text().toStdString();
        ASSERT_TRUE(editor().Undo());
        EXPECT_EQ(image(), before) << "one step takes the whole block back";
        ASSERT_TRUE(editor().Redo());
        EXPECT_EQ(Tp14(2, 2), c.far);
        ASSERT_TRUE(editor().Undo());
    }
    // A value asked for and cancelled changes nothing.
    dialogs.number_answer.reset();
    const ParameterImage before = image();
    selection().Action(BlockOp::kSet)->trigger();
    EXPECT_EQ(image(), before);
}

// Tools > "Keep the shape when speeds change": a speed axis set through the selection takes the
// map's cells with it, one step; unchecked, the specified plain change.
TEST_F(BlockWindow, keepShapeItem_speedsSetTakeTheCellsAlong) {
    Start();
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            image()[MapCell(kJetTp, r, c)] = static_cast<std::uint8_t>(100 + 10 * c);
    editor().ShowImage();
    editor().Settle();
    const Grid speeds = MapDef(FuelMap::Tp14).speeds;
    const int first = image()[kRpmJetTp];
    const int second = image()[kRpmJetTp + 1];
    ASSERT_GT(second - first, 1);
    auto* item = Control<QAction>("MenuKeepShape");
    ASSERT_TRUE(item->isCheckable());
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        item->setChecked(keep);
        EXPECT_EQ(editor().KeepShape(), keep);
        // The second speed down halfway to the first: its cells read the line between them.
        const int mid = (first + second) / 2;
        SetField(speeds, 0, 1, mid * 100);
        ASSERT_EQ(image()[kRpmJetTp + 1], mid);
        const long shaped = std::lround(100 + 10.0 * (mid - first) / (second - first));
        EXPECT_EQ(Tp14(4, 1), keep ? shaped : 110);
        ASSERT_TRUE(editor().Undo());
        EXPECT_EQ(image()[kRpmJetTp + 1], second);
        EXPECT_EQ(Tp14(4, 1), 110);
    }
}

TEST_F(BlockWindow, copyThenPaste_givesTheSameCellsAndBadTextChangesNothing) {
    Start();
    SetCells(100);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            image()[MapCell(kJetTp, r, c)] = static_cast<std::uint8_t>(90 + 10 * r + c);
    editor().ShowImage();
    editor().Settle();
    Choose(0, 0, 2, 3);
    selection().CopyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "90\t91\t92\n100\t101\t102\n");
    Choose(5, 6, 1, 1);
    selection().PasteAction()->trigger();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Tp14(5 + r, 6 + c), 90 + 10 * r + c) << r << c;
    EXPECT_EQ(Status(), "TP Map 14: 5 cells changed, 0 limited.");  // (5, 6) was 100 already

    struct Bad {
        const char* text;
        int row, column;
        const char* status;
    };
    const Bad bad[] = {
        {"abc", 0, 0, "The pasted text is not a number (line 1, field 1): nothing was changed."},
        {"1\t2\n3\n", 0, 0, "The pasted rows differ in length (line 2): nothing was changed."},
        {"", 0, 0, "The clipboard holds no numbers."},
        {"1\t2\n3\t4\n", 9, 9, "The block reaches past the table's edge: nothing was changed."},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        const ParameterImage before = image();
        const QString undo = Control<QAction>("MenuUndo")->text();
        QApplication::clipboard()->setText(QString::fromUtf8(b.text));
        Choose(b.row, b.column, 1, 1);
        selection().PasteAction()->trigger();
        EXPECT_EQ(image(), before);
        EXPECT_EQ(Status(), QString::fromUtf8(b.status));
        EXPECT_EQ(Control<QAction>("MenuUndo")->text(), undo) << "no step";
    }
    // One number fills the chosen block.
    QApplication::clipboard()->setText(QStringLiteral("77\n"));
    Choose(8, 0, 2, 2);
    selection().PasteAction()->trigger();
    EXPECT_EQ(Tp14(8, 0), 77);
    EXPECT_EQ(Tp14(9, 1), 77);
    // Three decimals are decimals in a map; in a speed line they may be a thousands group.
    QApplication::clipboard()->setText(QStringLiteral("102,250\t4.500"));
    Choose(0, 0, 1, 1);
    selection().PasteAction()->trigger();
    EXPECT_EQ(Tp14(0, 0), 102);
    EXPECT_EQ(Tp14(0, 1), 5);
    const ParameterImage before = image();
    selection().Select(Grid::Tp14Speed, {0, 3, 1, 1});
    selection().PasteAction()->trigger();
    EXPECT_EQ(image(), before);
    EXPECT_EQ(Status(),
              "The pasted number (line 1, field 1) may hold a thousands separator; write it "
              "without: nothing was changed.");
}

TEST_F(BlockWindow, duringTheTuningAndInCoupledMode) {
    Start();
    SetCells(100);
    // While the tuning runs the maps are its own.
    Control<QCheckBox>("CheckBoxLadeniOn")->setChecked(true);
    const ParameterImage before = image();
    dialogs.number_answer = 5;
    Choose(0, 0, 2, 2);
    selection().Action(BlockOp::kAdd)->trigger();
    EXPECT_EQ(image(), before);
    EXPECT_EQ(Status(), "Tables cannot be edited during a transfer or a tuning run.");
    Control<QCheckBox>("CheckBoxLadeniOn")->setChecked(false);

    // Coupled, TP map 23 moves with TP map 14, and one undo takes both back.
    image()[kTpsMode] = static_cast<std::uint8_t>(TpsMode::Coupled);
    editor().ShowImage();
    editor().Settle();
    const ParameterImage coupled = image();
    selection().Action(BlockOp::kAdd)->trigger();
    EXPECT_EQ(Tp14(1, 1), 105);
    EXPECT_EQ(Tp23(1, 1), 105);
    EXPECT_EQ(Tp23(3, 3), 100);
    ASSERT_TRUE(editor().Undo());
    EXPECT_EQ(image(), coupled);
    // TP map 23 itself is read-only then.
    selection().Select(Grid::Tp23Cells, {0, 0, 2, 2});
    selection().Action(BlockOp::kAdd)->trigger();
    EXPECT_EQ(image(), coupled);
    EXPECT_EQ(Status(), "TP Map 23 is read-only while the TP maps are coupled.");
}

TEST_F(BlockWindow, operationKeys_doWhatTheirMenuItemsDo) {
    Start();
    ShowPage(EditorPage::kTp14);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        BlockOp op;
        std::optional<double> asked;
        const char* shown;  // the key as the menu item shows it
    };
    const Case cases[] = {
        {Qt::Key_E, Qt::ControlModifier, BlockOp::kSet, 130, "Ctrl+E"},
        {Qt::Key_Plus, Qt::ControlModifier, BlockOp::kAdd, -12, "Ctrl++"},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, BlockOp::kAdd, 9, "Ctrl++"},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, BlockOp::kAdd, 4, "Ctrl++"},
        {Qt::Key_Asterisk, Qt::ControlModifier | Qt::ShiftModifier, BlockOp::kScale, 150, "Ctrl+*"},
        {Qt::Key_I, Qt::ControlModifier, BlockOp::kInterpolateBoth, std::nullopt, "Ctrl+I"},
        {Qt::Key_M, Qt::ControlModifier, BlockOp::kSmooth, std::nullopt, "Ctrl+M"},
        {Qt::Key_D, Qt::ControlModifier, BlockOp::kFillDown, std::nullopt, "Ctrl+D"},
        {Qt::Key_R, Qt::ControlModifier, BlockOp::kFillRight, std::nullopt, "Ctrl+R"},
    };
    const CellBlock block{2, 3, 4, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Pattern();
        const ParameterImage start = image();
        // What the menu item does.
        dialogs.number_answer = c.asked;
        Choose(block.row, block.column, block.rows, block.columns);
        selection().Action(c.op)->trigger();
        const ParameterImage by_menu = image();
        ASSERT_NE(by_menu, start) << "the pattern shows the operation";
        ASSERT_TRUE(editor().Undo());
        ASSERT_EQ(image(), start);
        // The key, pressed in a field of the block.
        Cell(3, 4)->setFocus();
        QApplication::processEvents();
        Choose(block.row, block.column, block.rows, block.columns);
        QTest::keyClick(Cell(3, 4), c.key, c.modifiers);
        EXPECT_EQ(image(), by_menu);
        EXPECT_EQ(selection().Current()->block, block) << "the block stays chosen";
        EXPECT_EQ(selection().Action(c.op)->shortcut().toString(), QString::fromUtf8(c.shown));
        ASSERT_TRUE(editor().Undo());
    }
    // Letters with Shift are not the operations' keys.
    Pattern();
    const ParameterImage start = image();
    Cell(3, 4)->setFocus();
    QApplication::processEvents();
    Choose(block.row, block.column, block.rows, block.columns);
    QTest::keyClick(Cell(3, 4), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(image(), start);
}

// A map's row caption chooses its row; the caption of a speed axis or of the curve's values chooses
// all of it.
TEST_F(BlockWindow, captions_chooseTheirRowOrTheirWholeAxis) {
    Start();
    struct Case {
        EditorPage page;
        Grid grid;
        QLabel* caption;
        CellBlock chosen;
    };
    const Case cases[] = {
        {EditorPage::kTp14,
         Grid::Tp14Cells,
         editor().Grids().RowLabels(Grid::Tp14Cells)[3],
         {3, 0, 1, 10}},
        {EditorPage::kTp14,
         Grid::Tp14Speed,
         editor().Grids().Header(Grid::Tp14Speed),
         {0, 0, 1, 10}},
        {EditorPage::kIap, Grid::IapSpeed, editor().Grids().Header(Grid::IapSpeed), {0, 0, 1, 10}},
        {EditorPage::kIgnition,
         Grid::AdvanceSpeed,
         editor().Grids().Header(Grid::AdvanceSpeed),
         {0, 0, 10, 1}},
        {EditorPage::kIgnition,
         Grid::Advance,
         editor().Grids().Header(Grid::Advance),
         {0, 0, 10, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.grid));
        ASSERT_NE(c.caption, nullptr);
        ShowPage(c.page);
        selection().Select(Grid::Tp23Cells, {0, 0, 1, 1});
        QTest::mouseClick(c.caption, Qt::LeftButton);
        ASSERT_TRUE(selection().Current());
        EXPECT_EQ(selection().Current()->grid, c.grid);
        EXPECT_EQ(selection().Current()->block, c.chosen);
        EXPECT_TRUE(selection().Shown());
    }
    // The servo's captions choose nothing: its curve takes no block.
    selection().Select(Grid::Tp23Cells, {0, 0, 1, 1});
    ShowPage(EditorPage::kServo);
    QTest::mouseClick(editor().Grids().Header(Grid::ServoSpeed), Qt::LeftButton);
    EXPECT_EQ(selection().Current()->grid, Grid::Tp23Cells);
}

// The speed axes and the advance curve are chosen and changed on their pages as a map is: a speed
// row across, the curve and its speeds down.
TEST_F(BlockWindow, speedAxesAndTheCurve_takeTheSameKeys) {
    Start();
    struct Case {
        EditorPage page;
        Grid grid;
        int first, last;         // the block's first and last element along the grid
        double from, to;         // the values set at its ends
        Qt::Key extend;          // the arrow that extends the block along the grid
        std::vector<int> shown;  // the fields after Ctrl+I, first to last
    };
    const Case cases[] = {
        {EditorPage::kIgnition, Grid::Advance, 2, 6, 10, 30, Qt::Key_Down, {10, 15, 20, 25, 30}},
        {EditorPage::kIgnition,
         Grid::AdvanceSpeed,
         0,
         9,
         1000,
         10000,
         Qt::Key_Down,
         {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}},
        {EditorPage::kTp14,
         Grid::Tp14Speed,
         1,
         4,
         2000,
         5000,
         Qt::Key_Right,
         {2000, 3000, 4000, 5000}},
        {EditorPage::kIap,
         Grid::IapSpeed,
         0,
         9,
         1000,
         10000,
         Qt::Key_Right,
         {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.grid));
        ShowPage(c.page);
        const bool down = BlockShapeOf(c.grid).columns == 1;
        const auto place = [&](int i) { return down ? std::pair{i, 0} : std::pair{0, i}; };
        const auto field = [&](int i) { return Field(c.grid, place(i).first, place(i).second); };
        // The block at its first value (a speed axis keeps rising by itself), then its end.
        dialogs.number_answer = c.from;
        selection().Select(c.grid, BlockBetween(place(c.first).first, place(c.first).second,
                                                place(c.last).first, place(c.last).second));
        selection().Action(BlockOp::kSet)->trigger();
        SetField(c.grid, place(c.last).first, place(c.last).second, c.to);
        ASSERT_EQ(Number(field(c.first)), c.from);
        ASSERT_EQ(Number(field(c.last)), c.to);
        field(c.first)->setFocus();
        QApplication::processEvents();
        // As a click on it would: the page's first field may have the focus already.
        selection().Select(c.grid, {place(c.first).first, place(c.first).second, 1, 1});
        for (int i = c.first; i < c.last; ++i)
            QTest::keyClick(QApplication::focusWidget(), c.extend, Qt::ShiftModifier);
        ASSERT_TRUE(selection().Current());
        EXPECT_EQ(selection().Current()->grid, c.grid);
        EXPECT_EQ(QApplication::focusWidget(), field(c.last));
        EXPECT_TRUE(selection().Shown());
        const ParameterImage before = image();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
        for (int i = c.first; i <= c.last; ++i)
            EXPECT_EQ(Number(field(i)), c.shown[static_cast<std::size_t>(i - c.first)])
                << "element " << i;
        EXPECT_TRUE(Control<QAction>("MenuUndo")->text().contains("change of the selected cells"));
        ASSERT_TRUE(editor().Undo());
        EXPECT_EQ(image(), before);
    }
}

// Add offers one step of the fields, which a speed axis does not round away; cancelled, it
// changes nothing. Set offers what the block's top left field shows, also a value typed into it.
TEST_F(BlockWindow, addOffersOneStepOfTheFields) {
    Start();
    const std::pair<Grid, double> cases[] = {{Grid::Tp14Cells, 1},
                                             {Grid::Tp14Speed, 100},
                                             {Grid::AdvanceSpeed, 100},
                                             {Grid::Advance, 1}};
    for (const auto& [grid, step] : cases) {
        SCOPED_TRACE(static_cast<int>(grid));
        const ParameterImage before = image();
        dialogs.number_answer.reset();
        dialogs.number_presets.clear();
        selection().Select(grid, {0, 0, 1, 1});
        selection().Action(BlockOp::kAdd)->trigger();
        EXPECT_EQ(dialogs.number_presets, std::vector<double>{step});
        EXPECT_EQ(image(), before);
    }
    ShowPage(EditorPage::kTp14);
    Cell(3, 3)->setFocus(Qt::OtherFocusReason);
    Cell(3, 3)->selectAll();
    QTest::keyClicks(Cell(3, 3), QStringLiteral("123"));
    ASSERT_NE(Tp14(3, 3), 123) << "typed, not yet taken over";
    dialogs.number_presets.clear();
    QTest::keyClick(Cell(3, 3), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(dialogs.number_presets, std::vector<double>{123});
    EXPECT_EQ(Tp14(3, 3), 123) << "taken over as leaving the field would";
}

TEST_F(BlockWindow, programmingAfterChange_oneOperationProgramsOnce) {
    Start();
    RestorePointOff();
    SetCells(100);
    Control<QCheckBox>("CheckBoxProgHned")->click();
    for (int i = 0; i < 400 && form->SessionPart().Transfer().Running(); ++i) Tick();
    ASSERT_FALSE(form->SessionPart().Transfer().Running());
    const auto programs = unit.counters().requests[0x01];
    // The whole map changes in one operation: one Program carries it.
    dialogs.number_answer = 7;
    Choose(0, 0, 10, 10);
    selection().Action(BlockOp::kAdd)->trigger();
    ASSERT_TRUE(form->SessionPart().Transfer().Running());
    for (int i = 0; i < 400 && form->SessionPart().Transfer().Running(); ++i) Tick();
    ASSERT_FALSE(form->SessionPart().Transfer().Running());
    EXPECT_EQ(unit.counters().requests[0x01], programs + 1);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(unit.memory()[kJetTp + i], 107) << i;
    EXPECT_FALSE(form->SetModified()) << "verified against the unit";
    Tick(40);
    EXPECT_EQ(unit.counters().requests[0x01], programs + 1) << "and nothing after it";
}

}  // namespace
}  // namespace fenrola
