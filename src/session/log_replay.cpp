#include "session/log_replay.h"

#include <cmath>

#include "session/ride_log.h"

namespace fenrola {

LogReplay::LogReplay(const RideLogTable& table) {
    const int time = table.Column(LogColumnId::TimeMs);
    const int frame_text = table.TextIndex(LogColumnId::FrameHex);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const double ms = time >= 0 ? table.rows[r][static_cast<std::size_t>(time)] : NAN;
        std::optional<Frame> frame;
        if (frame_text >= 0 && static_cast<std::size_t>(frame_text) < table.texts[r].size())
            frame = FrameFromHex(table.texts[r][static_cast<std::size_t>(frame_text)]);
        // A table read elsewhere may hold any time: only those of a ride become integers, so
        // that no difference of two overflows.
        if (!frame || !(ms >= 0 && ms <= static_cast<double>(kRideLogMaxTimeMs))) {
            ++skipped_;
            continue;
        }
        entries_.push_back({static_cast<std::int64_t>(ms), *frame});
    }
}

std::int64_t LogReplay::TimeMs() const {
    if (next_ == 0 || entries_.empty()) return 0;
    return entries_[next_ - 1].time_ms - entries_.front().time_ms;
}

std::int64_t LogReplay::DurationMs() const {
    if (entries_.empty()) return 0;
    return entries_.back().time_ms - entries_.front().time_ms;
}

std::vector<Frame> LogReplay::Advance(int elapsed_ms) {
    std::vector<Frame> due;
    if (paused_ || entries_.empty()) return due;
    clock_ms_ += static_cast<double>(elapsed_ms) * speed_;
    const std::int64_t start = entries_.front().time_ms;
    while (next_ < entries_.size() &&
           static_cast<double>(entries_[next_].time_ms - start) <= clock_ms_)
        due.push_back(entries_[next_++].frame);
    return due;
}

std::optional<Frame> LogReplay::Next() {
    if (Finished()) return std::nullopt;
    const Entry& e = entries_[next_++];
    clock_ms_ = static_cast<double>(e.time_ms - entries_.front().time_ms);
    return e.frame;
}

}  // namespace fenrola
