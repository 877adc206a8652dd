#include "viewer/histogram_bins.h"

#include <algorithm>
#include <cmath>

namespace fenrola {

Histogram CountValues(const RideLogTable& log, int column, std::size_t first, std::size_t end,
                      int bins) {
    Histogram h;
    const int n = std::max(bins, 1);
    h.counts.assign(static_cast<std::size_t>(n), 0);
    end = std::min(end, log.RowCount());
    const auto range = log.Range(column, first, end);
    if (!range) return h;
    h.min = range->first;
    h.max = range->second;
    const double width = (h.max - h.min) / n;
    double sum = 0;
    for (std::size_t row = first; row < end; ++row) {
        const double v = log.Number(row, column);
        if (std::isnan(v)) continue;
        const int bin = width > 0 ? std::min(static_cast<int>((v - h.min) / width), n - 1) : 0;
        ++h.counts[static_cast<std::size_t>(bin)];
        ++h.rows;
        sum += v;
    }
    h.mean = h.rows ? sum / static_cast<double>(h.rows) : 0;
    return h;
}

}  // namespace fenrola
