#pragma once
// What the viewer draws a log from beside its table: each row's time, ascending, and for each line
// drawn its block summaries and range. A log opened whole has it built on the thread that read
// it, so that the window only draws; a followed log grows it row by row.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "session/ride_log_reader.h"
#include "viewer/line_decimation.h"

namespace fenrola {

// Appends the times, in seconds, of the rows from times.size() on. The lookup wants them
// ascending: a row without one (or out of order) keeps the last.
void AppendRowTimes(const RideLogTable& table, std::vector<double>& times);

// One line's block summaries and range over the rows summed up so far.
struct LineSummary {
    LineBlocks blocks;
    double low = 1, high = 0;  // low > high: no value
    std::size_t rows = 0;      // rows summed up

    // Sums up the rows of `column` added since; true when its range grew.
    bool Extend(const RideLogTable& table, int column);
};

struct LogIndex {
    std::vector<double> times;
    std::map<std::string, LineSummary, std::less<>> lines;  // by column name
};

// The index of a whole log for the lines named; names the log lacks are left out.
LogIndex IndexLog(const RideLogTable& table, const std::vector<std::string>& lines);

}  // namespace fenrola
