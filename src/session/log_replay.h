#pragma once
// Plays a ride log's frames back at the pace they were recorded, faster, paused or one at a time,
// for the same decoding, display and marking as live frames.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/frame.h"
#include "session/ride_log_reader.h"

namespace fenrola {

class LogReplay {
  public:
    // The frames of a log's rows, in order; rows without a whole frame are skipped.
    explicit LogReplay(const RideLogTable& table);

    std::size_t Count() const { return entries_.size(); }
    std::size_t Position() const { return next_; }
    std::size_t Skipped() const { return skipped_; }
    bool Finished() const { return next_ >= entries_.size(); }
    // Log time of the last frame played and of the whole log, from the first frame.
    std::int64_t TimeMs() const;
    std::int64_t DurationMs() const;

    void SetSpeed(int factor) { speed_ = factor < 1 ? 1 : factor; }
    int Speed() const { return speed_; }
    void SetPaused(bool paused) { paused_ = paused; }
    bool Paused() const { return paused_; }

    // The frames that fall due in the next `elapsed_ms` of wall time at the current speed; none
    // while paused.
    std::vector<Frame> Advance(int elapsed_ms);
    // The next frame whatever the pace, the replay's clock moved to it.
    std::optional<Frame> Next();

  private:
    struct Entry {
        std::int64_t time_ms;
        Frame frame;
    };
    std::vector<Entry> entries_;
    std::size_t next_ = 0;
    std::size_t skipped_ = 0;
    double clock_ms_ = 0;  // log time reached, from the first frame
    int speed_ = 1;
    bool paused_ = false;
};

}  // namespace fenrola
