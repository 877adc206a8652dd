#include "history/history_reader.h"

#include <QDir>
#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace fenrola {

HistoryReader::HistoryReader(HistoryPlace place, int busy_timeout_ms, int connect_timeout_s)
    : place_(std::move(place)),
      busy_timeout_ms_(busy_timeout_ms),
      connect_timeout_s_(connect_timeout_s),
      thread_([this] { Run(); }) {}

void HistoryReader::Abandon() {
    shared_->closed = true;
    std::lock_guard lock(mutex_);
    jobs_.clear();
}

HistoryReader::~HistoryReader() {
    shared_->closed = true;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        jobs_.clear();
    }
    posted_.notify_one();
    thread_.join();
}

void HistoryReader::Enqueue(Job job) {
    {
        std::lock_guard lock(mutex_);
        // Typing in a search field asks many: only the newest listing is worth reading.
        if (job.listing)
            jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(),
                                       [](const Job& waiting) { return waiting.listing; }),
                        jobs_.end());
        jobs_.push_back(std::move(job));
    }
    posted_.notify_one();
}

void HistoryReader::Post(std::function<void()> job) {
    Enqueue({std::move(job), false});
}

void HistoryReader::List(const HistoryFilter& filter, QObject* context,
                         std::function<void(Listing)> done) {
    const quint64 generation = ++shared_->newest_listing;
    Enqueue({[this, filter, generation, context, done = std::move(done)]() mutable {
                 if (shared_->newest_listing != generation) return;
                 Listing listing = ReadListing(filter);
                 QMetaObject::invokeMethod(
                     context,
                     [shared = shared_, generation, listing = std::move(listing),
                      done = std::move(done)]() mutable {
                         if (shared->closed || shared->newest_listing != generation) return;
                         done(std::move(listing));
                     },
                     Qt::QueuedConnection);
             },
             true});
}

void HistoryReader::SetsOf(const QStringList& ids, QObject* context,
                           std::function<void(Sets)> done) {
    Enqueue({[this, ids, context, done = std::move(done)]() mutable {
                 Sets sets = ReadSets(ids);
                 QMetaObject::invokeMethod(
                     context,
                     [shared = shared_, sets = std::move(sets), done = std::move(done)]() mutable {
                         if (!shared->closed) done(std::move(sets));
                     },
                     Qt::QueuedConnection);
             },
             false});
}

void HistoryReader::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !running_job_; });
}

bool HistoryReader::Idle() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty() && !running_job_;
}

HistoryStore& HistoryReader::History() {
    // A file that could not open (locked, not made yet) or a server that did not answer, and a
    // server's connection that failed a read, are tried again.
    if (history_ && history_->Available() && !reconnect_) return *history_;
    history_.reset();  // its connection's name is free again before the next
    reconnect_ = false;
    if (place_.server)
        history_ = std::make_unique<HistoryStore>(*place_.server, busy_timeout_ms_,
                                                  HistoryStore::Mode::Reader, connect_timeout_s_);
    else
        history_ = std::make_unique<HistoryStore>(place_.folder, busy_timeout_ms_,
                                                  HistoryStore::Mode::Reader);
    return *history_;
}

HistoryStore* HistoryReader::Queue() {
    if (!place_.server) return nullptr;
    if (queue_ && queue_->Available()) return queue_.get();
    queue_.reset();
    // The writer makes the queue when the server first refuses an event.
    const QString folder = HistoryQueueFolder(place_);
    if (!QDir(folder).exists(QString::fromLatin1(HistoryStore::kFileName))) return nullptr;
    queue_ = std::make_unique<HistoryStore>(folder, busy_timeout_ms_, HistoryStore::Mode::Reader);
    return queue_->Available() ? queue_.get() : nullptr;
}

void HistoryReader::Checked(HistoryStore& store, int failed_before) {
    if (place_.server && &store == history_.get() && store.FailedCalls() > failed_before)
        reconnect_ = true;
}

HistoryReader::Listing HistoryReader::ReadListing(const HistoryFilter& filter) {
    Listing listing;
    // The queue first: it is local, and an event sent between the two reads is then found on
    // the server rather than missed by both.
    std::vector<HistoryEvent> queued;
    if (HistoryStore* queue = Queue()) queued = queue->Query(filter);
    HistoryStore& history = History();
    std::vector<HistoryEvent> events;
    if (history.Available()) {
        const int failed_before = history.FailedCalls();
        events = history.Query(filter);
        listing.available = history.FailedCalls() == failed_before;
        Checked(history, failed_before);
    } else if (history.Fault() == HistoryFault::NotYetMade) {
        // Nothing recorded yet (a new folder, or the writer making the file right now): an empty
        // history, not a fault.
        listing.available = true;
    }
    listing.fault = listing.available ? HistoryFault::None
                    : history.Fault() == HistoryFault::None && place_.server
                        ? HistoryFault::Unreachable
                        : history.Fault();
    if (!listing.available) listing.reason = history.Reason();
    listing.events =
        MergeWaiting(std::move(events), std::move(queued), filter.limit, listing.waiting);
    return listing;
}

HistoryReader::Sets HistoryReader::ReadSets(const QStringList& ids) {
    Sets sets;
    for (const QString& id : ids) {
        std::optional<ParameterImage> set;
        std::optional<TargetSet> targets;
        // A waiting event's set is in the queue; once sent, on the server.
        if (HistoryStore* queue = Queue()) {
            set = queue->SetOf(id);
            if (set) targets = queue->TargetsOf(id);
        }
        if (!set) {
            HistoryStore& history = History();
            const int failed_before = history.FailedCalls();
            set = history.SetOf(id);
            if (set) targets = history.TargetsOf(id);
            if (!history.Available() || history.FailedCalls() > failed_before)
                sets.reason = history.Reason();
            Checked(history, failed_before);
        }
        sets.sets.push_back(set);
        sets.targets.push_back(targets);
    }
    return sets;
}

void HistoryReader::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (quit_) break;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        running_job_ = true;
        lock.unlock();
        job.run();
        lock.lock();
        running_job_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
    lock.unlock();
    // Made and closed here: a Qt SQL connection belongs to the thread that opened it.
    history_.reset();
    queue_.reset();
    idle_.notify_all();
}

std::vector<HistoryEvent> MergeWaiting(std::vector<HistoryEvent> server,
                                       std::vector<HistoryEvent> queued, int limit,
                                       QSet<QString>& waiting) {
    QSet<QString> on_server;
    for (const HistoryEvent& event : server) on_server.insert(event.id);
    std::vector<HistoryEvent> merged;
    merged.reserve(server.size() + queued.size());
    auto s = server.begin();
    auto q = queued.begin();
    const std::size_t most = static_cast<std::size_t>(std::max(0, limit));
    while (merged.size() < most && (s != server.end() || q != queued.end())) {
        if (q != queued.end() && on_server.contains(q->id)) {
            ++q;
            continue;
        }
        if (q == queued.end() || (s != server.end() && s->time_ms >= q->time_ms)) {
            merged.push_back(std::move(*s++));
        } else {
            waiting.insert(q->id);
            merged.push_back(std::move(*q++));
        }
    }
    return merged;
}

}  // namespace fenrola
