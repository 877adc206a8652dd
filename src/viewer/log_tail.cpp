/*
 * Carries out RideLogTail's polling. Each Read reopens the file, reads from offset_ to the end and
 * parses only the whole lines. The first read that gets past the header parses it together with
 * the rows and keeps its text in header_. Later reads put that header in front of the new lines,
 * so the same parser reads them, and the resulting rows are appended to the caller's table.
 * offset_ and lines_ advance only over whole lines, and a file shorter than offset_ resets
 * everything through Restart.
 */
#include "viewer/log_tail.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "session/ride_log.h"

namespace fenrola {
namespace {

// The count of newlines, which is the count of whole lines in text passed through WholeLines.
std::size_t CountLines(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The text up to and with its last newline.
std::string_view WholeLines(std::string_view text) {
    // Example: "a\nb\nc" gives "a\nb\n"; text with no newline gives empty, so a partial row is
    // read again, whole, at a later poll.
    const std::size_t end = text.rfind('\n');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

// The caller's table is emptied as well, since its rows belong to the file that was replaced.
void RideLogTail::Restart(RideLogTable& table) {
    table = RideLogTable();
    offset_ = 0;
    header_.clear();
    lines_ = 0;
    stopped_ = false;
}

RideLogTail::Poll RideLogTail::Read(RideLogTable& table, const ReadProgress& progress) {
    Poll poll;
    if (stopped_) return poll;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path_, error);
    std::ifstream in(path_, std::ios::binary);
    // Any failure marks the table with badLine 0; the next poll that opens the file clears it
    // again, so a failed open does not end the following.
    if (error || !in || !std::filesystem::is_regular_file(path_, error)) {
        table.badLine = 0;
        table.problem = {Msg::LogCannotOpen, path_.string()};
        return poll;
    }
    // badLine 0 stands for the open failure above; a bad line number from parsing (1 or more)
    // stays as it is.
    if (table.badLine == std::size_t{0}) {
        table.badLine.reset();
        table.problem = {};
    }
    // Shorter than what was already read: another file under the name, so everything is read again
    // from byte 0.
    if (size < offset_) {
        Restart(table);
        poll.restarted = true;
    }
    in.seekg(static_cast<std::streamoff>(offset_));
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        // A read that fails midway is tried again at the next call.
        return poll;
    }
    const std::string_view whole = WholeLines(text);

    if (header_.empty()) {
        // Until the column names are whole, a log of version 1 with its format line alone is no
        // error: the writer was about to add them.
        const std::size_t lines = CountLines(whole);
        // No whole line yet: wait, with nothing parsed.
        if (lines == 0 || (lines == 1 && whole.starts_with(kRideLogFormatPrefix))) return poll;
        table = ReadRideLogText(whole, progress);
        poll.added = table.RowCount();
        // With no header, or a bad line inside it, the following stops for good, since later text
        // could not be parsed without the column names.
        if (table.headerLines == 0 || (table.badLine && *table.badLine <= table.headerLines)) {
            stopped_ = true;
            return poll;
        }
        // header_ keeps the first headerLines lines, one or two, so later parts parse against the
        // same columns.
        std::size_t names_end = whole.find('\n');
        if (table.headerLines > 1) names_end = whole.find('\n', names_end + 1);
        header_ = std::string(whole.substr(0, names_end + 1));
        // header_ is empty only while offset_ is 0, so the whole lines read here are all the bytes
        // taken so far.
        offset_ = whole.size();
        lines_ = lines;
        // A bad line after the header keeps the rows before it but stops the following.
        stopped_ = table.badLine.has_value();
        return poll;
    }

    if (whole.empty()) return poll;
    // The parser's line numbers in part count the prepended header lines too.
    RideLogTable part = ReadRideLogText(header_ + std::string(whole));
    poll.added = part.RowCount();
    const std::optional<std::size_t> bad = part.badLine;
    LogProblem problem = part.problem;
    table.Append(std::move(part));
    if (bad) {
        table.badLine = lines_ + (*bad - table.headerLines);
        table.problem = std::move(problem);
        stopped_ = true;
    }
    // Only the whole lines count; the unfinished tail is read again at the next call.
    offset_ += whole.size();
    lines_ += CountLines(whole);
    return poll;
}

}  // namespace fenrola
