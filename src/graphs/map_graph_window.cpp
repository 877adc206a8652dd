/*
 * Graphs one table at a time: the advance curve as a line chart with the operating point as a
 * marker, or a fuel map as a grid or a 3-D surface. Refresh and Follow only start a single-shot
 * timer, so a burst of changes redraws once in RedrawNow. Draw compares fresh CurveData or MapData
 * with the last shown and redraws only on a difference. Asking the display for its 3-D support and
 * building the surface both wait until after the first paint, with the grid standing in meanwhile;
 * ShowPage resets the cached data so that the page now current is filled afresh.
 */
#include "graphs/map_graph_window.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPaintEvent>
#include <QScatterSeries>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "editor/colours.h"
#include "editor/language.h"
#include "graphs/map_grid_view.h"
#include "graphs/map_painted_surface.h"
#include "graphs/surface_support.h"
#include "link/qt_text.h"
#ifdef FENROLA_SURFACE
#include "graphs/map_surface_view.h"
#endif

namespace fenrola {

namespace {

// The smallest multiple of `step` at or above `value`, at least one step.
int RoundUp(int value, int step) {
    // For example, RoundUp(7300, 1000) gives (7300 + 999) / 1000 * 1000 = 8000, and RoundUp(0, 5)
    // gives 5 through the max, so an axis never shrinks to zero length.
    return std::max(step, (value + step - 1) / step * step);
}

}  // namespace

MapGraphWindow::MapGraphWindow(const ParameterImage& image, const std::uint8_t& language,
                               QWidget* parent, std::optional<SurfaceSupport> support)
    : QWidget(parent, Qt::Window),
      image_(image),
      language_(language),
      choice_label_(new QLabel(this)),
      choice_box_(new QComboBox(this)),
      grid_box_(new QCheckBox(this)),
      pages_(new QStackedWidget(this)),
      chart_(new QChart),
      chart_view_(new QChartView(chart_, this)),
      line_(new QLineSeries),
      point_(new QScatterSeries),
      rpm_axis_(new QValueAxis),
      degree_axis_(new QValueAxis),
      grid_(new MapGridView(this)) {
    setObjectName(QStringLiteral("MapGraphWindow"));
    choice_box_->setObjectName(QStringLiteral("GraphChoiceBox"));
    grid_box_->setObjectName(QStringLiteral("GraphGridBox"));
    chart_view_->setObjectName(QStringLiteral("GraphChart"));
    choice_label_->setBuddy(choice_box_);
    // Empty items, one per choice, so that the box's index i stands for kGraphChoices[i]; SetTexts
    // fills in their texts.
    for (std::size_t i = 0; i < kGraphChoices.size(); ++i) choice_box_->addItem(QString());

    line_->setPointsVisible(true);
    point_->setMarkerSize(14);
    point_->setColor(kLime);
    point_->setBorderColor(Qt::black);
    chart_->addSeries(line_);
    chart_->addSeries(point_);
    chart_->addAxis(rpm_axis_, Qt::AlignBottom);
    chart_->addAxis(degree_axis_, Qt::AlignLeft);
    // Both series share the same two axes, so the marker lands exactly on the curve point it
    // repeats.
    for (QAbstractSeries* s :
         {static_cast<QAbstractSeries*>(line_), static_cast<QAbstractSeries*>(point_)}) {
        s->attachAxis(rpm_axis_);
        s->attachAxis(degree_axis_);
    }
    rpm_axis_->setLabelFormat(QStringLiteral("%d"));
    degree_axis_->setLabelFormat(QStringLiteral("%d"));
    chart_->legend()->hide();
    chart_view_->setRenderHint(QPainter::Antialiasing);

    pages_->addWidget(chart_view_);
    pages_->addWidget(grid_);
    auto* top = new QHBoxLayout;
    top->addWidget(choice_label_);
    top->addWidget(choice_box_);
    top->addSpacing(16);
    top->addWidget(grid_box_);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pages_, 1);

    // Till the display has been asked: the grid.
    grid_box_->setChecked(true);
    // SetSupport enables the box later, unless there is no 3-D.
    grid_box_->setEnabled(false);
    redraw_timer_.setParent(this);
    redraw_timer_.setObjectName(QStringLiteral("GraphRedrawTimer"));
    // Single-shot and started only while idle, so changes arriving within kRedrawMs of the first
    // one merge into one redraw.
    redraw_timer_.setSingleShot(true);
    redraw_timer_.setInterval(kRedrawMs);
    connect(&redraw_timer_, &QTimer::timeout, this, &MapGraphWindow::RedrawNow);
    // By mouse or by the arrow keys.
    connect(choice_box_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 comes when the box empties. The comparison with choice_ stops SetChoice's
        // own setCurrentIndex from coming back into SetChoice.
        if (index >= 0 && index != static_cast<int>(choice_))
            SetChoice(kGraphChoices[static_cast<std::size_t>(index)]);
    });
    // Because clicked fires only on the user's click, not on setChecked, the box's updates in
    // SetSupport and SetSurface do not loop back here.
    connect(grid_box_, &QCheckBox::clicked, this, [this](bool grid) { SetSurface(!grid); });
    // Without a support given here, support_known_ stays false until the display is asked after
    // the first paint.
    if (support) SetSupport(*support);
    SetTexts();
    ShowPage();
    resize(760, 520);
}

MapGraphWindow::~MapGraphWindow() = default;

void MapGraphWindow::SetChoice(EditTable choice) {
    // The servo curve has no graph.
    if (std::ranges::find(kGraphChoices, choice) == kGraphChoices.end()) return;
    choice_ = choice;
    choice_box_->setCurrentIndex(static_cast<int>(choice));
    ShowPage();
}

// Without 3-D the grid is all there is: ticked, and not to be unticked. Drawn in software, the
// grid comes first and the surface is the technician's choice.
void MapGraphWindow::SetSupport(SurfaceSupport support) {
    support_ = support;
    support_known_ = true;
    surface_wanted_ = SurfaceFirst(support_);
    grid_box_->setChecked(!surface_wanted_);
    grid_box_->setEnabled(support_ != SurfaceSupport::None);
    ShowPage();
}

bool MapGraphWindow::SetSurface(bool on) {
    // A surface asked for before support is known asks the display at once, through
    // SurfaceSupportHere.
    if (!support_known_) SetSupport(SurfaceSupportHere());
    // Without 3-D the request is refused and the grid stays.
    if (on && support_ == SurfaceSupport::None) return false;
    surface_wanted_ = on;
    grid_box_->setChecked(!on);
    ShowPage();
    return true;
}

bool MapGraphWindow::SurfaceShown() const {
    // surface_ may exist and still not be the current page, for instance after the grid was chosen
    // again.
    return surface_ && pages_->currentWidget() == surface_;
}

void MapGraphWindow::ShowPage() {
    // With the cache cleared, Draw fills whichever page is now current, even if that widget holds
    // data from an earlier visit.
    curve_.reset();
    map_.reset();
    if (!MapOf(choice_)) {
        pages_->setCurrentWidget(chart_view_);
    } else if (surface_wanted_ && surface_) {
        pages_->setCurrentWidget(surface_);
    } else {
        // The grid stands in until the surface is built, after the window has been drawn.
        pages_->setCurrentWidget(grid_);
        // While after_paint_ is set, AfterFirstPaint builds the surface; otherwise a zero-delay
        // timer builds it once control returns to the event loop.
        if (surface_wanted_ && isVisible() && !after_paint_)
            QTimer::singleShot(0, this, &MapGraphWindow::BuildSurface);
    }
    SetTexts();
    Draw();
}

// OpenGL's surface where a graphics processor draws it; where OpenGL is drawn in software, one
// painted without it, as OpenGL's would block the window for up to a second and hold 80 MB.
void MapGraphWindow::BuildSurface() {
    // These guards make a repeated or outdated queued call do nothing: the surface is built, no
    // longer wanted, the curve was chosen meanwhile, or the window is hidden.
    if (surface_ || !surface_wanted_ || !MapOf(choice_) || !isVisible()) return;
#ifdef FENROLA_SURFACE
    if (support_ == SurfaceSupport::Hardware) surface_ = new MapSurfaceView(this);
#endif
    // The painted surface also serves in builds without FENROLA_SURFACE.
    if (!surface_) surface_ = new MapPaintedSurface(this);
    pages_->addWidget(surface_);
    // ShowPage now finds surface_, switches to it and fills it through Draw.
    ShowPage();
}

void MapGraphWindow::Refresh() {
    // Hidden, it draws nothing: showing it takes everything afresh.
    if (isVisible() && !redraw_timer_.isActive()) redraw_timer_.start();
}

void MapGraphWindow::Follow(const Marking& marking) {
    // The marking is kept even while hidden, so the next Draw uses it.
    marking_ = marking;
    Refresh();
}

void MapGraphWindow::RedrawNow() {
    redraw_timer_.stop();
    // redraws_ counts only draws that changed something on screen.
    if (isVisible() && Draw()) ++redraws_;
}

bool MapGraphWindow::Draw() {
    bool changed = false;
    if (const std::optional<FuelMap> map = MapOf(choice_)) {
        const MapData shown = MapDataOf(image_, *map);
        if (map_ != shown) changed = ShowMap(shown);
    } else {
        const CurveData shown = AdvanceCurveOf(image_);
        if (curve_ != shown) changed = ShowCurve(shown);
    }
    // The marks are checked on every draw, even with unchanged data, because a new marking alone
    // must move the marker; each mark method returns false for the kind of table not shown.
    if (ShowCurveMark()) changed = true;
    if (ShowMapMark()) changed = true;
    return changed;
}

void MapGraphWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Draw();
    // Set when support is still unknown or a wanted surface is not built, so that the next paint
    // schedules that work.
    after_paint_ = !support_known_ || (surface_wanted_ && !surface_);
}

// Whatever takes long is left until the window has been drawn, so that it shows at once.
void MapGraphWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!after_paint_) return;
    // Cleared first, so later paints schedule nothing more.
    after_paint_ = false;
    QTimer::singleShot(0, this, &MapGraphWindow::AfterFirstPaint);
}

void MapGraphWindow::AfterFirstPaint() {
    if (support_known_) {
        BuildSurface();
        return;
    }
    // Answered later where the display must be asked; the grid meanwhile. Setting it builds the
    // surface next, where it comes first.
    AskSurfaceSupport(this, [this](SurfaceSupport support) {
        // This check keeps a late answer from overriding support set meanwhile, for example by
        // SetSurface. SetSupport runs ShowPage, which queues BuildSurface where the surface comes
        // first.
        if (!support_known_) SetSupport(support);
    });
}

bool MapGraphWindow::ShowCurve(const CurveData& values) {
    curve_ = values;
    QList<QPointF> points;
    // Point i pairs rpm[i] with degrees[i], drawn in array order.
    for (std::size_t i = 0; i < values.rpm.size(); ++i)
        points.append(QPointF(values.rpm[i], values.degrees[i]));
    line_->replace(points);
    const int top_rpm = *std::max_element(values.rpm.begin(), values.rpm.end());
    const int top_degrees = *std::max_element(values.degrees.begin(), values.degrees.end());
    // Past the highest point, so that the operating point's marker there is not cut at the
    // axis' end; ticks at round speeds and degrees.
    rpm_axis_->setRange(0, RoundUp(top_rpm + 1, 1000));
    rpm_axis_->applyNiceNumbers();
    degree_axis_->setRange(0, RoundUp(top_degrees + 1, 5));
    degree_axis_->applyNiceNumbers();
    ShowCurveMark();
    return true;
}

bool MapGraphWindow::ShowCurveMark() {
    // No marker is drawn while a map is chosen or before a curve is drawn, because the mark
    // indexes curve_.
    if (MapOf(choice_) || !curve_) return false;
    const std::optional<GraphMark> mark = CurveMarkOf(marking_);
    QList<QPointF> points;
    if (mark) {
        const auto i = static_cast<std::size_t>(mark->element);
        points.append(QPointF(curve_->rpm[i], curve_->degrees[i]));
        // The colour is set only for a mark; an empty point list hides the marker.
        point_->setColor(ToColour(mark->colour));
    }
    // An unchanged marker reports no change, so it counts no redraw.
    if (point_->points() == points) return false;
    point_->replace(points);
    return true;
}

bool MapGraphWindow::ShowMap(const MapData& values) {
    map_ = values;
    // Only the widget on show gets the data; the other keeps older data until ShowPage's reset
    // makes Draw replace it on a switch.
    if (SurfaceShown()) {
        surface_->SetData(values);
        return true;
    }
    grid_->SetData(values);
    return true;
}

bool MapGraphWindow::ShowMapMark() {
    const std::optional<FuelMap> map = MapOf(choice_);
    if (!map) return false;
    const std::optional<GraphMark> mark = MapMarkOf(marking_, *map);
    if (SurfaceShown()) {
        // GraphMark compares both element and colour, so a change of colour alone counts as a
        // change.
        if (surface_->Mark() == mark) return false;
        surface_->SetMark(mark);
        return true;
    }
    if (grid_->Mark() == mark) return false;
    grid_->SetMark(mark);
    return true;
}

void MapGraphWindow::LanguageChanged() {
    SetTexts();
}

void MapGraphWindow::SetTexts() {
    const int l = language_;
    setWindowTitle(Said(l, Msg::GraphTitle));
    choice_label_->setText(Said(l, Msg::GraphChoice));
    for (std::size_t i = 0; i < kGraphChoices.size(); ++i)
        choice_box_->setItemText(static_cast<int>(i), Said(l, TitleOf(kGraphChoices[i])));
    grid_box_->setText(Said(l, Msg::GraphGrid));
    // The tooltip explains the tick: either it cannot be unticked without 3-D, or the surface is
    // drawn in software. There is none with hardware support or while support is unknown.
    grid_box_->setToolTip(!support_known_                        ? QString()
                          : support_ == SurfaceSupport::None     ? Said(l, Msg::GraphNo3d)
                          : support_ == SurfaceSupport::Software ? Said(l, Msg::GraphSoftware3d)
                                                                 : QString());
    rpm_axis_->setTitleText(Said(l, Msg::SheetSpeed));
    degree_axis_->setTitleText(Said(l, Msg::GraphAdvanceAxis));
    const std::optional<FuelMap> map = MapOf(choice_);
    // The chart's texts are set whatever is chosen, so switching to the curve finds them already
    // in the current language.
    chart_->setTitle(Said(l, Msg::TableCurve));
    // A screen reader names a graph by what it shows and tells its axes.
    const QString speed = Said(l, Msg::SheetSpeed);
    chart_view_->setAccessibleName(Said(l, Msg::TableCurve));
    chart_view_->setAccessibleDescription(Said(l, Msg::GraphAdvanceAxis) + QStringLiteral(" / ") +
                                          speed);
    // The texts below are for maps only; while the curve shows, the grid and surface keep the last
    // map's texts.
    if (!map) return;
    const QString rows = Said(l, MapDef(*map).load == MapLoad::Throttle ? Msg::SheetThrottleRows
                                                                        : Msg::SheetPressureRows);
    const QString title = Said(l, TitleOf(choice_));
    const QString axes = rows + QStringLiteral(" / ") + speed;
    grid_->SetAxisTitles(speed, rows);
    grid_->SetLocale(LanguageLocale(l));
    grid_->setAccessibleName(title);
    grid_->setAccessibleDescription(axes);
    // A surface built later gets its texts when BuildSurface runs ShowPage, which calls SetTexts.
    if (surface_) {
        surface_->SetAxisTitles(speed, rows, Said(l, Msg::GraphCellAxis));
        surface_->setAccessibleName(title);
        surface_->setAccessibleDescription(axes);
    }
}

CurveData MapGraphWindow::CurveShown() const {
    CurveData shown;
    const QList<QPointF> points = line_->points();
    // The points are read back from the series and cut to int; any entries past the series' points
    // stay zero.
    for (qsizetype i = 0; i < points.size() && i < kAxisLength; ++i) {
        shown.rpm[static_cast<std::size_t>(i)] = static_cast<int>(points[i].x());
        shown.degrees[static_cast<std::size_t>(i)] = static_cast<int>(points[i].y());
    }
    return shown;
}

std::optional<int> MapGraphWindow::CurveMarkShown() const {
    const QList<QPointF> points = point_->points();
    if (points.isEmpty() || !curve_) return std::nullopt;
    // The mark is found by its position; where two curve points coincide, the first one wins.
    for (std::size_t i = 0; i < curve_->rpm.size(); ++i) {
        if (points.front() == QPointF(curve_->rpm[i], curve_->degrees[i]))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

std::optional<MapData> MapGraphWindow::MapShown() const {
    if (!MapOf(choice_)) return std::nullopt;
    // Returns the data the widget on show holds, which may differ from map_.
    if (SurfaceShown()) return surface_->Data();
    return grid_->Data();
}

std::optional<GraphMark> MapGraphWindow::MapMarkShown() const {
    if (!MapOf(choice_)) return std::nullopt;
    if (SurfaceShown()) return surface_->Mark();
    return grid_->Mark();
}

}  // namespace fenrola
