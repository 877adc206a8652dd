#pragma once
// A thread of its own for work that must not hold up the tick, such as writing to a disk that may
// be slow: jobs run one after another in the order they were posted.
//
// Waking a sleeping thread costs the poster more than a row's write itself, so while jobs keep
// coming the thread looks for them every `poll` instead of being woken; after `pause` without
// any (a second) it sleeps until the next.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace fenrola {

class JobThread {
  public:
    // 50 ms: a ride log row reaches the disk well before the next comes (330 ms), with fewer
    // wake-ups than the tick's own.
    explicit JobThread(std::chrono::milliseconds poll = std::chrono::milliseconds(50),
                       std::chrono::milliseconds pause = std::chrono::seconds(1));
    // Runs every job posted so far, then ends the thread.
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // Runs `job` within `poll`, or at once when the thread was asleep.
    void Post(std::function<void()> job);
    // Returns when every job posted before has run; afterwards the caller may touch what the
    // jobs touch until it posts again.
    void Wait() const;

  private:
    void Run();

    const std::chrono::milliseconds poll_;
    const std::chrono::milliseconds pause_;
    mutable std::mutex mutex_;
    mutable std::condition_variable posted_;  // woken for a sleeping thread, a Wait, the end
    mutable std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool running_job_ = false;
    bool asleep_ = false;
    bool quit_ = false;
    std::thread thread_;  // last: started once the rest is in place
};

}  // namespace fenrola
