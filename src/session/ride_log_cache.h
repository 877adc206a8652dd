#pragma once
// The tables of the log files open at the moment, one per file however many windows show it, and
// the allocator kept such that a table, freed, gives its memory back to the system.

#include <filesystem>
#include <memory>

#include "session/ride_log_reader.h"

namespace fenrola {

// Has every large block the process allocates mapped on its own, so that a long log's table,
// freed, goes back to the system at once. The allocator otherwise raises its threshold after the
// first large block is freed and serves the next tables from its heaps, where the memory stays
// behind the small pieces kept among it. Called at a program's start, before any thread.
void KeepLargeBlocksReturnable();

// The table of a log file shared by everyone who has it open: a second reader of the same file
// (same size and modification time) gets the first one's table at once; the table is freed, and
// its memory given back to the system, when the last holder lets go. Safe from any thread.
std::shared_ptr<const RideLogTable> SharedRideLog(const std::filesystem::path& path,
                                                  const ReadProgress& progress = {});

}  // namespace fenrola
