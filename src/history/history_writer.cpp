#include "history/history_writer.h"

#include <utility>

namespace fenrola {

HistoryWriter::HistoryWriter(const QString& folder, int busy_timeout_ms)
    : HistoryWriter(HistoryPlace{folder, std::nullopt, {}}, busy_timeout_ms) {}

HistoryWriter::HistoryWriter(const HistoryPlace& place, int busy_timeout_ms)
    : thread_([this, place, busy_timeout_ms] { Run(place, busy_timeout_ms); }) {}

HistoryWriter::~HistoryWriter() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    posted_.notify_one();
    thread_.join();
}

void HistoryWriter::Record(HistoryEvent event) {
    Post([this, event = std::move(event)](HistoryStore& store) {
        pending_.push_back(event);
        if (pending_.size() > static_cast<std::size_t>(kMaxPending)) {
            pending_.pop_front();
            std::lock_guard lock(mutex_);
            ++dropped_;
        }
        WritePending(store);
    });
}

void HistoryWriter::WritePending(HistoryStore& store) {
    while (!pending_.empty()) {
        if (!store.Record(pending_.front())) {
            std::lock_guard lock(mutex_);
            ++failures_;
            reason_ = store.Reason();
            pending_count_ = static_cast<int>(pending_.size());
            return;
        }
        pending_.pop_front();
    }
    std::lock_guard lock(mutex_);
    pending_count_ = 0;
}

void HistoryWriter::SetNote(const QString& event_id, const QString& note) {
    Post([this, event_id, note](HistoryStore& store) {
        if (store.SetNote(event_id, note)) return;
        std::lock_guard lock(mutex_);
        ++failures_;
        reason_ = store.Reason();
    });
}

void HistoryWriter::Post(std::function<void(HistoryStore&)> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    posted_.notify_one();
}

void HistoryWriter::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return started_ && jobs_.empty() && !running_job_; });
}

bool HistoryWriter::Started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

HistoryFault HistoryWriter::Fault() const {
    std::lock_guard lock(mutex_);
    return fault_;
}

bool HistoryWriter::Available() const {
    std::lock_guard lock(mutex_);
    return available_;
}

QString HistoryWriter::Reason() const {
    std::lock_guard lock(mutex_);
    return reason_;
}

QString HistoryWriter::MovedAside() const {
    std::lock_guard lock(mutex_);
    return moved_aside_;
}

int HistoryWriter::Failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

int HistoryWriter::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_count_;
}

int HistoryWriter::Dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void HistoryWriter::Run(const HistoryPlace& place, int busy_timeout_ms) {
    // Made and closed here: a Qt SQL connection belongs to the thread that opened it.
    std::unique_ptr<HistoryStore> store = OpenHistoryStore(place, busy_timeout_ms);
    std::unique_lock lock(mutex_);
    available_ = store->Available();
    fault_ = store->Fault();
    reason_ = store->Reason();
    moved_aside_ = store->MovedAside();
    started_ = true;
    idle_.notify_all();
    // A write to a server that failed most likely lost the connection (the server restarted,
    // the network dropped): the next job connects anew.
    bool reconnect = false;
    for (;;) {
        posted_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        std::function<void(HistoryStore&)> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_job_ = true;
        const int failures_before = failures_;
        lock.unlock();
        // A locked file, or a server that did not answer (restarting, the network down), may
        // be there by the next job.
        if (reconnect || (!store->Available() && (store->Fault() == HistoryFault::Locked ||
                                                  store->Fault() == HistoryFault::Unreachable))) {
            store.reset();  // its connection's name is free again before the next
            store = OpenHistoryStore(place, busy_timeout_ms);
        }
        job(*store);
        lock.lock();
        running_job_ = false;
        reconnect = place.server && failures_ > failures_before;
        available_ = store->Available();
        fault_ = store->Fault();
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace fenrola
