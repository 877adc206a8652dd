#pragma once
// The dialog that shows a ride log's analysis toward the set's target lambdas for one fuel map
// under limits the technician can set, and hands back the set with its suggestions applied once
// the technician confirms them; the window records that as one undoable step.

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "lang/messages.h"
#include "model/parameter_image.h"
#include "model/target_tables.h"
#include "session/ride_log_reader.h"
#include "session/target_analysis.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace fenrola {

// Map chooser and limits, a 10 x 10 table like the editor's map coloured by each cell's confidence,
// the chosen cell's reason, the summary, the choice of estimated cells, Apply and Close. Each
// analysis runs on a worker thread with a progress bar and a Cancel button, the window answering
// meanwhile; a new map or limit, Cancel or closing the dialog stops the one running. The result
// shows when it arrives; Apply waits for it.
class AnalysisDialog : public QDialog {
    Q_OBJECT

  public:
    // Asked before Apply writes anything, with the text naming what changes; true goes on.
    using Confirm = std::function<bool(const QString& text)>;
    // What the worker runs; AnalyseTowardTarget unless a test holds it mid-way.
    using Analyser = std::function<TargetAnalysis(
        const RideLogTable&, const ParameterImage&, const TargetSet&, FuelMap,
        const TargetAnalysisLimits&, const AnalysisProgress&, LogRowSpan)>;

    // Without `confirm`, a message box asks. The table is shared with the worker, never copied.
    AnalysisDialog(int language, std::shared_ptr<const RideLogTable> log,
                   const ParameterImage& image, const TargetSet& targets,
                   const TargetAnalysisLimits& limits = {}, Confirm confirm = {},
                   QWidget* parent = nullptr);
    ~AnalysisDialog() override;

    // Stops the analysis running, if any; its result says so.
    void Cancel();
    // Whether an analysis runs; its result is not shown yet.
    bool Analysing() const { return running_ != nullptr; }
    // For the next analysis started.
    void SetAnalyser(Analyser analyser) { analyser_ = std::move(analyser); }
    void done(int result) override;

    // Analyses only a span of the log's rows from now on; the title names it.
    void SetSpan(LogRowSpan span, const QString& title);
    LogRowSpan Span() const { return span_; }
    // Shows the analysis of another map, as choosing it does.
    void ChooseMap(FuelMap map);
    // Sets the limits into their boxes and analyses again, as typing them does.
    // Those without a box are kept as given.
    void SetLimits(const TargetAnalysisLimits& limits);
    TargetAnalysisLimits Limits() const;
    const TargetAnalysis& Analysis() const { return analysis_; }
    // Whether Apply writes the estimated cells too.
    bool WithEstimates() const;
    // The cells Apply writes now.
    std::vector<CellChange> Changes() const;
    // The set with the suggestions applied, once Apply was pressed and confirmed.
    const std::optional<ParameterImage>& Result() const { return result_; }
    // The text Apply asks with; empty when nothing would change.
    QString ConfirmText() const;
    // Why a cell is as it is, as the line under the table says for the chosen cell.
    QString CellReason(int row, int column) const;

  signals:
    void Applied(const fenrola::ParameterImage& image);
    // A result has been shown (a cancelled one too).
    void AnalysisShown();

  private:
    // One analysis on the worker; the worker reads `cancel` at each report of progress.
    struct Run {
        std::atomic<bool> cancel{false};
    };

    void Analyse();
    void StopWorker();
    void Progressed(const std::shared_ptr<Run>& run, int permille);
    void Finished(const std::shared_ptr<Run>& run, TargetAnalysis analysis);
    void ShowApplicable();
    void ShowTable();
    void ShowSummary();
    void ShowCellReason();
    void Apply();

    int language_;
    std::shared_ptr<const RideLogTable> log_;
    LogRowSpan span_;
    ParameterImage image_;
    TargetSet targets_;
    TargetAnalysisLimits limits_;  // those without a box, as given
    Confirm confirm_;
    Analyser analyser_;
    std::shared_ptr<Run> running_;  // none while the shown result is the latest
    std::thread worker_;
    TargetAnalysis analysis_;
    std::optional<ParameterImage> result_;
    QComboBox* map_ = nullptr;
    // A limit's box and its field, `scale` units of the field to one of the box.
    struct LimitBox {
        QSpinBox* box;
        int TargetAnalysisLimits::*field;
        int scale;
    };
    std::vector<LimitBox> limit_boxes_;
    QCheckBox* estimates_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* reason_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* apply_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool setting_limits_ = false;
    bool built_ = false;
};

}  // namespace fenrola
