// The reference set over the editor: each value's difference as a tint under the marking, in
// place of the heat map's and back; its percent in the tool tip and for the field in focus;
// copying the reference's values into a block; the list of changes since the set was read.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>

#include "editor/block_selection.h"
#include "editor/changes_list.h"
#include "editor/colours.h"
#include "editor/reference_tint.h"
#include "editor_form.h"
#include "link/qt_text.h"
#include "monitor/marking.h"

namespace fenrola {
namespace {

using testing::EditorForm;

const ParameterDef& Def(Grid grid) {
    return *ParameterOfGrid(grid);
}

// Sets a grid element's stored byte.
void Put(ParameterImage& image, Grid grid, int element, int byte) {
    image[ElementIndex(Def(grid), element)] = static_cast<std::uint8_t>(byte);
}

int Stored(const ParameterImage& image, Grid grid, int element) {
    return image[ElementIndex(Def(grid), element)];
}

QLineEdit* Edit(const EditorForm& f, Grid grid, int element) {
    return f.editor->Grids().Edits(grid)[static_cast<std::size_t>(element)];
}

TEST(ReferenceColour, equalPlainMoreOrangeLessBlueDeeperFurtherOff) {
    EXPECT_EQ(ReferenceColour(DifferenceOf(100, 100)), WindowColour());
    EXPECT_EQ(ReferenceColour(DifferenceOf(120, 100)), kReferenceMore);
    EXPECT_EQ(ReferenceColour(DifferenceOf(150, 100)), kReferenceMore);
    EXPECT_EQ(ReferenceColour(DifferenceOf(50, 100)), kReferenceLess);
    EXPECT_EQ(ReferenceColour(DifferenceOf(7, 0)), kReferenceMore);  // no percent: full
    const QColor slightly_richer = ReferenceColour(DifferenceOf(101, 100));
    const QColor slightly_leaner = ReferenceColour(DifferenceOf(99, 100));
    EXPECT_GT(slightly_richer.red(), slightly_richer.blue());
    EXPECT_GT(slightly_leaner.blue(), slightly_leaner.red());
    // Paler than the full colour, yet not the plain field.
    EXPECT_GT(slightly_richer.blue(), kReferenceMore.blue());
    EXPECT_NE(slightly_richer, WindowColour());
    EXPECT_GT(slightly_leaner.red(), kReferenceLess.red());
    // Black text reads on every one.
    for (const QColor& c : {kReferenceMore, kReferenceLess, slightly_richer, slightly_leaner})
        EXPECT_GE(ContrastRatio(c, Qt::black), kReadableContrast);
}

TEST(ReferenceColour, tipAndPercentInEachLanguage) {
    struct Case {
        int language;
        int value, reference;
        const char* tip;
        const char* percent;
    };
    const Case cases[] = {
        {kEnglish, 121, 100, "Reference: 100 (+21.0 %)", "+21.0 %"},
        {kCzech, 121, 100, "Reference: 100 (+21,0 %)", "+21,0 %"},
        {kGerman, 121, 100, "Referenz: 100 (+21,0 %)", "+21,0 %"},
        {kEnglish, 90, 120, "Reference: 120 (-25.0 %)", "-25.0 %"},
        {kEnglish, 100, 100, "Reference: 100 (equal)", "0 %"},
        {kCzech, 100, 100, "Reference: 100 (stejné)", "0 %"},
        {kGerman, 100, 100, "Referenz: 100 (gleich)", "0 %"},
        {kEnglish, 5, 0, "Reference: 0", ""},
        {kEnglish, 7000, 6500, "Reference: 6,500 (+7.7 %)", "+7.7 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        const ReferenceDifference d = DifferenceOf(c.value, c.reference);
        EXPECT_EQ(ReferenceTip(c.language, d).toStdString(), c.tip);
        EXPECT_EQ(PercentText(c.language, d).toStdString(), c.percent);
    }
}

// A reference differing from the editor's set in a few places: TP map 14 cell 0 richer by 20 %,
// cell 1 leaner by 10 %, cell 53 (under the operating point) richer; the first TP map 14 speed
// and the first advance point lower in the reference.
struct Referenced : EditorForm {
    Referenced() {
        Put(image, Grid::Tp14Cells, 0, 120);
        Put(image, Grid::Tp14Cells, 1, 90);
        Put(image, Grid::Tp14Cells, 2, 100);
        Put(image, Grid::Tp14Cells, 53, 130);
        editor->ShowImage();
        editor->History().Record(Msg::ChangeEdit);
        reference = image;
        Put(reference, Grid::Tp14Cells, 0, 100);
        Put(reference, Grid::Tp14Cells, 1, 100);
        Put(reference, Grid::Tp14Cells, 53, 100);
        Put(reference, Grid::Tp14Speed, 0, Stored(image, Grid::Tp14Speed, 0) - 2);
        Put(reference, Grid::Advance, 0, Stored(image, Grid::Advance, 0) - 4);
        Marking m = NoMarking();
        m.tp14Cells[53] = StatusColour::Lime;
        editor->ShowMarking(m);
    }
    QColor At(Grid grid, int element) const { return Colour(Edit(*this, grid, element)); }
    ParameterImage reference{};
};

TEST(ReferenceView, showsTheDifferencesUnderTheMarkingAndOffRestoresTheColours) {
    Referenced f;
    f.editor->SetReference(&f.reference);
    // Chosen but not shown: nothing changes.
    EXPECT_EQ(f.At(Grid::Tp14Cells, 0), WindowColour());
    f.editor->ShowReference(true);
    EXPECT_TRUE(f.editor->ReferenceShown());
    EXPECT_EQ(f.At(Grid::Tp14Cells, 0), kReferenceMore);
    EXPECT_EQ(f.At(Grid::Tp14Cells, 1), ReferenceColour(DifferenceOf(90, 100)));
    EXPECT_EQ(f.At(Grid::Tp14Cells, 2), WindowColour());
    EXPECT_EQ(f.At(Grid::Tp14Cells, 53), kLime);  // the marking wins
    EXPECT_NE(f.At(Grid::Tp14Speed, 0), WindowColour());
    EXPECT_EQ(f.At(Grid::Tp14Speed, 1), WindowColour());
    EXPECT_NE(f.At(Grid::Advance, 0), WindowColour());
    EXPECT_EQ(f.At(Grid::Tp23Cells, 0), WindowColour());
    EXPECT_EQ(Edit(f, Grid::Tp14Cells, 0)->toolTip(), "Reference: 100 (+20.0 %)");
    // The value's text stays the value.
    EXPECT_EQ(Edit(f, Grid::Tp14Cells, 0)->text(), "120");

    f.editor->ShowReference(false);
    for (const int e : {0, 1, 2}) EXPECT_EQ(f.At(Grid::Tp14Cells, e), WindowColour()) << e;
    EXPECT_EQ(f.At(Grid::Tp14Cells, 53), kLime);
    EXPECT_EQ(f.At(Grid::Tp14Speed, 0), WindowColour());
    EXPECT_EQ(f.At(Grid::Advance, 0), WindowColour());
    EXPECT_TRUE(Edit(f, Grid::Tp14Cells, 0)->toolTip().isEmpty());

    // Cleared, showing shows nothing.
    f.editor->ShowReference(true);
    f.editor->SetReference(nullptr);
    EXPECT_FALSE(f.editor->ReferenceShown());
    EXPECT_EQ(f.At(Grid::Tp14Cells, 0), WindowColour());
}

TEST(ReferenceView, takesTheHeatMapsPlaceAndGivesItBack) {
    Referenced f;
    f.editor->SetHeatMap(true);
    const QColor heat0 = f.At(Grid::Tp14Cells, 0);
    const QColor heat2 = f.At(Grid::Tp14Cells, 2);
    const QColor iap = f.At(Grid::IapCells, 0);
    ASSERT_NE(heat2, WindowColour());
    f.editor->SetReference(&f.reference);
    f.editor->ShowReference(true);
    EXPECT_EQ(f.At(Grid::Tp14Cells, 0), kReferenceMore);
    EXPECT_EQ(f.At(Grid::Tp14Cells, 2), WindowColour());  // equal: no heat under the reference
    EXPECT_EQ(f.At(Grid::Tp14Cells, 53), kLime);
    f.editor->ShowReference(false);
    EXPECT_EQ(f.At(Grid::Tp14Cells, 0), heat0);
    EXPECT_EQ(f.At(Grid::Tp14Cells, 2), heat2);
    EXPECT_EQ(f.At(Grid::IapCells, 0), iap);
    EXPECT_EQ(f.At(Grid::Tp14Cells, 53), kLime);
    // The heat map off under a shown reference leaves the reference's tints.
    f.editor->ShowReference(true);
    f.editor->SetHeatMap(false);
    EXPECT_EQ(f.At(Grid::Tp14Cells, 0), kReferenceMore);
    EXPECT_EQ(f.At(Grid::Tp14Cells, 2), WindowColour());
}

TEST(ReferenceView, followsEditsUndoAndANewReference) {
    Referenced f;
    f.editor->SetReference(&f.reference);
    f.editor->ShowReference(true);
    f.editor->ApplyToBlock(Grid::Tp14Cells, {0, 2, 1, 1}, BlockOp::kAdd, 10);
    EXPECT_EQ(f.At(Grid::Tp14Cells, 2), ReferenceColour(DifferenceOf(110, 100)));
    EXPECT_EQ(Edit(f, Grid::Tp14Cells, 2)->toolTip(), "Reference: 100 (+10.0 %)");
    ASSERT_TRUE(f.editor->Undo());
    EXPECT_EQ(f.At(Grid::Tp14Cells, 2), WindowColour());
    EXPECT_EQ(Edit(f, Grid::Tp14Cells, 2)->toolTip(), "Reference: 100 (equal)");
    ASSERT_TRUE(f.editor->Redo());
    EXPECT_NE(f.At(Grid::Tp14Cells, 2), WindowColour());

    ParameterImage other = f.image;  // the set as it stands: nothing differs
    f.editor->SetReference(&other);
    EXPECT_EQ(f.At(Grid::Tp14Cells, 0), WindowColour());
    EXPECT_EQ(f.At(Grid::Tp14Speed, 0), WindowColour());
    EXPECT_EQ(Edit(f, Grid::Tp14Cells, 0)->toolTip(), "Reference: 120 (equal)");
}

TEST(ReferenceView, theFieldInFocusSaysItsDifference) {
    Referenced f;
    QStringList lines;
    f.editor->ReferenceCellFocused = [&lines](const QString& line) { lines << line; };
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(Edit(f, Grid::Tp14Cells, 0), &in);
    EXPECT_TRUE(lines.isEmpty());  // nothing shown, nothing said
    f.editor->SetReference(&f.reference);
    f.editor->ShowReference(true);
    QCoreApplication::sendEvent(Edit(f, Grid::Tp14Cells, 0), &in);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(Edit(f, Grid::Tp14Cells, 0)->accessibleName()))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(": +20.0 %")) << lines[0].toStdString();
    QCoreApplication::sendEvent(Edit(f, Grid::Tp14Cells, 1), &in);
    EXPECT_TRUE(lines.back().endsWith(": -10.0 %")) << lines.back().toStdString();
}

TEST(CopyFromReference, oneStepTheStatusCountsUndoRestores) {
    Referenced f;
    f.editor->SetReference(&f.reference);
    const ParameterImage before = f.image;
    const int steps = f.editor->History().Steps();
    // Rows 0..5, columns 0..3: cells 0, 1 and 53 differ.
    f.editor->CopyFromReference(Grid::Tp14Cells, {0, 0, 6, 4});
    EXPECT_EQ(Stored(f.image, Grid::Tp14Cells, 0), 100);
    EXPECT_EQ(Stored(f.image, Grid::Tp14Cells, 1), 100);
    EXPECT_EQ(Stored(f.image, Grid::Tp14Cells, 53), 100);
    EXPECT_EQ(Edit(f, Grid::Tp14Cells, 0)->text(), "100");
    // Outside the block nothing moves: the speed and the advance still differ.
    EXPECT_EQ(Stored(f.image, Grid::Tp14Speed, 0), Stored(before, Grid::Tp14Speed, 0));
    EXPECT_EQ(Stored(f.image, Grid::Advance, 0), Stored(before, Grid::Advance, 0));
    EXPECT_EQ(f.editor->History().Steps(), steps + 1);
    EXPECT_EQ(f.status, "TP Map 14: 3 cells changed from the reference.");
    ASSERT_TRUE(f.editor->Undo());
    EXPECT_EQ(f.image.bytes, before.bytes);
    EXPECT_EQ(Edit(f, Grid::Tp14Cells, 0)->text(), "120");

    // The advance curve stands as a column; its speeds as a row.
    f.editor->CopyFromReference(Grid::Advance, {0, 0, 3, 1});
    EXPECT_EQ(Stored(f.image, Grid::Advance, 0), Stored(f.reference, Grid::Advance, 0));
    f.editor->CopyFromReference(Grid::Tp14Speed, {0, 0, 1, 2});
    EXPECT_EQ(Stored(f.image, Grid::Tp14Speed, 0), Stored(f.reference, Grid::Tp14Speed, 0));
}

TEST(CopyFromReference, theBlockMenuCopiesTheChosenCells) {
    Referenced f;
    f.editor->SetReference(&f.reference);
    f.editor->Selection().Select(Grid::Tp14Cells, {0, 1, 1, 1});
    f.editor->Selection().CopyReferenceAction()->trigger();
    EXPECT_EQ(Stored(f.image, Grid::Tp14Cells, 1), 100);
    EXPECT_EQ(Stored(f.image, Grid::Tp14Cells, 0), 120);
    const std::pair<int, const char*> captions[] = {{kCzech, "Kopírovat z re&ference"},
                                                    {kEnglish, "Copy from re&ference"},
                                                    {kGerman, "Aus der Re&ferenz kopieren"}};
    for (const auto& [language, caption] : captions) {
        f.language = static_cast<std::uint8_t>(language);
        f.editor->Selection().Retranslate();
        EXPECT_EQ(f.editor->Selection().CopyReferenceAction()->text().toStdString(), caption);
    }
}

TEST(CopyFromReference, refusedWithoutAReferenceOrWhileBusy) {
    struct Case {
        const char* what;
        int language;
        bool reference;
        bool busy;
        const char* status;
    };
    const Case cases[] = {
        {"none, English", kEnglish, false, false, "No reference set is chosen."},
        {"none, Czech", kCzech, false, false, "Není zvolena žádná referenční sada."},
        {"none, German", kGerman, false, false, "Es ist kein Referenzsatz gewählt."},
        {"busy", kEnglish, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Referenced f;
        f.language = static_cast<std::uint8_t>(c.language);
        if (c.reference) f.editor->SetReference(&f.reference);
        f.editor->Busy = [&c] { return c.busy; };
        const ParameterImage before = f.image;
        const int steps = f.editor->History().Steps();
        f.editor->CopyFromReference(Grid::Tp14Cells, {0, 0, 1, 2});
        EXPECT_EQ(f.image.bytes, before.bytes);
        EXPECT_EQ(f.editor->History().Steps(), steps);
        const QString expected =
            c.status ? QString::fromUtf8(c.status) : Said(c.language, Msg::BlockBusy);
        EXPECT_EQ(f.status.toStdString(), expected.toStdString());
    }
}

QStringList Rows(const ChangesList& list) {
    QStringList rows;
    for (int r = 0; r < list.List()->count(); ++r) rows << list.List()->item(r)->text();
    return rows;
}

// The TP map 14 cell at 40 % throttle (row 6) and column 3 (4,000 rpm in the defaults), raised
// from 100 to 121, and the first advance point lowered by one step.
TEST(ChangesList, listsByNameInEachLanguageFollowsEditsAndUndo) {
    struct Case {
        int language;
        const char* none;
        const char* cell;
        const char* coupled;  // TP map 23 follows in the default coupled mode
    };
    const Case cases[] = {
        {kEnglish, "No changes", "TP Map 14, 40%, 4,000 rpm: 100 → 121",
         "TP Map 23, 40%, 4,000 rpm: 100 → 121"},
        {kCzech, "Žádné změny", "TP mapa 14, 40%, 4\u00a0000 ot/min: 100 → 121",
         "TP mapa 23, 40%, 4\u00a0000 ot/min: 100 → 121"},
        {kGerman, "Keine Änderungen", "TP Karte 14, 40%, 4.000 U/min: 100 → 121",
         "TP Karte 23, 40%, 4.000 U/min: 100 → 121"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EditorForm f;
        f.language = static_cast<std::uint8_t>(c.language);
        f.editor->LanguageChanged();
        Put(f.image, Grid::Tp14Cells, 63, 100);
        f.editor->ShowImage();
        f.editor->History().Record(Msg::ChangeEdit);
        f.editor->History().MarkClean();
        ChangesList list(*f.editor, f.image, f.language);
        EXPECT_EQ(Rows(list), QStringList{QString::fromUtf8(c.none)});

        f.editor->ApplyToBlock(Grid::Tp14Cells, {6, 3, 1, 1}, BlockOp::kAdd, 21);
        f.editor->ApplyToBlock(Grid::Advance, {0, 0, 1, 1}, BlockOp::kSubtract, 1);
        const QStringList rows = Rows(list);
        ASSERT_EQ(rows.size(), 3) << rows.join('|').toStdString();
        // In the order of the parameter file: the advance curve before the maps.
        EXPECT_TRUE(rows[0].startsWith(f.editor->FieldName(Def(Grid::Advance), 0) + ": "))
            << rows[0].toStdString();
        EXPECT_EQ(rows[1].toStdString(), c.cell);
        EXPECT_EQ(rows[2].toStdString(), c.coupled);

        ASSERT_TRUE(f.editor->Undo());
        EXPECT_EQ(Rows(list).size(), 2);
        ASSERT_TRUE(f.editor->Undo());
        EXPECT_EQ(Rows(list), QStringList{QString::fromUtf8(c.none)});
    }
}

TEST(ChangesList, aDoubleClickGoesToThePageAndChoosesTheCell) {
    EditorForm f;
    ChangesList list(*f.editor, f.image, f.language);
    f.editor->ApplyToBlock(Grid::IapCells, {4, 7, 1, 1}, BlockOp::kAdd, 5);
    f.editor->ApplyToBlock(Grid::Advance, {3, 0, 1, 1}, BlockOp::kAdd, 1);
    ASSERT_EQ(list.List()->count(), 2);
    f.Pages()->setCurrentIndex(TabIndex(EditorPage::kGas));
    emit list.List()->itemActivated(list.List()->item(1));
    EXPECT_EQ(f.Pages()->currentIndex(), TabIndex(Def(Grid::IapCells).page));
    const auto chosen = f.editor->Selection().Current();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (BlockSelection::Chosen{Grid::IapCells, {4, 7, 1, 1}}));
    emit list.List()->itemActivated(list.List()->item(0));
    EXPECT_EQ(f.Pages()->currentIndex(), TabIndex(Def(Grid::Advance).page));
    EXPECT_EQ(f.editor->Selection().Current(),
              (BlockSelection::Chosen{Grid::Advance, {3, 0, 1, 1}}));
}

}  // namespace
}  // namespace fenrola
