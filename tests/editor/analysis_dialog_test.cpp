// The log analysis dialog on the hand-typed three-cell log with every row usable: its map chooser
// shows each map's table with the editor's row captions and the map's own speed axis, old → new,
// the samples and mean lambda in the cells the engine held, the changed cells highlighted and the
// summary; Apply hands back the set with exactly the suggested cells changed, Close hands back
// nothing, and a damaged or frameless log says so with Apply left off when nothing would change.
// On the mixed ride under the default limits: the limits shown and changed in their boxes, each
// cell's mark, colour and reason, and Apply asking how many cells change and the largest change,
// where No applies nothing.
#include "editor/analysis_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#include "../session/analysis_log_fixture.h"
#include "editor/colours.h"
#include "lang/texts.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

using namespace analysis_fixture;

std::shared_ptr<const RideLogTable> Shared(RideLogTable table) {
    return std::make_shared<const RideLogTable>(std::move(table));
}

// Until the worker's result shows.
void Settle(const AnalysisDialog& dialog) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Analysing(); }, 10000));
}

class AnalysisDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { Settle(dialog); }

    QString CellText(int row, int column) const {
        const QTableWidgetItem* item = table()->item(row, column);
        return item ? item->text() : QString();
    }
    QTableWidget* table() const { return dialog.findChild<QTableWidget*>("TableAnalysis"); }
    QComboBox* chooser() const { return dialog.findChild<QComboBox*>("ComboAnalysisMap"); }
    QString Summary() const { return dialog.findChild<QLabel*>("LabelAnalysisSummary")->text(); }
    QPushButton* Button(const char* name) const { return dialog.findChild<QPushButton*>(name); }

    ParameterImage image = AnalysisImage();
    AnalysisDialog dialog{kEnglish, Shared(ReadRideLogText(LogText(ThreeCellRide(), image))), image,
                          kEveryRow, [](const QString&) { return true; }};
};

TEST_F(AnalysisDialogTest, choosingAMapShowsItsCellsOnItsOwnAxis) {
    ASSERT_NE(table(), nullptr);
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(dialog.objectName(), "AnalysisDialog");
    const struct {
        int index;
        int column;          // where 3000 rpm lies on the map's axis
        QString top_row;     // the first row's caption
        QString lean, rich;  // the two cells the tuning moves
    } cases[] = {
        {1, 5, "0%", "100 → 101\n6 · 620", "100 → 99\n6 · 905"},
        {0, 2, "0%", "100 → 101\n6 · 620", "100 → 99\n6 · 905"},
        {2, 7, "10%", "", ""},  // the pressure map: the engine never ran on it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        chooser()->setCurrentIndex(c.index);
        Settle(dialog);
        EXPECT_EQ(table()->verticalHeaderItem(0)->text(), c.top_row);
        EXPECT_EQ(table()->horizontalHeaderItem(c.column)->text(),
                  "3,000");  // grouped as English groups
        EXPECT_EQ(CellText(4, c.column), c.lean);
        EXPECT_EQ(CellText(7, c.column), c.rich);
        int highlighted = 0, filled = 0;
        for (int r = 0; r < kMapRows; ++r) {
            for (int col = 0; col < kMapColumns; ++col) {
                if (!CellText(r, col).isEmpty()) ++filled;
                if (table()->item(r, col)->background().color() == kYellow) ++highlighted;
            }
        }
        EXPECT_EQ(highlighted, c.lean.isEmpty() ? 0 : 2);
        EXPECT_EQ(filled, c.lean.isEmpty() ? 0 : 3);
        if (!c.lean.isEmpty()) {
            EXPECT_EQ(CellText(6, c.column), "100\n4 · 800");
        }
        EXPECT_EQ(Button("ButtonAnalysisApply")->isEnabled(), !c.lean.isEmpty());
    }
    EXPECT_EQ(Summary(),
              "Cells changed: 0. Rows in the map: 0 of 17, outside it: 17. Rows without a usable "
              "frame (counted, not replayed): 0. Cells limited: 0, left alone: 0. Rows not used: "
              "0 with the engine cold, 0 with the throttle moving.");
}

TEST_F(AnalysisDialogTest, applyGivesTheSetWithExactlyTheSuggestedCellsChanged) {
    dialog.ChooseMap(FuelMap::Tp23);
    Settle(dialog);
    EXPECT_EQ(Summary(),
              "Cells changed: 2. Rows in the map: 16 of 17, outside it: 1. Rows without a usable "
              "frame (counted, not replayed): 0. Cells limited: 0, left alone: 0. Rows not used: "
              "0 with the engine cold, 0 with the throttle moving.");
    QSignalSpy applied(&dialog, &AnalysisDialog::Applied);
    QTest::mouseClick(Button("ButtonAnalysisApply"), Qt::LeftButton);

    ParameterImage expected = image;
    expected[MapCell(kJetTpi, 4, 5)] = 101;
    expected[MapCell(kJetTpi, 7, 5)] = 99;
    ASSERT_TRUE(dialog.Result().has_value());
    EXPECT_EQ(*dialog.Result(), expected);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).value<ParameterImage>(), expected);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(AnalysisDialogTest, closeGivesNothing) {
    QTest::mouseClick(Button("ButtonAnalysisClose"), Qt::LeftButton);
    EXPECT_FALSE(dialog.Result().has_value());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(AnalysisDialog, damagedAndFramelessLogsSaySoInTheChosenLanguage) {
    const ParameterImage image = AnalysisImage();
    std::string damaged = LogText(ThreeCellRide(), image);
    damaged.resize(damaged.size() - 5);  // the last row cut short, line 18
    const struct {
        int language;
        std::string text;
        QString summary;
    } cases[] = {
        {kEnglish, damaged,
         "Cells changed: 2. Rows in the map: 16 of 16, outside it: 0. Rows without a usable frame "
         "(counted, not replayed): 0. Cells limited: 0, left alone: 0. Rows not used: 0 with the "
         "engine cold, 0 with the throttle moving. The log is damaged from line 18 (the line is "
         "cut short): only the rows before it are analysed."},
        {kCzech, LogText(ThreeCellRide(), image, false),
         "Změněných buněk: 0. Řádků v mapě: 16 z 17, mimo ni: 1. Řádků bez použitelného rámce "
         "(započteny, nepřehrány): 17. Omezených buněk: 0, ponechaných: 0. Nepoužité řádky: 0 se "
         "studeným motorem, 0 s pohybem plynu."},
        {kGerman, "",
         "Geänderte Zellen: 0. Zeilen in der Karte: 0 von 0, außerhalb: 0. Zeilen ohne "
         "verwendbaren Rahmen (gezählt, nicht abgespielt): 0. Begrenzte Zellen: 0, unveränderte: "
         "0. Nicht genutzte Zeilen: 0 mit kaltem Motor, 0 mit bewegter Drosselklappe. Die "
         "Aufzeichnung kann nicht gelesen werden: die Datei ist leer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        AnalysisDialog dialog(c.language, Shared(ReadRideLogText(c.text)), image, kEveryRow);
        Settle(dialog);
        EXPECT_EQ(dialog.findChild<QLabel*>("LabelAnalysisSummary")->text(), c.summary);
        EXPECT_EQ(dialog.findChild<QPushButton*>("ButtonAnalysisApply")->isEnabled(),
                  dialog.Analysis().summary.cellsChanged > 0);
    }
}

// The mixed ride under the default limits, with Apply's question answered by the test.
class AnalysisLimitsDialogTest : public ::testing::Test {
  protected:
    AnalysisDialog& Open(int language) {
        dialog = std::make_unique<AnalysisDialog>(
            language, Shared(ReadRideLogText(LogText(MixedRide(), image))), image, AnalysisLimits{},
            [this](const QString& text) {
                questions << text;
                return answer;
            });
        Settle(*dialog);
        return *dialog;
    }
    QSpinBox* Spin(const char* name) const { return dialog->findChild<QSpinBox*>(name); }
    const QTableWidgetItem* Item(int row) const {
        return dialog->findChild<QTableWidget*>("TableAnalysis")->item(row, 2);
    }

    ParameterImage image = MixedRideImage();
    std::unique_ptr<AnalysisDialog> dialog;
    QStringList questions;
    bool answer = false;
};

TEST_F(AnalysisLimitsDialogTest, eachCellShowsItsMarkColourAndReason) {
    Open(kEnglish);
    const struct {
        const char* name;
        int value;
        QString suffix;
    } boxes[] = {{"SpinAnalysisChange", 10, " %"},
                 {"SpinAnalysisSamples", 10, ""},
                 {"SpinAnalysisCoolant", 70, " °C"},
                 {"SpinAnalysisThrottle", 10, " %/s"}};
    for (const auto& b : boxes) {
        ASSERT_NE(Spin(b.name), nullptr) << b.name;
        EXPECT_EQ(Spin(b.name)->value(), b.value) << b.name;
        EXPECT_EQ(Spin(b.name)->suffix(), b.suffix) << b.name;
    }
    const QColor orange(255, 165, 0), grey(211, 211, 211);
    const struct {
        int row;
        QString text;
        QColor colour;
        QString reason;
    } cells[] = {
        {4, "100\n0/120 · –\ncold", grey,
         "Left alone: 120 of 120 samples with the coolant below 70 °C; 0 usable, 10 needed."},
        {6, "100\n0/40 · –\nthrottle", grey,
         "Left alone: 40 of 40 samples with the throttle moving faster than 10 %/s; 0 usable, 10 "
         "needed."},
        {7, "100\n5/6 · 599\ntoo few", grey, "Left alone: 5 of 6 samples usable, 10 needed."},
        {8, "82 → 90\n59/60 · 599\nlimited", orange,
         "Suggested 82 → 99, limited to 90 (at most 10 % of the cell's value per Apply)."},
        {9, "120 → 108\n59/60 · 900\nlimited", orange,
         "Suggested 120 → 103, limited to 108 (at most 10 % of the cell's value per Apply)."},
    };
    auto* table = dialog->findChild<QTableWidget*>("TableAnalysis");
    for (const auto& c : cells) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(Item(c.row)->text(), c.text);
        EXPECT_EQ(Item(c.row)->background().color(), c.colour);
        EXPECT_EQ(Item(c.row)->toolTip(), c.reason);
        table->setCurrentCell(c.row, 2);
        EXPECT_EQ(
            dialog->findChild<QLabel*>("LabelAnalysisCell")->text(),
            "TP Map 14, " + table->verticalHeaderItem(c.row)->text() + ", 3000 rpm: " + c.reason);
    }
    EXPECT_EQ(dialog->CellReason(0, 0), "The engine was not in this cell.");
    EXPECT_TRUE(dialog->findChild<QLabel*>("LabelAnalysisSummary")
                    ->text()
                    .contains("Cells limited: 2, left alone: 3. Rows not used: 120 with the "
                              "engine cold, 43 with the throttle moving."));
}

TEST_F(AnalysisLimitsDialogTest, changedLimitsAnalyseAgainAndDefaultsRestoreThem) {
    Open(kEnglish);
    Spin("SpinAnalysisSamples")->setValue(5);  // as typing and leaving the box does
    Settle(*dialog);
    EXPECT_EQ(Item(7)->text(), "100 → 101\n5/6 · 599");
    Spin("SpinAnalysisChange")->setValue(50);
    Settle(*dialog);
    EXPECT_EQ(Item(8)->text(), "82 → 99\n59/60 · 599");
    Spin("SpinAnalysisCoolant")->setValue(-40);  // the failed sensor's half stays cold
    Settle(*dialog);
    EXPECT_EQ(dialog->Analysis().Cell(4, 2).cold, 60);
    EXPECT_EQ(
        dialog->Limits(),
        (AnalysisLimits{
            .maxChangePercent = 50, .minSamples = 5, .minCoolantC = -40, .maxThrottleRate = 10}));
    QTest::mouseClick(dialog->findChild<QPushButton*>("ButtonAnalysisDefaults"), Qt::LeftButton);
    Settle(*dialog);
    EXPECT_EQ(dialog->Limits(), AnalysisLimits{});
    EXPECT_EQ(Item(7)->text(), "100\n5/6 · 599\ntoo few");
    EXPECT_EQ(dialog->Analysis().limits, AnalysisLimits{});
}

TEST_F(AnalysisLimitsDialogTest, applyAsksHowManyCellsChangeAndTheLargestNoAppliesNothing) {
    const struct {
        int language;
        QString question;
    } cases[] = {
        {kEnglish,
         "Cells to change: 2. The largest change: TP Map 14, 100%, 3000 rpm, 120 → 108 "
         "(−10.0 %). Apply?"},
        {kCzech,
         "Buněk ke změně: 2. Největší změna: TP mapa 14, 100%, 3000 ot/min, 120 → 108 "
         "(−10,0 %). Použít?"},
        {kGerman,
         "Zu ändernde Zellen: 2. Die größte Änderung: TP Karte 14, 100%, 3000 U/min, "
         "120 → 108 (−10,0 %). Übernehmen?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Open(c.language);
        questions.clear();
        QSignalSpy applied(dialog.get(), &AnalysisDialog::Applied);
        auto* apply = dialog->findChild<QPushButton*>("ButtonAnalysisApply");
        answer = false;
        QTest::mouseClick(apply, Qt::LeftButton);
        EXPECT_EQ(questions, QStringList{c.question});
        EXPECT_FALSE(dialog->Result().has_value());
        EXPECT_EQ(applied.count(), 0);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);  // still open, nothing accepted

        answer = true;
        QTest::mouseClick(apply, Qt::LeftButton);
        ParameterImage expected = image;
        expected[MapCell(kJetTp, 8, 2)] = kLimitedLeanCell + 8;
        expected[MapCell(kJetTp, 9, 2)] = kLimitedRichCell - 12;
        ASSERT_TRUE(dialog->Result().has_value());
        EXPECT_EQ(*dialog->Result(), expected);
        EXPECT_EQ(applied.count(), 1);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

TEST(AnalysisDialogWorker, longLogShowsProgressThenItsResultApplyWaitingForIt) {
    const ParameterImage image = MixedRideImage();
    const auto log = Shared(ReadRideLogText(LogText(LongRide(), image)));
    AnalysisDialog dialog(kEnglish, log, image);
    auto* bar = dialog.findChild<QProgressBar*>("ProgressAnalysis");
    auto* apply = dialog.findChild<QPushButton*>("ButtonAnalysisApply");
    auto* cancel = dialog.findChild<QPushButton*>("ButtonAnalysisCancel");
    auto* summary = dialog.findChild<QLabel*>("LabelAnalysisSummary");
    ASSERT_TRUE(bar && apply && cancel && summary);
    QSignalSpy shown(&dialog, &AnalysisDialog::AnalysisShown);
    QSignalSpy values(bar, &QProgressBar::valueChanged);
    // Nothing is shown before the window's loop runs again.
    EXPECT_TRUE(dialog.Analysing());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(cancel->isHidden());
    EXPECT_EQ(summary->text(), "Analysing the log…");

    Settle(dialog);
    EXPECT_EQ(shown.count(), 1);
    ASSERT_GE(values.count(), 2);
    for (int i = 1; i < values.count(); ++i)
        EXPECT_GT(values.at(i).at(0).toInt(), values.at(i - 1).at(0).toInt());
    EXPECT_EQ(values.last().at(0).toInt(), 1000);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_TRUE(apply->isEnabled());
    const LogAnalysis direct = AnalyseRideLog(*log, image, FuelMap::Tp14);
    ASSERT_FALSE(direct.changes.empty());
    EXPECT_EQ(dialog.Analysis().changes, direct.changes);
    EXPECT_EQ(dialog.Analysis().cells, direct.cells);
    EXPECT_TRUE(summary->text().startsWith(
        QStringLiteral("Cells changed: %1. ").arg(direct.summary.cellsChanged)));
}

// Runs the real analysis, except that the first call waits, asking on, until it is told to stop.
struct HeldAnalyser {
    std::atomic<int> calls{0};
    std::atomic<bool> started{false}, cancelled{false};

    AnalysisDialog::Analyser Make() {
        return [this](const RideLogTable& log, const ParameterImage& image, FuelMap map,
                      const AnalysisLimits& limits, const AnalysisProgress& progress) {
            if (calls++ == 0) {
                started = true;
                while (progress(0.5)) std::this_thread::yield();
                cancelled = true;
            }
            return AnalyseRideLog(log, image, map, limits, progress);
        };
    }
};

TEST(AnalysisDialogWorker, aSecondStartCancelsTheFirstWhoseResultNeverShows) {
    const ParameterImage image = AnalysisImage();
    AnalysisDialog dialog(kEnglish, Shared(ReadRideLogText(LogText(ThreeCellRide(), image))), image,
                          kEveryRow);
    Settle(dialog);
    HeldAnalyser held;
    dialog.SetAnalyser(held.Make());
    QSignalSpy shown(&dialog, &AnalysisDialog::AnalysisShown);
    dialog.ChooseMap(FuelMap::Iap);  // no cell of it changes
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.started.load(); }, 10000));
    EXPECT_FALSE(dialog.findChild<QPushButton*>("ButtonAnalysisApply")->isEnabled());

    dialog.ChooseMap(FuelMap::Tp23);
    EXPECT_TRUE(held.cancelled);  // stopped before the second began
    Settle(dialog);
    EXPECT_EQ(held.calls, 2);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(dialog.Analysis().map, FuelMap::Tp23);
    EXPECT_FALSE(dialog.Analysis().summary.cancelled);
    EXPECT_EQ(dialog.Analysis().changes.size(), 2u);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("ButtonAnalysisApply")->isEnabled());
}

TEST(AnalysisDialogWorker, cancelOrCloseStopsTheAnalysisWhichAppliesNothing) {
    const ParameterImage image = AnalysisImage();
    const auto log = Shared(ReadRideLogText(LogText(ThreeCellRide(), image)));
    const struct {
        int language;
        const char* button;
        QString summary;
        QDialog::DialogCode result;
    } cases[] = {
        {kEnglish, "ButtonAnalysisCancel", "The analysis was cancelled: nothing is suggested.",
         QDialog::Rejected},
        {kGerman, "ButtonAnalysisCancel",
         "Die Analyse wurde abgebrochen: nichts wird vorgeschlagen.", QDialog::Rejected},
        {kCzech, "ButtonAnalysisClose", "Analýza byla zrušena: nic se nenavrhuje.",
         QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        AnalysisDialog dialog(c.language, log, image, kEveryRow,
                              [](const QString&) { return true; });
        Settle(dialog);
        HeldAnalyser held;
        dialog.SetAnalyser(held.Make());
        QSignalSpy applied(&dialog, &AnalysisDialog::Applied);
        dialog.ChooseMap(FuelMap::Tp23);
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.started.load(); }, 10000));
        QTest::mouseClick(dialog.findChild<QPushButton*>(c.button), Qt::LeftButton);
        Settle(dialog);
        EXPECT_TRUE(held.cancelled);
        EXPECT_TRUE(dialog.Analysis().summary.cancelled);
        EXPECT_TRUE(dialog.Analysis().changes.empty());
        EXPECT_EQ(dialog.findChild<QLabel*>("LabelAnalysisSummary")->text(), c.summary);
        auto* apply = dialog.findChild<QPushButton*>("ButtonAnalysisApply");
        EXPECT_FALSE(apply->isEnabled());
        dialog.done(QDialog::Rejected);
        QTest::mouseClick(apply, Qt::LeftButton);  // a disabled button takes no click
        EXPECT_FALSE(dialog.Result().has_value());
        EXPECT_EQ(applied.count(), 0);
        EXPECT_EQ(dialog.result(), c.result);
    }

    // A dialog that goes while its analysis runs stops the worker first.
    HeldAnalyser held;
    auto dialog = std::make_unique<AnalysisDialog>(kEnglish, log, image, kEveryRow);
    dialog->SetAnalyser(held.Make());
    dialog->ChooseMap(FuelMap::Tp23);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.started.load(); }, 10000));
    dialog.reset();
    EXPECT_TRUE(held.cancelled);
}

}  // namespace
}  // namespace fenrola
