#pragma once
// The points of a scatter plot gathered into a grid of bins, one a pixel, so that a plot of half a
// million rows costs a pass over the rows and a paint of the grid rather than a point each. Each
// bin keeps its rows and the sum of their colour values; no widgets here.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace fenrola {

// A value range split into equal cells: a value on `max` falls into the last cell.
struct BinAxis {
    double min = 0;
    double max = 1;
    int cells = 1;

    // The cell of a value, -1 outside the range (or for NaN).
    int CellOf(double value) const;
    // The value at the middle of a cell.
    double Centre(int cell) const;
};

// What a box of bins holds.
struct BinSummary {
    std::uint64_t rows = 0;
    std::uint64_t coloured = 0;  // rows with a colour value
    double meanColour = 0;       // NaN when none has one
};

// Rows gathered by their x and y into a grid; column 0 holds the lowest x, row 0 the lowest y.
class ScatterBins {
  public:
    ScatterBins() = default;
    ScatterBins(BinAxis x, BinAxis y);

    // A row's point; left out when x or y is NaN or outside the axes. A NaN colour counts the row
    // without a colour.
    void Add(double x, double y, double colour);

    const BinAxis& X() const { return x_; }
    const BinAxis& Y() const { return y_; }
    std::uint32_t Count(int column, int row) const { return counts_[Index(column, row)]; }
    // The mean colour value of a bin; NaN when none of its rows has one.
    double MeanColour(int column, int row) const;
    // The bins of columns [c0, c1] and rows [r0, r1], clipped to the grid.
    BinSummary Box(int c0, int r0, int c1, int r1) const;
    std::uint64_t Binned() const { return binned_; }
    std::uint32_t MostRows() const { return most_; }

  private:
    std::size_t Index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(x_.cells) +
               static_cast<std::size_t>(column);
    }

    BinAxis x_, y_;
    std::vector<std::uint32_t> counts_;
    std::vector<std::uint32_t> coloured_;
    std::vector<double> sums_;
    std::uint64_t binned_ = 0;
    std::uint32_t most_ = 0;
};

// A value per row of a log; NaN where the row has none.
using ValueOfRow = std::function<double(std::size_t row)>;

// Bins rows [first, end); `colour` may be empty (no colour values).
ScatterBins BinRows(std::size_t first, std::size_t end, BinAxis x, BinAxis y, const ValueOfRow& xs,
                    const ValueOfRow& ys, const ValueOfRow& colour);

}  // namespace fenrola
