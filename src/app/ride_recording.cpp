#include "app/ride_recording.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>
#include <memory>

#include "editor/analysis_dialog.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "link/qt_text.h"
#include "model/image_layout.h"
#include "model/operating_point.h"
#include "monitor/monitor_display.h"
#include "session/ride_log_reader.h"
#include "viewer/log_viewer.h"

namespace fenrola {

RideRecording::RideRecording(PartContext context, ParameterImage& image, Editor& editor,
                             LogFileOpener log_opener, QObject* parent)
    : QObject(parent), context_(std::move(context)), image_(image), editor_(editor) {
    RideLogWriter::Options options;
    options.directory = context_.data_dir;
    options.opener = std::move(log_opener);
    writer_ = std::make_unique<RideLogWriter>(options);
    analysis_log_ = new LogLoader(this);
    connect(analysis_log_, &LogLoader::Done, this,
            [this](const QString&, const std::shared_ptr<const RideLogTable>& table) {
                Analyse(table);
            });
}

RideRecording::~RideRecording() = default;

void RideRecording::AddItems(QMenu& log_menu) {
    MenuRecord = AddMenuItem(log_menu, "MenuRecord", true);
    MenuRecord->setChecked(true);
    MenuLogViewer = AddMenuItem(log_menu, "MenuLogViewer");
    MenuAnalysis = AddMenuItem(log_menu, "MenuAnalysis");
    connect(MenuRecord, &QAction::toggled, this, [this](bool on) {
        if (!on) writer_->Stop();
        failed_ = false;
    });
    connect(MenuLogViewer, &QAction::triggered, this, &RideRecording::MenuLogViewerClick);
    connect(MenuAnalysis, &QAction::triggered, this, &RideRecording::MenuAnalysisClick);
}

void RideRecording::LanguageChanged() {
    if (viewer_) viewer_->SetLanguage(context_.Language());
}

// A monitor frame is a row of the log, opened at the first; a tick's tuning corrections go to the
// journal. The log runs while the port is open: a pause of the connection is a row in it, and the
// rows go on when the frames come back.
void RideRecording::Record(const ReceiveEffects& received, const std::optional<Frame>& frame,
                           const TickInputs& inputs, const StepEffects& step, bool link_open) {
    if (received.monitor && frame && MenuRecord->isChecked() && !failed_) {
        // Started, not recording: a log the writing thread could not open is not begun again.
        if (!writer_->Started()) writer_->Start();
        writer_->Record(*received.monitor, image_, inputs, *frame,
                        Wideband ? Wideband() : RideLogWideband{});
    }
    writer_->RecordCorrections(step);  // nothing while no log is recorded
    if (connected_ && !step.connected) writer_->RecordGap();
    connected_ = step.connected;
    if (!link_open) writer_->Stop();  // a port that went away
    // The rows are written on a thread of their own: a failure there shows a tick or so later.
    SayFailures();
    if (!step.connected) failed_ = false;  // a new connection tries again
}

void RideRecording::LinkClosed() {
    writer_->Stop();
    connected_ = false;
}

void RideRecording::SayFailures() {
    if (writer_->Failures() != failures_said_) {
        failures_said_ = writer_->Failures();
        Failed();
    }
    if (writer_->Resumptions() != resumptions_said_) {
        resumptions_said_ = writer_->Resumptions();
        context_.show_result(Said(context_.Language(), Msg::RecordingResumed)
                                 .arg(QFileInfo(writer_->FilePath()).fileName()));
    }
}

// A folder that cannot be written stops the recording, not the tool; a full disk holds it until
// a row fits again; a journal that stops leaves the log going. The status bar names the file, not
// its folder, so that the system's reason is seen whole.
void RideRecording::Failed() {
    const int language = context_.Language();
    context_.show_result(Said(language, Msg::RecordingStopped) + writer_->Failure(language, true));
    if (writer_->IsRecording()) return;
    writer_->Stop();
    failed_ = true;
}

void RideRecording::MenuLogViewerClick() {
    if (!viewer_) {
        viewer_ = new LogViewer(context_.Language(), context_.window);
        viewer_->setWindowFlag(Qt::Window);
        viewer_->SetSetSource([this] { return LogViewSet{image_, editor_.Targets()}; });
        connect(viewer_, &LogViewer::AnalyseSpanAsked, this,
                [this](LogRowSpan span, const QString& title) {
                    if (const auto table = viewer_->SharedTable()) Analyse(table, span, title);
                });
        connect(viewer_, &LogViewer::CursorRowChanged, this, &RideRecording::CursorMoved);
    }
    // The band the tuning holds lambda in, as the Tuning page sets it.
    const int target = image_[kTuningLambda];
    const int accuracy = image_[kTuningAccuracy];
    viewer_->SetLambdaBand((target - accuracy) * 10.0, (target + accuracy) * 10.0);
    if (writer_->IsRecording()) {
        writer_->Drain();  // the viewer starts with every row up to now
        viewer_->Follow(writer_->FilePath());
    } else {
        const QString path = context_.AskForLog();
        if (path.isEmpty()) return;
        writer_->Drain();  // the log chosen may be the one that has just ended
        // Read off the window's thread: the ticks go on meanwhile.
        viewer_->StartOpen(path);
    }
    viewer_->show();
    viewer_->raise();
}

// The row's frame as it came from the unit: the same decoding and marking as a live tick, outside
// the tuning's window (the log does not say what the tuning saw).
void RideRecording::CursorMoved() {
    std::optional<Marking> marking;
    const std::optional<std::size_t> row = viewer_->CursorRow();
    if (row && *row < viewer_->Table().RowCount()) {
        if (const std::optional<Frame> frame = viewer_->Table().FrameAt(*row)) {
            if (const std::optional<LiveValues> live = DecodeMonitorLive(*frame))
                marking =
                    MarkOperatingPoint(ComputeOperatingPoint(*live, image_), *live, false, false);
        }
    }
    if (marking == cursor_marking_) return;
    cursor_marking_ = marking;
    emit CursorMarkingChanged();
}

void RideRecording::MenuAnalysisClick() {
    const QString path = context_.AskForLog();
    if (path.isEmpty()) return;
    writer_->Drain();  // the log being recorded may be the one chosen
    // Read off the window's thread and shared with the viewer and the dialog's worker: a long
    // log never holds the window up and is never copied.
    if (!analysis_log_->Reading()) QApplication::setOverrideCursor(Qt::BusyCursor);
    analysis_log_->Start(path);
}

void RideRecording::Analyse(const std::shared_ptr<const RideLogTable>& table, LogRowSpan span,
                            const QString& title) {
    QApplication::restoreOverrideCursor();
    const int language = context_.Language();
    if (table->Empty()) {
        context_.show_result(
            Said(language, Msg::AnalysisUnreadable).arg(UnusableLog(*table, language)));
        return;
    }
    editor_.Settle();
    AnalysisDialog dialog(
        language, table, image_, editor_.Targets(), limits_,
        [this](const QString& text) { return context_.dialogs->Confirm(text); }, context_.window);
    if (!span.Whole(table->RowCount())) dialog.SetSpan(span, title);
    connect(&dialog, &AnalysisDialog::Applied, this, [this](const ParameterImage& suggested) {
        // Only the parameter pages: the identity stays the unit's.
        std::copy(suggested.bytes.begin() + kPageSize, suggested.bytes.end(),
                  image_.bytes.begin() + kPageSize);
        editor_.AfterEdit();
        editor_.History().Record(Msg::ChangeAnalysis);
    });
    context_.Run(dialog);
    // Kept however the dialog ended: the technician set them for the next log too.
    limits_ = dialog.Limits();
}

QString UnusableLog(const RideLogTable& table, int language) {
    return table.problem.empty() ? Said(language, Msg::LogNoFrames) : table.problem.Text(language);
}

namespace {

// The keys of the limits in the units of the dialog's boxes (`scale` units of the field to one),
// the first four as older versions wrote them.
const struct {
    const char* key;
    int TargetAnalysisLimits::*field;
    int scale;
} kAnalysisKeys[] = {
    {"MaxChangePercent", &TargetAnalysisLimits::maxChangePercent, 1},
    {"MinSamples", &TargetAnalysisLimits::minSamples, 1},
    {"MinCoolantC", &TargetAnalysisLimits::minCoolantC, 1},
    {"MaxThrottleRate", &TargetAnalysisLimits::maxThrottleRate, 1},
    {"MaxChangeWidebandPercent", &TargetAnalysisLimits::maxChangeWidebandPercent, 1},
    {"AfterStartS", &TargetAnalysisLimits::afterStartMs, 1000},
    {"DelayAt1000RpmMs", &TargetAnalysisLimits::delayMsRpm, 1000},
    {"SensorDelayMs", &TargetAnalysisLimits::delayConstantMs, 1},
    {"AccelHoldMs", &TargetAnalysisLimits::afterAccelMs, 1},
};

}  // namespace

SettingsSection AnalysisSettings(const TargetAnalysisLimits& limits) {
    SettingsSection section{"ANALYSIS", {}};
    for (const auto& k : kAnalysisKeys)
        section.values.emplace_back(k.key, limits.*k.field / k.scale);
    return section;
}

TargetAnalysisLimits AnalysisLimitsOf(const SettingsSection& section) {
    TargetAnalysisLimits limits;
    for (const auto& k : kAnalysisKeys) {
        for (const auto& [key, value] : section.values) {
            // Bounded before scaling: a stored number must not overflow.
            if (key == k.key)
                limits.*k.field = std::clamp(value, kTargetLimitsLowest.*k.field / k.scale,
                                             kTargetLimitsHighest.*k.field / k.scale) *
                                  k.scale;
        }
    }
    return Bounded(limits);
}

}  // namespace fenrola
