#pragma once
// Follows a ride log while it is written: each poll reads only the whole lines appended since the
// last one, so a row the writer has not finished yet waits for its rest.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "session/ride_log_reader.h"

namespace fenrola {

// The reading position in one growing log file.
class RideLogTail {
  public:
    explicit RideLogTail(std::filesystem::path path) : path_(std::move(path)) {}

    struct Poll {
        std::size_t added = 0;   // rows appended to the table
        bool restarted = false;  // the file got shorter (a new log under the name): read anew
    };

    // Appends to `table` the rows of the whole lines written since the last call. A line that
    // cannot be read is noted in the table and ends the following; a file that cannot be opened
    // is noted and tried again at the next call. `progress` hears how far the first read of a
    // long log is; returning false from it gives nothing up here.
    Poll Read(RideLogTable& table, const ReadProgress& progress = {});

    bool Stopped() const { return stopped_; }
    const std::filesystem::path& Path() const { return path_; }

  private:
    void Restart(RideLogTable& table);

    std::filesystem::path path_;
    std::uintmax_t offset_ = 0;  // bytes of whole lines read
    std::string header_;         // the format line and the column names, each with its newline
    std::size_t lines_ = 0;      // whole lines read
    bool stopped_ = false;
};

}  // namespace fenrola
