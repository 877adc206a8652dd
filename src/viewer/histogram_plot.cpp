#include "viewer/histogram_plot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace fenrola {

namespace {
constexpr int kLeft = 64, kRight = 16, kTop = 12, kBottom = 44;
constexpr int kCountTicks = 5;

QString Number(double value) {
    return QString::number(value, 'f',
                           std::abs(value) >= 100 || value == std::round(value) ? 0 : 1);
}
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
            p.drawRect(
                QRectF(plot.left() + i * bar, plot.bottom() + 1 - h, std::max(bar - 1, 1.0), h));
        }
    }
    p.setPen(palette().windowText().color());
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    // The value axis: the ends and the middle of the range.
    for (const double s : {0.0, 0.5, 1.0}) {
        const double at = plot.left() + s * plot.width();
        const QString text = Number(histogram_.min + (histogram_.max - histogram_.min) * s);
        p.drawLine(QPointF(at, plot.bottom()), QPointF(at, plot.bottom() + 4));
        const double w = fm.horizontalAdvance(text);
        p.drawText(
            QPointF(std::clamp(at - w / 2, 0.0, width() - w), plot.bottom() + 6 + fm.ascent()),
            text);
    }
    // The count axis.
    for (int i = 0; i <= kCountTicks && most > 0; ++i) {
        const double v = static_cast<double>(most) * i / kCountTicks;
        const double at = plot.bottom() + 1 - static_cast<double>(plot.height()) * i / kCountTicks;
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
