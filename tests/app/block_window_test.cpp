// Operations on chosen cells of a map on the window: the selection is made with Shift+arrows and
// Ctrl+A and survives the marking of a tick; each operation is one step of the undo history and
// says in the status bar what it changed; copy then paste gives the same cells through the
// clipboard; a malformed clipboard, a block past the map's edge and a running tuning change
// nothing; in coupled mode TP map 23 follows.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>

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
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(selection().Current()->block, (CellBlock{4, 0, 1, 10}));
    // A plain arrow moves to one cell again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(selection().Current()->block, (CellBlock{4, 1, 1, 1}));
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
        EXPECT_TRUE(Control<QAction>("MenuUndo")->text().contains("Change of a selection"))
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

}  // namespace
}  // namespace fenrola
