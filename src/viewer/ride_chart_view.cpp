/*
 * Turns the wheel, the keys and right or middle drags into zooms and pans of the time axis given
 * by SetTimeAxis. Each one goes through SetRange, which keeps the span within the limits from
 * SetLimits and no shorter than kShortestSpan. The left button keeps the base class's rubber band,
 * set to horizontal. Mouse moves over the plot emit CursorMoved with the time under the pointer,
 * and a right click without a drag shows the view's actions as a menu. Until SetTimeAxis is
 * called, the wheel, the key and the drag gestures do nothing.
 */
#include "viewer/ride_chart_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace fenrola {
namespace {

// Below this the line between two rows fills the plot: nothing more to see.
constexpr double kShortestSpan = 0.05;

}  // namespace

RideChartView::RideChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    setRubberBand(QChartView::HorizontalRubberBand);
    setRenderHint(QPainter::Antialiasing);
    // Tracking on both the view and its viewport lets moves with no button held reach
    // mouseMoveEvent; StrongFocus lets the keys arrive.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void RideChartView::SetLimits(double first, double last) {
    first_ = first;
    // This keeps the limits at least kShortestSpan apart, so the clamps in SetRange always have a
    // lower bound not above the upper; first 3 and last 3 give last 3.05.
    last_ = std::max(last, first + kShortestSpan);
}

void RideChartView::SetRange(double min, double max) {
    // The span is clamped first and then its start, so the whole window stays inside the ride;
    // with limits 0 to 100, asking for 95 to 110 gives 85 to 100.
    const double span = std::clamp(max - min, kShortestSpan, last_ - first_);
    min = std::clamp(min, first_, last_ - span);
    time_->setRange(min, min + span);
}

void RideChartView::ZoomTime(double factor, double centre) {
    if (!time_) return;
    const double min = time_->min(), max = time_->max();
    // The centre keeps its place on screen; 0 to 10 with factor 0.8 around 5 becomes 1 to 9.
    SetRange(centre - (centre - min) * factor, centre + (max - centre) * factor);
}

void RideChartView::PanTime(double share) {
    if (!time_) return;
    // With a 20 s span, a share of 0.1 shifts 2 s; at the ride's ends SetRange stops the shift and
    // keeps the span.
    const double shift = (time_->max() - time_->min()) * share;
    SetRange(time_->min() + shift, time_->max() + shift);
}

std::optional<double> RideChartView::TimeAt(QPoint point) const {
    if (!time_) return std::nullopt;
    // View coordinates go through the scene into the chart's own coordinates, where plotArea is
    // given.
    const QPointF at = chart()->mapFromScene(mapToScene(point));
    const QRectF plot = chart()->plotArea();
    if (plot.width() <= 0 || at.x() < plot.left() || at.x() > plot.right()) return std::nullopt;
    return time_->min() + (at.x() - plot.left()) / plot.width() * (time_->max() - time_->min());
}

void RideChartView::wheelEvent(QWheelEvent* event) {
    const std::optional<double> centre = TimeAt(event->position().toPoint());
    if (time_ && event->angleDelta().y() != 0) {
        // One wheel notch is 120 units: up gives a factor of 0.8 (zoom in) and down gives 1/0.8 =
        // 1.25. Away from the plot, the zoom centres on the middle of the span.
        const double notches = event->angleDelta().y() / 120.0;
        ZoomTime(std::pow(0.8, notches), centre.value_or((time_->min() + time_->max()) / 2));
    }
    // The event is taken even when nothing zoomed, and the base class never sees it.
    event->accept();
}

void RideChartView::mousePressEvent(QMouseEvent* event) {
    // The right and middle buttons pan; the base class would zoom out on the right one.
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        // A set pan_from_ marks a pan in progress for mouseMoveEvent.
        pan_from_ = event->position().toPoint();
        panned_ = false;
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void RideChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (pan_from_) {
        const double width = chart()->plotArea().width();
        // The sign makes the content follow the pointer; dragging 40 px right on a 400 px plot
        // pans by -0.1 of the span.
        if (width > 0) PanTime(-(point.x() - pan_from_->x()) / width);
        // Any movement counts, so a right click that moved at all opens no menu.
        panned_ = panned_ || point != *pan_from_;
        // Each move pans only by the distance since the previous one.
        pan_from_ = point;
        event->accept();
        return;
    }
    if (const std::optional<double> time = TimeAt(point)) emit CursorMoved(*time);
    QChartView::mouseMoveEvent(event);
}

void RideChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        pan_from_.reset();
        event->accept();
        // The menu is opened here, on release, so that a right drag pans instead.
        if (event->button() == Qt::RightButton && !panned_ && !actions().isEmpty())
            QMenu::exec(actions(), event->globalPosition().toPoint(), nullptr, this);
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void RideChartView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // Mouse-driven context menus are left to mouseReleaseEvent; one from the keyboard opens here
    // at once.
    if (event->reason() == QContextMenuEvent::Mouse || actions().isEmpty()) return;
    QMenu::exec(actions(), event->globalPos(), nullptr, this);
}

void RideChartView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            PanTime(-0.1);
            break;
        case Qt::Key_Right:
            PanTime(0.1);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Up:
            if (time_) ZoomTime(0.8, (time_->min() + time_->max()) / 2);
            break;
        case Qt::Key_Minus:
        case Qt::Key_Down:
            if (time_) ZoomTime(1.25, (time_->min() + time_->max()) / 2);
            break;
        default:
            QChartView::keyPressEvent(event);
            return;
    }
    event->accept();
}

}  // namespace fenrola
