#include "viewer/log_follower.h"

#include <fstream>
#include <utility>

namespace fenrola {
namespace {

// The first `count` lines of a file, each with its newline.
std::string FirstLines(const std::filesystem::path& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string text, line;
    for (std::size_t i = 0; i < count && std::getline(in, line); ++i) text += line + '\n';
    return text;
}

}  // namespace

LogFollower::LogFollower(std::filesystem::path path, std::chrono::milliseconds interval,
                         std::function<void()> ready, std::function<void(double)> progress)
    : tail_(std::move(path)),
      interval_(interval),
      ready_(std::move(ready)),
      progress_(std::move(progress)),
      thread_([this] { Run(); }) {}

LogFollower::~LogFollower() {
    quitting_ = true;
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void LogFollower::Run() {
    std::unique_lock lock(mutex_);
    while (!quit_ && !stopped_) {
        lock.unlock();
        Read();
        lock.lock();
        wake_.wait_for(lock, interval_, [this] { return quit_; });
    }
}

void LogFollower::SetInterval(std::chrono::milliseconds interval) {
    const std::lock_guard lock(mutex_);
    interval_ = interval;
}

void LogFollower::ReadNow() {
    Read();
}

void LogFollower::Read() {
    const std::lock_guard reading(read_mutex_);
    if (tail_.Stopped()) return;
    Batch batch;
    // The new rows go into a table of their own, which then holds them alone.
    if (!header_.empty()) batch.rows = ReadRideLogText(header_);
    const RideLogTail::Poll poll = tail_.Read(batch.rows, [this](double share) {
        if (progress_) progress_(share);
        return !quitting_;
    });
    batch.whole = poll.restarted || (header_.empty() && !batch.rows.columns.empty());
    if (poll.restarted) header_.clear();
    if (header_.empty() && !batch.rows.columns.empty())
        header_ = FirstLines(tail_.Path(), batch.rows.headerLines);
    batch.stopped = tail_.Stopped();
    // A file that cannot be opened is told once, and again once it can.
    const bool error = batch.rows.badLine == std::size_t{0};
    const bool news = poll.added > 0 || batch.whole || batch.stopped || error != error_shown_;
    error_shown_ = error;
    if (!news) return;
    bool tell = false;
    {
        const std::lock_guard lock(mutex_);
        batches_.push_back(std::move(batch));
        stopped_ = stopped_ || batches_.back().stopped;
        tell = !std::exchange(told_, true);
    }
    if (tell && ready_) ready_();
}

std::vector<LogFollower::Batch> LogFollower::Take() {
    const std::lock_guard lock(mutex_);
    told_ = false;
    return std::exchange(batches_, {});
}

}  // namespace fenrola
