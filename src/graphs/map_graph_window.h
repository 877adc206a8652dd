#pragma once
// The graphs window: the advance curve as a line of degrees over engine speed, or one fuel map as
// a 3-D surface or, where no 3-D can be drawn or the technician prefers it, as a shaded grid. It
// draws the image as the editor's controls show it, follows every change (told at once by the
// undo history, and checked on every tick), and marks the operating point where the tick's
// marking puts it.

#include <QWidget>
#include <cstdint>
#include <optional>

#include "graphs/graph_data.h"
#include "model/parameter_image.h"
#include "monitor/marking.h"

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QStackedWidget;
class QValueAxis;

namespace fenrola {

class MapGridView;
class MapSurfaceView;

class MapGraphWindow : public QWidget {
    Q_OBJECT
  public:
    // `language` is the main window's, read whenever the texts are set.
    MapGraphWindow(const ParameterImage& image, const std::uint8_t& language,
                   QWidget* parent = nullptr);
    ~MapGraphWindow() override;

    GraphChoice Choice() const { return choice_; }
    void SetChoice(GraphChoice choice);
    // The surface instead of the grid for the maps; refused (false) where none can be drawn.
    bool SetSurface(bool on);
    bool SurfaceShown() const;

    // Takes the image again; draws only when what the graph shows has changed.
    void Refresh();
    // A tick: the image's changes not yet told, and where the marking puts the operating point.
    void Follow(const Marking& marking);
    void LanguageChanged();

    // What the graph holds now, read back from the chart's series and the map's view.
    CurveData CurveShown() const;
    std::optional<int> CurveMarkShown() const;  // the point the marker stands on
    std::optional<MapData> MapShown() const;
    std::optional<GraphMark> MapMarkShown() const;
    MapGridView* Grid() const { return grid_; }
    QChartView* ChartView() const { return chart_view_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void SetTexts();
    void ShowCurve(const CurveData& values);
    void ShowCurveMark();
    void ShowMap(const MapData& values);
    void ShowMapMark();
    void ShowPage();

    const ParameterImage& image_;
    const std::uint8_t& language_;
    GraphChoice choice_ = GraphChoice::Advance;
    bool surface_wanted_ = true;
    Marking marking_ = NoMarking();
    std::optional<CurveData> curve_;  // what the chart shows
    std::optional<MapData> map_;      // what the map's view shows

    QLabel* choice_label_;
    QComboBox* choice_box_;
    QCheckBox* grid_box_;
    QStackedWidget* pages_;
    QChart* chart_;
    QChartView* chart_view_;
    QLineSeries* line_;
    QScatterSeries* point_;
    QValueAxis* rpm_axis_;
    QValueAxis* degree_axis_;
    MapGridView* grid_;
    MapSurfaceView* surface_ = nullptr;  // made when first wanted, where it can be drawn
    QWidget* surface_page_ = nullptr;    // the same, as a page of the stack
};

}  // namespace fenrola
