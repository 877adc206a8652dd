#include "history/history_writer.h"

#include <QDir>
#include <algorithm>
#include <chrono>
#include <utility>

namespace fenrola {

HistoryWriter::HistoryWriter(const QString& folder, int busy_timeout_ms)
    : HistoryWriter(HistoryPlace{folder, std::nullopt, {}}, busy_timeout_ms) {}

HistoryWriter::HistoryWriter(const HistoryPlace& place, int busy_timeout_ms, int connect_timeout_s,
                             int checkpoint_idle_ms)
    : checkpoint_idle_ms_(checkpoint_idle_ms),
      thread_([this, place, busy_timeout_ms, connect_timeout_s] {
          Run(place, busy_timeout_ms, connect_timeout_s);
      }) {}

HistoryWriter::~HistoryWriter() {
    Close();
}

void HistoryWriter::Close() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    posted_.notify_one();
    thread_.join();
}

QString HistoryWriter::LeftOverFolder(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("queue/local"));
}

void HistoryWriter::Record(HistoryEvent event) {
    Post([this, event = std::move(event)](HistoryStore& store) {
        pending_.push_back(event);
        if (pending_.size() > static_cast<std::size_t>(kMaxPending)) {
            pending_.pop_front();
            std::lock_guard lock(mutex_);
            ++dropped_;
        }
        // Ending, with a write that already failed: the rest waits for the local queue rather
        // than for a busy timeout each.
        bool ending = false;
        {
            std::lock_guard lock(mutex_);
            ending = quit_;
        }
        if (ending && pending_.size() > 1) {
            std::lock_guard lock(mutex_);
            pending_count_ = static_cast<int>(pending_.size());
            return;
        }
        WritePending(store);
    });
}

void HistoryWriter::Retry() {
    Post([this](HistoryStore& store) { WritePending(store); });
}

void HistoryWriter::WritePending(HistoryStore& store) {
    // What waits in the local queue goes first: the server gets the events in order.
    const int store_failed = store.FailedCalls();
    const int queue_failed = queue_ ? queue_->FailedCalls() : 0;
    const bool queued_left = SendQueued(store);
    // Behind events that still wait, a new one waits too, for the same reason.
    const QString behind =
        queued_left ? WhyQueueWaits(store, store_failed, queue_failed) : QString();
    while (!pending_.empty()) {
        if (queued_left || !store.Record(pending_.front())) {
            const QString why = queued_left ? behind : store.Reason();
            const bool queued = !queue_folder_.isEmpty() && Queue(pending_.front());
            if (!queued && !queue_folder_.isEmpty())
                NoteUnqueued(QStringLiteral("%1; the local queue %2 cannot keep it either: %3")
                                 .arg(why, queue_->Path(), queue_->Reason()));
            std::lock_guard lock(mutex_);
            ++failures_;
            reason_ = why;
            if (!queued) {
                pending_count_ = static_cast<int>(pending_.size());
                return;
            }
        } else {
            written_ = true;
        }
        pending_.pop_front();
    }
    WriteNotes(store);
    const int queued = queue_ ? std::max(0, queue_->CountRows(QStringLiteral("events"))) : 0;
    std::lock_guard lock(mutex_);
    pending_count_ = queued;
}

QString HistoryWriter::WhyQueueWaits(HistoryStore& store, int store_failed,
                                     int queue_failed) const {
    if (!store.Available() || store.FailedCalls() > store_failed) return store.Reason();
    if (queue_ && queue_->FailedCalls() > queue_failed)
        return QStringLiteral("the local queue %1 cannot be emptied: %2")
            .arg(queue_->Path(), queue_->Reason());
    return QStringLiteral("earlier events still wait in the local queue %1")
        .arg(queue_ ? queue_->Path() : left_over_folder_);
}

void HistoryWriter::NoteUnqueued(const QString& why) {
    std::vector<QString> said;
    for (const HistoryEvent& event : pending_)
        if (unqueued_ids_.insert(event.id).second)
            said.push_back(QStringLiteral("%1: %2").arg(DescribeEvent(event), why));
    std::lock_guard lock(mutex_);
    unqueued_.insert(unqueued_.end(), said.begin(), said.end());
}

void HistoryWriter::KeepLeftOver() {
    if (pending_.empty()) return;
    int lost = 0;
    for (const HistoryEvent& event : pending_)
        if (left_over_folder_.isEmpty() || !Queue(event)) ++lost;
    const QString why =
        lost > 0 && queue_
            ? QStringLiteral("the local queue %1: %2").arg(queue_->Path(), queue_->Reason())
            : QString();
    pending_.clear();
    const int queued = queue_ ? std::max(0, queue_->CountRows(QStringLiteral("events"))) : 0;
    std::lock_guard lock(mutex_);
    lost_ = lost;
    lost_reason_ = why;
    pending_count_ = queued;
}

void HistoryWriter::CheckpointIfWritten(HistoryStore& store) {
    if (written_ && store.Available()) written_ = !store.Checkpoint();
}

bool HistoryWriter::Queue(const HistoryEvent& event) {
    // A queue that could not be opened may be usable now (its folder put right meanwhile).
    if (!queue_ || !queue_->Available()) {
        queue_.reset();
        queue_ = std::make_unique<HistoryStore>(left_over_folder_);
    }
    return queue_->Record(event);
}

bool HistoryWriter::OpenQueue() {
    if (!queue_ && !left_over_folder_.isEmpty() &&
        QDir(left_over_folder_).exists(QString::fromLatin1(HistoryStore::kFileName)))
        queue_ = std::make_unique<HistoryStore>(left_over_folder_);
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
        const bool kept = queued || store.SetNote(note.event_id, note.note);
        if (kept && !queued) written_ = true;
        if (!kept) {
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

std::vector<QString> HistoryWriter::Unqueued(std::size_t from) const {
    std::lock_guard lock(mutex_);
    if (from >= unqueued_.size()) return {};
    return {unqueued_.begin() + static_cast<std::ptrdiff_t>(from), unqueued_.end()};
}

int HistoryWriter::Lost() const {
    std::lock_guard lock(mutex_);
    return lost_;
}

QString HistoryWriter::LostReason() const {
    std::lock_guard lock(mutex_);
    return lost_reason_;
}

void HistoryWriter::Run(const HistoryPlace& place, int busy_timeout_ms, int connect_timeout_s) {
    // On a server, events it does not take wait in a local file of their own, beside the local
    // history, until it answers again, also for a later run. A local file's writer keeps there
    // only what it could not write before it ended.
    if (place.server) queue_folder_ = HistoryQueueFolder(place);
    left_over_folder_ = place.server ? queue_folder_ : LeftOverFolder(place.folder);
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
    // What an earlier run left waiting goes as soon as the history takes it.
    WritePending(*store);
    CheckpointIfWritten(*store);
    std::unique_lock lock(mutex_);
    available_ = store->Available();
    fault_ = store->Fault();
    reason_ = store->Reason();
    moved_aside_ = store->MovedAside();
    started_ = true;
    idle_.notify_all();
    const auto ready = [this] { return quit_ || !jobs_.empty(); };
    for (;;) {
        // Idle after writing: once nothing comes for a while, the log goes into the file.
        if (written_ && checkpoint_idle_ms_ > 0 && !quit_ && jobs_.empty() &&
            !posted_.wait_for(lock, std::chrono::milliseconds(checkpoint_idle_ms_), ready)) {
            running_job_ = true;
            lock.unlock();
            CheckpointIfWritten(*store);
            lock.lock();
            running_job_ = false;
            if (jobs_.empty()) idle_.notify_all();
            continue;
        }
        posted_.wait(lock, ready);
        if (jobs_.empty()) {
            lock.unlock();
            KeepLeftOver();
            CheckpointIfWritten(*store);
            queue_.reset();  // its connection is this thread's
            return;
        }
        std::function<void(HistoryStore&)> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_job_ = true;
        const int failures_before = failures_;
        lock.unlock();
        // A locked file, a full disk, or a server that did not answer (restarting, the network
        // down), may be usable by the next job.
        if (!store->Available() &&
            (store->Fault() == HistoryFault::Locked || store->Fault() == HistoryFault::Full ||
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
        const bool last = jobs_.empty();
        lock.unlock();
        if (last && checkpoint_idle_ms_ == 0) CheckpointIfWritten(*store);
        lock.lock();
        running_job_ = false;
        available_ = store->Available();
        fault_ = store->Fault();
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace fenrola
