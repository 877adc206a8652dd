#pragma once
// The dialog that shows a ride log's analysis for one fuel map and hands back the set with its
// suggestions applied; the window records that as one undoable step.

#include <QDialog>
#include <optional>

#include "model/parameter_image.h"
#include "session/log_analysis.h"
#include "session/ride_log_reader.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace fenrola {

// Map chooser, a 10 x 10 table like the editor's map, the summary, Apply and Close.
class AnalysisDialog : public QDialog {
    Q_OBJECT

  public:
    AnalysisDialog(int language, const RideLogTable& log, const ParameterImage& image,
                   QWidget* parent = nullptr);

    // Shows the analysis of another map, as choosing it does.
    void ChooseMap(TunedMapId map);
    const LogAnalysis& Analysis() const { return analysis_; }
    // The set with the suggestions applied, once Apply was pressed.
    const std::optional<ParameterImage>& Result() const { return result_; }

  signals:
    void Applied(const fenrola::ParameterImage& image);

  private:
    void Analyse();
    void ShowTable();
    void ShowSummary();
    void Apply();

    int language_;
    RideLogTable log_;
    ParameterImage image_;
    LogAnalysis analysis_;
    std::optional<ParameterImage> result_;
    QComboBox* map_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* apply_ = nullptr;
};

}  // namespace fenrola
