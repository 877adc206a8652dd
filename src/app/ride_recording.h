#pragma once
// The ride logs of the Log menu's upper part: each connection recorded while Record says so, with
// the tuning's corrections beside it; the viewer following the log being written; and a log
// analysed for a map, applied as one step of the undo history.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "app/window_part.h"
#include "model/settings_file.h"
#include "monitor/marking.h"
#include "session/ride_log_writer.h"
#include "session/session.h"
#include "session/target_analysis.h"
#include "viewer/log_loader.h"

namespace fenrola {

class Editor;
class LogViewer;
class RideLogTable;

// Why a log gives nothing to analyse or play: the reader's reason, or that it holds no frames.
QString UnusableLog(const RideLogTable& table, int language);

class RideRecording : public QObject {
    Q_OBJECT
  public:
    RideRecording(PartContext context, ParameterImage& image, Editor& editor,
                  LogFileOpener log_opener, QObject* parent = nullptr);
    ~RideRecording() override;

    // Record (checked), the viewer and the analysis at the end of the Log menu.
    void AddItems(QMenu& log_menu);
    // The viewer follows the window's language.
    void LanguageChanged();

    // One tick's monitor frame as a row, the tuning's corrections to the journal, a pause of the
    // connection marked; `link_open` false stops the log.
    void Record(const ReceiveEffects& received, const std::optional<Frame>& frame,
                const TickInputs& inputs, const StepEffects& step, bool link_open);
    // Set by the window: the wideband controller's reading for a row (none without one).
    std::function<RideLogWideband()> Wideband;
    // The port closed: the log ends with it.
    void LinkClosed();

    const RideLogWriter& Writer() const { return *writer_; }
    RideLogWriter& Writer() { return *writer_; }
    LogViewer* Viewer() const { return viewer_; }
    // The log analysis' limits as last set in its dialog; kept in the settings file.
    const TargetAnalysisLimits& Limits() const { return limits_; }
    void SetLimits(const TargetAnalysisLimits& limits) { limits_ = limits; }

    // The operating point of the viewer's cursor row as live monitoring marks it; none while
    // the viewer has no cursor or its row no frame.
    const std::optional<Marking>& CursorMarking() const { return cursor_marking_; }

    void MenuLogViewerClick();
    void MenuAnalysisClick();
    // The log chosen for analysis is being read.
    bool ReadingLog() const { return analysis_log_->Reading(); }
    // Reads the log to analyse; its progress shows in the window.
    LogLoader& Loader() const { return *analysis_log_; }

  signals:
    void CursorMarkingChanged();

  private:
    // The viewer's cursor row decoded as the monitor decodes a frame.
    void CursorMoved();
    // The log to analyse is read: the dialog, or why there is nothing to analyse.
    // `span` and `title` when only a span of it is analysed.
    void Analyse(const std::shared_ptr<const RideLogTable>& table, LogRowSpan span = {},
                 const QString& title = {});
    void SayFailures();
    void Failed();

    PartContext context_;
    ParameterImage& image_;
    Editor& editor_;
    std::unique_ptr<RideLogWriter> writer_;
    bool failed_ = false;            // until the connection ends
    unsigned failures_said_ = 0;     // of the writer's failures
    unsigned resumptions_said_ = 0;  // of the writer's resumptions after a failure
    bool connected_ = false;         // at the last tick, for marking a pause in the log
    TargetAnalysisLimits limits_;
    LogViewer* viewer_ = nullptr;  // a child of the window
    std::optional<Marking> cursor_marking_;
    LogLoader* analysis_log_ = nullptr;  // reads the log to analyse off the window's thread
    QAction* MenuRecord = nullptr;
    QAction* MenuLogViewer = nullptr;
    QAction* MenuAnalysis = nullptr;
};

// The log analysis' limits in a section of their own of the settings file, so that the window's
// keys keep their order. A file without a key gives the value it is read over.
SettingsSection AnalysisSettings(const TargetAnalysisLimits& limits);
TargetAnalysisLimits AnalysisLimitsOf(const SettingsSection& section);

}  // namespace fenrola
