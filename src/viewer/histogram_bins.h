#pragma once
// How the values of one channel over a span of rows spread: equal bins from the span's lowest to
// its highest value, the rows counted, their mean and range. No widgets here.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "session/ride_log_table.h"

namespace fenrola {

// A channel's values over rows, counted into bins.
struct Histogram {
    std::vector<std::uint64_t> counts;  // bin 0 from `min`; a value on `max` in the last bin
    double min = 0;
    double max = 0;
    std::uint64_t rows = 0;  // rows with a value
    double mean = 0;
};

// The values of a column in rows [first, end) in `bins` bins (at least one); empty fields skipped.
// All values alike fall into one bin; no values leave every bin empty and rows 0.
Histogram CountValues(const RideLogTable& log, int column, std::size_t first, std::size_t end,
                      int bins);

}  // namespace fenrola
