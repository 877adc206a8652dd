#include "session/ride_log_reader.h"

#include <malloc.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "model/fuel_maps.h"
#include "session/ride_log.h"
#include "session/ride_log_column_store.h"
#include "session/ride_log_csv.h"
#include "session/ride_log_table_builder.h"

namespace fenrola {
namespace {

bool ValidMap(std::string_view field) {
    return FindFuelMap(field).has_value() || field == kNoMapName;
}

// What the header says of every row.
struct Layout {
    std::size_t fieldCount = 0;
    std::vector<int> columnOfField;    // per field: its column, or -1 for one not kept
    std::vector<LogColumnKind> kinds;  // per column
    int rpm = -1;
    int frame = -1;
    std::size_t frameField = std::numeric_limits<std::size_t>::max();  // the frame's field
};

// Bytes of text between two reports of progress.
constexpr std::size_t kProgressStep = std::size_t{2} << 20;

// Reads the rows of one stretch of a log into a table, stopping at the first line it cannot read.
class RowReader {
  public:
    // Told the bytes read every kProgressStep bytes; false from it stops the reading.
    using Report = std::function<bool(std::size_t done)>;

    RowReader(const Layout& layout, RideLogTable& table, std::size_t first_line, Report report)
        : layout_(layout),
          t_(table),
          b_(table),
          fields_(layout.fieldCount),
          numbers_(layout.kinds.size()),
          next_line_(first_line),
          report_(std::move(report)) {
        for (std::size_t c = 0; c < layout.kinds.size(); ++c) data_.push_back(&b_.Data(c));
    }

    // Reads whole lines; only the log's end may end without a newline, a line cut short. False
    // once the reading stopped.
    bool Feed(std::string_view text) {
        std::string_view rest = text, line;
        bool cut = false;
        while (!stopped_ && NextLogLine(rest, line, cut)) {
            if (cut) return Bad(next_line_, {Msg::LogLineCut});
            if (!Row(line, next_line_)) return false;
            ++next_line_;
            done_ += text.size() - rest.size() - consumed_;
            consumed_ = text.size() - rest.size();
            if (done_ >= next_report_) {
                next_report_ = done_ + kProgressStep;
                if (report_ && !report_(done_)) return Bad(next_line_, {Msg::LogReadCancelled});
            }
        }
        consumed_ = 0;
        return !stopped_;
    }

    // Stops the reading at the next line for a reason outside the text.
    void Fail(LogProblem why) {
        if (!stopped_) Bad(next_line_, std::move(why));
    }

  private:
    bool Bad(std::size_t line, LogProblem why) {
        t_.badLine = line;
        t_.problem = std::move(why);
        stopped_ = true;
        return false;
    }

    bool Row(std::string_view line, std::size_t number) {
        const std::size_t count = SplitLogFields(line, fields_, layout_.frameField);
        if (count != layout_.fieldCount) {
            Bad(number,
                {Msg::LogFieldCount, std::to_string(count), std::to_string(layout_.fieldCount)});
            return false;
        }
        // Every field is checked before any is kept, so that a bad line leaves no part of a row.
        bool whole_frame = false;
        for (std::size_t f = 0; f < fields_.size(); ++f) {
            const int c = layout_.columnOfField[f];
            if (c < 0) continue;
            const auto column = static_cast<std::size_t>(c);
            const std::string_view field = fields_[f];
            switch (const LogColumnKind kind = layout_.kinds[column]) {
                case LogColumnKind::WallTime:
                    break;
                case LogColumnKind::MapName:
                    if (!ValidMap(field)) {
                        Bad(number, {Msg::LogUnknownMap, std::string(field)});
                        return false;
                    }
                    break;
                case LogColumnKind::Hex:
                    whole_frame = DecodeFrameHex(field, frame_);
                    if (!whole_frame && !IsLogHex(field)) {
                        Bad(number, {Msg::LogFrameNotHex});
                        return false;
                    }
                    break;
                default: {
                    LogNumber& n = numbers_[column];
                    if (!ParseLogNumber(field, n)) {
                        Bad(number, {Msg::LogNotANumber, t_.columns[column]});
                        return false;
                    }
                    // Times beyond any ride are damage; refused here, no reader computes with them.
                    if (kind == LogColumnKind::Time &&
                        (n.Value() < 0 || n.Value() > static_cast<double>(kRideLogMaxTimeMs))) {
                        Bad(number, {Msg::LogTimeOutOfRange, std::string(field),
                                     std::to_string(kRideLogMaxTimeMs)});
                        return false;
                    }
                }
            }
        }
        // A pause of the connection: no reading and no frame.
        if (layout_.rpm >= 0 &&
            numbers_[static_cast<std::size_t>(layout_.rpm)].kind == LogNumber::Kind::Empty &&
            (layout_.frame < 0 || FrameField().empty()))
            t_.gaps.push_back(t_.RowCount());
        for (std::size_t f = 0; f < fields_.size(); ++f) {
            const int c = layout_.columnOfField[f];
            if (c < 0) continue;
            const auto column = static_cast<std::size_t>(c);
            LogColumnData& data = *data_[column];
            switch (layout_.kinds[column]) {
                case LogColumnKind::WallTime:
                    data.walls.Push(fields_[f]);
                    break;
                case LogColumnKind::MapName:
                    data.names.Push(fields_[f]);
                    break;
                case LogColumnKind::Hex:
                    if (whole_frame)
                        data.frames.PushFrame(frame_);
                    else
                        data.frames.PushText(fields_[f]);
                    break;
                default:
                    data.numbers.Push(numbers_[column]);
            }
        }
        b_.EndRow();
        return true;
    }

    std::string_view FrameField() const {
        for (std::size_t f = 0; f < fields_.size(); ++f) {
            if (layout_.columnOfField[f] == layout_.frame) return fields_[f];
        }
        return {};
    }

    const Layout& layout_;
    RideLogTable& t_;
    RideLogTableBuilder b_;
    std::vector<std::string_view> fields_;
    std::vector<LogNumber> numbers_;    // per column
    std::vector<LogColumnData*> data_;  // per column
    Frame frame_{};
    std::size_t next_line_;
    Report report_;
    bool stopped_ = false;
    std::size_t done_ = 0;      // bytes of the lines read
    std::size_t consumed_ = 0;  // of the text being fed
    std::size_t next_report_ = kProgressStep;
};

// Where the log's text comes from: memory, or a file read a piece at a time.
class LogSource {
  public:
    virtual ~LogSource() = default;
    virtual std::size_t Size() const = 0;
    // The start of the log, at least its header lines when it has them.
    virtual std::string_view Head() const = 0;
    // Where the line after the one holding byte `at` begins, or npos.
    virtual std::size_t NextLineStart(std::size_t at) const = 0;
    // Hands `reader` the lines of bytes [begin, end), which begin and end at lines' starts.
    virtual void Feed(std::size_t begin, std::size_t end, RowReader& reader) const = 0;
};

class TextSource final : public LogSource {
  public:
    explicit TextSource(std::string_view text) : text_(text) {}
    std::size_t Size() const override { return text_.size(); }
    std::string_view Head() const override { return text_; }
    std::size_t NextLineStart(std::size_t at) const override {
        const std::size_t newline = text_.find('\n', at);
        return newline == std::string_view::npos ? newline : newline + 1;
    }
    void Feed(std::size_t begin, std::size_t end, RowReader& reader) const override {
        reader.Feed(text_.substr(begin, end - begin));
    }

  private:
    std::string_view text_;
};

// Bytes a file is read in at a time.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;

// A file of a known size whose head was read; the rest is read a piece at a time, so that the
// whole text is never in memory beside its table.
class FileSource final : public LogSource {
  public:
    FileSource(std::filesystem::path path, std::size_t size, std::string head)
        : path_(std::move(path)), size_(size), head_(std::move(head)) {}
    std::size_t Size() const override { return size_; }
    std::string_view Head() const override { return head_; }

    std::size_t NextLineStart(std::size_t at) const override {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(at));
        std::string piece(std::min(kPieceBytes, size_ - std::min(at, size_)), '\0');
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const std::size_t newline =
            std::string_view(piece.data(), static_cast<std::size_t>(in.gcount())).find('\n');
        return newline == std::string_view::npos ? newline : at + newline + 1;
    }

    void Feed(std::size_t begin, std::size_t end, RowReader& reader) const override {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(begin));
        std::string buffer;  // the line begun at the end of the last piece, then the next piece
        std::size_t left = end - begin;
        while (left > 0) {
            const std::size_t kept = buffer.size();
            const std::size_t want = std::min(kPieceBytes, left);
            buffer.resize(kept + want);
            in.read(buffer.data() + kept, static_cast<std::streamsize>(want));
            const auto got = static_cast<std::size_t>(in.gcount());
            buffer.resize(kept + got);
            if (in.bad() || got == 0) {
                // Shorter than it was: read as far as it goes, its last line as cut.
                if (in.bad()) return reader.Fail({Msg::LogCannotRead, path_.string()});
                break;
            }
            left -= got;
            const std::size_t newline = buffer.rfind('\n');
            if (newline == std::string::npos) continue;  // a line longer than a piece
            if (!reader.Feed(std::string_view(buffer).substr(0, newline + 1))) return;
            buffer.erase(0, newline + 1);
        }
        if (!buffer.empty()) reader.Feed(buffer);
    }

  private:
    std::filesystem::path path_;
    std::size_t size_;
    std::string head_;
};

// Logs this long are read in two halves at once.
constexpr std::size_t kSplitBytes = std::size_t{8} << 20;

// Reads the header, then the rows, stopping at the first line it cannot read.
class Reader {
  public:
    Reader(RideLogTable& table, const ReadProgress& progress)
        : t_(table), b_(table), progress_(progress) {}

    void Read(const LogSource& source) {
        const std::string_view text = source.Head();
        std::string_view rest = text, line;
        bool cut = false;
        if (!NextLogLine(rest, line, cut)) return Bad(1, {Msg::LogEmpty});
        std::size_t names = 1;  // the line of the column names
        if (line.starts_with(kRideLogFormatPrefix)) {
            // Version 1: the format line, then the column names.
            t_.version = FormatLineVersion(line);
            if (t_.version == 0) return Bad(1, {Msg::LogNotARideLog});
            if (!NextLogLine(rest, line, cut) || cut) return Bad(2, {Msg::LogNoColumnNames});
            names = 2;
        } else {
            // The names this program writes, cut short.
            if (cut && RideLogHeader().starts_with(line)) return Bad(1, {Msg::LogNoColumnNames});
            // Version 2 names itself in a last column; from version 3 the columns tell.
            t_.version = HeaderLineVersion(line);
            version_field_ = t_.version != 0;
            if (!version_field_) t_.version = HeaderColumnsVersion(line);
            if (t_.version == 0) return Bad(1, {Msg::LogNotARideLog});
            if (cut) return Bad(1, {Msg::LogNoColumnNames});
        }
        t_.headerLines = names;
        if (t_.version > kRideLogVersion) {
            t_.notice = {Msg::LogNewerVersion, std::to_string(t_.version),
                         std::to_string(kRideLogVersion)};
        }
        if (!Header(line, names)) return;
        Rows(source, rest, text.size() - rest.size(), names + 1);
    }

  private:
    void Bad(std::size_t line, LogProblem why) {
        t_.badLine = line;
        t_.problem = std::move(why);
    }

    bool Header(std::string_view line, std::size_t number) {
        const std::vector<std::string_view> fields = LogFields(line);
        layout_.fieldCount = fields.size();
        layout_.columnOfField.assign(fields.size(), -1);
        // The version column names the format; its fields hold nothing.
        const std::size_t named = fields.size() - (version_field_ ? 1 : 0);
        // A version this program knows has all its columns and no other.
        const bool known_version = t_.version <= kRideLogVersion;
        for (std::size_t i = 0; i < named; ++i) {
            const std::string_view name = fields[i];
            const RideLogColumn* column = FindRideLogColumn(name);
            // A column of a later version in a log of a version without it is none of ours.
            if (column && known_version && FirstVersionOf(column->id) > t_.version)
                column = nullptr;
            if (!column) {
                if (known_version) {
                    Bad(number, {Msg::LogUnknownColumn, std::string(name)});
                    return false;
                }
                continue;
            }
            if (t_.Column(name) >= 0) {
                Bad(number, {Msg::LogColumnTwice, std::string(name)});
                return false;
            }
            layout_.columnOfField[i] = static_cast<int>(t_.columns.size());
            t_.columns.emplace_back(name);
            b_.AddColumn(column->kind);
            layout_.kinds.push_back(column->kind);
        }
        if (known_version && t_.columns.size() != ColumnCountOfVersion(t_.version)) {
            Bad(number, {Msg::LogColumnsMissing});
            return false;
        }
        layout_.rpm = t_.Column(LogColumnId::Rpm);
        layout_.frame = t_.Column(LogColumnId::FrameHex);
        for (std::size_t f = 0; f < layout_.columnOfField.size(); ++f) {
            if (layout_.frame >= 0 && layout_.columnOfField[f] == layout_.frame)
                layout_.frameField = f;
        }
        return true;
    }

    // Room for `size` bytes of rows, judged by the first lines of `sample`, so that the columns
    // grow once.
    void Reserve(RideLogTable& table, std::string_view sample, std::size_t size) const {
        std::string_view rest = sample, line;
        bool cut = false;
        std::size_t lines = 0, bytes = 0;
        while (lines < 32 && NextLogLine(rest, line, cut) && !cut) {
            ++lines;
            bytes = sample.size() - rest.size();
        }
        if (lines == 0) return;
        const std::size_t estimate = size / (bytes / lines) * 21 / 20 + 16;
        RideLogTableBuilder builder(table);
        for (std::size_t c = 0; c < layout_.kinds.size(); ++c) builder.Data(c).Reserve(estimate);
    }

    // The rows from byte `begin` of the source, the first numbered `first_line`; `sample` their
    // start.
    void Rows(const LogSource& source, std::string_view sample, std::size_t begin,
              std::size_t first_line) {
        const std::size_t size = source.Size();
        const double total = static_cast<double>(size - begin);
        std::size_t middle = std::string_view::npos;
        if (size - begin >= kSplitBytes) {
            middle = source.NextLineStart(begin + (size - begin) / 2);
            if (middle >= size) middle = std::string_view::npos;
        }
        Reserve(t_, sample, size - begin);
        if (middle == std::string_view::npos) {
            RowReader reader(layout_, t_, first_line, [&](std::size_t done) {
                return !progress_ || progress_(static_cast<double>(done) / total);
            });
            source.Feed(begin, size, reader);
            Shrink();
            return;
        }

        // Two halves at once, the second into a table of its own that is appended to the first.
        RideLogTable part;
        RideLogTableBuilder part_builder(part);
        for (const LogColumnKind kind : layout_.kinds) part_builder.AddColumn(kind);
        part.columns = t_.columns;
        Reserve(part, sample, size - middle);
        std::atomic<std::size_t> second_done{0};
        std::atomic<bool> stop{false};
        auto other = std::async(std::launch::async, [&] {
            RowReader reader(layout_, part, 1, [&](std::size_t done) {
                second_done = done;
                return !stop.load();
            });
            source.Feed(middle, size, reader);
        });
        std::size_t first_done = 0;
        const auto share = [&] {
            return static_cast<double>(first_done + second_done.load()) / total;
        };
        bool cancelled = false;
        {
            RowReader reader(layout_, t_, first_line, [&](std::size_t done) {
                first_done = done;
                cancelled = progress_ && !progress_(share());
                return !cancelled;
            });
            source.Feed(begin, middle, reader);
        }
        if (t_.badLine) stop = true;
        first_done = middle - begin;
        while (other.wait_for(std::chrono::milliseconds(25)) != std::future_status::ready) {
            if (!stop && progress_ && !progress_(share())) {
                cancelled = true;
                stop = true;
            }
        }
        other.get();
        if (cancelled && !t_.badLine) Bad(first_line + t_.RowCount(), {Msg::LogReadCancelled});
        if (!t_.badLine) {
            if (part.badLine) {
                t_.badLine = first_line + t_.RowCount() + *part.badLine - 1;
                t_.problem = std::move(part.problem);
            }
            t_.Append(std::move(part));
        }
        part = RideLogTable();
        Shrink();
        // The second half was built in its thread's own heap, which keeps its pages otherwise.
        malloc_trim(0);
    }

    void Shrink() {
        for (std::size_t c = 0; c < layout_.kinds.size(); ++c) b_.Data(c).Shrink();
        t_.gaps.shrink_to_fit();
    }

    RideLogTable& t_;
    RideLogTableBuilder b_;
    const ReadProgress& progress_;
    Layout layout_;
    bool version_field_ = false;  // the last field of the header and each row
};

}  // namespace

RideLogTable ReadRideLogText(std::string_view text, const ReadProgress& progress) {
    RideLogTable table;
    Reader(table, progress).Read(TextSource(text));
    return table;
}

RideLogTable ReadRideLog(const std::filesystem::path& path, const ReadProgress& progress) {
    const auto refused = [&path](Msg why) {
        RideLogTable table;
        table.badLine = 0;
        table.problem = {why, path.string()};
        return table;
    };
    // A folder opens as a stream whose first read throws; it is no log.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return refused(Msg::LogNoFile);
    std::ifstream in(path, std::ios::binary);
    if (!in) return refused(Msg::LogCannotOpen);
    // The size when opened: what a writer adds meanwhile is read next time.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return refused(Msg::LogCannotRead);
    std::string head;
    try {
        head.resize(std::min<std::uintmax_t>(size, kPieceBytes));
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
    } catch (const std::exception&) {
        return refused(Msg::LogCannotRead);
    }
    if (in.bad()) return refused(Msg::LogCannotRead);
    // A log read whole at once, or one whose header does not fit the head (no log we write), is
    // read from memory.
    if (head.size() == size || std::count(head.begin(), head.end(), '\n') < 2) {
        try {
            const std::size_t have = head.size();
            head.resize(std::max<std::size_t>(have, static_cast<std::size_t>(size)));
            in.read(head.data() + have, static_cast<std::streamsize>(head.size() - have));
            head.resize(have + static_cast<std::size_t>(in.gcount()));
        } catch (const std::exception&) {
            return refused(Msg::LogCannotRead);
        }
        if (in.bad()) return refused(Msg::LogCannotRead);
        return ReadRideLogText(head, progress);
    }
    in.close();
    RideLogTable table;
    Reader(table, progress).Read(FileSource(path, static_cast<std::size_t>(size), std::move(head)));
    return table;
}

}  // namespace fenrola
