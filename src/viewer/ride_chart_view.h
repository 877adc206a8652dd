#pragma once
// The ride chart's view: rubber-band and wheel zoom and panning act on the time axis only, and the
// mouse moves the cursor.

#include <QChartView>
#include <QPoint>
#include <QValueAxis>
#include <optional>

namespace fenrola {

// A chart view whose gestures move along the time axis within the ride.
class RideChartView : public QChartView {
    Q_OBJECT

  public:
    explicit RideChartView(QChart* chart, QWidget* parent = nullptr);

    // The axis the gestures act on and the ride's first and last moment they stay within.
    void SetTimeAxis(QValueAxis* axis) { time_ = axis; }
    void SetLimits(double first, double last);

    // Zooms the time axis around `centre` (factor below 1 zooms in).
    void ZoomTime(double factor, double centre);
    // Moves the time axis by a share of what it shows (positive: later).
    void PanTime(double share);

  signals:
    void CursorMoved(double time);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The view's actions as a menu: from the keyboard at once, from the mouse when the right
    // button is let go without having panned.
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // The moment under a point of the view, if it lies over the plot.
    std::optional<double> TimeAt(QPoint point) const;
    void SetRange(double min, double max);

    QValueAxis* time_ = nullptr;
    double first_ = 0, last_ = 1;
    std::optional<QPoint> pan_from_;
    bool panned_ = false;  // since the right button went down
};

}  // namespace fenrola
