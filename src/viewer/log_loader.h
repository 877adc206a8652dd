#pragma once
// Reads ride logs on threads of their own, so that a log of many hours never holds up the window:
// the share read is told as it goes and the table handed over on the window's thread. Whoever
// opens a log (the viewer, the replay, the analysis) reads it through one of these.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "session/ride_log_reader.h"
#include "viewer/log_index.h"

namespace fenrola {

class LogLoader : public QObject {
    Q_OBJECT

  public:
    // How a log is read: by default the table of the file shared with everyone who has it open.
    using Reader = std::function<std::shared_ptr<const RideLogTable>(const std::filesystem::path&,
                                                                     const ReadProgress&)>;

    explicit LogLoader(QObject* parent = nullptr);
    // Gives up the read under way and waits for every thread.
    ~LogLoader() override;

    void SetReader(Reader reader) { reader_ = std::move(reader); }

    // What a reader of the log works out from it before the window has it.
    using Indexer = std::function<LogIndex(const RideLogTable&)>;

    // Reads a log on a thread of its own, and indexes it there when given an indexer; a read
    // under way is given up.
    void Start(const QString& path, Indexer indexer = {});
    // The index of the log Done told last, once.
    std::unique_ptr<LogIndex> TakeIndex() { return std::move(index_); }
    // Gives up the read under way: neither its progress nor its table is told any more.
    void Stop();
    bool Reading() const { return reading_ != 0; }
    // The log being read, or the one read last.
    const QString& Path() const { return path_; }

    // Reads a log on the caller's thread.
    std::shared_ptr<const RideLogTable> ReadNow(const QString& path) const;

  signals:
    // The share of the file read, 0..1, a few times a second of a long read.
    void Progressed(double share);
    // The read under way ended or was given up; for one that ended, Done follows at once.
    void Ended();
    // The log asked for last is read; a file that cannot be read gives a table saying why.
    void Done(const QString& path, std::shared_ptr<const RideLogTable> table);

  private:
    // A read on a worker thread: told to stop through `cancel`, joined once `done`.
    struct Job {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void JoinEnded();

    Reader reader_;
    std::vector<Job> jobs_;
    std::uint64_t reads_ = 0;    // reads started
    std::uint64_t reading_ = 0;  // the read whose table is wanted, 0 for none
    QString path_;
    std::unique_ptr<LogIndex> index_;
};

}  // namespace fenrola
