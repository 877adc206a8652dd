#pragma once
// The dialog that shows a ride log's analysis for one fuel map under limits the technician can
// set, and hands back the set with its suggestions applied once the technician confirms them;
// the window records that as one undoable step.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "lang/messages.h"
#include "model/parameter_image.h"
#include "session/log_analysis.h"
#include "session/ride_log_reader.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace fenrola {

// Map chooser and limits, a 10 x 10 table like the editor's map, the chosen cell's reason, the
// summary, Apply and Close.
class AnalysisDialog : public QDialog {
    Q_OBJECT

  public:
    // Asked before Apply writes anything, with the text naming what changes; true goes on.
    using Confirm = std::function<bool(const QString& text)>;

    // Without `confirm`, a message box asks.
    AnalysisDialog(int language, std::shared_ptr<const RideLogTable> log,
                   const ParameterImage& image, const AnalysisLimits& limits = {},
                   Confirm confirm = {}, QWidget* parent = nullptr);

    // Shows the analysis of another map, as choosing it does.
    void ChooseMap(FuelMap map);
    // Sets the limits into their boxes and analyses again, as typing them does.
    void SetLimits(const AnalysisLimits& limits);
    AnalysisLimits Limits() const;
    const LogAnalysis& Analysis() const { return analysis_; }
    // The set with the suggestions applied, once Apply was pressed and confirmed.
    const std::optional<ParameterImage>& Result() const { return result_; }
    // The text Apply asks with; empty when nothing would change.
    QString ConfirmText() const;
    // Why a cell is as it is, as the line under the table says for the chosen cell.
    QString CellReason(int row, int column) const;

  signals:
    void Applied(const fenrola::ParameterImage& image);

  private:
    QSpinBox* AddLimit(const char* name, Msg caption, int lowest, int highest, const char* suffix);
    void Analyse();
    void ShowTable();
    void ShowSummary();
    void ShowCellReason();
    void Apply();

    int language_;
    std::shared_ptr<const RideLogTable> log_;
    ParameterImage image_;
    Confirm confirm_;
    LogAnalysis analysis_;
    std::optional<ParameterImage> result_;
    QComboBox* map_ = nullptr;
    QSpinBox* change_ = nullptr;
    QSpinBox* samples_ = nullptr;
    QSpinBox* coolant_ = nullptr;
    QSpinBox* throttle_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* reason_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* apply_ = nullptr;
    bool setting_limits_ = false;
};

}  // namespace fenrola
