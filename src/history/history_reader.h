#pragma once
// Reads the history for a window on a thread of its own, so that a server that does not answer
// never holds the window: the stores are opened, read and closed there, jobs in the order they
// were asked. Answers go back to the asker's thread as a queued call on a context object
// (QMetaObject::invokeMethod): Qt drops the call when that object is gone, so an answer never
// reaches a closed window, and no Qt Concurrent pool is needed for what is one thread's work.
//
// On a server, the events the server has not taken yet wait in the local queue; a listing holds
// both, newest first, the waiting ones named, an event in both (sent between the two reads)
// once. A listing asked anew drops an older one not begun yet, and an older answer that comes
// after a newer was asked is not handed over: the asker sees only the newest.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "history/history_event.h"
#include "history/history_place.h"
#include "history/history_store.h"
#include "model/parameter_image.h"

namespace fenrola {

class HistoryReader {
  public:
    struct Listing {
        std::vector<HistoryEvent> events;  // newest first, at most the filter's limit
        QSet<QString> waiting;             // ids of those still in the local queue
        // Whether the history (the server, or the local file) could be read; if not, why.
        bool available = false;
        HistoryFault fault = HistoryFault::None;
        QString reason;
    };
    struct Sets {
        std::vector<std::optional<ParameterImage>> sets;  // in the order of the ids asked
        std::vector<std::optional<TargetSet>> targets;    // kept with each set, where kept
        QString reason;                                   // why a set could not be read
    };

    // `busy_timeout_ms` bounds a read behind a writer, `connect_timeout_s` a server's answer.
    explicit HistoryReader(HistoryPlace place, int busy_timeout_ms,
                           int connect_timeout_s = HistoryStore::kConnectTimeoutS);
    // Drops what has not begun, lets a running job end (a connection attempt ends within the
    // connect timeout) and closes the stores.
    ~HistoryReader();
    HistoryReader(const HistoryReader&) = delete;
    HistoryReader& operator=(const HistoryReader&) = delete;

    // The events matching `filter`, handed to `done` on `context`'s thread. `context` lives
    // longer than the reader (the reader is its member): its jobs post to it until they end.
    void List(const HistoryFilter& filter, QObject* context, std::function<void(Listing)> done);
    // The sets of these events, from the local queue or the history.
    void SetsOf(const QStringList& ids, QObject* context, std::function<void(Sets)> done);
    // Runs `job` on the reader's thread, in order with the reads.
    void Post(std::function<void()> job);
    // Returns when every job posted before has run (their answers may still be on the way).
    void Flush();
    // Nothing waiting or running.
    bool Idle() const;
    // Drops what has not begun and every answer still to come, without waiting for a read that
    // runs: the reader is then left to end it and be idle.
    void Abandon();

  private:
    struct Job {
        std::function<void()> run;
        bool listing = false;  // a newer listing drops it while it waits
    };
    // What answers and the reader's end share: an answer on its way when the reader is gone
    // finds it closed.
    struct Shared {
        std::atomic<quint64> newest_listing{0};
        std::atomic<bool> closed{false};
    };

    void Run();
    void Enqueue(Job job);
    // The stores, opened (again) on demand on the reader's thread.
    HistoryStore& History();
    HistoryStore* Queue();
    // After a read: a server's connection that failed is made anew for the next.
    void Checked(HistoryStore& store, int failed_before);
    Listing ReadListing(const HistoryFilter& filter);
    Sets ReadSets(const QStringList& ids);

    HistoryPlace place_;
    int busy_timeout_ms_;
    int connect_timeout_s_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::unique_ptr<HistoryStore> history_;  // the reader's thread only
    std::unique_ptr<HistoryStore> queue_;    // the reader's thread only
    bool reconnect_ = false;                 // the reader's thread only

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool running_job_ = false;
    bool quit_ = false;
    std::thread thread_;  // last: started once the rest is in place
};

// The server's events and the queue's together, newest first (the queue's after the server's
// at the same time), at most `limit`; an id in both is the server's. `waiting` gets the ids
// taken from the queue.
std::vector<HistoryEvent> MergeWaiting(std::vector<HistoryEvent> server,
                                       std::vector<HistoryEvent> queued, int limit,
                                       QSet<QString>& waiting);

}  // namespace fenrola
