#include "session/ride_log_cache.h"

#include <malloc.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

namespace fenrola {
namespace {

// A file as it stands: the same path, size and time of the last change name the same log.
using LogKey = std::tuple<std::string, std::uintmax_t, std::filesystem::file_time_type::rep>;

struct SharedLogs {
    std::mutex mutex;
    std::map<LogKey, std::weak_ptr<const RideLogTable>> tables;
};

SharedLogs& Shared() {
    static SharedLogs logs;
    return logs;
}

std::optional<LogKey> KeyOf(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(canonical, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(canonical, error);
    if (error) return std::nullopt;
    const auto time = std::filesystem::last_write_time(canonical, error);
    if (error) return std::nullopt;
    return LogKey{canonical.string(), size, time.time_since_epoch().count()};
}

// Frees the table and gives its pages back: a log of hours leaves the heap with hundreds of
// megabytes the allocator would otherwise keep.
void FreeTable(const RideLogTable* table) {
    delete table;
    malloc_trim(0);
}

}  // namespace

void KeepLargeBlocksReturnable() {
    // The allocator's own starting threshold, now fixed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

std::shared_ptr<const RideLogTable> SharedRideLog(const std::filesystem::path& path,
                                                  const ReadProgress& progress) {
    const std::optional<LogKey> key = KeyOf(path);
    SharedLogs& logs = Shared();
    if (key) {
        const std::lock_guard lock(logs.mutex);
        const auto found = logs.tables.find(*key);
        if (found != logs.tables.end()) {
            if (auto held = found->second.lock()) return held;
        }
    }
    // Read outside the lock: other logs open meanwhile, and the progress may take its time.
    std::shared_ptr<const RideLogTable> table(new RideLogTable(ReadRideLog(path, progress)),
                                              FreeTable);
    // A read cut short is no log to share; nor is a file that changed while it was read.
    if (!key || table->problem.what == Msg::LogReadCancelled || KeyOf(path) != key) return table;
    const std::lock_guard lock(logs.mutex);
    std::erase_if(logs.tables, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<const RideLogTable>& slot = logs.tables[*key];
    if (auto other = slot.lock()) return other;  // read at the same time by another
    slot = table;
    return table;
}

}  // namespace fenrola
