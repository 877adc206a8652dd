// The live tuning table on the window: filled from the unit's frames and the wideband controller
// on every tick, whether its window is open and whether a log is recorded or not; Apply writes only
// the chosen cells, as one undo step, programs at once with "Programming after change" and waits
// while a transfer or the tuning runs; Clear empties it; its texts follow the language.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>

#include "app/live_tuning_part.h"
#include "app/live_tuning_window.h"
#include "editor/editor.h"
#include "editor/set_history.h"
#include "form_fixture.h"
#include "lang/live_tuning_texts.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

// Every test calls Start first: the helpers below read the form, the unit and the wideband
// controller that Start sets up, and Suggested and Analysis look only at TP map 14.
class LiveTuningWindowTest : public testing::FormFixture {
  protected:
    // The dialog handler is set before the wideband menu is triggered, because the trigger opens
    // the device dialog, which this handler fills with a device path and accepts. The assertion
    // then checks that a controller was created.
    void Start() {
        dialog_open = [](QDialog& dialog) {
            dialog.findChild<QComboBox*>(QStringLiteral("ComboWidebandDevice"))
                ->setEditText(QStringLiteral("/dev/ttyACM0"));
            dialog.accept();
        };
        Create({"ENGLISH"});
        // The unit's memory is copied from the form's image so that the unit and the editor start
        // from the same set; the engine is then held at one point (4000 rpm, 30 % throttle).
        unit.memory() = form->Image();
        unit.engine().SetCoolantCelsius(85);
        unit.engine().Hold(4000, 30, 50);
        form->findChild<QAction*>(QStringLiteral("MenuWideband"))->trigger();
        ASSERT_NE(wideband.last, nullptr);
        // Filled without a log being recorded.
        Control<QAction>("MenuRecord")->setChecked(false);
    }
    // Ticks with the controller reading `lambda` on each.
    void Run(int ticks, const char* lambda = "1.100\r\n") {
        // The lambda text is fed as raw bytes before every tick, so each tick has a fresh
        // controller reading; strlen leaves out the terminator, so only the digits and the CR LF
        // are sent.
        for (int i = 0; i < ticks; ++i) {
            wideband.last->Feed(
                {reinterpret_cast<const std::uint8_t*>(lambda), std::strlen(lambda)});
            Tick();
        }
    }
    LiveTuningWindow* Open() {
        Control<QAction>("MenuLiveTuning")->trigger();
        // Returns the window held by the table part after the menu trigger; the first test checks
        // that this is not null.
        return form->LiveTuningTable().Window();
    }
    QTableWidget* Table() { return Control<QTableWidget>("TableLiveTuning"); }
    // Analysis is recomputed from the gathered samples against the current image and targets, so
    // calling it after Apply or Clear shows their effect.
    TargetAnalysis Analysis() {
        return form->LiveTuningTable().Table().Analysis(FuelMap::Tp14, form->Image(),
                                                        form->Targets());
    }
    // The cells of TP map 14 with a change suggested, row-major.
    std::vector<int> Suggested() {
        // Indices are row-major: cell i is row i / kMapColumns, column i % kMapColumns. For
        // example, with 10 columns, cell 53 is row 5, column 3.
        std::vector<int> cells;
        const TargetAnalysis a = Analysis();
        for (int i = 0; i < kMapSize; ++i)
            if (a.cells[static_cast<std::size_t>(i)].Changed()) cells.push_back(i);
        return cells;
    }
    // The Select flag without Clear adds to the current selection, so several calls choose several
    // cells.
    void Choose(int cell) {
        Table()->selectionModel()->select(
            Table()->model()->index(cell / kMapColumns, cell % kMapColumns),
            QItemSelectionModel::Select);
    }
    // Reads the image byte at kJetTp plus the same row-major index that Choose and Suggested use.
    int Tp14(int cell) { return form->Image()[kJetTp + cell]; }
};

TEST_F(LiveTuningWindowTest, fillsFromTicksAndShowsEachCellsSuggestion) {
    Start();
    Run(120);
    // Filled before the window was ever opened.
    const std::vector<int> suggested = Suggested();
    ASSERT_FALSE(suggested.empty());
    EXPECT_LE(suggested.size(), 4u) << "only the cells around the held point";
    LiveTuningWindow* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Live tuning table"));
    const TargetAnalysis a = Analysis();
    EXPECT_EQ(a.source, TargetSource::Wideband);
    for (int i = 0; i < kMapSize; ++i) {
        const TargetCell& cell = a.cells[static_cast<std::size_t>(i)];
        const QTableWidgetItem* item = Table()->item(i / kMapColumns, i % kMapColumns);
        // Cells without samples must show empty text. Skipping the other checks for them also
        // keeps *cell.lambda from being read for a cell that has no samples.
        if (cell.samples == 0) {
            EXPECT_TRUE(item->text().isEmpty()) << i;
            continue;
        }
        EXPECT_EQ(item->text(), QString::number(cell.newValue)) << i;
        EXPECT_TRUE(item->toolTip().contains(QStringLiteral("Hits: %1").arg(cell.samples))) << i;
        // The controller's lambda with the unit's corrections taken out.
        EXPECT_TRUE(item->toolTip().contains(
            QStringLiteral("Mean λ: %1").arg(QString::number(*cell.lambda, 'f', 3))))
            << i;
    }
    // A held cell, lean: the suggestion is the proportional one.
    const int held = suggested.front();
    const TargetCell& cell = a.cells[static_cast<std::size_t>(held)];
    EXPECT_GT(*cell.lambda, 1.09);
    // Worked example: old value 100, mean lambda 1.100 and a target of 1000 milli give 100 × 1.1 ×
    // 1000 / 1000 = 110. The tolerance of 1.0 allows for rounding.
    EXPECT_NEAR(cell.newValue, cell.oldValue * *cell.lambda * 1000 / cell.targetMilli, 1.0);
    // The headers are the map's: throttle rows, the set's speeds.
    EXPECT_EQ(Table()->verticalHeaderItem(9)->text(), QStringLiteral("100"));
    // Column headers are the speed byte times 100; a byte of 40 shows as 4000.
    EXPECT_EQ(Table()->horizontalHeaderItem(0)->text(),
              QString::number(form->Image()[kRpmJetTp] * 100));

    // Another map shows its own cells.
    Control<QComboBox>("ComboLiveTuningMap")->setCurrentIndex(2);
    // Checks that the row headers were rebuilt for the newly chosen map.
    EXPECT_EQ(Table()->verticalHeaderItem(0)->text(), QStringLiteral("10"));
}

// The window follows the table a few times a second, not on every tick: it may lag behind the
// table, but never for longer than a refresh's ticks.
TEST_F(LiveTuningWindowTest, windowRefreshesAFewTimesASecond) {
    Start();
    Run(120);
    const std::vector<int> suggested = Suggested();
    ASSERT_FALSE(suggested.empty());
    Open();
    const int cell = suggested.front();
    const QTableWidgetItem* item = Table()->item(cell / kMapColumns, cell % kMapColumns);
    int behind = 0, longest = 0, lagging = 0;
    // Runs forty refresh periods. behind counts consecutive stale ticks and lagging counts all
    // stale ticks, so the test can require some lag but no long lag.
    for (int i = 0; i < 40 * LiveTuningPart::kRefreshTicks; ++i) {
        Run(1);
        const int hits = Analysis().cells[static_cast<std::size_t>(cell)].samples;
        // The trailing space in "Hits: %1 " keeps a count of 1 from matching a tooltip that says
        // "Hits: 12".
        const bool stale = !item->toolTip().contains(QStringLiteral("Hits: %1 ").arg(hits));
        behind = stale ? behind + 1 : 0;
        lagging += stale ? 1 : 0;
        longest = std::max(longest, behind);
    }
    EXPECT_GT(lagging, 0) << "refreshed on every tick";
    // For example, with kRefreshTicks of 5, at most 4 stale ticks in a row are allowed.
    EXPECT_LT(longest, LiveTuningPart::kRefreshTicks);
}

TEST_F(LiveTuningWindowTest, applyWritesOnlyTheChosenCellsAsOneUndoStep) {
    Start();
    RestorePointOff();
    // Two places held: two groups of cells with suggestions.
    Run(120);
    // Moving the throttle to 80 % gathers a second group of cells away from the first, so
    // suggested.front() and suggested.back() lie in different groups.
    unit.engine().Hold(4000, 80, 50);
    Run(120);
    const std::vector<int> suggested = Suggested();
    ASSERT_GE(suggested.size(), 2u);
    Open();
    form->EditorPart().Settle();
    const int steps_before = form->EditorPart().History().Steps();
    const ParameterImage before = form->Image();
    const TargetAnalysis a = Analysis();
    const int chosen = suggested.front();
    Choose(chosen);
    // A one-hot mask of the chosen cell goes to SelectedChanges, so the expected changes include
    // any coupled TP map 23 cells.
    std::array<bool, kMapSize> one{};
    one[static_cast<std::size_t>(chosen)] = true;
    // TP map 23 follows while it is coupled.
    const std::vector<CellChange> changes = SelectedChanges(a, one, before);
    Control<QPushButton>("ButtonLiveTuningApply")->click();
    EXPECT_EQ(Tp14(chosen), a.cells[static_cast<std::size_t>(chosen)].newValue);
    // Expected is the old image with only the listed changes written. Comparing every byte shows
    // that nothing else changed.
    ParameterImage expected = before;
    for (const CellChange& c : changes)
        expected[MapCell(MapDef(c.map).first_cell, c.row, c.column)] =
            static_cast<std::uint8_t>(c.newValue);
    for (int i = 0; i < kImageSize; ++i) EXPECT_EQ(form->Image()[i], expected[i]) << i;
    EXPECT_EQ(
        form->Result(),
        QStringLiteral("Live tuning table: %1 cells written into the set.").arg(changes.size()));
    // The applied cell starts anew; the others keep what they gathered.
    EXPECT_EQ(Analysis().cells[static_cast<std::size_t>(chosen)].samples, 0);
    // suggested.back() lies in the other group; its suggestion must survive the Apply unchanged.
    EXPECT_EQ(Analysis().cells[static_cast<std::size_t>(suggested.back())].newValue,
              a.cells[static_cast<std::size_t>(suggested.back())].newValue);
    EXPECT_TRUE(Table()->item(chosen / kMapColumns, chosen % kMapColumns)->text().isEmpty());

    SetHistory& history = form->EditorPart().History();
    EXPECT_EQ(history.Steps(), steps_before + 1) << "one step";
    const int steps = history.Steps();
    // UndoStep names the top step, which must be the analysis change that Apply recorded.
    ASSERT_TRUE(history.UndoStep());
    EXPECT_EQ(*history.UndoStep(), Msg::ChangeAnalysis);
    ASSERT_TRUE(form->EditorPart().Undo());
    // The step count stays the same after Undo, and the image returns byte for byte to its state
    // before Apply.
    EXPECT_EQ(history.Steps(), steps);
    EXPECT_EQ(form->Image().bytes, before.bytes) << "one undo takes the whole Apply back";
}

TEST_F(LiveTuningWindowTest, applyProgramsAtOnceWithProgrammingAfterChange) {
    Start();
    RestorePointOff();
    auto* box = Control<QCheckBox>("CheckBoxProgHned");
    box->click();
    // Clicking the box may start a transfer. It is ticked to its end, with a bound of 400 so that
    // a stuck transfer fails the test instead of hanging it.
    for (int i = 0; i < 400 && form->SessionPart().Transfer().Running(); ++i) Tick();
    ASSERT_TRUE(box->isChecked());
    Run(120);
    const std::vector<int> suggested = Suggested();
    ASSERT_FALSE(suggested.empty());
    Open();
    const int chosen = suggested.front();
    const int value = Analysis().cells[static_cast<std::size_t>(chosen)].newValue;
    // The counter for request 0x01 is taken before Apply; exactly one more request must follow.
    const auto programs = unit.counters().requests[0x01];
    Choose(chosen);
    Control<QPushButton>("ButtonLiveTuningApply")->click();
    // Checked without a tick: Apply must start the transfer at once.
    ASSERT_TRUE(form->SessionPart().Transfer().Running());
    for (int i = 0; i < 400 && form->SessionPart().Transfer().Running(); ++i) Tick();
    EXPECT_EQ(unit.counters().requests[0x01], programs + 1);
    EXPECT_EQ(unit.memory()[kJetTp + chosen], value);
}

TEST_F(LiveTuningWindowTest, applyWaitsWhileTheTuningRunsAndClearEmpties) {
    Start();
    Run(120);
    const std::vector<int> suggested = Suggested();
    ASSERT_FALSE(suggested.empty());
    Open();
    const ParameterImage before = form->Image();
    Choose(suggested.front());
    // With the automatic tuning on, Apply must refuse: the image stays unchanged and the waiting
    // message is shown.
    Control<QCheckBox>("CheckBoxLadeniOn")->setChecked(true);
    Control<QPushButton>("ButtonLiveTuningApply")->click();
    EXPECT_EQ(form->Image().bytes, before.bytes);
    EXPECT_EQ(form->Result(), QStringLiteral("The live tuning table waits: a transfer or the "
                                             "automatic tuning is running."));
    Control<QCheckBox>("CheckBoxLadeniOn")->setChecked(false);

    // Clear drops every sample, so the next Apply has no chosen cell with a change.
    Control<QPushButton>("ButtonLiveTuningClear")->click();
    for (const TargetCell& cell : Analysis().cells) EXPECT_EQ(cell.samples, 0);
    for (int r = 0; r < kMapRows; ++r)
        for (int c = 0; c < kMapColumns; ++c)
            EXPECT_TRUE(Table()->item(r, c)->text().isEmpty()) << r << ' ' << c;
    Control<QPushButton>("ButtonLiveTuningApply")->click();
    EXPECT_EQ(form->Image().bytes, before.bytes);
    EXPECT_EQ(form->Result(), QStringLiteral("No chosen cell has a change to apply."));
}

TEST_F(LiveTuningWindowTest, textsFollowTheLanguage) {
    Start();
    EXPECT_EQ(Control<QAction>("MenuLiveTuning")->text(), QStringLiteral("L&ive tuning table…"));
    LiveTuningWindow* window = Open();
    // Each row holds a language's menu action and the expected texts for the menu item, the window
    // title and the Apply button; the & marks each mnemonic.
    const struct {
        const char* menu;
        const char* item;
        const char* title;
        const char* apply;
    } languages[] = {
        {"MenuCzech", "Ž&ivá tabulka ladění…", "Živá tabulka ladění", "&Použít výběr"},
        {"MenuGerman", "&Live-Abstimmtabelle…", "Live-Abstimmtabelle", "Auswahl ü&bernehmen"},
        {"MenuEnglish", "L&ive tuning table…", "Live tuning table", "&Apply selection"},
    };
    // The window is opened before the loop, so its title must follow a switch while it is open.
    // English comes last, leaving the language as it began.
    for (const auto& l : languages) {
        SCOPED_TRACE(l.menu);
        form->findChild<QAction*>(QLatin1String(l.menu))->trigger();
        // The expected texts are UTF-8 literals and are converted with fromUtf8 before comparing.
        EXPECT_EQ(Control<QAction>("MenuLiveTuning")->text(), QString::fromUtf8(l.item));
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(l.title));
        EXPECT_EQ(Control<QPushButton>("ButtonLiveTuningApply")->text(),
                  QString::fromUtf8(l.apply));
    }
}

}  // namespace
}  // namespace fenrola
