#pragma once
// Keeps the history's store on a thread of its own, so that recording from the window's thread
// only queues: the store is opened, written and closed there, jobs in the order they were posted.

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "history/history_event.h"
#include "history/history_store.h"

namespace fenrola {

class HistoryWriter {
  public:
    // Opens the store in `folder` on the writer's thread.
    explicit HistoryWriter(const QString& folder);
    // Runs what was posted, then closes the store.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    void Record(HistoryEvent event);
    void SetNote(const QString& event_id, const QString& note);
    // Runs `job` with the store on the writer's thread.
    void Post(std::function<void(HistoryStore&)> job);
    // Returns when every job posted before has run.
    void Flush();

    // As of the last job run: whether the store is open, and the last failure's reason.
    bool Available() const;
    QString Reason() const;
    QString MovedAside() const;
    int Failures() const;

  private:
    void Run(const QString& folder);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable idle_;
    std::deque<std::function<void(HistoryStore&)>> jobs_;
    bool running_job_ = false;
    bool started_ = false;
    bool quit_ = false;
    bool available_ = false;
    QString reason_;
    QString moved_aside_;
    int failures_ = 0;
    std::thread thread_;  // last: started once the rest is in place
};

}  // namespace fenrola
