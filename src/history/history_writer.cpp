#include "history/history_writer.h"

#include <QDir>
#include <algorithm>
#include <chrono>
#include <utility>

namespace fenrola {

HistoryWriter::HistoryWriter(const QString& folder, int busy_timeout_ms)
    : HistoryWriter(HistoryPlace{folder, std::nullopt, {}}, busy_timeout_ms) {}

HistoryWriter::HistoryWriter(const HistoryPlace& place, int busy_timeout_ms, int connect_timeout_s)
    : thread_([this, place, busy_timeout_ms, connect_timeout_s] {
          Run(place, busy_timeout_ms, connect_timeout_s);
      }) {}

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

void HistoryWriter::Retry() {
    Post([this](HistoryStore& store) { WritePending(store); });
}

void HistoryWriter::WritePending(HistoryStore& store) {
    // What waits in the local queue goes first: the server gets the events in order.
    const bool queued_left = SendQueued(store);
    while (!pending_.empty()) {
        if (queued_left || !store.Record(pending_.front())) {
            const bool queued = !queue_folder_.isEmpty() && Queue(pending_.front());
            std::lock_guard lock(mutex_);
            ++failures_;
            reason_ = store.Reason();
            if (!queued) {
                pending_count_ = static_cast<int>(pending_.size());
                return;
            }
        }
        pending_.pop_front();
    }
    WriteNotes(store);
    const int queued = queue_ ? std::max(0, queue_->CountRows(QStringLiteral("events"))) : 0;
    std::lock_guard lock(mutex_);
    pending_count_ = queued;
}

bool HistoryWriter::Queue(const HistoryEvent& event) {
    if (!queue_) queue_ = std::make_unique<HistoryStore>(queue_folder_);
    return queue_->Record(event);
}

bool HistoryWriter::OpenQueue() {
    if (!queue_ && !queue_folder_.isEmpty() &&
        QDir(queue_folder_).exists(QString::fromLatin1(HistoryStore::kFileName)))
        queue_ = std::make_unique<HistoryStore>(queue_folder_);
    return queue_ && queue_->Available();
}

bool HistoryWriter::SendQueued(HistoryStore& store) {
    if (!OpenQueue()) return false;
    SendQueuedEvents(*queue_, store);
    return queue_->CountRows(QStringLiteral("events")) > 0;
}

void HistoryWriter::WriteNotes(HistoryStore& store) {
    while (!pending_notes_.empty()) {
        Note& note = pending_notes_.front();
        // An event that waits in the local queue takes its note there and carries it along.
        const bool queued = OpenQueue() && queue_->SetNote(note.event_id, note.note);
        if (!queued && !store.SetNote(note.event_id, note.note)) {
            std::lock_guard lock(mutex_);
            ++failures_;
            reason_ = store.Reason();
            // A server that does not answer takes it later. A connection to a server that
            // refused it may have dropped: it is tried once more on a new one. Refused again,
            // or by the local file, there is no such event, and it is given up.
            if (!store.Available()) return;
            if (!queue_folder_.isEmpty() && !note.refused) {
                note.refused = true;
                return;
            }
        }
        pending_notes_.pop_front();
    }
}

void HistoryWriter::SetNote(const QString& event_id, const QString& note) {
    Post([this, event_id, note](HistoryStore& store) {
        if (pending_notes_.size() >= static_cast<std::size_t>(kMaxPending)) {
            pending_notes_.pop_front();
            std::lock_guard lock(mutex_);
            ++dropped_;
        }
        pending_notes_.push_back({event_id, note});
        WritePending(store);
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

bool HistoryWriter::Idle() const {
    std::lock_guard lock(mutex_);
    return started_ && jobs_.empty() && !running_job_;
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

void HistoryWriter::Run(const HistoryPlace& place, int busy_timeout_ms, int connect_timeout_s) {
    // On a server, events it does not take wait in a local file of their own, beside the local
    // history, until it answers again, also for a later run.
    if (place.server) queue_folder_ = HistoryQueueFolder(place);
    using Clock = std::chrono::steady_clock;
    Clock::time_point retry_at{};
    // Made and closed here: a Qt SQL connection belongs to the thread that opened it.
    const auto open = [&] {
        const Clock::time_point began = Clock::now();
        auto opened =
            OpenHistoryStore(place, busy_timeout_ms, HistoryStore::Mode::Writer, connect_timeout_s);
        const Clock::time_point ended = Clock::now();
        const bool slow = ended - began >= std::chrono::milliseconds(kSlowConnectMs);
        retry_at = opened->Fault() == HistoryFault::Unreachable && slow
                       ? ended + std::chrono::milliseconds(kRetrySlowServerMs)
                       : Clock::time_point{};
        return opened;
    };
    std::unique_ptr<HistoryStore> store = open();
    // What an earlier run left waiting goes as soon as the server answers.
    if (place.server) WritePending(*store);
    std::unique_lock lock(mutex_);
    available_ = store->Available();
    fault_ = store->Fault();
    reason_ = store->Reason();
    moved_aside_ = store->MovedAside();
    started_ = true;
    idle_.notify_all();
    for (;;) {
        posted_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            queue_.reset();  // its connection is this thread's
            return;
        }
        std::function<void(HistoryStore&)> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_job_ = true;
        const int failures_before = failures_;
        lock.unlock();
        // A locked file, or a server that did not answer (restarting, the network down), may
        // be there by the next job.
        if (!store->Available() &&
            (store->Fault() == HistoryFault::Locked ||
             (store->Fault() == HistoryFault::Unreachable && Clock::now() >= retry_at))) {
            store.reset();  // its connection's name is free again before the next
            store = open();
        }
        job(*store);
        // A write that failed on an open connection to a server most likely found it dropped
        // (the server restarted, its administrator ended the connection, the network broke):
        // one new connection at once sends what the failure left in the local queue, rather
        // than leaving it there until the next event. A server that is down fails that
        // connection, and the next job tries again.
        if (place.server && store->Available() && Failures() > failures_before) {
            store.reset();
            store = open();
            if (store->Available()) WritePending(*store);
        }
        lock.lock();
        running_job_ = false;
        available_ = store->Available();
        fault_ = store->Fault();
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace fenrola
