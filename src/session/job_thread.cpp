/*
 * Runs posted jobs one at a time, in posting order, on a single worker thread. While a job ran
 * within the last `pause_`, Run checks the queue every `poll_` without being notified. After that
 * it sleeps on `posted_` with `asleep_` set, and only then does Post notify it. Wait blocks on
 * `idle_` until the queue is empty and no job runs. The destructor sets `quit_`, but Run returns
 * only once the queue is empty.
 */
#include "session/job_thread.h"

#include <algorithm>
#include <utility>

namespace fenrola {

JobThread::JobThread(std::chrono::milliseconds poll, std::chrono::milliseconds pause)
    : poll_(poll), pause_(pause), thread_([this] { Run(); }) {}

JobThread::~JobThread() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    posted_.notify_one();
    thread_.join();
}

void JobThread::Post(std::function<void()> job) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        wake = asleep_;
    }
    if (wake) posted_.notify_one();
}

void JobThread::Wait() const {
    std::unique_lock lock(mutex_);
    if (jobs_.empty() && !running_job_) return;
    posted_.notify_one();  // not a poll later: now
    idle_.wait(lock, [this] { return jobs_.empty() && !running_job_; });
}

void JobThread::Run() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    // Starting a full pause in the past lets a thread with nothing posted go straight to the
    // untimed sleep.
    Clock::time_point last_job = Clock::now() - pause_;
    for (;;) {
        if (jobs_.empty()) {
            if (quit_) return;
            const Clock::time_point pause_ends = last_job + pause_;
            if (Clock::now() < pause_ends) {
                posted_.wait_until(lock, std::min(Clock::now() + poll_, pause_ends));
            } else {
                asleep_ = true;
                posted_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
                asleep_ = false;
            }
            continue;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_job_ = true;
        // The lock is released while the job runs so that Post and Wait are not held up by it.
        lock.unlock();
        job();
        lock.lock();
        running_job_ = false;
        last_job = Clock::now();
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace fenrola
