// The histogram's counts: equal bins from the span's lowest to its highest value with the highest
// in the last bin, empty fields skipped, the span's limits, one value alike and no values at all.
#include "viewer/histogram_bins.h"

#include <gtest/gtest.h>

#include <vector>

#include "ride_log_fixture.h"
#include "session/ride_log_reader.h"

namespace fenrola {
namespace {

TEST(HistogramTest, CountsOfAChannelOverASpan) {
    // Throttle 0, 10, 25, (empty), 50, 100, 50.
    std::string text = RideLogHeader();
    int t = 0;
    for (const char* tp : {"0", "10", "25", "", "50", "100", "50"})
        text += LogRow(t++ * 330, "3000", tp, "");
    const RideLogTable log = ReadRideLogText(text);
    ASSERT_EQ(log.RowCount(), 7u);
    const int tp = log.Column(LogColumnId::Tp);
    const int lambda = log.Column(LogColumnId::Lambda);

    struct Case {
        const char* what;
        int column;
        std::size_t first, end;
        int bins;
        std::vector<std::uint64_t> counts;
        std::uint64_t rows;
        double mean, min, max;
    };
    const Case cases[] = {
        {"the whole log", tp, 0, 7, 4, {2, 1, 2, 1}, 6, 235.0 / 6, 0, 100},
        {"a span", tp, 1, 3, 3, {1, 0, 1}, 2, 17.5, 10, 25},
        {"one value alike", tp, 4, 5, 5, {1, 0, 0, 0, 0}, 1, 50, 50, 50},
        {"an end past the log", tp, 5, 99, 2, {1, 1}, 2, 75, 50, 100},
        {"no values", lambda, 0, 7, 3, {0, 0, 0}, 0, 0, 0, 0},
        {"at least one bin", tp, 0, 7, 0, {6}, 6, 235.0 / 6, 0, 100},
    };
    for (const Case& c : cases) {
        const Histogram h = CountValues(log, c.column, c.first, c.end, c.bins);
        EXPECT_EQ(h.counts, c.counts) << c.what;
        EXPECT_EQ(h.rows, c.rows) << c.what;
        EXPECT_DOUBLE_EQ(h.mean, c.mean) << c.what;
        EXPECT_DOUBLE_EQ(h.min, c.min) << c.what;
        EXPECT_DOUBLE_EQ(h.max, c.max) << c.what;
    }
}

}  // namespace
}  // namespace fenrola
