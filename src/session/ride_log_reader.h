#pragma once
// Reading a ride log back for the viewer, the replay and analysis: as much of the file as can be
// read, with a note on the first line that could not be, never an exception. The rows are kept as
// typed columns, a few bytes per field, so that a log of many hours fits in less memory than its
// file; one table is shared by every window that shows the same log.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/messages.h"
#include "lang/texts.h"
#include "link/frame.h"
#include "session/ride_log_columns.h"

namespace fenrola {

// Why a log, or its first bad line, could not be read, kept as a text of the messages table and
// what fills it, so that each window says it in its own language. Empty while all went well.
struct LogProblem {
    LogProblem() = default;
    LogProblem(Msg text, std::string fill1 = {}, std::string fill2 = {})
        : what(text), first(std::move(fill1)), second(std::move(fill2)) {}

    std::optional<Msg> what;
    std::string first, second;  // %1 and %2

    bool empty() const { return !what.has_value(); }
    // English outside the three languages.
    QString Text(int language = kEnglish) const;
};
std::ostream& operator<<(std::ostream& out, const LogProblem& problem);

// One column's fields. Numbers are kept as integers scaled by the decimals their fields show
// (read back as exactly the double the text names), or as doubles where a field does not fit;
// texts in one buffer; frames as bytes.
class LogColumnData;  // internal to the implementation; RideLogTable holds a vector of them

// A log as typed columns.
class RideLogTable {
  public:
    RideLogTable();
    ~RideLogTable();
    RideLogTable(RideLogTable&&) noexcept;
    RideLogTable& operator=(RideLogTable&&) noexcept;
    RideLogTable(const RideLogTable&) = delete;  // tables are big: share, never copy
    RideLogTable& operator=(const RideLogTable&) = delete;

    std::vector<std::string> columns;    // the known columns the header names, in file order
    int version = 0;                     // 0: not a ride log
    std::size_t headerLines = 0;         // 2 in version 1 (the format line), else 1
    std::vector<std::size_t> gaps;       // rows that mark a pause of the connection, ascending
    LogProblem notice;                   // e.g. a newer version read in part
    std::optional<std::size_t> badLine;  // the first line not read, from 1; 0: the file itself
    LogProblem problem;                  // why that line was not read

    std::size_t RowCount() const;
    bool Empty() const { return RowCount() == 0; }
    // The index of a column, or -1.
    int Column(std::string_view name) const;
    int Column(LogColumnId id) const;

    // A number field; NaN when empty, for a text column and for a column or row out of range.
    double Number(std::size_t row, int column) const;
    // A text field (wall time, map name, frame in upper-case hex); empty for a number column and
    // out of range.
    std::string Text(std::size_t row, int column) const;
    // The row's frame when its frame field holds a whole frame, without going through hex.
    std::optional<Frame> FrameAt(std::size_t row) const;
    // The smallest and largest number of a column over rows [from, to), empty fields skipped;
    // nothing when none is a number.
    std::optional<std::pair<double, double>> Range(int column, std::size_t from,
                                                   std::size_t to) const;

    bool IsGap(std::size_t row) const;
    bool Complete() const { return !badLine.has_value(); }

    // Appends the rows of a table read with the same columns (a followed log's new lines); the
    // part's gaps are moved behind this table's rows.
    void Append(RideLogTable&& part);
    // Bytes held by the rows, for the benchmarks and the tests of the memory bound.
    std::size_t MemoryBytes() const;

  private:
    friend class RideLogTableBuilder;  // the reader fills the columns
    std::vector<LogColumnData> data_;
    std::size_t rows_ = 0;
};

// Told the share of the file read so far (0..1) a few times a second of reading; returning false
// stops the reading, which then ends with problem Msg::LogReadCancelled and the rows read so far.
using ReadProgress = std::function<bool(double share)>;

// Reads a log's text. Stops at the first line it cannot read and keeps the rows before it.
RideLogTable ReadRideLogText(std::string_view text, const ReadProgress& progress = {});

// Reads a log file; a file that cannot be read gives an empty table with the reason.
RideLogTable ReadRideLog(const std::filesystem::path& path, const ReadProgress& progress = {});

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
