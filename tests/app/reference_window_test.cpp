// The reference set on the window: chosen from a file, a history event or the set read from the
// unit; its legend names it and switches it with one click or Shift+F9; Edit > Copy from reference;
// View > Changes since read; each in the three languages.
#include <QAction>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <fstream>

#include "app/history_list_model.h"
#include "app/reference_part.h"
#include "editor/block_selection.h"
#include "editor/changes_list.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/reference_tint.h"
#include "form_fixture.h"
#include "model/parameter_file.h"
#include "model/parameters.h"

namespace fenrola {
namespace {

// Fixture whose helpers reach the reference actions by object name and read TP map 14 both as its
// edit boxes and as stored bytes, so a test can match a cell's tint against its value.
class ReferenceWindow : public testing::FormFixture {
  protected:
    QAction* Action(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    QString Status() { return form->statusBar()->currentMessage(); }
    QToolButton* Legend() { return form->ReferenceSet().Legend(); }
    Editor& Ed() { return form->EditorPart(); }
    // The element indexes the TP map 14 edit boxes in the grid's own order; it is only cast, never
    // range-checked, so it must lie inside the grid.
    QLineEdit* Cell(int element) {
        return Ed().Grids().Edits(Grid::Tp14Cells)[static_cast<std::size_t>(element)];
    }
    // Reads the same grid element from an image through the parameter behind the grid, so
    // Stored(image, 0) is the byte shown in Cell(0).
    int Stored(const ParameterImage& image, int element) {
        return image[ElementIndex(*ParameterOfGrid(Grid::Tp14Cells), element)];
    }
    // The editor's set with TP map 14 cell 0 leaner by 20 in a file.
    QString WriteReference() {
        // A copy of the editor's set, so cell 0 is the only difference; with the editor 20 above
        // it, cell 0 tints as richer (kReferenceMore) and every other cell keeps the window
        // colour.
        ParameterImage set = form->Image();
        // Worked: a stored 100 is written as 80; the cast keeps the result a byte.
        set[ElementIndex(*ParameterOfGrid(Grid::Tp14Cells), 0)] =
            static_cast<std::uint8_t>(Stored(set, 0) - 20);
        // The file name, not the folder, is what the legend quotes in each language.
        const QString path = config.filePath(QStringLiteral("last week.ign"));
        std::ofstream out(path.toStdString(), std::ios::binary);
        WriteParameterFile(out, set, false);
        return path;
    }
    // The stubbed dialog answer must be set before the trigger, since the menu action asks for the
    // file as it runs.
    void ChooseFile() {
        dialogs.file_answer = WriteReference();
        Action("MenuReferenceFile")->trigger();
    }
};

TEST_F(ReferenceWindow, fromFile_theLegendNamesItAndOneClickSwitchesIt) {
    struct Case {
        const char* argument;
        const char* menu;
        const char* legend;
    };
    const Case cases[] = {
        {"ENGLISH", "&Reference set",
         "Reference: file last week.ign — orange = richer / more advance, blue = leaner / less "
         "advance"},
        {"CESKY", "&Referenční sada",
         "Reference: soubor last week.ign — oranžová = bohatší / větší předstih, modrá = chudší / "
         "menší předstih"},
        {"DEUTSCH", "&Referenzsatz",
         "Referenz: Datei last week.ign — orange = fetter / mehr Vorzündung, blau = magerer / "
         "weniger Vorzündung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        Create({c.argument});
        EXPECT_EQ(Action("MenuReference")->text().toStdString(), c.menu);
        // The legend stays hidden until a set is chosen.
        EXPECT_FALSE(Legend()->isVisibleTo(form.get()));  // nothing chosen
        ChooseFile();
        ASSERT_TRUE(Legend()->isVisibleTo(form.get()));
        EXPECT_EQ(Legend()->text().toStdString(), c.legend);
        EXPECT_TRUE(Legend()->isChecked());
        EXPECT_TRUE(Action("MenuReferenceShow")->isChecked());
        EXPECT_EQ(Colour(Cell(0)), kReferenceMore);
        EXPECT_EQ(Colour(Cell(1)), WindowColour());

        // Clicking the legend only switches the tint: the show action unchecks with it, but the
        // reference stays chosen and the legend stays visible.
        Legend()->click();  // one click off
        EXPECT_FALSE(Legend()->isChecked());
        EXPECT_FALSE(Action("MenuReferenceShow")->isChecked());
        EXPECT_EQ(Colour(Cell(0)), WindowColour());
        EXPECT_TRUE(Legend()->isVisibleTo(form.get()));  // still chosen, to switch on again
        EXPECT_EQ(Action("MenuReferenceShow")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F9));
        Action("MenuReferenceShow")->trigger();  // and on
        EXPECT_TRUE(Legend()->isChecked());
        EXPECT_EQ(Colour(Cell(0)), kReferenceMore);

        // Unlike the show toggle, this drops the reference itself, so the editor holds none and
        // the legend goes.
        Action("MenuReferenceOff")->trigger();
        EXPECT_FALSE(Legend()->isVisibleTo(form.get()));
        EXPECT_EQ(Colour(Cell(0)), WindowColour());
        EXPECT_EQ(Ed().Reference(), nullptr);
    }
}

TEST_F(ReferenceWindow, unitSet_offeredOnceReadAndFollowsEdits) {
    Create({"ENGLISH"});
    auto* menu = form->findChild<QMenu*>(QStringLiteral("MenuReference"));
    ASSERT_NE(menu, nullptr);
    // The menu works out which entries are enabled as it is about to show, so the test emits that
    // signal itself before reading isEnabled.
    emit menu->aboutToShow();
    EXPECT_FALSE(Action("MenuReferenceUnit")->isEnabled());
    // Asked all the same (the menu opened before the port went away), it says why not.
    form->ReferenceSet().MenuUnitClick();
    EXPECT_EQ(Status(), "No set has been read from the unit in this connection yet.");
    EXPECT_EQ(Ed().Reference(), nullptr);

    ReadAndKeep();
    emit menu->aboutToShow();
    ASSERT_TRUE(Action("MenuReferenceUnit")->isEnabled());
    Action("MenuReferenceUnit")->trigger();
    ASSERT_NE(Ed().Reference(), nullptr);
    EXPECT_TRUE(Legend()->text().startsWith("Reference: set read from the unit — "));
    EXPECT_EQ(Colour(Cell(7)), WindowColour());
    // The tint compares against the kept unit set, so adding 50 over the block holding element 7
    // marks that cell richer, and undoing the edit clears it again.
    Ed().ApplyToBlock(Grid::Tp14Cells, {0, 7, 1, 1}, BlockOp::kAdd, 50);
    EXPECT_EQ(Colour(Cell(7)), kReferenceMore);
    Action("MenuUndo")->trigger();
    EXPECT_EQ(Colour(Cell(7)), WindowColour());
}

TEST_F(ReferenceWindow, fromHistoryEvent_theChosenEventsSetOrTheWindowToChooseIt) {
    Create({"ENGLISH"});
    ReadAndKeep();
    // Nothing chosen: the History window opens to choose one.
    Action("MenuReferenceHistory")->trigger();
    EXPECT_EQ(Status(),
              "Choose an event with a set in the History window, then choose the reference again.");
    auto* dialog = form->findChild<QDialog*>("HistoryWindow");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Ed().Reference(), nullptr);
    SettleHistory();
    auto* table = dialog->findChild<QTableView*>("TableHistory");
    ASSERT_NE(table, nullptr);
    const HistoryListModel& list = *form->HistoryView().List();
    ASSERT_GE(list.rowCount(), 1);
    // Selects the first event's row; the next trigger takes that event's set.
    table->selectionModel()->select(
        list.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The editor's set moves on; the kept one stays the reference.
    Ed().ApplyToBlock(Grid::Tp14Cells, {0, 4, 1, 1}, BlockOp::kSubtract, 30);
    Action("MenuReferenceHistory")->trigger();
    SettleHistory();
    ASSERT_NE(Ed().Reference(), nullptr);
    EXPECT_TRUE(Legend()->text().startsWith("Reference: history event of "))
        << Legend()->text().toStdString();
    EXPECT_EQ(Colour(Cell(4)), kReferenceLess);
    EXPECT_EQ(Colour(Cell(5)), WindowColour());
}

TEST_F(ReferenceWindow, copyFromReference_oneUndoStepOrRefusedWithAReason) {
    Create({"ENGLISH"});
    // The selection spans elements 0 to 2, yet only element 0 differs from the file, hence the
    // count of 1 in the status.
    Ed().Selection().Select(Grid::Tp14Cells, {0, 0, 1, 3});
    const ParameterImage before = form->Image();
    // Refused with only a status line: the image keeps every byte.
    Action("MenuCopyFromReference")->trigger();
    EXPECT_EQ(Status(), "No reference set is chosen.");
    EXPECT_EQ(form->Image().bytes, before.bytes);

    ChooseFile();
    Action("MenuCopyFromReference")->trigger();
    // Worked: cell 0 takes the reference's value, 20 below what it was.
    EXPECT_EQ(Stored(form->Image(), 0), Stored(before, 0) - 20);
    EXPECT_EQ(Status(), "TP Map 14: 1 cells changed from the reference.");
    EXPECT_EQ(Colour(Cell(0)), WindowColour());  // now equal to it
    // The copy is a single undo step that restores the whole image and the richer tint on cell 0.
    Action("MenuUndo")->trigger();
    EXPECT_EQ(form->Image().bytes, before.bytes);
    EXPECT_EQ(Colour(Cell(0)), kReferenceMore);
}

TEST_F(ReferenceWindow, changesSinceRead_listsFollowsAndSpeaksTheLanguage) {
    Create({"ENGLISH"});
    EXPECT_EQ(Action("MenuChangesSinceRead")->text(), "&Changes since read…");
    Action("MenuChangesSinceRead")->trigger();
    ChangesList* changes = form->ReferenceSet().Changes();
    ASSERT_NE(changes, nullptr);
    EXPECT_EQ(changes->windowTitle(), "Changes since read");
    QListWidget* list = changes->List();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "No changes");

    // The open list follows edits as they happen, without being opened again.
    Ed().ApplyToBlock(Grid::Tp14Cells, {6, 3, 1, 1}, BlockOp::kAdd, 1);
    ASSERT_GE(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().startsWith("TP Map 14, 40%, "))
        << list->item(0)->text().toStdString();

    // Switching language retranslates the menu text, the open window's title and the entries
    // already listed.
    Action("MenuCzech")->trigger();
    EXPECT_EQ(Action("MenuChangesSinceRead")->text(), "Změny od č&tení…");
    EXPECT_EQ(changes->windowTitle(), "Změny od čtení");
    EXPECT_TRUE(list->item(0)->text().startsWith("TP mapa 14, 40%, "))
        << list->item(0)->text().toStdString();
    Action("MenuGerman")->trigger();
    EXPECT_EQ(Action("MenuChangesSinceRead")->text(), "Änderungen seit dem &Lesen…");
    // Undo leaves no changes, and the list says so in the language now chosen.
    Action("MenuUndo")->trigger();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Keine Änderungen");
}

}  // namespace
}  // namespace fenrola
