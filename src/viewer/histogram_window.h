#pragma once
// The viewer's histogram in a window of its own: how one channel's values spread over the rows of
// the span the viewer shows, in a chosen number of bins.

#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "lang/scatter_texts.h"
#include "session/ride_log_table.h"
#include "viewer/histogram_plot.h"

class QComboBox;
class QLabel;
class QSpinBox;

namespace fenrola {

class LogViewer;

// The window of the histogram, following its viewer's log and span.
class HistogramWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kDefaultBins = 40;

    HistogramWindow(LogViewer* viewer, int language);

    void SetLanguage(int language);
    HistogramPlot* Plot() const { return plot_; }
    QString Channel() const;
    // What the line under the bars says.
    QString SummaryText() const;

    void Refresh();

  protected:
    // A window shown follows the viewer; a closed one lets the log go.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void Retranslate();
    void FillChooser();
    QString Text(ScatterMsg id) const;

    LogViewer* viewer_;
    int language_;
    std::shared_ptr<const RideLogTable> table_;
    std::vector<std::string> columns_;

    QLabel* channel_label_ = nullptr;
    QLabel* bins_label_ = nullptr;
    QComboBox* channel_ = nullptr;
    QSpinBox* bins_ = nullptr;
    HistogramPlot* plot_ = nullptr;
    QLabel* summary_ = nullptr;
};

}  // namespace fenrola
