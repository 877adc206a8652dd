#pragma once
// The points a channel's line needs for one span of time at one width: a few per pixel column
// however many rows the span holds, so that a zoom or a pan costs the same at any log length. Each
// column keeps its first, lowest, highest and last row in time order, so the line drawn is the
// one every row would have drawn at that width; a pause of the connection starts new columns, so
// the rows on either side of it stay exact. Blocks of rows summed up once let a wide span skip
// the rows that lie within one pixel column.

#include <QList>
#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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

// The first, lowest, highest and last row with a value of each whole block of kRows rows of a
// line, so that a column spanning many rows takes a block at a time.
class LineBlocks {
  public:
    static constexpr std::size_t kRows = 32;

    struct Extreme {
        std::size_t row = 0;
        double value = 0;
    };
    struct Block {
        Extreme first, low, high, last;
        bool empty = true;    // no row with a value
        bool paused = false;  // holds a pause: its rows are taken one by one
    };

    void Clear() { blocks_ = {}; }  // and gives the memory back
    // Sums up the whole blocks of rows [0, rows) not summed up yet.
    template <class Value>
    void Extend(std::size_t rows, std::span<const std::size_t> pauses, Value&& value) {
        // Grown once: a log of many hours has tens of thousands of blocks.
        blocks_.reserve(rows / kRows);
        for (std::size_t start = blocks_.size() * kRows; start + kRows <= rows; start += kRows) {
            Block block;
            const auto pause = std::lower_bound(pauses.begin(), pauses.end(), start);
            block.paused = pause != pauses.end() && *pause < start + kRows;
            for (std::size_t r = start; r < start + kRows; ++r) {
                const double v = value(r);
                if (std::isnan(v)) continue;
                if (block.empty) block.first = block.low = block.high = {r, v};
                block.empty = false;
                if (v < block.low.value) block.low = {r, v};
                if (v > block.high.value) block.high = {r, v};
                block.last = {r, v};
            }
            blocks_.push_back(block);
        }
    }
    // The block that starts at `row`, when it is a whole one summed up.
    const Block* At(std::size_t row) const {
        if (row % kRows != 0 || row / kRows >= blocks_.size()) return nullptr;
        return &blocks_[row / kRows];
    }

  private:
    std::vector<Block> blocks_;
};

// The points of rows [range.first, range.end) of a line whose row r lies at times[r] with
// value(r) (NaN: no value, left out and bridged). `pauses` ascend and start new columns. With
// no more rows than pixel columns every row with a value is a point. `blocks`, when given, sum
// up the same line and give the same points sooner.
template <class Value>
QList<QPointF> DecimatedLine(std::span<const double> times, std::span<const std::size_t> pauses,
                             RowRange range, PlotSpan span, Value&& value,
                             const LineBlocks* blocks = nullptr) {
    using Extreme = LineBlocks::Extreme;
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
    // Rows in time order, or a block's rows at once; a row counts as its own block.
    const auto take = [&](int c, const Extreme& f, const Extreme& lo, const Extreme& hi,
                          const Extreme& la) {
        if (!open || c != column) {
            flush();
            open = true;
            column = c;
            first = f;
            low = lo;
            high = hi;
        }
        if (lo.value < low.value) low = lo;
        if (hi.value > high.value) high = hi;
        last = la;
    };
    auto pause = std::lower_bound(pauses.begin(), pauses.end(), range.first);
    for (std::size_t r = range.first; r < range.end;) {
        if (const LineBlocks::Block* block = blocks ? blocks->At(r) : nullptr;
            block && !block->paused && r + LineBlocks::kRows <= range.end) {
            const int c = column_of(times[r]);
            if (c == column_of(times[r + LineBlocks::kRows - 1])) {
                if (!block->empty) take(c, block->first, block->low, block->high, block->last);
                r += LineBlocks::kRows;
                continue;
            }
        }
        if (pause != pauses.end() && *pause == r) {
            flush();
            ++pause;
            ++r;
            continue;
        }
        const double v = value(r);
        if (!std::isnan(v)) {
            const Extreme e{r, v};
            take(column_of(times[r]), e, e, e, e);
        }
        ++r;
    }
    flush();
    return points;
}

}  // namespace fenrola
