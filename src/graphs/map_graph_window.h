#pragma once
// The graphs window: the advance curve as a line of degrees over engine speed, or one fuel map as
// a 3-D surface or, where no 3-D can be drawn, where it is drawn in software or where the
// technician prefers it, as a shaded grid. Where OpenGL is drawn in software the surface is
// painted without it, when the technician asks for it. It draws the image as the editor's controls
// show it, follows every change (told by the undo history, and checked on every tick), and marks
// the operating point where the tick's marking puts it. Changes are drawn by a timer, at most five
// times a second and never within the tick or the edit that told of them: a tick only notes them.
// The surface is built after the window is shown, so that opening it returns at once.

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "graphs/graph_data.h"
#include "graphs/surface_support.h"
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
class MapSurface;

class MapGraphWindow : public QWidget {
    Q_OBJECT
  public:
    // The shortest time between two draws of a change.
    static constexpr int kRedrawMs = 200;

    // `language` is the main window's, read whenever the texts are set; `support` what the
    // display can draw of a surface, asked without waiting once the window is drawn where not
    // known.
    MapGraphWindow(const ParameterImage& image, const std::uint8_t& language,
                   QWidget* parent = nullptr,
                   std::optional<SurfaceSupport> support = SurfaceSupportKnown());
    ~MapGraphWindow() override;

    EditTable Choice() const { return choice_; }
    // One of kGraphChoices; any other table has no graph and is ignored.
    void SetChoice(EditTable choice);
    // The surface instead of the grid for the maps; refused (false) where none can be drawn.
    bool SetSurface(bool on);
    bool SurfaceWanted() const { return surface_wanted_; }
    bool SurfaceShown() const;

    // The image has changed: drawn with the next redraw.
    void Refresh();
    // A tick: the image's changes not yet told, and where the marking puts the operating point;
    // both drawn with the next redraw.
    void Follow(const Marking& marking);
    // What the redraw timer runs: takes the image and the marking again and draws only what the
    // graph shows differently. Public so that a test steps it instead of waiting.
    void RedrawNow();
    bool RedrawPending() const { return redraw_timer_.isActive(); }
    // How many times a change reached the graph's view.
    int Redraws() const { return redraws_; }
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
    void paintEvent(QPaintEvent* event) override;

  private:
    void SetTexts();
    // Each returns whether it changed what the graph shows.
    bool Draw();
    bool ShowCurve(const CurveData& values);
    bool ShowCurveMark();
    bool ShowMap(const MapData& values);
    bool ShowMapMark();
    void ShowPage();
    void SetSupport(SurfaceSupport support);
    void AfterFirstPaint();
    void BuildSurface();

    const ParameterImage& image_;
    const std::uint8_t& language_;
    SurfaceSupport support_ = SurfaceSupport::None;  // the grid till known
    bool support_known_ = false;
    EditTable choice_ = EditTable::Curve;
    bool surface_wanted_ = false;
    Marking marking_ = NoMarking();
    std::optional<CurveData> curve_;  // what the chart shows
    std::optional<MapData> map_;      // what the map's view shows
    QTimer redraw_timer_;
    int redraws_ = 0;
    // The display asked, or the surface built, once the shown window is first drawn.
    bool after_paint_ = false;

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
    // Made when first wanted, once the window shows, where it can be drawn, as a page of the
    // stack; till then the grid.
    MapSurface* surface_ = nullptr;
};

}  // namespace fenrola
