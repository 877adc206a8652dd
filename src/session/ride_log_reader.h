#pragma once
// Reading a ride log back for the viewer, the replay and analysis: as much of the file as can be
// read, with a note on the first line that could not be, never an exception.

#include <QString>
#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/messages.h"
#include "lang/texts.h"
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

// A log as columns and rows. Numbers are doubles (NaN for an empty field); the columns that hold
// text (wall_time, map and frame) keep it, the number of a text cell is NaN.
struct RideLogTable {
    std::vector<std::string> columns;  // the known columns the header names, in file order
    std::vector<std::vector<double>> rows;
    std::vector<std::vector<std::string>> texts;  // per row, the text columns in column order
    int version = 0;                              // 0: not a ride log
    std::size_t headerLines = 0;                  // 2 in version 1 (the format line), else 1
    std::vector<std::size_t> gaps;                // rows that mark a pause of the connection
    LogProblem notice;                            // e.g. a newer version read in part
    std::optional<std::size_t> badLine;  // the first line not read, from 1; 0: the file itself
    LogProblem problem;                  // why that line was not read

    // The index of a column, or -1.
    int Column(std::string_view name) const;
    int Column(LogColumnId id) const;
    // The place of a text column among a row's texts, or -1.
    int TextIndex(std::string_view name) const;
    int TextIndex(LogColumnId id) const;
    bool IsGap(std::size_t row) const;
    bool Complete() const { return !badLine.has_value(); }
};

// Reads a log's text. Stops at the first line it cannot read and keeps the rows before it.
RideLogTable ReadRideLogText(std::string_view text);

// Reads a log file; a file that cannot be read gives an empty table with the reason.
RideLogTable ReadRideLog(const std::filesystem::path& path);

}  // namespace fenrola
