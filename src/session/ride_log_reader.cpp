#include "session/ride_log_reader.h"

#include <malloc.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <ostream>
#include <tuple>

#include "link/qt_text.h"
#include "session/ride_log.h"
#include "session/ride_log_table_builder.h"

namespace fenrola {

// One column's fields: numbers for the number kinds, texts for the others.
class LogColumnData {
  public:
    explicit LogColumnData(LogColumnKind kind) : kind_(kind) {}

    LogColumnKind Kind() const { return kind_; }
    bool HoldsNumbers() const { return !HoldsText(kind_); }

    double Number(std::size_t row) const { return numbers_[row]; }
    std::string Text(std::size_t row) const { return texts_[row]; }

    void PushNumber(double value) { numbers_.push_back(value); }
    void SetNumber(std::size_t row, double value) { numbers_[row] = value; }
    void PushText(std::string_view text) {
        std::string kept(text);
        // Frames read back in the case the writer uses.
        if (kind_ == LogColumnKind::Hex)
            std::transform(kept.begin(), kept.end(), kept.begin(),
                           [](char c) { return c >= 'a' && c <= 'f' ? char(c - 'a' + 'A') : c; });
        texts_.push_back(std::move(kept));
    }
    void Append(LogColumnData&& part) {
        numbers_.insert(numbers_.end(), part.numbers_.begin(), part.numbers_.end());
        texts_.insert(texts_.end(), std::make_move_iterator(part.texts_.begin()),
                      std::make_move_iterator(part.texts_.end()));
    }
    std::size_t MemoryBytes() const {
        std::size_t bytes =
            numbers_.capacity() * sizeof(double) + texts_.capacity() * sizeof(std::string);
        for (const std::string& t : texts_) bytes += t.capacity() > 15 ? t.capacity() + 1 : 0;
        return bytes;
    }

  private:
    LogColumnKind kind_;
    std::vector<double> numbers_;
    std::vector<std::string> texts_;
};

void RideLogTableBuilder::AddColumn(LogColumnKind kind) {
    t_.data_.emplace_back(kind);
}

LogColumnData& RideLogTableBuilder::Data(std::size_t column) {
    return t_.data_[column];
}

void RideLogTableBuilder::SetNumber(RideLogTable& table, std::size_t row, int column,
                                    double value) {
    if (row >= table.rows_ || column < 0 || static_cast<std::size_t>(column) >= table.data_.size())
        return;
    LogColumnData& data = table.data_[static_cast<std::size_t>(column)];
    if (data.HoldsNumbers()) data.SetNumber(row, value);
}

namespace {

constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

bool Hex(std::string_view field) {
    return field.size() % 2 == 0 && std::all_of(field.begin(), field.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
           });
}

// Splits a line at commas into `fields` (reused between lines to spare allocations).
void Split(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

std::optional<double> Number(std::string_view field) {
    if (field.empty()) return kEmpty;
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool ValidMap(std::string_view field) {
    return FindFuelMap(field).has_value() || field == kNoMapName;
}

// Takes the next line off `rest`; false at the end. `cut` is set for a last line without its
// newline: the writer ends every line, so such a line was cut short.
bool NextLine(std::string_view& rest, std::string_view& line, bool& cut) {
    if (rest.empty()) return false;
    const std::size_t end = rest.find('\n');
    cut = end == std::string_view::npos;
    line = rest.substr(0, cut ? rest.size() : end);
    rest.remove_prefix(cut ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

// The version a format line of version 1 names, 0 when it is not ours.
int FormatVersion(std::string_view line) {
    if (!line.starts_with(kRideLogFormatPrefix)) return 0;
    const std::string_view digits = line.substr(kRideLogFormatPrefix.size());
    int version = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), version);
    if (error != std::errc() || end != digits.data() + digits.size() || version < 1) return 0;
    return version;
}

// The version the last column of a header line names, 0 when it names none.
int HeaderVersion(std::string_view line) {
    const std::size_t comma = line.rfind(',');
    const std::string_view last = comma == std::string_view::npos ? line : line.substr(comma + 1);
    if (!last.starts_with(kRideLogVersionPrefix)) return 0;
    const std::string_view digits = last.substr(kRideLogVersionPrefix.size());
    int version = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), version);
    // The header line replaced the format line in version 2.
    if (error != std::errc() || end != digits.data() + digits.size() || version < 2) return 0;
    return version;
}

// Fills a table line by line, stopping at the first line it cannot read.
class Reader {
  public:
    Reader(RideLogTable& table, const ReadProgress& progress)
        : t_(table), b_(table), progress_(progress) {}

    void Read(std::string_view text) {
        std::string_view rest = text, line;
        bool cut = false;
        if (!NextLine(rest, line, cut)) return Bad(1, {Msg::LogEmpty});
        std::size_t names = 1;  // the line of the column names
        if (line.starts_with(kRideLogFormatPrefix)) {
            // Version 1: the format line, then the column names.
            t_.version = FormatVersion(line);
            if (t_.version == 0) return Bad(1, {Msg::LogNotARideLog});
            if (!NextLine(rest, line, cut) || cut) return Bad(2, {Msg::LogNoColumnNames});
            names = 2;
        } else {
            // The names this program writes, cut short before the version column.
            if (cut && RideLogHeader().starts_with(line)) return Bad(1, {Msg::LogNoColumnNames});
            t_.version = HeaderVersion(line);
            if (t_.version == 0) return Bad(1, {Msg::LogNotARideLog});
            if (cut) return Bad(1, {Msg::LogNoColumnNames});
            version_field_ = true;
        }
        t_.headerLines = names;
        if (t_.version > kRideLogVersion) {
            t_.notice = {Msg::LogNewerVersion, std::to_string(t_.version),
                         std::to_string(kRideLogVersion)};
        }
        if (!Header(line, names)) return;
        std::size_t next_report = kProgressStep;
        for (std::size_t number = names + 1; NextLine(rest, line, cut); ++number) {
            if (cut) return Bad(number, {Msg::LogLineCut});
            if (!Row(line, number)) return;
            const std::size_t done = text.size() - rest.size();
            if (progress_ && done >= next_report && !rest.empty()) {
                next_report = done + kProgressStep;
                if (!progress_(static_cast<double>(done) / static_cast<double>(text.size())))
                    return Bad(number + 1, {Msg::LogReadCancelled});
            }
        }
    }

  private:
    void Bad(std::size_t line, LogProblem why) {
        t_.badLine = line;
        t_.problem = std::move(why);
    }

    bool Header(std::string_view line, std::size_t number) {
        Split(line, fields_);
        field_count_ = fields_.size();
        // The version column names the format; its fields hold nothing.
        const std::size_t named = fields_.size() - (version_field_ ? 1 : 0);
        // A version this program knows has all its columns and no other.
        const bool known_version = t_.version <= kRideLogVersion;
        for (std::size_t i = 0; i < named; ++i) {
            const std::string_view name = fields_[i];
            const RideLogColumn* column = FindRideLogColumn(name);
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
            t_.columns.emplace_back(name);
            b_.AddColumn(column->kind);
            kinds_.push_back(column->kind);
            source_.push_back(i);
        }
        if (known_version && t_.columns.size() != kRideLogColumnTable.size()) {
            Bad(number, {Msg::LogColumnsMissing});
            return false;
        }
        rpm_ = t_.Column(LogColumnId::Rpm);
        frame_ = t_.Column(LogColumnId::FrameHex);
        return true;
    }

    bool Row(std::string_view line, std::size_t number) {
        Split(line, fields_);
        if (fields_.size() != field_count_) {
            Bad(number,
                {Msg::LogFieldCount, std::to_string(fields_.size()), std::to_string(field_count_)});
            return false;
        }
        // Checked whole before any field is kept, so that a bad line leaves no part of a row.
        values_.assign(source_.size(), kEmpty);
        for (std::size_t c = 0; c < source_.size(); ++c) {
            const std::string_view field = fields_[source_[c]];
            const LogColumnKind kind = kinds_[c];
            if (HoldsText(kind)) {
                if (kind == LogColumnKind::MapName && !ValidMap(field)) {
                    Bad(number, {Msg::LogUnknownMap, std::string(field)});
                    return false;
                }
                if (kind == LogColumnKind::Hex && !Hex(field)) {
                    Bad(number, {Msg::LogFrameNotHex});
                    return false;
                }
                continue;
            }
            const std::optional<double> value = Number(field);
            if (!value) {
                Bad(number, {Msg::LogNotANumber, t_.columns[c]});
                return false;
            }
            // Times beyond any ride are damage; refused here, no reader computes with them.
            if (kind == LogColumnKind::Time &&
                (*value < 0 || *value > static_cast<double>(kRideLogMaxTimeMs))) {
                Bad(number, {Msg::LogTimeOutOfRange, std::string(field),
                             std::to_string(kRideLogMaxTimeMs)});
                return false;
            }
            values_[c] = *value;
        }
        // A pause of the connection: no reading and no frame.
        if (rpm_ >= 0 && std::isnan(values_[static_cast<std::size_t>(rpm_)]) &&
            (frame_ < 0 || fields_[source_[static_cast<std::size_t>(frame_)]].empty()))
            t_.gaps.push_back(t_.RowCount());
        for (std::size_t c = 0; c < source_.size(); ++c) {
            if (HoldsText(kinds_[c]))
                b_.Data(c).PushText(fields_[source_[c]]);
            else
                b_.Data(c).PushNumber(values_[c]);
        }
        b_.EndRow();
        return true;
    }

    // Bytes of text between two reports of progress.
    static constexpr std::size_t kProgressStep = std::size_t{4} << 20;

    RideLogTable& t_;
    RideLogTableBuilder b_;
    const ReadProgress& progress_;
    std::vector<std::string_view> fields_;
    std::vector<double> values_;
    std::vector<std::size_t> source_;   // the file's field for each known column
    std::vector<LogColumnKind> kinds_;  // and what it holds
    std::size_t field_count_ = 0;
    bool version_field_ = false;  // the last field of the header and each row
    int rpm_ = -1;
    int frame_ = -1;
};

}  // namespace

QString LogProblem::Text(int language) const {
    if (!what) return {};
    return FilledMessage(language, *what, Q(first), Q(second));
}

std::ostream& operator<<(std::ostream& out, const LogProblem& problem) {
    return out << problem.Text().toStdString();
}

bool RideLogTable::IsGap(std::size_t row) const {
    return std::binary_search(gaps.begin(), gaps.end(), row);
}

int RideLogTable::Column(std::string_view name) const {
    const auto it = std::find(columns.begin(), columns.end(), name);
    return it == columns.end() ? -1 : static_cast<int>(it - columns.begin());
}

int RideLogTable::Column(LogColumnId id) const {
    return Column(RideLogColumnOf(id).name);
}

RideLogTable::RideLogTable() = default;
RideLogTable::~RideLogTable() = default;
RideLogTable::RideLogTable(RideLogTable&&) noexcept = default;
RideLogTable& RideLogTable::operator=(RideLogTable&&) noexcept = default;

std::size_t RideLogTable::RowCount() const {
    return rows_;
}

double RideLogTable::Number(std::size_t row, int column) const {
    if (row >= rows_ || column < 0 || static_cast<std::size_t>(column) >= data_.size())
        return kEmpty;
    const LogColumnData& data = data_[static_cast<std::size_t>(column)];
    return data.HoldsNumbers() ? data.Number(row) : kEmpty;
}

std::string RideLogTable::Text(std::size_t row, int column) const {
    if (row >= rows_ || column < 0 || static_cast<std::size_t>(column) >= data_.size()) return {};
    const LogColumnData& data = data_[static_cast<std::size_t>(column)];
    return data.HoldsNumbers() ? std::string() : data.Text(row);
}

std::optional<Frame> RideLogTable::FrameAt(std::size_t row) const {
    const int column = Column(LogColumnId::FrameHex);
    if (column < 0 || row >= rows_) return std::nullopt;
    return FrameFromHex(data_[static_cast<std::size_t>(column)].Text(row));
}

std::optional<std::pair<double, double>> RideLogTable::Range(int column, std::size_t from,
                                                             std::size_t to) const {
    std::optional<std::pair<double, double>> range;
    for (std::size_t r = from; r < std::min(to, rows_); ++r) {
        const double v = Number(r, column);
        if (std::isnan(v)) continue;
        if (!range)
            range.emplace(v, v);
        else
            range = std::pair(std::min(range->first, v), std::max(range->second, v));
    }
    return range;
}

void RideLogTable::Append(RideLogTable&& part) {
    if (data_.empty() && rows_ == 0) {
        *this = std::move(part);
        return;
    }
    if (part.data_.size() != data_.size()) return;
    for (const std::size_t gap : part.gaps) gaps.push_back(rows_ + gap);
    for (std::size_t c = 0; c < data_.size(); ++c) data_[c].Append(std::move(part.data_[c]));
    rows_ += part.rows_;
    part.data_.clear();
    part.rows_ = 0;
    part.gaps.clear();
}

std::size_t RideLogTable::MemoryBytes() const {
    std::size_t bytes = gaps.capacity() * sizeof(std::size_t);
    for (const LogColumnData& data : data_) bytes += data.MemoryBytes();
    return bytes;
}

RideLogTable ReadRideLogText(std::string_view text, const ReadProgress& progress) {
    RideLogTable table;
    Reader(table, progress).Read(text);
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
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return refused(Msg::LogCannotRead);
    }
    return ReadRideLogText(text, progress);
}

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
