// The points a line keeps at a width: every row while the rows fit the pixel columns; beyond, each
// column's first, lowest, highest and last row in time order, a pause starting a new column,
// empty fields left out, the rows just outside the span kept for the line to reach the edges; on
// a long random line, each column's extremes present with a bounded number of points; and blocks
// summed up beforehand, also while the line grows, give the very points the rows give.
#include "viewer/line_decimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace fenrola {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

std::vector<double> Seconds(std::size_t count) {
    std::vector<double> times(count);
    for (std::size_t i = 0; i < count; ++i) times[i] = static_cast<double>(i);
    return times;
}

TEST(LineDecimationTest, EachColumnKeepsItsFirstLowestHighestAndLastInTimeOrder) {
    const struct {
        const char* what;
        std::vector<double> values;  // row r at r seconds
        std::vector<std::size_t> pauses;
        PlotSpan span;
        QList<QPointF> points;
    } cases[] = {
        {"fewer rows than columns: every row, the empty field left out",
         {5, kNone, 1, 4},
         {},
         {0, 4, 10},
         {{0, 5}, {2, 1}, {3, 4}}},
        {"two columns of four: the first all four, the flat one its ends",
         {5, 9, 1, 4, 2, 2, 2, 2},
         {},
         {0, 8, 2},
         {{0, 5}, {1, 9}, {2, 1}, {3, 4}, {4, 2}, {7, 2}}},
        {"lowest before highest stays in that order",
         {3, 0, 2, 8, 3, 3, 3, 3},
         {},
         {0, 8, 2},
         {{0, 3}, {1, 0}, {3, 8}, {4, 3}, {7, 3}}},
        {"extremes at the ends are not doubled",
         {0, 5, 6, 9, 9, 6, 5, 0},
         {},
         {0, 8, 2},
         {{0, 0}, {3, 9}, {4, 9}, {7, 0}}},
        {"a pause starts a new column: the rows either side stay exact",
         {1, 7, 2, kNone, 3, 9, 0, 4},
         {3},
         {0, 8, 1},
         {{0, 1}, {1, 7}, {2, 2}, {4, 3}, {5, 9}, {6, 0}, {7, 4}}},
        {"empty fields are left out of a column",
         {kNone, 4, kNone, 6, 1, 1, kNone, 1},
         {},
         {0, 8, 2},
         {{1, 4}, {3, 6}, {4, 1}, {7, 1}}},
    };
    for (const auto& c : cases) {
        const std::vector<double> times = Seconds(c.values.size());
        const QList<QPointF> points =
            DecimatedLine(times, c.pauses, RowRange{0, times.size()}, c.span,
                          [&](std::size_t r) { return c.values[r]; });
        EXPECT_EQ(points, c.points) << c.what;
    }
}

TEST(LineDecimationTest, RowsToDrawAreTheSpansAndOneOnEitherSide) {
    const std::vector<double> times = {0, 1, 2, 3, 4};
    const struct {
        double from, to;
        std::size_t first, end;
    } cases[] = {
        {1.5, 2.5, 1, 4}, {1, 3, 0, 5}, {0, 4, 0, 5}, {-2, -1, 0, 1}, {5, 6, 4, 5}, {2, 2, 1, 4},
    };
    for (const auto& c : cases) {
        const RowRange range = RowsToDraw(times, c.from, c.to);
        EXPECT_EQ(range.first, c.first) << c.from << ".." << c.to;
        EXPECT_EQ(range.end, c.end) << c.from << ".." << c.to;
    }
    EXPECT_EQ(RowsToDraw({}, 0, 1).end, 0u);
}

// A span inside a long line: the rows outside it are single points at the edges, and every
// column holds its rows' lowest and highest value among a few points, in time order.
TEST(LineDecimationTest, LongLineKeepsEveryColumnsExtremesWithAFewPointsEach) {
    constexpr std::size_t kRows = 100'000;
    constexpr int kColumns = 300;
    std::vector<double> times(kRows), values(kRows);
    std::mt19937 random(7);
    std::normal_distribution<double> step(0, 3);
    double v = 0;
    for (std::size_t i = 0; i < kRows; ++i) {
        times[i] = static_cast<double>(i) * 0.33;
        v += step(random);
        values[i] = i % 997 == 0 ? kNone : v;
    }
    const PlotSpan span{1000, 20000, kColumns};
    const RowRange range = RowsToDraw(times, span.from, span.to);
    const std::vector<std::size_t> pauses;
    const QList<QPointF> points =
        DecimatedLine(times, pauses, range, span, [&](std::size_t r) { return values[r]; });
    ASSERT_FALSE(points.isEmpty());
    EXPECT_LE(points.size(), 4 * (kColumns + 2));
    EXPECT_LT(points.front().x(), span.from);
    EXPECT_GT(points.back().x(), span.to);
    for (qsizetype i = 1; i < points.size(); ++i) ASSERT_LT(points[i - 1].x(), points[i].x());
    const double scale = kColumns / (span.to - span.from);  // as the line divides them
    std::vector<double> low(kColumns, INFINITY), high(kColumns, -INFINITY);
    for (std::size_t r = range.first; r < range.end; ++r) {
        if (times[r] < span.from || times[r] >= span.to || std::isnan(values[r])) continue;
        const auto c = std::min(static_cast<std::size_t>((times[r] - span.from) * scale),
                                static_cast<std::size_t>(kColumns - 1));
        low[c] = std::min(low[c], values[r]);
        high[c] = std::max(high[c], values[r]);
    }
    std::vector<double> drawn_low(kColumns, INFINITY), drawn_high(kColumns, -INFINITY);
    for (const QPointF& p : points) {
        if (p.x() < span.from || p.x() >= span.to) continue;
        const auto c = std::min(static_cast<std::size_t>((p.x() - span.from) * scale),
                                static_cast<std::size_t>(kColumns - 1));
        drawn_low[c] = std::min(drawn_low[c], p.y());
        drawn_high[c] = std::max(drawn_high[c], p.y());
    }
    EXPECT_EQ(drawn_low, low);
    EXPECT_EQ(drawn_high, high);
}

TEST(LineDecimationTest, BlocksGiveTheSamePointsAsTheRows) {
    constexpr std::size_t kRows = 20'000;
    std::vector<double> times(kRows), values(kRows);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> reading(0, 50);  // repeats, so that ties happen
    std::vector<std::size_t> pauses;
    for (std::size_t i = 0; i < kRows; ++i) {
        times[i] = static_cast<double>(i / 3);  // rows share moments too
        values[i] = i % 41 == 0 || (i >= 7000 && i < 7100) ? kNone : reading(random);
        if (i % 2999 == 5) pauses.push_back(i);
    }
    const auto value = [&](std::size_t r) { return values[r]; };
    // Summed up in two goes, as a followed line grows, with a block not yet whole between them.
    LineBlocks blocks;
    blocks.Extend(kRows / 2 + 7, std::span(pauses), value);
    blocks.Extend(kRows, std::span(pauses), value);
    const struct {
        double from, to;
        int columns;
    } spans[] = {
        {0, 6667, 300}, {0, 6667, 41}, {100.5, 2000.25, 500}, {2300, 2400, 7}, {5000, 9000, 1200},
    };
    for (const auto& s : spans) {
        const PlotSpan span{s.from, s.to, s.columns};
        const RowRange range = RowsToDraw(times, s.from, s.to);
        const QList<QPointF> by_rows = DecimatedLine(times, pauses, range, span, value);
        const QList<QPointF> by_blocks = DecimatedLine(times, pauses, range, span, value, &blocks);
        ASSERT_FALSE(by_rows.isEmpty());
        EXPECT_EQ(by_blocks, by_rows) << s.from << ".." << s.to << " in " << s.columns;
    }
}

}  // namespace
}  // namespace fenrola
