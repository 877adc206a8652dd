#pragma once
// Keeps the history's store on a thread of its own, so that recording from the window's thread
// only queues: the store is opened, written and closed there, jobs in the order they were posted.
// An event that cannot be written (the file locked by another process) is kept and written again
// before the next one, oldest first; its id makes sure a retry never doubles it. A store that was
// locked when opened is opened again for the next job. A note is kept the same way until the
// store takes it; a note of an event still in the local queue goes with the event.
//
// What is still unwritten when the writer ends goes to a local queue (the server's, or one beside
// the local file) and is written first at the next start; only what that queue cannot take is
// lost, and counted. A few seconds after the last write the write-ahead log is copied into the
// file, so that a plain copy of `history.sqlite` holds every event.

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "history/history_event.h"
#include "history/history_place.h"
#include "history/history_store.h"

namespace fenrola {

class HistoryWriter {
  public:
    // Opens the store in `folder` on the writer's thread.
    explicit HistoryWriter(const QString& folder,
                           int busy_timeout_ms = HistoryStore::kBusyTimeoutMs);
    // Opens the store where `place` says (a server, or the file in its folder).
    // `checkpoint_idle_ms`: how long the writer is idle before it checkpoints (0: at once, before
    // Flush returns).
    explicit HistoryWriter(const HistoryPlace& place,
                           int busy_timeout_ms = HistoryStore::kBusyTimeoutMs,
                           int connect_timeout_s = HistoryStore::kConnectTimeoutS,
                           int checkpoint_idle_ms = kCheckpointIdleMs);
    // Close().
    ~HistoryWriter();
    // Runs what was posted, keeps what is still unwritten in the local queue, closes the store
    // and ends the thread; the state below stays readable. Once; later calls do nothing.
    void Close();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    void Record(HistoryEvent event);
    void SetNote(const QString& event_id, const QString& note);
    // Tries again what waits (in memory or in the local queue): a server back after an outage
    // gets it without waiting for the next event.
    void Retry();
    // Runs `job` with the store on the writer's thread.
    void Post(std::function<void(HistoryStore&)> job);
    // Returns when every job posted before has run.
    void Flush();
    // Opened, and nothing posted is waiting or running: ending it now waits for nothing.
    bool Idle() const;

    // Whether the store has been opened (or failed to open); the state below is known from then.
    bool Started() const;
    // As of the last job run: whether the store is open, why not, and the last failure's reason.
    bool Available() const;
    HistoryFault Fault() const;
    QString Reason() const;
    QString MovedAside() const;
    int Failures() const;  // writes that failed, retries included
    int Pending() const;   // events kept for the next try, in memory or in the local queue
    int Dropped() const;   // events given up when more than kMaxPending were kept
    // Events neither the server nor the local queue took, each as "the read of FNR07 at …: why",
    // in the order they were first refused, from the `from`th on; they stay in memory and are
    // tried with each job.
    std::vector<QString> Unqueued(std::size_t from = 0) const;
    // After Close: events still unwritten that the local queue could not take either, and why.
    int Lost() const;
    QString LostReason() const;

    // The local queue of a history in a folder: what a writer could not write when it ended.
    static QString LeftOverFolder(const QString& folder);

    static constexpr int kMaxPending = 10000;
    // A server that let a connection attempt hang (a host gone from the network) is tried
    // again only after this long; meanwhile events go straight to the local queue, so that
    // neither recording nor the tool's end waits a connect timeout per event.
    static constexpr int kSlowConnectMs = 1000;
    static constexpr int kRetrySlowServerMs = 30000;
    static constexpr int kCheckpointIdleMs = 2000;

  private:
    void Run(const HistoryPlace& place, int busy_timeout_ms, int connect_timeout_s);
    void WritePending(HistoryStore& store);
    // Why what the local queue holds was not all sent: the server's reason, the queue's, or that
    // it waits; the failed calls counted before sending tell which failed.
    QString WhyQueueWaits(HistoryStore& store, int store_failed, int queue_failed) const;
    // The events in memory that the local queue refused too, said once each.
    void NoteUnqueued(const QString& why);
    // At the end: what is still unwritten goes to the local queue.
    void KeepLeftOver();
    // Checkpoints the store when something was written since the last one.
    void CheckpointIfWritten(HistoryStore& store);
    // Writes the notes kept; those the store refused while it was open are given up.
    void WriteNotes(HistoryStore& store);
    // Opens the local queue (or what an earlier run left) when it has a file; whether it is open.
    bool OpenQueue();
    // Sends what the local queue holds, oldest first; true when some is left.
    bool SendQueued(HistoryStore& store);
    // Keeps an event in the local queue (made where needed); false when that failed too.
    bool Queue(const HistoryEvent& event);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable idle_;
    std::deque<std::function<void(HistoryStore&)>> jobs_;
    bool running_job_ = false;
    bool started_ = false;
    bool quit_ = false;
    bool available_ = false;
    HistoryFault fault_ = HistoryFault::None;
    QString reason_;
    QString moved_aside_;
    int failures_ = 0;
    int pending_count_ = 0;
    int dropped_ = 0;
    std::vector<QString> unqueued_;
    int lost_ = 0;
    QString lost_reason_;
    std::set<QString> unqueued_ids_;  // the writer's thread only
    bool written_ = false;            // since the last checkpoint; the writer's thread only
    int checkpoint_idle_ms_;
    std::deque<HistoryEvent> pending_;  // the writer's thread only
    struct Note {
        QString event_id;
        QString note;
        bool refused = false;  // by an open connection to a server, once
    };
    std::deque<Note> pending_notes_;  // the writer's thread only
    // On a server: the folder of the local queue, where events wait as soon as the server does
    // not take them. The queue's folder, the server's or the one of a local file's left-overs,
    // and the queue once opened (writer's thread).
    QString queue_folder_;
    QString left_over_folder_;
    std::unique_ptr<HistoryStore> queue_;
    std::thread thread_;  // last: started once the rest is in place
};

}  // namespace fenrola
