#pragma once
// The viewer's scatter plot in a window of its own: two channels of the log as x and y, coloured
// by a third or by the error to the target of each row's cell, over the rows of the span the
// viewer shows, with a fuel map's grid drawn over it when x and y are that map's axes.

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "lang/scatter_texts.h"
#include "model/fuel_maps.h"
#include "session/ride_log_table.h"
#include "viewer/scatter_plot.h"

class QComboBox;
class QLabel;

namespace fenrola {

class LogViewer;

// The window of the scatter plot, following its viewer's log and span.
class ScatterWindow : public QWidget {
    Q_OBJECT

  public:
    // The colour chooser's key of the computed error to target.
    static inline const QString kErrorKey = QStringLiteral("@error_to_target");

    ScatterWindow(LogViewer* viewer, int language);

    void SetLanguage(int language);
    ScatterPlot* Plot() const { return plot_; }
    // The chosen channels by column name; the colour may be kErrorKey or empty (none).
    QString XColumn() const;
    QString YColumn() const;
    QString ColourKey() const;
    FuelMap Map() const;
    // What the line under the plot says.
    QString PointText() const;

    // Bins the viewer's span anew, after a new log, a zoom or rows followed.
    void Refresh();

  protected:
    // A window shown follows the viewer; a closed one lets the log go.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void Retranslate();
    // The choosers' channels, after a log with other columns.
    void FillChoosers();
    void MapChanged();
    // Offers the error to target once the log's first wideband reading came.
    void LookForWideband();
    void ShowPoint(const std::optional<ScatterPoint>& point);
    QString Caption(const QString& key) const;
    QString Text(ScatterMsg id) const;

    LogViewer* viewer_;
    int language_;
    std::shared_ptr<const RideLogTable> table_;  // the log the choosers were filled for
    std::vector<std::string> columns_;
    FuelMap map_ = FuelMap::Tp14;
    // Whether the log has wideband readings, looked for up to that row: a followed log may get
    // its first only later.
    bool wideband_ = false;
    std::size_t wideband_rows_ = 0;

    QLabel* x_label_ = nullptr;
    QLabel* y_label_ = nullptr;
    QLabel* colour_label_ = nullptr;
    QLabel* map_label_ = nullptr;
    QComboBox* x_ = nullptr;
    QComboBox* y_ = nullptr;
    QComboBox* colour_ = nullptr;
    QComboBox* map_box_ = nullptr;
    ScatterPlot* plot_ = nullptr;
    QLabel* point_ = nullptr;
};

// The column whose values are a map's rows: throttle or intake pressure.
LogColumnId LoadColumnOf(FuelMap map);

}  // namespace fenrola
