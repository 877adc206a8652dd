#pragma once
// Follows a log while it is written, on a thread of its own, so that reading and parsing its new
// lines never holds up the window: what each read finds waits in a batch for the window to take,
// and the window is told once until it takes them, so it hears at most once per read.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "session/ride_log_reader.h"
#include "viewer/log_tail.h"

namespace fenrola {

// A thread that reads a growing log every interval.
class LogFollower {
  public:
    // What one read found.
    struct Batch {
        // The new rows, as a table of the log's columns with the gaps among them; or, when
        // `whole`, the log as read anew (the first read, a file that got shorter).
        RideLogTable rows;
        bool whole = false;
        bool stopped = false;  // a bad line or no log at all: nothing more will come
    };

    // `ready` is called, on the follower's thread or the caller of ReadNow, when batches wait and
    // it was not called since the last Take. `progress`, on the follower's thread, hears the share
    // of a long log's first read.
    LogFollower(std::filesystem::path path, std::chrono::milliseconds interval,
                std::function<void()> ready, std::function<void(double share)> progress = {});
    // Gives up a read under way, then ends the thread.
    ~LogFollower();
    LogFollower(const LogFollower&) = delete;
    LogFollower& operator=(const LogFollower&) = delete;

    // Reads on the calling thread what was written since the last read, after a read under way.
    void ReadNow();
    // The time between reads from the next one on.
    void SetInterval(std::chrono::milliseconds interval);
    // The batches found so far, oldest first.
    std::vector<Batch> Take();

  private:
    void Run();
    void Read();

    RideLogTail tail_;
    std::string header_;  // the log's header lines: read alone, an empty table of its columns
    bool error_shown_ = false;
    std::mutex read_mutex_;  // one read at a time, from either thread

    std::mutex mutex_;  // what follows
    std::condition_variable wake_;
    std::vector<Batch> batches_;
    bool told_ = false;
    bool quit_ = false;
    bool stopped_ = false;

    std::chrono::milliseconds interval_;
    const std::function<void()> ready_;
    const std::function<void(double)> progress_;
    std::atomic<bool> quitting_{false};  // read without the lock by a read under way
    std::thread thread_;                 // last: started once the rest is in place
};

}  // namespace fenrola
