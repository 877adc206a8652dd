// The log analysis dialog toward the set's target lambdas, on ride logs typed by field: a
// controller's log gives the proportional suggestion with its samples, mean lambda and error in
// the cell, coloured by its confidence; Apply asks with the measured and estimated cells counted
// apart and hands back the set with exactly those cells changed, the estimated ones only when
// chosen; a probe's log is read against each cell's own target in millivolts; each cell's reason
// says its samples, mean lambda, target, error, confidence and why it stays; the limits' boxes
// analyse again; the summary names the source and the rows each filter took. The worker: progress,
// a second start cancelling the first, Cancel and Close applying nothing.
#include "editor/analysis_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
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
#include <cmath>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "../session/analysis_log_fixture.h"
#include "../session/target_log_fixture.h"
#include "lang/texts.h"
#include "model/image_layout.h"

// Failures show the texts, not their bytes.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace fenrola {
namespace {

using analysis_fixture::AnalysisImage;
using target_fixture::Flat;
using target_fixture::Held;
using target_fixture::Hold;
using target_fixture::NoDelay;
using target_fixture::Row;
using target_fixture::TargetLog;
using target_fixture::Wideband;

// 40 % throttle at 3000 rpm: row 6, column 2 of throttle map 14 in the fixture's set.
constexpr int kRow = 6, kColumn = 2;

std::shared_ptr<const RideLogTable> Shared(RideLogTable table) {
    return std::make_shared<const RideLogTable>(std::move(table));
}

std::shared_ptr<const RideLogTable> LogOf(const std::vector<Row>& rows) {
    return Shared(ReadRideLogText(TargetLog(rows)));
}

// Until the worker's result shows.
void Settle(const AnalysisDialog& dialog) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Analysing(); }, 10000));
}

// A dialog on a log, Apply's questions answered by the test.
class AnalysisDialogTest : public ::testing::Test {
  protected:
    AnalysisDialog& Open(const std::vector<Row>& rows, const TargetSet& targets = Flat(1000),
                         const TargetAnalysisLimits& limits = NoDelay(), int language = kEnglish) {
        dialog = std::make_unique<AnalysisDialog>(language, LogOf(rows), image, targets, limits,
                                                  [this](const QString& text) {
                                                      questions << text;
                                                      return answer;
                                                  });
        Settle(*dialog);
        return *dialog;
    }
    QTableWidget* Table() const { return dialog->findChild<QTableWidget*>("TableAnalysis"); }
    const QTableWidgetItem* Item(int row, int column) const { return Table()->item(row, column); }
    QString Text(const char* label) const { return dialog->findChild<QLabel*>(label)->text(); }
    QPushButton* Button(const char* name) const { return dialog->findChild<QPushButton*>(name); }
    QSpinBox* Spin(const char* name) const { return dialog->findChild<QSpinBox*>(name); }
    QCheckBox* Estimates() const { return dialog->findChild<QCheckBox*>("CheckAnalysisEstimates"); }

    ParameterImage image = AnalysisImage();
    std::unique_ptr<AnalysisDialog> dialog;
    QStringList questions;
    bool answer = true;
};

TEST_F(AnalysisDialogTest, controllerLogGivesTheProportionalSuggestionAndApplyWritesIt) {
    Open(Held(Wideband(1.10), 100));
    EXPECT_EQ(dialog->objectName(), "AnalysisDialog");
    EXPECT_EQ(dialog->Analysis().source, TargetSource::Wideband);
    // Headed by the map's axes: throttle per row, the map's own speeds per column.
    EXPECT_EQ(Table()->verticalHeaderItem(kRow)->text(), "40%");
    EXPECT_EQ(Table()->horizontalHeaderItem(kColumn)->text(), "3,000");
    EXPECT_EQ(Item(kRow, kColumn)->text(), "100 → 110\n100 · λ 1.10\n+10.0 %");
    EXPECT_FALSE(Item(kRow, kColumn)->font().italic());
    // Held steadily, three times the samples needed: the colour of high confidence.
    const QColor confident = Item(kRow, kColumn)->background().color();
    EXPECT_GT(confident.green(), confident.red());
    EXPECT_GT(confident.green(), confident.blue());
    // The cells the ride never reached are offered from the one it held, within two rows and
    // columns of it; none further away.
    EXPECT_EQ(Item(kRow - 2, kColumn - 2)->text(), "100 → ≈110");
    EXPECT_EQ(Item(0, 0)->text(), "");
    EXPECT_EQ(Text("LabelAnalysisSummary"),
              "Source: controller λ. Rows: 100 read, 100 used, 0 outside the map. Filtered out: 0 "
              "cold, 0 unsteady, 0 acceleration, 0 overrun, 0 after start, 0 out of range, 0 no "
              "reading. Cells changed: 1, limited: 0, estimated: 24.");

    QSignalSpy applied(dialog.get(), &AnalysisDialog::Applied);
    ASSERT_TRUE(Button("ButtonAnalysisApply")->isEnabled());
    QTest::mouseClick(Button("ButtonAnalysisApply"), Qt::LeftButton);
    EXPECT_EQ(questions, QStringList{"Cells to change: 1 measured and 0 estimated. The largest "
                                     "change: TP Map 14, 40%, 3,000 rpm, 100 → 110 (+10.0 %). "
                                     "Apply?"});
    ParameterImage expected = image;
    expected[MapCell(kJetTp, kRow, kColumn)] = 110;
    ASSERT_TRUE(dialog->Result().has_value());
    EXPECT_EQ(*dialog->Result(), expected);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).value<ParameterImage>(), expected);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(AnalysisDialogTest, noToTheQuestionOrCloseGiveNothing) {
    answer = false;
    Open(Held(Wideband(0.90), 100));
    QSignalSpy applied(dialog.get(), &AnalysisDialog::Applied);
    QTest::mouseClick(Button("ButtonAnalysisApply"), Qt::LeftButton);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(dialog->Result().has_value());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);  // still open, nothing accepted
    QTest::mouseClick(Button("ButtonAnalysisClose"), Qt::LeftButton);
    EXPECT_FALSE(dialog->Result().has_value());
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// Two cells held lean by 10 %: every cell between and around them (within two rows and columns)
// is offered from them, marked and tinted as estimated, and written only with the box checked.
TEST_F(AnalysisDialogTest, estimatedCellsAreMarkedAndAppliedOnlyWhenChosen) {
    std::vector<Row> rows = Held(Wideband(1.1), 50);
    Row other = Wideband(1.1);
    other.rpm = 5000;  // column 4
    Hold(rows, other, 5000, 50);
    Open(rows, Flat(1000), NoDelay({.maxThrottleRate = 1000}));
    ASSERT_NE(Estimates(), nullptr);
    EXPECT_FALSE(Estimates()->isChecked());
    const QTableWidgetItem* between = Item(kRow, 3);
    EXPECT_EQ(between->text(), "100 → ≈110");
    EXPECT_TRUE(between->font().italic());
    const QColor tint = between->background().color();
    EXPECT_GT(tint.blue(), tint.red());
    EXPECT_NE(tint, Item(kRow, kColumn)->background().color());
    EXPECT_TRUE(between->toolTip().startsWith(
        "Estimated from the measured cells: 100 → 110; applied only with “Apply estimated "
        "cells”. Target λ 1.000. Confidence "))
        << between->toolTip().toStdString();
    EXPECT_TRUE(
        Text("LabelAnalysisSummary").endsWith("Cells changed: 2, limited: 0, estimated: 33."));

    const struct {
        bool chosen;
        QString question;
        int between, near, corner;
    } cases[] = {
        {false,
         "Cells to change: 2 measured and 0 estimated. The largest change: TP Map 14, 40%, 3,000 "
         "rpm, 100 → 110 (+10.0 %). Apply?",
         100, 100, 100},
        {true,
         "Cells to change: 2 measured and 33 estimated. The largest change: TP Map 14, 20%, 1,000 "
         "rpm, 100 → 110 (+10.0 %). Apply?",
         110, 110, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        Open(rows, Flat(1000), NoDelay({.maxThrottleRate = 1000}));
        Estimates()->setChecked(c.chosen);
        questions.clear();
        QTest::mouseClick(Button("ButtonAnalysisApply"), Qt::LeftButton);
        EXPECT_EQ(questions, QStringList{c.question});
        ASSERT_TRUE(dialog->Result().has_value());
        const ParameterImage& result = *dialog->Result();
        EXPECT_EQ(result[MapCell(kJetTp, kRow, 2)], 110);
        EXPECT_EQ(result[MapCell(kJetTp, kRow, 4)], 110);
        EXPECT_EQ(result[MapCell(kJetTp, kRow, 3)], c.between);
        EXPECT_EQ(result[MapCell(kJetTp, kRow + 2, 6)], c.near);
        EXPECT_EQ(result[MapCell(kJetTp, 0, 9)], c.corner);
    }
}

// A cell short of samples with nothing to estimate from: Apply stays off whether or not the
// estimates are chosen.
TEST_F(AnalysisDialogTest, nothingToApplyLeavesApplyOff) {
    Open(Held(Wideband(1.1), 5));
    EXPECT_EQ(dialog->Analysis().Cell(kRow, kColumn).verdict, TargetVerdict::FewSamples);
    EXPECT_FALSE(Button("ButtonAnalysisApply")->isEnabled());
    Estimates()->setChecked(true);
    EXPECT_FALSE(Button("ButtonAnalysisApply")->isEnabled());
    EXPECT_EQ(dialog->ConfirmText(), "");
    EXPECT_EQ(Item(0, 0)->text(), "");
    EXPECT_EQ(dialog->CellReason(0, 0), "The engine was not in this cell.");
}

// The reason of a cell, in its tooltip and under the table once chosen: why it stays, samples and
// weight, mean lambda against the target with the error (+ lean, - rich), and the confidence.
TEST_F(AnalysisDialogTest, eachCellsReasonCarriesMeanLambdaErrorAndConfidence) {
    const struct {
        const char* name;
        std::vector<Row> rows;
        int target;
        int language;
        QString text;
        QString reason;  // before the confidence
    } cases[] = {
        {"lean", Held(Wideband(1.10), 100), 1000, kEnglish, "100 → 110\n100 · λ 1.10\n+10.0 %",
         "Changed 100 → 110. Samples: 100 (weight 100.0). Mean λ 1.100, target λ 1.000, error "
         "+10.0 %."},
        {"a richer target", Held(Wideband(0.95), 100), 900, kEnglish,
         "100 → 106\n100 · λ 0.95\n+5.6 %",
         "Changed 100 → 106. Samples: 100 (weight 100.0). Mean λ 0.950, target λ 0.900, error "
         "+5.6 %."},
        {"rich, German", Held(Wideband(0.90), 100), 1000, kGerman,
         "100 → 90\n100 · λ 0,90\n−10,0 %",
         "Geändert 100 → 90. Messwerte: 100 (Gewicht 100,0). Mittleres λ 0,900, Ziel λ 1,000, "
         "Abweichung −10,0 %."},
        {"on target", Held(Wideband(1.002), 100), 1000, kEnglish, "100\n100 · λ 1.00\n+0.2 %",
         "Kept: the mixture is on target. Samples: 100 (weight 100.0). Mean λ 1.002, target λ "
         "1.000, error +0.2 %."},
        {"limited", Held(Wideband(1.40), 100), 1000, kEnglish, "100 → 135\n100 · λ 1.40\nlimited",
         "Changed 100 → 135, limited: at most 35 % of the cell's value per pass. Samples: 100 "
         "(weight 100.0). Mean λ 1.400, target λ 1.000, error +40.0 %."},
        // Too few samples for a mean worth showing.
        {"few, Czech", Held(Wideband(1.10), 5), 1000, kCzech, "100\n5 · –\nmálo",
         "Ponecháno: málo vzorků (váha 5,0, potřeba 10). Vzorky: 5 (váha 5,0). Cíl λ 1,000."},
    };
    const QString confidence[] = {"Spolehlivost", "Confidence", "Zuverlässigkeit"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.rows, Flat(c.target), NoDelay(), c.language);
        const TargetCell& cell = dialog->Analysis().Cell(kRow, kColumn);
        const QString reason = c.reason + " " + confidence[c.language] + " " +
                               QString::number(std::lround(cell.confidence * 100)) + " %.";
        EXPECT_EQ(Item(kRow, kColumn)->text(), c.text);
        EXPECT_EQ(Item(kRow, kColumn)->toolTip(), reason);
        EXPECT_EQ(dialog->CellReason(kRow, kColumn), reason);
        Table()->setCurrentCell(kRow, kColumn);
        EXPECT_TRUE(Text("LabelAnalysisCell").endsWith(": " + reason));
        EXPECT_TRUE(Text("LabelAnalysisCell").contains(Table()->verticalHeaderItem(kRow)->text()));
    }
    // Few samples are less sure than many.
    Open(Held(Wideband(1.10), 12));
    const double few = dialog->Analysis().Cell(kRow, kColumn).confidence;
    const QColor unsure = Item(kRow, kColumn)->background().color();
    Open(Held(Wideband(1.10), 100));
    EXPECT_LT(few, dialog->Analysis().Cell(kRow, kColumn).confidence);
    EXPECT_GT(unsure.red(), Item(kRow, kColumn)->background().color().red());
}

// Without a controller the probe's millivolts are read against each cell's own target: 600 mV is
// lean against the 900 mV of a cell whose target is λ 0.900, and the same rows on a cell with
// λ 1.000 are compared with 800 mV.
TEST_F(AnalysisDialogTest, probeOnlyLogUsesEachCellsTargetInMillivolts) {
    Row lean;
    lean.lambdaMv = 600;
    std::vector<Row> rows = Held(lean, 100);
    Row other = lean;
    other.rpm = 5000;  // column 4, target λ 1.000
    Hold(rows, other, 10000, 100);
    TargetSet targets = Flat(1000);
    targets.Of(FuelMap::Tp14).Set(kRow, kColumn, 900);
    Open(rows, targets, NoDelay({.maxThrottleRate = 1000}));
    EXPECT_EQ(dialog->Analysis().source, TargetSource::Probe);
    EXPECT_TRUE(
        Text("LabelAnalysisSummary").startsWith("Source: probe mV. Rows: 200 read, 200 used"));
    const struct {
        int column;
        QString measured;
    } cells[] = {{kColumn, "Mean 600 mV, target 900 mV (λ 0.900), error "},
                 {4, "Mean 600 mV, target 800 mV (λ 1.000), error "}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.column);
        const TargetCell& cell = dialog->Analysis().Cell(kRow, c.column);
        EXPECT_GT(cell.newValue, cell.oldValue);  // lean: more fuel
        EXPECT_TRUE(Item(kRow, c.column)->text().contains("\n100 · 600 mV\n+"))
            << Item(kRow, c.column)->text().toStdString();
        EXPECT_TRUE(Item(kRow, c.column)->toolTip().contains(c.measured))
            << Item(kRow, c.column)->toolTip().toStdString();
    }
}

// The summary names the source and counts the rows each filter took out.
TEST_F(AnalysisDialogTest, summaryCountsTheRowsEachFilterTookOut) {
    std::vector<Row> rows;
    Row cold = Wideband(1.1);
    cold.coolant = 40;
    Hold(rows, cold, 0, 20);
    Row overrun = Wideband(1.1);
    overrun.tp = 0;
    Hold(rows, overrun, 2000, 10);
    Row after_start = Wideband(1.1);
    after_start.corrStart = 110;
    Hold(rows, after_start, 3000, 5);
    Row out_of_range = Wideband(2.5);
    Hold(rows, out_of_range, 3500, 7);
    Row idle_map = Wideband(1.1);
    idle_map.map = "IAP";
    Hold(rows, idle_map, 4200, 3);
    Hold(rows, Wideband(1.1), 4500, 30);
    const struct {
        int language;
        QString summary;
    } cases[] = {
        {kEnglish,
         "Source: controller λ. Rows: 75 read, 30 used, 3 outside the map. Filtered out: 20 cold, "
         "0 unsteady, 0 acceleration, 10 overrun, 5 after start, 7 out of range, 0 no reading. "
         "Cells changed: 1, limited: 0, estimated: 24."},
        {kCzech,
         "Zdroj: λ z regulátoru. Řádků: 75 přečteno, 30 použito, 3 mimo mapu. Vyřazeno: 20 "
         "studený motor, 0 pohyb plynu, 0 zrychlení, 10 brzdění motorem, 5 po startu, 7 mimo "
         "rozsah, 0 bez údaje. Buněk změněno: 1, omezeno: 0, odhadnuto: 24."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Open(rows, Flat(1000), NoDelay({.maxThrottleRate = 1000}), c.language);
        EXPECT_EQ(Text("LabelAnalysisSummary"), c.summary);
    }
}

TEST(AnalysisDialog, damagedAndFramelessLogsSaySoInTheChosenLanguage) {
    const ParameterImage image = AnalysisImage();
    std::string damaged = TargetLog(Held(Wideband(1.1), 20));
    damaged.resize(damaged.size() - 5);  // the last row cut short, line 21
    const struct {
        int language;
        std::string text;
        QString ending;
    } cases[] = {
        {kEnglish, damaged,
         "The log is damaged from line 21 (the line is cut short): only the rows before it are "
         "analysed."},
        {kGerman, "", "Die Aufzeichnung kann nicht gelesen werden: die Datei ist leer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        AnalysisDialog dialog(c.language, Shared(ReadRideLogText(c.text)), image, Flat(1000),
                              NoDelay({.minSamples = 1}));
        Settle(dialog);
        EXPECT_TRUE(dialog.findChild<QLabel*>("LabelAnalysisSummary")->text().endsWith(c.ending))
            << dialog.findChild<QLabel*>("LabelAnalysisSummary")->text().toStdString();
        EXPECT_EQ(dialog.findChild<QPushButton*>("ButtonAnalysisApply")->isEnabled(),
                  dialog.Analysis().summary.cellsChanged > 0);
    }
}

// Every limit in its box with its unit; a changed box analyses again, Defaults restores them, and
// the limits without a box are kept as given.
TEST_F(AnalysisDialogTest, limitsShowInTheirBoxesAnalyseAgainAndDefaultsRestoreThem) {
    TargetAnalysisLimits given;
    given.idleRpm = 2500;
    Open(Held(Wideband(1.10), 8), Flat(1000), given);
    const struct {
        const char* name;
        int value;
        QString suffix;
    } boxes[] = {{"SpinAnalysisChange", 10, " %"},      {"SpinAnalysisChangeWideband", 35, " %"},
                 {"SpinAnalysisSamples", 10, ""},       {"SpinAnalysisCoolant", 70, " °C"},
                 {"SpinAnalysisThrottle", 10, " %/s"},  {"SpinAnalysisAccelHold", 1000, " ms"},
                 {"SpinAnalysisAfterStart", 30, " s"},  {"SpinAnalysisDelay", 150, " ms"},
                 {"SpinAnalysisDelaySensor", 50, " ms"}};
    for (const auto& b : boxes) {
        ASSERT_NE(Spin(b.name), nullptr) << b.name;
        EXPECT_EQ(Spin(b.name)->value(), b.value) << b.name;
        EXPECT_EQ(Spin(b.name)->suffix(), b.suffix) << b.name;
    }
    EXPECT_EQ(dialog->Limits(), given);
    EXPECT_EQ(dialog->Analysis().Cell(kRow, kColumn).verdict, TargetVerdict::FewSamples);

    Spin("SpinAnalysisSamples")->setValue(5);  // as typing and leaving the box does
    Settle(*dialog);
    EXPECT_EQ(dialog->Analysis().Cell(kRow, kColumn).newValue, 110);
    Spin("SpinAnalysisChangeWideband")->setValue(5);
    Settle(*dialog);
    EXPECT_EQ(dialog->Analysis().Cell(kRow, kColumn).newValue, 105);
    EXPECT_EQ(dialog->Analysis().Cell(kRow, kColumn).verdict, TargetVerdict::Limited);
    Spin("SpinAnalysisAfterStart")->setValue(12);
    Spin("SpinAnalysisDelay")->setValue(300);
    Spin("SpinAnalysisDelaySensor")->setValue(20);
    Spin("SpinAnalysisAccelHold")->setValue(400);
    Settle(*dialog);
    TargetAnalysisLimits expected = given;
    expected.minSamples = 5;
    expected.maxChangeWidebandPercent = 5;
    expected.afterStartMs = 12000;
    expected.delayMsRpm = 300000;
    expected.delayConstantMs = 20;
    expected.afterAccelMs = 400;
    EXPECT_EQ(dialog->Limits(), expected);
    EXPECT_EQ(dialog->Analysis().limits, expected);

    QTest::mouseClick(Button("ButtonAnalysisDefaults"), Qt::LeftButton);
    Settle(*dialog);
    EXPECT_EQ(dialog->Limits(), TargetAnalysisLimits{});
    EXPECT_EQ(dialog->Analysis().limits, TargetAnalysisLimits{});
}

TEST(AnalysisDialogWorker, longLogShowsProgressThenItsResultApplyWaitingForIt) {
    const ParameterImage image = AnalysisImage();
    const auto log = LogOf(Held(Wideband(1.1), 60000));
    AnalysisDialog dialog(kEnglish, log, image, Flat(1000));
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
    const TargetAnalysis direct = AnalyseTowardTarget(*log, image, Flat(1000), FuelMap::Tp14);
    ASSERT_FALSE(TargetChanges(direct, image).empty());
    EXPECT_EQ(dialog.Changes(), TargetChanges(direct, image));
    EXPECT_EQ(dialog.Analysis().summary.rowsUsed, direct.summary.rowsUsed);
}

// Runs the real analysis, except that the first call waits, asking on, until it is told to stop.
struct HeldAnalyser {
    std::atomic<int> calls{0};
    std::atomic<bool> started{false}, cancelled{false};

    AnalysisDialog::Analyser Make() {
        return [this](const RideLogTable& log, const ParameterImage& image,
                      const TargetSet& targets, FuelMap map, const TargetAnalysisLimits& limits,
                      const AnalysisProgress& progress, LogRowSpan span) {
            if (calls++ == 0) {
                started = true;
                while (progress(0.5)) std::this_thread::yield();
                cancelled = true;
            }
            return AnalyseTowardTarget(log, image, targets, map, limits, progress, span);
        };
    }
};

TEST(AnalysisDialogWorker, aSecondStartCancelsTheFirstWhoseResultNeverShows) {
    const ParameterImage image = AnalysisImage();
    AnalysisDialog dialog(kEnglish, LogOf(Held(Wideband(1.1), 100)), image, Flat(1000), NoDelay());
    Settle(dialog);
    HeldAnalyser held;
    dialog.SetAnalyser(held.Make());
    QSignalSpy shown(&dialog, &AnalysisDialog::AnalysisShown);
    dialog.ChooseMap(FuelMap::Iap);  // no cell of it changes
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.started.load(); }, 10000));
    EXPECT_FALSE(dialog.findChild<QPushButton*>("ButtonAnalysisApply")->isEnabled());

    dialog.ChooseMap(FuelMap::Tp14);
    EXPECT_TRUE(held.cancelled);  // stopped before the second began
    Settle(dialog);
    EXPECT_EQ(held.calls, 2);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(dialog.Analysis().map, FuelMap::Tp14);
    EXPECT_FALSE(dialog.Analysis().summary.cancelled);
    EXPECT_EQ(dialog.Changes().size(), 1u);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("ButtonAnalysisApply")->isEnabled());
}

TEST(AnalysisDialogWorker, cancelOrCloseStopsTheAnalysisWhichAppliesNothing) {
    const ParameterImage image = AnalysisImage();
    const auto log = LogOf(Held(Wideband(1.1), 100));
    const struct {
        int language;
        const char* button;
        QString summary;
    } cases[] = {
        {kEnglish, "ButtonAnalysisCancel", "The analysis was cancelled: nothing is suggested."},
        {kGerman, "ButtonAnalysisCancel",
         "Die Analyse wurde abgebrochen: nichts wird vorgeschlagen."},
        {kCzech, "ButtonAnalysisClose", "Analýza byla zrušena: nic se nenavrhuje."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        AnalysisDialog dialog(c.language, log, image, Flat(1000), NoDelay(),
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
        EXPECT_TRUE(dialog.Changes().empty());
        EXPECT_EQ(dialog.findChild<QLabel*>("LabelAnalysisSummary")->text(), c.summary);
        auto* apply = dialog.findChild<QPushButton*>("ButtonAnalysisApply");
        EXPECT_FALSE(apply->isEnabled());
        dialog.findChild<QCheckBox*>("CheckAnalysisEstimates")->setChecked(true);
        EXPECT_FALSE(apply->isEnabled());
        dialog.done(QDialog::Rejected);
        QTest::mouseClick(apply, Qt::LeftButton);  // a disabled button takes no click
        EXPECT_FALSE(dialog.Result().has_value());
        EXPECT_EQ(applied.count(), 0);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }

    // A dialog that goes while its analysis runs stops the worker first.
    HeldAnalyser held;
    auto dialog = std::make_unique<AnalysisDialog>(kEnglish, log, image, Flat(1000));
    dialog->SetAnalyser(held.Make());
    dialog->ChooseMap(FuelMap::Tp23);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.started.load(); }, 10000));
    dialog.reset();
    EXPECT_TRUE(held.cancelled);
}

}  // namespace
}  // namespace fenrola
