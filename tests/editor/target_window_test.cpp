// The target lambda window on the editor's set: it shows a map's targets in the chosen unit under
// the map's own axes, each change (typed, an operation on the chosen cells, a paste, the rule) is
// one step of the set's history that undo takes back, the set counts as changed, millivolts are
// only shown, and a bad value is said and leaves the target as it was.
#include "editor/target_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableWidget>

#include "editor/language.h"
#include "editor_form.h"
#include "lang/target_texts.h"
#include "link/qt_text.h"

namespace fenrola {
namespace {

// Each test gets a fresh form and window, so a change made in one test is never seen by the next.
class TargetWindowTest : public ::testing::Test {
  protected:
    // The window is built from the form's editor, image, language and dialogs; f is declared
    // before window, so it is constructed first and these references are live when the window's
    // constructor runs.
    TargetWindowTest() : window(*f.editor, f.image, f.language, f.dialogs) {
        // Messages the window would put on the status line are kept in status, which the refusal
        // test compares against the expected texts.
        window.ShowStatus = [this](const QString& text) { status = text; };
    }
    QString Cell(int row, int column) const { return window.Table()->item(row, column)->text(); }
    // Reads the form's live target set, so it reflects every change made through the window.
    const TargetTable& Tp14() const { return f.targets.Of(FuelMap::Tp14); }

    testing::EditorForm f;
    TargetWindow window;
    QString status;
};

TEST_F(TargetWindowTest, showsTheMapUnderItsAxesInTheChosenUnit) {
    // Row 9 is headed 100%, and the first column's header is the image's first RPM value times
    // 100, written with the English locale; in lambda, row 9 reads 0.870 and row 0 reads 1.000,
    // with three decimals.
    EXPECT_EQ(window.Table()->verticalHeaderItem(9)->text(), QStringLiteral("100%"));
    const QLocale english = LanguageLocale(kEnglish);
    EXPECT_EQ(window.Table()->horizontalHeaderItem(0)->text(),
              english.toString(f.image[kRpmJetTp] * 100));
    EXPECT_EQ(Cell(9, 0), QStringLiteral("0.870"));
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1.000"));
    // As a ratio, the stored lambda is multiplied by the stoichiometric value: 1.000 shows as
    // 14.70, and after SetStoich(9.8) as 9.80, with two decimals.
    window.ShowAs(TargetUnit::kAfr);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("14.70"));
    window.SetStoich(9.8);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("9.80"));
    // In millivolts the cells are shown relative to the scale's band centre and cannot be edited,
    // while the tooltip still gives the lambda value.
    window.ShowAs(TargetUnit::kProbeMv);
    const int centre = window.Scale().band_centre_mv;
    EXPECT_EQ(Cell(9, 0), QString::number(centre + 130));
    EXPECT_FALSE(window.Table()->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(window.Table()->item(0, 0)->toolTip().contains(QStringLiteral("λ 1.000")));
    // Choosing the Iap map swaps the column headers for that map's own axis from the image.
    window.ChooseMap(FuelMap::Iap);
    EXPECT_EQ(window.Table()->horizontalHeaderItem(9)->text(),
              english.toString(f.image[kRpmJetIap + 9] * 100));
}

// Each case starts with a clean history and ends with an undo, so the next case starts clean too;
// the ASSERTs on Modified and CanUndo guard that.
TEST_F(TargetWindowTest, eachChange_isOneUndoStep) {
    struct Case {
        const char* name;
        std::function<void(TargetWindow&, RecordingDialogs&)> change;
        int row, column, expected;
    };
    // Expected values are thousandths of lambda: the typed 0,93 is read with its comma as the
    // decimal point and stored as 930.
    const Case cases[] = {
        {"typed", [](TargetWindow& w, RecordingDialogs&) { w.Type(2, 3, QStringLiteral("0,93")); },
         2, 3, 930},
        {"operation asked for",
         [](TargetWindow& w, RecordingDialogs& d) {
             // A block is row, column, rows, columns; kSet takes its number from the dialog's
             // prepared answer, so 0.9 fills the two-by-two block and cell 1,1, its far corner,
             // becomes 900.
             w.Choose({0, 0, 2, 2});
             d.number_answer = 0.9;
             w.Operate(BlockOp::kSet);
         },
         1, 1, 900},
        {"paste",
         [](TargetWindow& w, RecordingDialogs&) {
             // A two-by-two text pasted at a one-cell block fills rows and columns 4 to 5, so 0.98
             // lands at 5,5.
             w.Choose({4, 4, 1, 1});
             w.Paste(QStringLiteral("0.95\t0.96\n0.97\t0.98\n"));
         },
         5, 5, 980},
        {"one number fills the block",
         [](TargetWindow& w, RecordingDialogs&) {
             // A single number fills the whole three-by-three block from row 0, column 5, so its
             // far corner at row 2, column 7 becomes 1050.
             w.Choose({0, 5, 3, 3});
             w.Paste(QStringLiteral("1.05"));
         },
         2, 7, 1050},
        {"rule",
         [](TargetWindow& w, RecordingDialogs&) {
             // After the rule, cell 0,0 holds the partLoadMilli value, 980.
             w.ApplyRule({.partLoadMilli = 980, .fullLoadMilli = 850});
         },
         0, 0, 980},
    };
    for (const Case& c : cases) {
        // The whole set is copied so that the undo is checked against every map, not only the one
        // cell.
        const TargetSet before = f.targets;
        ASSERT_FALSE(f.editor->History().Modified()) << c.name;
        ASSERT_FALSE(f.editor->History().CanUndo()) << c.name;
        c.change(window, f.dialogs);
        EXPECT_EQ(f.targets.Of(FuelMap::Tp14).At(c.row, c.column), c.expected) << c.name;
        EXPECT_TRUE(f.editor->History().Modified()) << c.name;
        // Every kind of change is recorded as the same ChangeBlock step, and as exactly one step:
        // after one undo nothing is left to undo.
        EXPECT_EQ(f.editor->History().UndoStep(), Msg::ChangeBlock) << c.name;
        EXPECT_EQ(Cell(c.row, c.column), Q(window.Scale().Text(c.expected))) << c.name;
        ASSERT_TRUE(f.editor->Undo()) << c.name;
        EXPECT_FALSE(f.editor->History().CanUndo()) << c.name << ": one step";
        EXPECT_EQ(f.targets, before) << c.name;
        EXPECT_EQ(Cell(c.row, c.column),
                  Q(window.Scale().Text(before.Of(FuelMap::Tp14).At(c.row, c.column))))
            << c.name << ": the window follows the undo";
        EXPECT_FALSE(f.editor->History().Modified()) << c.name;
        // Redo brings the value back, and the final undo leaves the history unmodified for the
        // next case.
        ASSERT_TRUE(f.editor->Redo()) << c.name;
        EXPECT_EQ(f.targets.Of(FuelMap::Tp14).At(c.row, c.column), c.expected) << c.name;
        ASSERT_TRUE(f.editor->Undo()) << c.name;
    }
}

TEST_F(TargetWindowTest, aRatioTyped_isStoredAsLambda) {
    window.ShowAs(TargetUnit::kAfr);
    // 12.5 divided by the default ratio 14.70 is about 0.8503, stored as 850; the cell shows it
    // back as 0.850 times 14.70, which is 12.495, rounded to 12.50.
    window.Type(9, 9, QStringLiteral("12.5"));
    EXPECT_EQ(Tp14().At(9, 9), 850);
    EXPECT_EQ(Cell(9, 9), QStringLiteral("12.50"));
}

// Three kinds of refusal in a row: unreadable text, a ragged paste, and any change while
// millivolts are shown; each only sets the status, and afterwards neither the set nor the
// history's step count has moved.
TEST_F(TargetWindowTest, refused_changesNothingAndSaysWhy) {
    const TargetSet before = f.targets;
    const int steps = f.editor->History().Steps();
    window.Type(1, 1, QStringLiteral("rich"));
    EXPECT_EQ(status, Q(TargetText(TargetMsg::BadValue).en).arg(QStringLiteral("rich")));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("1.000"));
    window.Choose({0, 0, 1, 1});
    // The second line has one value where the first has two, so the paste is refused as ragged.
    window.Paste(QStringLiteral("0.9\t0.8\n0.7\n"));
    EXPECT_EQ(status, Said(kEnglish, Msg::BlockTextRagged).arg(2));
    window.ShowAs(TargetUnit::kProbeMv);
    // While millivolts are shown, a paste and an operation are both refused with the same message.
    window.Paste(QStringLiteral("500"));
    EXPECT_EQ(status, Q(TargetText(TargetMsg::ShownAsMv).en));
    f.dialogs.number_answer = 0.9;
    window.Operate(BlockOp::kSet);
    EXPECT_EQ(status, Q(TargetText(TargetMsg::ShownAsMv).en));
    EXPECT_EQ(f.targets, before);
    EXPECT_EQ(f.editor->History().Steps(), steps);
}

TEST_F(TargetWindowTest, copy_putsTheShownValuesOnTheClipboard) {
    // Rows 8 and 9, columns 0 and 1, are copied as the shown lambda text, with a tab between cells
    // and a newline after every row, the last one included.
    window.Choose({8, 0, 2, 2});
    window.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0.914\t0.914\n0.870\t0.870\n"));
}

TEST_F(TargetWindowTest, texts_inThreeLanguages) {
    // value_or turns a missing text into an empty one, so each of the three languages must give
    // every message id a non-empty text.
    for (int id = 0; id < static_cast<int>(TargetMsg::Count_); ++id)
        for (int language = 0; language < 3; ++language)
            EXPECT_FALSE(Pick(language, static_cast<TargetMsg>(id)).value_or("").empty())
                << id << " " << language;
    // The window takes the new language when LanguageChanged is called, and its title becomes the
    // Czech text.
    f.language = kCzech;
    window.LanguageChanged();
    EXPECT_EQ(window.windowTitle(), Q(TargetText(TargetMsg::Title).cz));
}

}  // namespace
}  // namespace fenrola
