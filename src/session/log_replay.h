#pragma once
// Plays a ride log's frames back at the pace they were recorded, faster, paused or one at a time,
// for the same decoding, display and marking as live frames.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "link/frame.h"
#include "session/ride_log_reader.h"

namespace fenrola {

class LogReplay {
  public:
    // The faster of the two preset speeds offered beside the recorded pace (the "4×" item).
    static constexpr int kFastSpeed = 4;

    // The frames of a log's rows, in order; rows without a whole frame are skipped. The rows are
    // read from the shared table as they fall due, never copied.
    explicit LogReplay(std::shared_ptr<const RideLogTable> table);

    std::size_t Count() const { return count_; }
    std::size_t Position() const { return played_; }
    std::size_t Skipped() const { return skipped_; }
    bool Finished() const { return played_ >= count_; }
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
    // The log time of a row that plays, or nothing for a row that is skipped.
    std::optional<std::int64_t> PlayTime(std::size_t row) const;
    // Moves `row_` to the next row that plays; false after the last.
    bool SeekPlayable();

    std::shared_ptr<const RideLogTable> table_;
    int time_column_ = -1;
    std::size_t count_ = 0;                    // rows that play
    std::size_t skipped_ = 0;                  // rows that do not
    std::int64_t first_ms_ = 0, last_ms_ = 0;  // of the first and the last frame
    std::size_t row_ = 0;                      // the next row to look at
    std::size_t played_ = 0;                   // frames played
    std::int64_t played_ms_ = 0;               // log time of the last frame played
    double clock_ms_ = 0;                      // log time reached, from the first frame
    int speed_ = 1;
    bool paused_ = false;
};

}  // namespace fenrola
