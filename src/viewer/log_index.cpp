#include "viewer/log_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fenrola {

void AppendRowTimes(const RideLogTable& table, std::vector<double>& times) {
    const int time_column = table.Column(LogColumnId::TimeMs);
    double last = times.empty() ? -std::numeric_limits<double>::infinity() : times.back();
    times.reserve(table.RowCount());
    for (std::size_t r = times.size(); r < table.RowCount(); ++r) {
        const double t = table.Number(r, time_column) / 1000;
        last = std::isfinite(t) && t >= last ? t : last;
        times.push_back(std::isfinite(last) ? last : 0);
    }
}

bool LineSummary::Extend(const RideLogTable& table, int column) {
    const std::size_t end = table.RowCount();
    if (end <= rows) return false;
    blocks.Extend(end, table.gaps, [&](std::size_t r) { return table.Number(r, column); });
    const auto range = table.Range(column, rows, end);
    rows = end;
    if (!range) return false;
    const bool none = low > high;
    const bool widened = none || range->first < low || range->second > high;
    low = none ? range->first : std::min(low, range->first);
    high = none ? range->second : std::max(high, range->second);
    return widened;
}

LogIndex IndexLog(const RideLogTable& table, const std::vector<std::string>& lines) {
    LogIndex index;
    AppendRowTimes(table, index.times);
    for (const std::string& name : lines) {
        const int column = table.Column(name);
        if (column < 0) continue;
        index.lines[name].Extend(table, column);
    }
    return index;
}

}  // namespace fenrola
