#pragma once
// A ride log as typed columns, as the reader leaves it: the columns its header names, its rows,
// the pauses of the connection, and the first line that could not be read with the reason. One
// table is shared by every window that shows the same log, so it is never copied.

#include <QString>
#include <cstddef>
#include <iosfwd>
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

// Rows [first, end) of a log: a span chosen in the viewer, or the whole log.
struct LogRowSpan {
    std::size_t first = 0;
    std::size_t end = static_cast<std::size_t>(-1);  // past the last; beyond the log: to its end

    // The span as it lies within a log of `rows` rows.
    LogRowSpan Within(std::size_t rows) const {
        const std::size_t last = end < rows ? end : rows;
        return {first < last ? first : last, last};
    }
    bool Whole(std::size_t rows) const { return first == 0 && end >= rows; }
};

// One column's fields, kept compactly (ride_log_column_store.h); RideLogTable holds a vector of
// them.
class LogColumnData;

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

}  // namespace fenrola
