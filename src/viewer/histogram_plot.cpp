#include "viewer/histogram_plot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "viewer/axis_ticks.h"

namespace fenrola {

namespace {
constexpr int kLeft = 64, kRight = 16, kTop = 12, kBottom = 44;
constexpr int kCountTicks = 5;

}  // namespace

HistogramPlot::HistogramPlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HistogramPlot"));
    setMinimumSize(360, 240);
}

void HistogramPlot::SetHistogram(Histogram histogram, QString value_caption,
                                 QString count_caption) {
    histogram_ = std::move(histogram);
    value_caption_ = std::move(value_caption);
    count_caption_ = std::move(count_caption);
    update();
}

void HistogramPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect plot(kLeft, kTop, std::max(width() - kLeft - kRight, 1),
                     std::max(height() - kTop - kBottom, 1));
    p.fillRect(plot, Qt::white);
    const QFontMetrics fm = p.fontMetrics();
    const auto& counts = histogram_.counts;
    const std::uint64_t most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    if (most > 0) {
        const double bar = static_cast<double>(plot.width()) / static_cast<double>(counts.size());
        p.setPen(QColor(20, 60, 140));
        p.setBrush(QColor(70, 120, 200));
        for (std::size_t i = 0; i < counts.size(); ++i) {
            const double h =
                static_cast<double>(counts[i]) / static_cast<double>(most) * plot.height();
            if (h <= 0) continue;
            p.drawRect(QRectF(plot.left() + static_cast<double>(i) * bar, plot.bottom() + 1 - h,
                              std::max(bar - 1, 1.0), h));
        }
    }
    p.setPen(palette().windowText().color());
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    // The value axis at round values within the range, the count axis from 0 up.
    const double low = histogram_.min, span = histogram_.max - histogram_.min;
    const std::vector<double> values = RoundTicks(low, histogram_.max, plot.width() / 80);
    const double value_step = values.size() > 1 ? values[1] - values[0] : 1;
    for (const double v : values) {
        const double at = plot.left() + (span > 0 ? (v - low) / span : 0.5) * plot.width();
        const QString text = QString::number(v, 'f', TickDecimals(value_step));
        p.drawLine(QPointF(at, plot.bottom()), QPointF(at, plot.bottom() + 4));
        const double w = fm.horizontalAdvance(text);
        p.drawText(
            QPointF(std::clamp(at - w / 2, 0.0, width() - w), plot.bottom() + 6 + fm.ascent()),
            text);
    }
    for (const double v :
         most > 0 ? RoundTicks(0, static_cast<double>(most), kCountTicks) : std::vector<double>{}) {
        const double at = plot.bottom() + 1 - v / static_cast<double>(most) * plot.height();
        const QString text = QString::number(std::llround(v));
        p.drawLine(QPointF(plot.left() - 4, at), QPointF(plot.left(), at));
        p.drawText(
            QPointF(plot.left() - 6 - fm.horizontalAdvance(text), at + fm.ascent() / 2.0 - 1),
            text);
    }
    p.drawText(QRect(plot.left(), height() - fm.height() - 2, plot.width(), fm.height()),
               Qt::AlignHCenter, value_caption_);
    p.save();
    p.translate(2, plot.center().y());
    p.rotate(-90);
    p.drawText(QRect(-plot.height() / 2, 0, plot.height(), fm.height()), Qt::AlignHCenter,
               count_caption_);
    p.restore();
}

}  // namespace fenrola
