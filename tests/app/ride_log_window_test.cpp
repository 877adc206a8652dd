// Ride logs on the window: every accepted monitor frame becomes a row of the log, which runs while
// the port is open with a pause of the connection marked in it; switched off, nothing is written;
// a folder that cannot be written stops the recording with a line in the status bar and the tool
// goes on; a disk that fills up is said with the system's reason, whole, and recording goes on
// in the same log when there is room again; a tuning run
// leaves its journal; a recorded log replayed shows the same texts and marking as live, sends
// nothing and refuses transfers; and the map cells that differ from the unit's or the file's
// set are framed.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>
#include <cmath>
#include <fstream>

#include "../session/analysis_log_fixture.h"
#include "../session/filling_device.h"
#include "../session/target_log_fixture.h"
#include "../viewer/ride_log_fixture.h"
#include "editor/analysis_dialog.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "form_fixture.h"
#include "model/image_layout.h"
#include "model/parameters.h"
#include "session/log_replay.h"
#include "session/ride_log_reader.h"
#include "viewer/log_viewer.h"

namespace fenrola {
namespace {

constexpr int kCell = MapCell(kJetTp, 5, 3);  // row 6, column 4 of TP map 14
constexpr int kCellElement = 53;

class RideLogWindow : public testing::FormFixture {
  protected:
    void Start() {
        Create({"ENGLISH"});
        unit.memory() = form->Image();
        unit.engine().probe().SetNoiseMv(0);
        unit.engine().Hold(4000, 30, 50);
    }
    QAction* Action(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    QString Status() { return form->statusBar()->currentMessage(); }
    // A log chosen in the menu is read off the window's thread; what it starts follows its end.
    void WaitForLog() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->ReadingLog(); }, 10000));
    }
    // The logs in the folder, once the writing thread has done what it was handed.
    QStringList Logs() {
        form->RideLog().Drain();
        return QDir(config.filePath("logs")).entryList({"*.csv"}, QDir::Files, QDir::Name);
    }
    // The window hears of what the writing thread found.
    void Written() {
        form->RideLog().Drain();
        Tick();
    }
    // What the live display and the marking show now.
    QStringList Shown() {
        QStringList shown;
        for (const char* name : {"LabelRpm", "LabelTpsMon", "LabelLambda", "LabelVoda",
                                 "LabelPodtlak", "LabelAdvance", "LabelCasJet14", "LabelKorVoda"})
            shown << Control<QLabel>(name)->text();
        for (QLineEdit* e : form->EditorPart().Grids().Edits(Grid::Tp14Cells))
            shown << Colour(e).name();
        return shown;
    }
    bool UntilTransferEnds(int limit = 400) {
        for (int i = 0; i < limit && form->SessionPart().Transfer().Running(); ++i) Tick();
        return !form->SessionPart().Transfer().Running();
    }
};

TEST_F(RideLogWindow, recording_aPauseOfTheConnectionIsMarkedAndTheLogEndsWithThePort) {
    Start();
    const std::uint32_t before = MonitorRequests();
    Tick(60);
    const std::uint32_t answered = MonitorRequests() - before;
    ASSERT_GE(answered, 8u);
    ASSERT_EQ(Logs().size(), 1u);
    EXPECT_TRUE(form->RideLog().IsRecording());
    const QString path = form->RideLog().FilePath();

    // A pause of a second or two: "No Connection" shows, the log goes on.
    unit.faults().silentCommands = {0x30};
    Tick(30);
    ASSERT_TRUE(FormFixture::Shown("LabelSpojeni"));
    EXPECT_TRUE(form->RideLog().IsRecording());
    unit.faults().silentCommands.clear();
    const std::uint32_t again = MonitorRequests();
    Tick(30);
    const std::uint32_t answered_after = MonitorRequests() - again;
    EXPECT_EQ(Logs().size(), 1u) << "one log for the whole time the port is open";
    const RideLogTable log = ReadRideLog(path.toStdString());
    EXPECT_TRUE(log.Complete()) << log.problem;
    ASSERT_EQ(log.gaps.size(), 1u);
    EXPECT_EQ(log.gaps[0], answered) << "the pause after the rows before it";
    // The answer to the last request may still be on its way.
    const std::size_t after = log.RowCount() - log.gaps[0] - 1;
    EXPECT_LE(after, answered_after);
    EXPECT_GE(after + 1, answered_after);
    const int rpm = log.Column("rpm");
    ASSERT_GE(rpm, 0);
    EXPECT_EQ(log.Number(log.RowCount() - 1, rpm), 4000);
    EXPECT_EQ(log.Text(log.RowCount() - 1, log.Column("map")),
              "TP14");  // the map the engine runs on

    // Another port: the log ends, the frames there begin a new one.
    Control<QAction>("MenuCom2")->trigger();
    EXPECT_FALSE(form->RideLog().Started());
    Tick(30);
    EXPECT_EQ(Logs().size(), 2u);
}

TEST_F(RideLogWindow, recordingOff_writesNothing) {
    Start();
    Action("MenuRecord")->setChecked(false);
    Tick(60);
    EXPECT_TRUE(Logs().isEmpty());
    Action("MenuRecord")->setChecked(true);
    Tick(10);
    EXPECT_EQ(Logs().size(), 1u);
}

TEST_F(RideLogWindow, unwritableFolder_stopsTheRecordingNotTheTool) {
    // A file where the folder would be: no one can create the folder, not even root.
    QFile blocker(config.filePath("logs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Start();
    Tick(30);
    Written();
    EXPECT_TRUE(Status().startsWith("Ride log stopped: ")) << Status().toStdString();
    EXPECT_FALSE(form->RideLog().IsRecording());
    EXPECT_EQ(Control<QLabel>("LabelRpm")->text(), "RPM = 4000 ");  // monitoring goes on
}

TEST_F(RideLogWindow, diskFillingMidRide_saysTheSystemsReasonWholeAndGoesOnWhenThereIsRoom) {
    int opened = 0;
    // Room for the header and part of the rows: a row is cut midway, as on a real disk.
    auto room = std::make_shared<qint64>(static_cast<qint64>(RideLogHeader().size()) + 300);
    log_opener = [&opened, room](const QString& path, QString&) -> std::unique_ptr<QIODevice> {
        ++opened;
        auto file = std::make_unique<testing::FillingFile>(path, room);
        file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        return file;
    };
    Start();
    Tick(60);  // the rows fill the room; the writing thread finds the one that does not fit
    Written();
    const QString name = QFileInfo(form->RideLog().FilePath()).fileName();
    EXPECT_EQ(Status(), "Ride log stopped: Ride log " + name + ": No space left on device");
    EXPECT_FALSE(Status().contains(config.path())) << "the folder would push the reason out";
    EXPECT_EQ(Control<QLabel>("LabelRpm")->text(), "RPM = 4000 ");  // monitoring goes on

    form->statusBar()->clearMessage();
    Tick(30);
    Written();
    EXPECT_TRUE(Status().isEmpty()) << "said once: " << Status().toStdString();

    *room = 1'000'000;  // space again
    Tick(12);
    Written();
    EXPECT_EQ(Status(), "Ride log recording again: " + name);
    EXPECT_EQ(opened, 1) << "the same log goes on";
    Tick(12);
    const RideLogTable log = ReadRideLog(form->RideLog().FilePath().toStdString());
    EXPECT_TRUE(log.Complete()) << log.problem;
    EXPECT_EQ(log.gaps.size(), 1u) << "the rows lost are marked as a pause";
    EXPECT_GE(log.RowCount(), log.gaps[0] + 3) << "rows after it";
}

TEST_F(RideLogWindow, tuningRun_leavesAJournalBesideTheLog) {
    Start();
    Control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    Control<QCheckBox>("CheckBoxLadeniPovoleno")->click();
    Control<QCheckBox>("CheckBoxLadeniOn")->click();
    const std::uint8_t start = form->Image()[kCell];
    for (int i = 0; i < 2000 && form->Image()[kCell] < start + 3; ++i) Tick();
    ASSERT_GE(form->Image()[kCell], start + 3);
    form->RideLog().Drain();
    QFile journal(form->RideLog().JournalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly)) << journal.fileName().toStdString();
    const QStringList lines = QString::fromUtf8(journal.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 1 + 3);  // the columns, a row per correction
    EXPECT_TRUE(lines[1].contains(",TP14,6,4,")) << lines[1].toStdString();
    // The cells the run changed are framed in the map.
    EXPECT_TRUE(form->EditorPart().CellFramed(Grid::Tp14Cells, kCellElement));
    EXPECT_FALSE(form->EditorPart().CellFramed(Grid::Tp14Cells, 0));
}

TEST_F(RideLogWindow, replay_showsWhatLiveShowedAndSendsNothing) {
    Start();
    // Live: what the window showed at each accepted frame, the engine moving between cells.
    std::vector<QStringList> live;
    const int rpms[] = {3000, 4000, 5200, 6100, 4500};
    std::uint32_t answered = MonitorRequests();
    for (const int rpm : rpms) {
        unit.engine().Hold(rpm, 30, 50);
        for (int i = 0; i < 12; ++i) {
            Tick();
            if (MonitorRequests() != answered) {
                answered = MonitorRequests();
                Tick();  // the answer arrives with the next poll
                live.push_back(Shown());
            }
        }
    }
    ASSERT_GE(live.size(), 8u);
    form->RideLog().Drain();
    const QString path = form->RideLog().FilePath();

    // Replayed a frame at a time, with tuning switched on: the same texts and marking.
    Control<QCheckBox>("CheckBoxLadeniPovoleno")->click();
    Control<QCheckBox>("CheckBoxLadeniOn")->click();
    const std::uint32_t requests = MonitorRequests();
    const std::uint32_t writes = unit.counters().requests[0x03];
    ASSERT_TRUE(form->StartReplay(path));
    EXPECT_TRUE(Action("MenuReplayStop")->isEnabled());
    EXPECT_TRUE(Control<QLabel>("LabelConnection")->text().startsWith("Replay "));
    std::vector<QStringList> replayed;
    while (form->Replay() && !form->Replay()->Finished()) {
        form->MenuReplayStepClick();
        replayed.push_back(Shown());
    }
    ASSERT_GE(replayed.size(), live.size());
    // The log holds every frame; those the test looked at live are among them, in order.
    std::size_t at = 0;
    for (const QStringList& seen : live) {
        while (at < replayed.size() && replayed[at] != seen) ++at;
        EXPECT_LT(at, replayed.size()) << seen.join(' ').toStdString();
    }
    EXPECT_EQ(form->Replay(), nullptr);  // ended after the last frame
    EXPECT_EQ(Status(), "Replay finished: " + QFileInfo(path).fileName());
    EXPECT_EQ(MonitorRequests(), requests);  // nothing went out
    EXPECT_EQ(unit.counters().requests[0x03], writes);
}

TEST_F(RideLogWindow, replay_atItsPaceRefusesTransfersAndStops) {
    Start();
    Tick(60);
    form->RideLog().Drain();
    const QString path = form->RideLog().FilePath();
    const RideLogTable log = ReadRideLog(path.toStdString());
    ASSERT_TRUE(form->StartReplay(path));
    Action("MenuRead")->trigger();
    EXPECT_EQ(Status(), "Nothing is sent to the unit while a replay runs");
    EXPECT_FALSE(form->SessionPart().Transfer().Running());

    Action("MenuReplayPause")->setChecked(true);
    Tick(40);
    EXPECT_EQ(form->Replay()->Position(), 0u);  // paused: nothing played
    Action("MenuReplayPause")->setChecked(false);
    Action("MenuReplaySpeed4")->trigger();
    // At the fast preset (4x) a log plays in about a quarter of its ticks.
    const int ticks_at_1x = static_cast<int>(form->Replay()->DurationMs() / TFormHlav::kTickMs);
    int ticks = 0;
    while (form->Replay() && ticks < 1000) {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(form->Replay(), nullptr);
    EXPECT_LE(ticks, ticks_at_1x / LogReplay::kFastSpeed + 2);
    EXPECT_GE(ticks, ticks_at_1x / LogReplay::kFastSpeed - 2);
    EXPECT_EQ(log.RowCount() > 0, true);
}

TEST_F(RideLogWindow, replayOfAnUnreadableLog_saysWhyAndPlaysNothing) {
    Start();
    const auto write = [this](const char* name, const std::string& text) {
        QFile file(config.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return file.fileName();
    };
    const QString foreign = write("bad.csv", "this is not a ride log\n1,2,3\n");
    const QString frameless = write("frameless.csv", RideLogHeader());
    // The reason in the window's language, as the lead before it, and so the file dialog.
    const struct {
        const char* language;
        QString path, status, filter;
    } cases[] = {
        {"MenuEnglish", foreign,
         "The log cannot be replayed: not a ride log (the first line does not name its columns)",
         "Ride logs (*.csv)"},
        {"MenuGerman", foreign,
         "Die Aufzeichnung kann nicht abgespielt werden: keine Fahrtaufzeichnung (die erste Zeile "
         "nennt nicht ihre Spalten)",
         "Fahrtprotokolle (*.csv)"},
        {"MenuCzech", frameless, "Záznam nelze přehrát: žádné snímky", "Záznamy jízd (*.csv)"},
        {"MenuEnglish", config.filePath("none.csv"),
         "The log cannot be replayed: no file at " + config.filePath("none.csv"),
         "Ride logs (*.csv)"},
    };
    for (const auto& c : cases) {
        Action(c.language)->trigger();
        dialogs.log_answer = c.path;
        Action("MenuReplay")->trigger();
        WaitForLog();
        EXPECT_EQ(form->Replay(), nullptr) << c.path.toStdString();
        EXPECT_EQ(Status(), c.status);
        ASSERT_FALSE(dialogs.file_filters.isEmpty());
        EXPECT_EQ(dialogs.file_filters.front(), c.filter);
    }
    Tick(10);  // the live display goes on
    EXPECT_EQ(Control<QLabel>("LabelRpm")->text(), "RPM = 4000 ");

    // The analysis says the same reasons.
    dialogs.log_answer = foreign;
    Action("MenuAnalysis")->trigger();
    WaitForLog();
    EXPECT_EQ(Status(),
              "The log cannot be read: not a ride log (the first line does not name its "
              "columns).");
}

TEST_F(RideLogWindow, logViewer_followsTheLogBeingWrittenWithTheTuningBand) {
    Start();
    Tick(30);
    Action("MenuLogViewer")->trigger();
    LogViewer* viewer = form->Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->Following());
    // The viewer reads the log on a thread of its own; the window goes on meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->Table().RowCount() >= 3; }, 5000));
    const std::size_t rows = viewer->Table().RowCount();
    ASSERT_NE(viewer->LambdaBand(), nullptr);
    const int target = form->Image()[kTuningLambda] * 10;
    const int accuracy = form->Image()[kTuningAccuracy] * 10;
    const QList<QPointF> upper = viewer->LambdaBand()->upperSeries()->points();
    ASSERT_FALSE(upper.isEmpty());
    EXPECT_EQ(upper.front().y(), target + accuracy);
    Tick(30);
    form->RideLog().Drain();
    viewer->Refresh();
    EXPECT_GT(viewer->Table().RowCount(), rows);  // the chart grows with the ride
}

TEST_F(RideLogWindow, logViewer_withoutARecordingOpensTheChosenLog) {
    Start();
    Tick(30);
    form->RideLog().Drain();
    const QString path = form->RideLog().FilePath();
    Action("MenuRecord")->setChecked(false);
    dialogs.log_answer = path;
    Action("MenuLogViewer")->trigger();
    ASSERT_NE(form->Viewer(), nullptr);
    EXPECT_FALSE(form->Viewer()->Following());
    // Read off the window's thread: the ticks go on until it is shown.
    QSignalSpy opened(form->Viewer(), &LogViewer::Opened);
    EXPECT_TRUE(form->Viewer()->Reading());
    Tick(3);
    ASSERT_TRUE(!opened.isEmpty() || opened.wait(5000));
    EXPECT_EQ(opened.front().value(0), QVariant(true));
    EXPECT_EQ(form->Viewer()->Table().RowCount(), ReadRideLog(path.toStdString()).RowCount());
}

// A span chosen in the viewer is analysed alone: the dialog names it and suggests from its rows
// only (the log's first half lean, its second rich, the span the rich half).
TEST_F(RideLogWindow, analysis_ofTheSpanShownInTheViewer) {
    std::optional<LogRowSpan> span;
    QString title, cell_text;
    dialog_open = [&](QDialog& dialog) {
        auto* analysis = qobject_cast<AnalysisDialog*>(&dialog);
        ASSERT_NE(analysis, nullptr);
        span = analysis->Span();
        title = analysis->windowTitle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !analysis->Analysing(); }, 10000));
        cell_text = analysis->findChild<QTableWidget*>("TableAnalysis")->item(5, 3)->text();
    };
    Start();
    target_fixture::Row cell;
    cell.tp = 30;
    cell.rpm = 4000;
    std::vector<target_fixture::Row> rows;
    cell.lambdaWb = 1.1;
    target_fixture::Hold(rows, cell, 0, 100);
    cell.lambdaWb = 0.9;
    target_fixture::Hold(rows, cell, 10000, 100);
    const QString path = config.filePath("halves.csv");
    std::ofstream(path.toStdString(), std::ios::binary) << target_fixture::TargetLog(rows);
    dialogs.log_answer = path;
    Action("MenuLogViewer")->trigger();
    LogViewer* viewer = form->Viewer();
    ASSERT_NE(viewer, nullptr);
    QSignalSpy opened(viewer, &LogViewer::Opened);
    ASSERT_TRUE(!opened.isEmpty() || opened.wait(5000));
    viewer->TimeAxis()->setRange(10.0, 19.9);
    viewer->findChild<QAction*>("AnalyseSpan")->trigger();
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(span->first, 100u);
    EXPECT_EQ(span->end, 200u);
    EXPECT_EQ(title, "Ride log analysis – span 10.0 to 19.9 s (100 rows)");
    const int suggested = static_cast<int>(std::lround(form->Image()[kCell] * 0.9));
    EXPECT_TRUE(
        cell_text.startsWith(QStringLiteral("%1 → %2\n").arg(form->Image()[kCell]).arg(suggested)))
        << cell_text.toStdString();
}

// A controller's log of a cell held lean by 10 %: the dialog suggests the proportional value.
// Apply asks first: No leaves the set and the undo history alone, Yes is one undoable step.
// The limits set in the dialog open the next one and the next run.
TEST_F(RideLogWindow, analysis_askedFirstThenOneUndoableStepWithTheLimitsKept) {
    std::optional<TargetAnalysisLimits> shown;
    QString cell_text;
    dialog_open = [&](QDialog& dialog) {
        auto* analysis = qobject_cast<AnalysisDialog*>(&dialog);
        ASSERT_NE(analysis, nullptr);
        shown = analysis->Limits();
        analysis->findChild<QSpinBox*>("SpinAnalysisChange")->setValue(20);
        analysis->findChild<QSpinBox*>("SpinAnalysisAccelHold")->setValue(400);
        // The analysis runs on a worker; Apply waits for its result.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !analysis->Analysing(); }, 10000));
        cell_text = analysis->findChild<QTableWidget*>("TableAnalysis")->item(5, 3)->text();
        auto* apply = dialog.findChild<QPushButton*>("ButtonAnalysisApply");
        ASSERT_NE(apply, nullptr);
        ASSERT_TRUE(apply->isEnabled());
        apply->click();
    };
    Start();
    // 30 % throttle at 4000 rpm: the cell kCell of TP map 14, 10 % lean for its target λ 1.000;
    // the last row's lambda would come after the log's end.
    target_fixture::Row lean;
    lean.tp = 30;
    lean.rpm = 4000;
    lean.lambdaWb = 1.1;
    const QString path = config.filePath("lean.csv");
    std::ofstream(path.toStdString(), std::ios::binary)
        << target_fixture::TargetLog(target_fixture::Held(lean, 100));
    dialogs.log_answer = path;
    const ParameterImage before = form->Image();
    ASSERT_EQ(form->EditorPart().Targets().Of(FuelMap::Tp14).At(5, 3), 1000);
    const int suggested = static_cast<int>(std::lround(before[kCell] * 1.1));
    const QString undo = Action("MenuUndo")->text();

    dialogs.answer = Dialogs::Answer::No;
    Action("MenuAnalysis")->trigger();
    WaitForLog();
    EXPECT_EQ(shown, TargetAnalysisLimits{});
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].startsWith("Cells to change: ") &&
                dialogs.questions[0].contains(". The largest change: TP Map 14, "))
        << dialogs.questions[0].toStdString();
    EXPECT_EQ(form->Image(), before);
    EXPECT_EQ(Action("MenuUndo")->text(), undo);

    dialogs.answer = Dialogs::Answer::Yes;
    Action("MenuAnalysis")->trigger();
    WaitForLog();
    EXPECT_EQ(shown->maxChangePercent, 20);  // as set in the dialog before
    EXPECT_TRUE(cell_text.startsWith(
        QStringLiteral("%1 → %2\n99 · λ 1.10\n+10.0 %").arg(before[kCell]).arg(suggested)))
        << cell_text.toStdString();
    EXPECT_EQ(form->Image()[kCell], suggested);  // lean: more fuel, in proportion
    EXPECT_EQ(Action("MenuUndo")->text(), "&Undo log analysis");
    Action("MenuUndo")->trigger();
    EXPECT_EQ(form->Image()[kCell], before[kCell]);

    form->close();
    form.reset();
    dialogs.answer = Dialogs::Answer::No;
    Create({"ENGLISH"});
    EXPECT_EQ(form->AnalysisLimitsSet().maxChangePercent, 20);
    EXPECT_EQ(form->AnalysisLimitsSet().afterAccelMs, 400);
    EXPECT_EQ(form->AnalysisLimitsSet().minSamples, TargetAnalysisLimits{}.minSamples);
}

TEST_F(RideLogWindow, longLogsForReplayAndAnalysis_showHowFarTheirReadIs) {
    std::optional<bool> bar_hidden_at_dialog;
    QProgressBar* bar = nullptr;
    dialog_open = [&](QDialog& dialog) {
        bar_hidden_at_dialog = bar->isHidden();
        dialog.reject();
    };
    Start();
    form->show();  // a widget of a hidden window is never shown
    bar = form->findChild<QProgressBar*>(QStringLiteral("LogReadProgress"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    const QString path = config.filePath("long.csv");  // ~10 MB
    std::ofstream(path.toStdString(), std::ios::binary) << analysis_fixture::LogText(
        analysis_fixture::LongRide(), analysis_fixture::AnalysisImage());
    dialogs.log_answer = path;

    ShowWatch watch(bar);
    Action("MenuReplay")->trigger();
    WaitForLog();
    EXPECT_NE(form->Replay(), nullptr);
    EXPECT_GE(watch.shown, 1);
    EXPECT_GT(watch.last_value, 0);
    EXPECT_TRUE(bar->isHidden()) << "the replay runs";
    Action("MenuReplayStop")->trigger();

    const int shown = watch.shown;
    Action("MenuAnalysis")->trigger();
    WaitForLog();
    EXPECT_GT(watch.shown, shown);
    EXPECT_EQ(bar_hidden_at_dialog, true) << "gone before the dialog opens";
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(RideLogWindow, changedCells_framedUntilTheUnitHoldsThem) {
    Start();
    Editor& editor = form->EditorPart();
    QLineEdit* edit = editor.Grids().Edits(Grid::Tp14Cells)[kCellElement];
    edit->setText("120");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(editor.CellFramed(Grid::Tp14Cells, kCellElement));
    // Drawn in its own colour, not the edit box's text colour.
    const auto* frame = edit->findChild<QFrame*>(edit->objectName() + "Changed");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->palette().color(frame->foregroundRole()), QColor(0, 70, 200));
    EXPECT_TRUE(editor.CellFramed(Grid::Tp23Cells, kCellElement));  // coupled maps move together
    EXPECT_FALSE(editor.CellFramed(Grid::Tp14Cells, kCellElement + 1));
    EXPECT_FALSE(editor.CellFramed(Grid::IapCells, kCellElement));
    Action("MenuProgram")->trigger();
    ASSERT_TRUE(UntilTransferEnds());
    EXPECT_FALSE(editor.CellFramed(Grid::Tp14Cells, kCellElement));
    Action("MenuUndo")->trigger();  // differs from the unit again
    EXPECT_EQ(form->Image()[kCell], 100) << Status().toStdString();
    EXPECT_TRUE(editor.CellFramed(Grid::Tp14Cells, kCellElement));
}

}  // namespace
}  // namespace fenrola
