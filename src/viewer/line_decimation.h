#pragma once
// The points a channel's line needs for one span of time at one width: a few per pixel column
// however many rows the span holds, so that a zoom or a pan costs the same at any log length. Each
// column keeps its first, lowest, highest and last row in time order, so the line drawn is the
// one every row would have drawn at that width; a pause of the connection starts new columns, so
// the rows on either side of it stay exact.

#include <QList>
#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

namespace fenrola {

// Where a line is drawn: the times the plot shows and its width in pixel columns.
struct PlotSpan {
    double from = 0;
    double to = 1;
    int columns = 1;
};

// The rows a span needs: those within it and the one on either side, so the line runs to the
// plot's edges. `times` ascend.
struct RowRange {
    std::size_t first = 0;
    std::size_t end = 0;  // past the last
};
RowRange RowsToDraw(std::span<const double> times, double from, double to);

// The points of rows [range.first, range.end) of a line whose row r lies at times[r] with
// value(r) (NaN: no value, left out and bridged). `pauses` ascend and start new columns. With
// no more rows than pixel columns every row with a value is a point.
template <class Value>
QList<QPointF> DecimatedLine(std::span<const double> times, std::span<const std::size_t> pauses,
                             RowRange range, PlotSpan span, Value&& value) {
    QList<QPointF> points;
    range.end = std::min(range.end, times.size());
    if (range.first >= range.end) return points;
    const std::size_t rows = range.end - range.first;
    const int columns = std::max(span.columns, 1);
    if (rows <= static_cast<std::size_t>(columns)) {
        points.reserve(static_cast<qsizetype>(rows));
        for (std::size_t r = range.first; r < range.end; ++r) {
            const double v = value(r);
            if (!std::isnan(v)) points.append(QPointF(times[r], v));
        }
        return points;
    }
    points.reserve(static_cast<qsizetype>(columns) * 4 + 8);
    const double width = span.to - span.from;
    const double scale = width > 0 ? columns / width : 0;
    // The column a moment falls in; the rows just outside the span get a column of their own.
    const auto column_of = [&](double t) {
        if (t < span.from) return -1;
        if (t >= span.to) return t > span.to ? columns + 1 : columns - 1;
        return std::min(static_cast<int>((t - span.from) * scale), columns - 1);
    };
    struct Extreme {
        std::size_t row;
        double value;
    };
    bool open = false;
    int column = 0;
    Extreme first{}, low{}, high{}, last{};
    const auto flush = [&] {
        if (!open) return;
        std::array<Extreme, 4> keep{first, low, high, last};
        std::sort(keep.begin(), keep.end(),
                  [](const Extreme& a, const Extreme& b) { return a.row < b.row; });
        std::size_t previous = static_cast<std::size_t>(-1);
        for (const Extreme& e : keep) {
            if (e.row == previous) continue;
            points.append(QPointF(times[e.row], e.value));
            previous = e.row;
        }
        open = false;
    };
    auto pause = std::lower_bound(pauses.begin(), pauses.end(), range.first);
    for (std::size_t r = range.first; r < range.end; ++r) {
        if (pause != pauses.end() && *pause == r) {
            flush();
            ++pause;
            continue;
        }
        const double v = value(r);
        if (std::isnan(v)) continue;
        const int c = column_of(times[r]);
        if (!open || c != column) {
            flush();
            open = true;
            column = c;
            first = low = high = {r, v};
        }
        if (v < low.value) low = {r, v};
        if (v > high.value) high = {r, v};
        last = {r, v};
    }
    flush();
    return points;
}

}  // namespace fenrola
