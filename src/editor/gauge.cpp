/*
 * Implements a bar gauge widget whose setters store the range, the progress, the bar colour and
 * the text, and call update() only when something really changed. paintEvent then draws a white
 * background, a bar whose width is proportional to the progress within the range, a dark grey
 * frame and centred figures. With no text set, the figures are the integer percentage. While
 * disabled, both the bar colour and the text colour change.
 */
#include "editor/gauge.h"

#include "editor/colours.h"

#include <QPainter>
#include <algorithm>

namespace fenrola {

Gauge::Gauge(QWidget* parent) : QWidget(parent) {}

void Gauge::SetRange(int min, int max) {
    min_ = min;
    // The maximum is held at or above the minimum, so the span is never negative; the current
    // progress is then clamped again, e.g. progress 80 under a new range 0..50 becomes 50.
    max_ = std::max(min, max);
    SetProgress(progress_);
}

void Gauge::SetProgress(int value) {
    const int clamped = std::clamp(value, min_, max_);
    if (clamped == progress_) return;
    progress_ = clamped;
    update();
}

void Gauge::SetForeColour(const QColor& colour) {
    if (colour == fore_) return;
    fore_ = colour;
    update();
}

void Gauge::SetText(const QString& text) {
    // QString compares a null and an empty string as equal, so the null test lets a switch between
    // null (percentage) and "" (blank) still repaint.
    if (text == text_ && text.isNull() == text_.isNull()) return;
    text_ = text;
    update();
}

QString Gauge::Text() const {
    if (!text_.isNull()) return text_;
    const int span = max_ - min_;
    // Integer division truncates: range 0..200 at progress 150 gives 75%, and an empty span gives
    // 0%.
    const int percent = span > 0 ? 100 * (progress_ - min_) / span : 0;
    return QString::number(percent) + QLatin1Char('%');
}

QColor Gauge::BarColour() const {
    // Disabled, the bar is a grey with the colour's lightness but never darker than 180.
    return isEnabled() ? fore_ : QColor::fromHsl(0, 0, std::max(fore_.lightness(), 180));
}

// The figures lie over the bar and the white beside it.
QColor Gauge::TextColour() const {
    return ReadableOn(isEnabled() ? QColor(Qt::black) : QColor(Qt::darkGray),
                      {QColor(Qt::white), BarColour()});
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), Qt::white);
    const int span = max_ - min_;
    // The bar fills the inside of the frame: for a widget 101 pixels wide, the frame is 100 wide,
    // so the full bar is 99 pixels and half progress gives 49.
    const int filled = span > 0 ? (frame.width() - 1) * (progress_ - min_) / span : 0;
    // Disabled: a stale reading, the bar in a light grey of its own lightness and grey figures.
    p.fillRect(QRect(frame.left() + 1, frame.top() + 1, filled, frame.height() - 1), BarColour());
    p.setPen(Qt::darkGray);
    p.drawRect(frame);
    p.setPen(TextColour());
    p.drawText(rect(), Qt::AlignCenter, Text());
}

}  // namespace fenrola
