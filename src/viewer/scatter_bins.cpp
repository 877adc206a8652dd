/*
 * Counts rows into a grid of cells laid over an x and a y value range, keeping per cell the number
 * of rows, how many had a colour value and the sum of those values. All three are flat vectors
 * indexed row by row. BinRows feeds each row's values from callbacks into Add, and MeanColour and
 * Box turn the sums back into means.
 */
#include "viewer/scatter_bins.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fenrola {

int BinAxis::CellOf(double value) const {
    // Comparisons with NaN are false, so the negated test also turns NaN away.
    if (!(value >= min && value <= max) || cells < 1) return -1;
    // An axis with no span puts every value in cell 0.
    if (max <= min) return 0;
    // With 0 to 10 in 5 cells, 7 gives 3.5 and so cell 3, and 10 gives 5, which the next line caps
    // at cell 4.
    const int cell = static_cast<int>((value - min) / (max - min) * cells);
    return std::min(cell, cells - 1);
}

double BinAxis::Centre(int cell) const {
    // For cell 3 of that axis: 0 + 10 × 3.5 / 5 = 7.
    return min + (max - min) * (cell + 0.5) / std::max(cells, 1);
}

ScatterBins::ScatterBins(BinAxis x, BinAxis y) : x_(x), y_(y) {
    // At least one cell each way keeps the vectors non-empty.
    x_.cells = std::max(x_.cells, 1);
    y_.cells = std::max(y_.cells, 1);
    const std::size_t size =
        static_cast<std::size_t>(x_.cells) * static_cast<std::size_t>(y_.cells);
    counts_.assign(size, 0);
    coloured_.assign(size, 0);
    sums_.assign(size, 0.0);
}

void ScatterBins::Add(double x, double y, double colour) {
    const int column = x_.CellOf(x);
    const int row = y_.CellOf(y);
    if (column < 0 || row < 0) return;
    const std::size_t i = Index(column, row);
    most_ = std::max(most_, ++counts_[i]);
    ++binned_;
    if (!std::isnan(colour)) {
        ++coloured_[i];
        sums_[i] += colour;
    }
}

double ScatterBins::MeanColour(int column, int row) const {
    const std::size_t i = Index(column, row);
    return coloured_[i] ? sums_[i] / coloured_[i] : std::numeric_limits<double>::quiet_NaN();
}

BinSummary ScatterBins::Box(int c0, int r0, int c1, int r1) const {
    BinSummary box;
    double sum = 0;
    // Bounds outside the grid are clipped, so a box near an edge reads only the cells that exist.
    for (int r = std::max(r0, 0); r <= std::min(r1, y_.cells - 1); ++r) {
        for (int c = std::max(c0, 0); c <= std::min(c1, x_.cells - 1); ++c) {
            const std::size_t i = Index(c, r);
            box.rows += counts_[i];
            box.coloured += coloured_[i];
            sum += sums_[i];
        }
    }
    box.meanColour = box.coloured ? sum / static_cast<double>(box.coloured)
                                  : std::numeric_limits<double>::quiet_NaN();
    return box;
}

ScatterBins BinRows(std::size_t first, std::size_t end, BinAxis x, BinAxis y, const ValueOfRow& xs,
                    const ValueOfRow& ys, const ValueOfRow& colour) {
    ScatterBins bins(x, y);
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t row = first; row < end; ++row)
        bins.Add(xs(row), ys(row), colour ? colour(row) : kNaN);
    return bins;
}

}  // namespace fenrola
