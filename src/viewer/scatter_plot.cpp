#include "viewer/scatter_plot.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "viewer/axis_ticks.h"

namespace fenrola {

namespace {

// Margins around the plot in pixels: the left one holds the y ticks and caption, the right one the
// colour legend and its caption.
constexpr int kLeft = 64, kRight = 96, kTop = 12, kBottom = 44;
// Half the side of the box of bins the pointer reads, in pixels.
constexpr int kPointerBox = 3;
// The centred scale's end at least and at most, so that noise is not shown as a big error and
// one wild row does not wash the rest out.
constexpr double kLeastCentredEnd = 2, kMostCentredEnd = 25;

QString TickText(double value, double step) {
    return QString::number(value, 'f', TickDecimals(step));
}

}  // namespace

ScatterPlot::ScatterPlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ScatterPlot"));
    setMouseTracking(true);
    setMinimumSize(360, 260);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect ScatterPlot::PlotRect() const {
    // At least 1 px each way, so the bin grid built from this rectangle never has zero cells.
    return QRect(kLeft, kTop, std::max(width() - kLeft - kRight, 1),
                 std::max(height() - kTop - kBottom, 1));
}

void ScatterPlot::SetInput(ScatterInput input) {
    input_ = std::move(input);
    // A hidden plot bins when shown, at the size it is shown at.
    stale_ = true;
    if (isVisible()) Rebin();
    update();
}

void ScatterPlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bins follow the plot's pixel count, so a new size needs new bins.
    if (isVisible()) Rebin();
}

void ScatterPlot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) Rebin();
}

void ScatterPlot::Rebin() {
    stale_ = false;
    const QRect plot = PlotRect();
    BinAxis x = input_.xRange, y = input_.yRange;
    // One bin per pixel of the plot.
    x.cells = plot.width();
    y.cells = plot.height();
    if (input_.x && input_.y)
        bins_ = BinRows(input_.first, input_.end, x, y, input_.x, input_.y, input_.colour);
    else
        bins_ = ScatterBins(x, y);
    // The scale spans the bins' means, so that the colours tell the span shown apart.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (int r = 0; r < y.cells; ++r) {
        for (int c = 0; c < x.cells; ++c) {
            const double mean = bins_.MeanColour(c, r);
            if (std::isnan(mean)) continue;
            low = std::min(low, mean);
            high = std::max(high, mean);
        }
    }
    if (input_.centred) {
        // The centred scale is symmetric about zero, reaching the largest mean in size; means from
        // -3 to 7 give -7 to 7, and means within ±1 give ±2.
        const double end = std::isfinite(low)
                               ? std::clamp(std::max(-low, high), kLeastCentredEnd, kMostCentredEnd)
                               : kLeastCentredEnd;
        low_ = -end;
        high_ = end;
    } else if (std::isfinite(low)) {
        low_ = low;
        // A flat scale is given a width of 1, so Tint never divides by zero.
        high_ = high > low ? high : low + 1;
    } else {
        low_ = 0;
        high_ = 1;
    }
    PaintImage();
}

QColor ScatterPlot::Tint(double value) const {
    // Bins with no colour value are grey.
    if (std::isnan(value)) return QColor(110, 110, 110);
    const double t = std::clamp((value - low_) / (high_ - low_), 0.0, 1.0);
    // Blue (low, rich) through green (the middle, on target) to red (high, lean).
    const QColor low(40, 80, 220), middle(30, 170, 60), high(220, 40, 30);
    const QColor& a = t < 0.5 ? low : middle;
    const QColor& b = t < 0.5 ? middle : high;
    // The scale runs in two halves; t = 0.75 gives s = 0.5, halfway between green and red.
    const double s = t < 0.5 ? t * 2 : t * 2 - 1;
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * s),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * s),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * s));
}

void ScatterPlot::PaintImage() {
    const int w = bins_.X().cells, h = bins_.Y().cells;
    image_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    // Opacity follows the logarithm of the count, relative to the busiest bin.
    const double most = std::log1p(std::max<double>(bins_.MostRows(), 1));
    for (int r = 0; r < h; ++r) {
        // Bin row 0 holds the lowest y and goes to the image's bottom line.
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(h - 1 - r));
        for (int c = 0; c < w; ++c) {
            const std::uint32_t count = bins_.Count(c, r);
            if (count == 0) continue;
            // A lone row still shows; the busiest bins are solid.
            const double alpha = 0.35 + 0.65 * std::log1p(count) / most;
            const QColor tint = Tint(bins_.MeanColour(c, r));
            // The image format is premultiplied, so each pixel must be too.
            line[c] = qPremultiply(qRgba(tint.red(), tint.green(), tint.blue(),
                                         static_cast<int>(std::lround(alpha * 255))));
        }
    }
    // A short ride would be specks a pixel wide: each bin also covers its empty neighbours, so a
    // lone row is a dot one sees; bins with rows of their own keep their colour.
    const QImage binned = image_;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) != 0) continue;
            // The first painted neighbour found wins, searching the line above first and left to
            // right within each line.
            for (int dy = -1; dy <= 1 && qAlpha(line[x]) == 0; ++dy) {
                if (y + dy < 0 || y + dy >= h) continue;
                const auto* near = reinterpret_cast<const QRgb*>(binned.constScanLine(y + dy));
                for (int dx = -1; dx <= 1; ++dx) {
                    if (x + dx < 0 || x + dx >= w || qAlpha(near[x + dx]) == 0) continue;
                    line[x] = near[x + dx];
                    break;
                }
            }
        }
    }
}

void ScatterPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect plot = PlotRect();
    p.fillRect(plot, Qt::white);
    p.drawImage(plot.topLeft(), image_);
    const BinAxis& x = input_.xRange;
    const BinAxis& y = input_.yRange;
    const auto px = [&](double v) {
        // A floor of 1e-12 on the span avoids dividing by zero for an axis with no width.
        return plot.left() + (v - x.min) / std::max(x.max - x.min, 1e-12) * plot.width();
    };
    const auto py = [&](double v) {
        // The bottom edge of the QRect is its last pixel line, so the lowest value maps one pixel
        // below it, where the image's last line ends.
        return plot.bottom() + 1 - (v - y.min) / std::max(y.max - y.min, 1e-12) * plot.height();
    };

    // The map's grid over the points.
    p.setPen(QPen(QColor(60, 60, 60, 150), 1, Qt::DashLine));
    for (const double v : input_.gridX)
        if (v >= x.min && v <= x.max)
            p.drawLine(QPointF(px(v), plot.top()), QPointF(px(v), plot.bottom()));
    for (const double v : input_.gridY)
        if (v >= y.min && v <= y.max)
            p.drawLine(QPointF(plot.left(), py(v)), QPointF(plot.right(), py(v)));

    // Axes, ticks and captions.
    p.setPen(palette().windowText().color());
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    const QFontMetrics fm = p.fontMetrics();
    // About one x tick per 80 px and one y tick per 40 px.
    const std::vector<double> xt = RoundTicks(x.min, x.max, plot.width() / 80);
    // The step between the first two ticks sets how many decimals the labels show.
    const double xstep = xt.size() > 1 ? xt[1] - xt[0] : 0;
    for (const double v : xt) {
        const double at = px(v);
        p.drawLine(QPointF(at, plot.bottom()), QPointF(at, plot.bottom() + 4));
        const QString text = TickText(v, xstep);
        p.drawText(QPointF(at - fm.horizontalAdvance(text) / 2.0, plot.bottom() + 6 + fm.ascent()),
                   text);
    }
    const std::vector<double> yt = RoundTicks(y.min, y.max, plot.height() / 40);
    const double ystep = yt.size() > 1 ? yt[1] - yt[0] : 0;
    for (const double v : yt) {
        const double at = py(v);
        p.drawLine(QPointF(plot.left() - 4, at), QPointF(plot.left(), at));
        const QString text = TickText(v, ystep);
        p.drawText(
            QPointF(plot.left() - 6 - fm.horizontalAdvance(text), at + fm.ascent() / 2.0 - 1),
            text);
    }
    p.drawText(QRect(plot.left(), height() - fm.height() - 2, plot.width(), fm.height()),
               Qt::AlignHCenter, input_.xCaption);
    p.save();
    p.translate(2, plot.center().y());
    p.rotate(-90);
    p.drawText(QRect(-plot.height() / 2, 0, plot.height(), fm.height()), Qt::AlignHCenter,
               input_.yCaption);
    p.restore();

    // The legend: the colour scale with its ends and middle, captioned with its unit.
    if (!input_.colour) return;
    const QRect bar(plot.right() + 16, plot.top() + 4, 14, plot.height() - 8);
    // The gradient runs from the bar's bottom to its top, so low values sit at the bottom, as in
    // the plot.
    QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
    for (const double s : {0.0, 0.25, 0.5, 0.75, 1.0})
        gradient.setColorAt(s, Tint(low_ + (high_ - low_) * s));
    p.fillRect(bar, gradient);
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    const double step = (high_ - low_) / 2;
    for (const double s : {0.0, 0.5, 1.0}) {
        const double at = bar.bottom() - s * bar.height();
        const double v = low_ + (high_ - low_) * s;
        // When the ends are at least 20 apart, labels use the precision of a step of 1; narrower
        // scales use that of 0.1.
        QString text = TickText(v, step >= 10 ? 1 : 0.1);
        // On a centred scale, positive values get a plus sign.
        if (input_.centred && v > 0) text.prepend(QLatin1Char('+'));
        p.drawText(QPointF(bar.right() + 4, at + fm.ascent() / 2.0 - 1), text);
    }
    p.save();
    p.translate(width() - 2, plot.center().y());
    p.rotate(90);
    p.drawText(QRect(-plot.height() / 2, 0, plot.height(), fm.height()), Qt::AlignHCenter,
               input_.colourCaption);
    p.restore();
}

std::optional<ScatterPoint> ScatterPlot::PointAt(QPoint position) const {
    const QRect plot = PlotRect();
    if (!plot.contains(position)) return std::nullopt;
    const int c = position.x() - plot.left();
    // The bin row counts up from the plot's bottom, matching the image drawn upside down from the
    // bins.
    const int r = plot.bottom() - position.y();
    ScatterPoint point;
    point.x = bins_.X().Centre(c);
    point.y = bins_.Y().Centre(r);
    // Reads a 7 × 7 box of bins around the pointer; Box clips it at the plot's edges.
    point.rows = bins_.Box(c - kPointerBox, r - kPointerBox, c + kPointerBox, r + kPointerBox);
    return point;
}

void ScatterPlot::mouseMoveEvent(QMouseEvent* event) {
    emit Hovered(PointAt(event->position().toPoint()));
}

void ScatterPlot::leaveEvent(QEvent*) {
    // Leaving the widget clears what listeners show about the hovered point.
    emit Hovered(std::nullopt);
}

}  // namespace fenrola
