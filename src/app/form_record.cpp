// The window's ride logs: each connection recorded while the Log menu says so, the tuning's
// corrections beside it, and a log played back through the same decoding and display as live
// frames, with nothing sent to the unit and no tuning.
#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "app/form_hlav.h"
#include "editor/analysis_dialog.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "link/qt_text.h"
#include "model/image_layout.h"
#include "session/ride_log_reader.h"
#include "viewer/log_viewer.h"

namespace fenrola {

namespace {

QString Clock(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Why a log gives nothing to analyse or play: the reader's reason, or that it holds no frames.
QString Unusable(const RideLogTable& table, int language) {
    return table.problem.empty() ? Said(language, Msg::LogNoFrames) : table.problem.Text(language);
}

}  // namespace

void TFormHlav::WireRecord() {
    RideLogWriter::Options options;
    options.directory = options_.data_dir;
    options.opener = options_.log_opener;
    ride_log_ = std::make_unique<RideLogWriter>(options);

    MenuLog = new QMenu(this);
    MenuLog->setObjectName(QStringLiteral("MenuLog"));
    MenuLog->menuAction()->setObjectName(QStringLiteral("MenuLog"));
    // Before Language, beside the other things done with the unit.
    QAction* before = nullptr;
    for (QAction* a : menuBar()->actions())
        if (a->objectName() == QLatin1String("MenuLanguage")) before = a;
    menuBar()->insertMenu(before, MenuLog);
    const auto item = [this](const char* name, bool checkable) {
        QAction* a = MenuLog->addAction(QString());
        a->setObjectName(QLatin1String(name));
        a->setCheckable(checkable);
        return a;
    };
    MenuRecord = item("MenuRecord", true);
    MenuRecord->setChecked(true);
    MenuLogViewer = item("MenuLogViewer", false);
    MenuAnalysis = item("MenuAnalysis", false);
    MenuLog->addSeparator();
    MenuReplay = item("MenuReplay", false);
    MenuReplayPause = item("MenuReplayPause", true);
    MenuReplaySpeed1 = item("MenuReplaySpeed1", true);
    MenuReplaySpeed4 = item("MenuReplaySpeed4", true);
    auto* speeds = new QActionGroup(this);
    speeds->addAction(MenuReplaySpeed1);
    speeds->addAction(MenuReplaySpeed4);
    MenuReplaySpeed1->setChecked(true);
    MenuReplayStep = item("MenuReplayStep", false);
    MenuReplayStop = item("MenuReplayStop", false);

    connect(MenuRecord, &QAction::toggled, this, [this](bool on) {
        if (!on) ride_log_->Stop();
        record_failed_ = false;
    });
    connect(MenuLogViewer, &QAction::triggered, this, &TFormHlav::MenuLogViewerClick);
    connect(MenuAnalysis, &QAction::triggered, this, &TFormHlav::MenuAnalysisClick);
    connect(MenuReplay, &QAction::triggered, this, &TFormHlav::MenuReplayClick);
    connect(MenuReplayPause, &QAction::toggled, this, [this](bool paused) {
        if (replay_) replay_->SetPaused(paused);
        ShowConnection();
    });
    connect(MenuReplaySpeed1, &QAction::triggered, this, [this] {
        if (replay_) replay_->SetSpeed(1);
        ShowConnection();
    });
    connect(MenuReplaySpeed4, &QAction::triggered, this, [this] {
        if (replay_) replay_->SetSpeed(4);
        ShowConnection();
    });
    connect(MenuReplayStep, &QAction::triggered, this, &TFormHlav::MenuReplayStepClick);
    connect(MenuReplayStop, &QAction::triggered, this, [this] { StopReplay(); });
    UpdateLogTexts();
    UpdateReplayItems();
}

void TFormHlav::UpdateLogTexts() {
    if (!MenuLog) return;
    MenuLog->menuAction()->setText(Said(language_, Msg::LogMenu));
    const std::pair<QAction*, Msg> items[] = {
        {MenuRecord, Msg::RecordRide},         {MenuLogViewer, Msg::LogViewerItem},
        {MenuAnalysis, Msg::AnalysisItem},     {MenuReplay, Msg::ReplayItem},
        {MenuReplayPause, Msg::ReplayPause},   {MenuReplaySpeed1, Msg::ReplaySpeed1},
        {MenuReplaySpeed4, Msg::ReplaySpeed4}, {MenuReplayStep, Msg::ReplayStep},
        {MenuReplayStop, Msg::ReplayStop},
    };
    for (const auto& [action, text] : items) action->setText(Said(language_, text));
    if (viewer_) viewer_->SetLanguage(language_);
}

void TFormHlav::UpdateReplayItems() {
    const bool on = replay_ != nullptr;
    for (QAction* a : {MenuReplayPause, MenuReplayStep, MenuReplayStop}) a->setEnabled(on);
    if (!on) MenuReplayPause->setChecked(false);
}

// A monitor frame is a row of the log, opened at the first; a tick's tuning corrections go to the
// journal. The log runs while the port is open: a pause of the connection is a row in it, and the
// rows go on when the frames come back.
void TFormHlav::Record(const ReceiveEffects& received, const std::optional<Frame>& frame,
                       const TickInputs& inputs, const StepEffects& step) {
    if (received.monitor && frame && MenuRecord->isChecked() && !record_failed_) {
        // Started, not recording: a log the writing thread could not open is not begun again.
        if (!ride_log_->Started()) ride_log_->Start();
        ride_log_->Record(*received.monitor, image_, inputs, *frame);
    }
    ride_log_->RecordCorrections(step);  // nothing while no log is recorded
    if (log_connected_ && !step.connected) ride_log_->RecordGap();
    log_connected_ = step.connected;
    if (!link_.IsOpen()) ride_log_->Stop();  // a port that went away
    // The rows are written on a thread of their own: a failure there shows a tick or so later.
    SayRecordingFailures();
    if (!step.connected) record_failed_ = false;  // a new connection tries again
}

void TFormHlav::SayRecordingFailures() {
    if (ride_log_->Failures() != failures_said_) {
        failures_said_ = ride_log_->Failures();
        RecordingFailed();
    }
    if (ride_log_->Resumptions() != resumptions_said_) {
        resumptions_said_ = ride_log_->Resumptions();
        ShowResult(Said(language_, Msg::RecordingResumed)
                       .arg(QFileInfo(ride_log_->FilePath()).fileName()));
    }
}

// A folder that cannot be written stops the recording, not the tool; a full disk holds it until
// a row fits again; a journal that stops leaves the log going. The status bar names the file, not
// its folder, so that the system's reason is seen whole.
void TFormHlav::RecordingFailed() {
    ShowResult(Said(language_, Msg::RecordingStopped) + ride_log_->Failure(language_, true));
    if (ride_log_->IsRecording()) return;
    ride_log_->Stop();
    record_failed_ = true;
}

void TFormHlav::MenuLogViewerClick() {
    if (!viewer_) {
        viewer_ = new LogViewer(language_, this);
        viewer_->setWindowFlag(Qt::Window);
    }
    // The band the tuning holds lambda in, as the Tuning page sets it.
    const int target = image_[kTuningLambda];
    const int accuracy = image_[kTuningAccuracy];
    viewer_->SetLambdaBand((target - accuracy) * 10.0, (target + accuracy) * 10.0);
    if (ride_log_->IsRecording()) {
        ride_log_->Drain();  // the viewer starts with every row up to now
        viewer_->Follow(ride_log_->FilePath());
    } else {
        const QString path = dialogs_->OpenLogName(LogFolder(), LogFilters());
        if (path.isEmpty()) return;
        ride_log_->Drain();  // the log chosen may be the one that has just ended
        viewer_->Open(path);
    }
    viewer_->show();
    viewer_->raise();
}

void TFormHlav::MenuAnalysisClick() {
    const QString path = dialogs_->OpenLogName(LogFolder(), LogFilters());
    if (path.isEmpty()) return;
    ride_log_->Drain();  // the log being recorded may be the one chosen
    const RideLogTable table = ReadRideLog(path.toStdString());
    if (table.rows.empty()) {
        ShowResult(Said(language_, Msg::AnalysisUnreadable).arg(Unusable(table, language_)));
        return;
    }
    editor_->Settle();
    AnalysisDialog dialog(
        language_, table, image_, analysis_limits_,
        [this](const QString& text) { return dialogs_->Confirm(text); }, this);
    connect(&dialog, &AnalysisDialog::Applied, this, [this](const ParameterImage& suggested) {
        // Only the parameter pages: the identity stays the unit's.
        std::copy(suggested.bytes.begin() + kPageSize, suggested.bytes.end(),
                  image_.bytes.begin() + kPageSize);
        editor_->AfterEdit();
        editor_->History().Record(Msg::ChangeAnalysis);
    });
    if (options_.dialog_open) {
        // Tests answer it without an event loop of its own.
        dialog.show();
        options_.dialog_open(dialog);
    } else {
        dialog.exec();
    }
    // Kept however the dialog ended: the technician set them for the next log too.
    analysis_limits_ = dialog.Limits();
}

QStringList TFormHlav::LogFilters() const {
    return {Said(language_, Msg::ViewerOpenFilter), Said(language_, Msg::AllFilesFilter)};
}

QString TFormHlav::LogFolder() const {
    return options_.data_dir.isEmpty() ? RideLogDirectory() : options_.data_dir;
}

void TFormHlav::MenuReplayClick() {
    const QString path = dialogs_->OpenLogName(LogFolder(), LogFilters());
    if (!path.isEmpty()) StartReplay(path);
}

bool TFormHlav::StartReplay(const QString& path) {
    ride_log_->Drain();  // the log being recorded may be the one chosen
    const RideLogTable table = ReadRideLog(path.toStdString());
    auto replay = std::make_unique<LogReplay>(table);
    if (replay->Count() == 0) {
        ShowResult(Said(language_, Msg::LogUnreadable).arg(Unusable(table, language_)));
        return false;
    }
    // A damaged log plays as far as it was read.
    if (table.badLine) {
        ShowResult(Said(language_, Msg::LogDamaged)
                       .arg(static_cast<qulonglong>(*table.badLine))
                       .arg(table.problem.Text(language_)));
    }
    ride_log_->Stop();         // a replay is not recorded
    session_.ForgetUnitSet();  // the log's frames may come from any unit
    replay_ = std::move(replay);
    replay_->SetSpeed(MenuReplaySpeed4->isChecked() ? 4 : 1);
    replay_->SetPaused(MenuReplayPause->isChecked());
    replay_file_ = path;
    UpdateReplayItems();
    ShowConnection();
    return true;
}

void TFormHlav::StopReplay(bool finished) {
    if (!replay_) return;
    replay_.reset();
    UpdateReplayItems();
    ShowConnection();
    if (finished)
        ShowResult(Said(language_, Msg::ReplayFinished).arg(QFileInfo(replay_file_).fileName()));
}

void TFormHlav::MenuReplayStepClick() {
    if (replay_) ReplayTick(true);
}

// One tick of a replay: the frames that fall due go through the session as if they had come
// over the link; nothing goes out and the tuning stays off.
void TFormHlav::ReplayTick(bool step) {
    std::vector<Frame> frames;
    if (step) {
        if (const auto next = replay_->Next()) frames.push_back(*next);
    } else {
        if (replay_->Paused()) return;  // the display holds still
        frames = replay_->Advance(kTickMs);
    }
    for (const Frame& f : frames) ApplyReceive(session_.Receive(f));
    TickInputs inputs = ReadTickInputs();
    inputs.tuning_on = false;
    ApplyStep(session_.Step(inputs));
    if (replay_->Finished()) StopReplay(true);
}

bool TFormHlav::ReplayRefuses() {
    if (!replay_) return false;
    ShowResult(Said(language_, Msg::ReplayBusy));
    return true;
}

QString TFormHlav::ReplayStatusText() const {
    return Said(language_, Msg::ReplayStatus)
        .arg(QFileInfo(replay_file_).fileName())
        .arg(replay_->Speed())
        .arg(Clock(replay_->TimeMs()), Clock(replay_->DurationMs()));
}

}  // namespace fenrola
