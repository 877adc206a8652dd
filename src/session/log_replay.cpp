#include "session/log_replay.h"

#include <cmath>

#include "session/ride_log.h"

namespace fenrola {

LogReplay::LogReplay(std::shared_ptr<const RideLogTable> table)
    : table_(std::move(table)), time_column_(table_->Column(LogColumnId::TimeMs)) {
    bool first = true;
    for (std::size_t r = 0; r < table_->RowCount(); ++r) {
        const std::optional<std::int64_t> ms = PlayTime(r);
        if (!ms) {
            ++skipped_;
            continue;
        }
        if (first) first_ms_ = *ms;
        first = false;
        last_ms_ = *ms;
        ++count_;
    }
}

std::optional<std::int64_t> LogReplay::PlayTime(std::size_t row) const {
    const double ms = table_->Number(row, time_column_);
    // A table read elsewhere may hold any time: only those of a ride become integers, so that no
    // difference of two overflows.
    if (!(ms >= 0 && ms <= static_cast<double>(kRideLogMaxTimeMs))) return std::nullopt;
    if (!table_->FrameAt(row)) return std::nullopt;
    return static_cast<std::int64_t>(ms);
}

bool LogReplay::SeekPlayable() {
    while (row_ < table_->RowCount() && !PlayTime(row_)) ++row_;
    return row_ < table_->RowCount();
}

std::int64_t LogReplay::TimeMs() const {
    if (played_ == 0) return 0;
    return played_ms_ - first_ms_;
}

std::int64_t LogReplay::DurationMs() const {
    return last_ms_ - first_ms_;
}

std::vector<Frame> LogReplay::Advance(int elapsed_ms) {
    std::vector<Frame> due;
    if (paused_ || count_ == 0) return due;
    clock_ms_ += static_cast<double>(elapsed_ms) * speed_;
    while (!Finished() && SeekPlayable()) {
        const std::int64_t ms = *PlayTime(row_);
        if (static_cast<double>(ms - first_ms_) > clock_ms_) break;
        due.push_back(*table_->FrameAt(row_++));
        played_ms_ = ms;
        ++played_;
    }
    return due;
}

std::optional<Frame> LogReplay::Next() {
    if (Finished() || !SeekPlayable()) return std::nullopt;
    played_ms_ = *PlayTime(row_);
    ++played_;
    clock_ms_ = static_cast<double>(played_ms_ - first_ms_);
    return table_->FrameAt(row_++);
}

}  // namespace fenrola
