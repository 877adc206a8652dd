#include "viewer/log_loader.h"

#include <QFile>
#include <QMetaObject>
#include <exception>
#include <utility>

#include "session/ride_log_cache.h"

namespace fenrola {
namespace {

std::filesystem::path FilePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Reads a log; the reader says why a path is no log file, and a read that fails midway is a file
// that cannot be read. Safe from any thread.
std::shared_ptr<const RideLogTable> ReadLogFile(const LogLoader::Reader& reader,
                                                const QString& path, const ReadProgress& progress) {
    try {
        if (auto table = reader(FilePath(path), progress)) return table;
    } catch (const std::exception&) {
        // told below, as a file that cannot be read
    }
    auto table = std::make_shared<RideLogTable>();
    table->problem = {Msg::LogCannotRead, QFile::encodeName(path).toStdString()};
    table->badLine = 0;
    return table;
}

}  // namespace

LogLoader::LogLoader(QObject* parent)
    : QObject(parent), reader_([](const std::filesystem::path& path, const ReadProgress& progress) {
          return SharedRideLog(path, progress);
      }) {}

LogLoader::~LogLoader() {
    for (Job& job : jobs_) job.cancel->store(true);
    for (Job& job : jobs_) job.thread.join();
}

std::shared_ptr<const RideLogTable> LogLoader::ReadNow(const QString& path) const {
    return ReadLogFile(reader_, path, {});
}

void LogLoader::Start(const QString& path, Indexer indexer) {
    Stop();
    const std::uint64_t read = ++reads_;
    reading_ = read;
    path_ = path;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The worker tells the window's thread through queued calls, which go with this object if it
    // goes first; it joins every worker before it goes.
    std::thread thread(
        [this, read, path, cancel, done, reader = reader_, indexer = std::move(indexer)] {
            const ReadProgress progress = [this, read, cancel](double share) {
                if (cancel->load()) return false;
                QMetaObject::invokeMethod(
                    this,
                    [this, read, share] {
                        if (read == reading_) emit Progressed(share);
                    },
                    Qt::QueuedConnection);
                return true;
            };
            std::shared_ptr<const RideLogTable> table = ReadLogFile(reader, path, progress);
            std::shared_ptr<LogIndex> index;
            if (indexer && !cancel->load()) index = std::make_shared<LogIndex>(indexer(*table));
            if (!cancel->load()) {
                QMetaObject::invokeMethod(
                    this,
                    [this, read, path, table, index] {
                        if (read != reading_) return;  // given up
                        reading_ = 0;
                        index_ = index ? std::make_unique<LogIndex>(std::move(*index)) : nullptr;
                        emit Ended();
                        emit Done(path, table);
                    },
                    Qt::QueuedConnection);
            }
            done->store(true);
        });
    jobs_.push_back({std::move(thread), std::move(cancel), std::move(done)});
}

// Gives up the read under way; the reads given up before are joined once they ended.
void LogLoader::Stop() {
    for (Job& job : jobs_) job.cancel->store(true);
    if (std::exchange(reading_, 0) != 0) emit Ended();
    JoinEnded();
}

void LogLoader::JoinEnded() {
    std::erase_if(jobs_, [](Job& job) {
        if (!job.done->load()) return false;
        job.thread.join();
        return true;
    });
}

}  // namespace fenrola
