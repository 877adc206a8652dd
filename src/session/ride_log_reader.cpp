#include "session/ride_log_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>

#include "link/qt_text.h"
#include "session/ride_log.h"

namespace fenrola {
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
    explicit Reader(RideLogTable& table) : t_(table) {}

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
        for (std::size_t number = names + 1; NextLine(rest, line, cut); ++number) {
            if (cut) return Bad(number, {Msg::LogLineCut});
            if (!Row(line, number)) return;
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
            kinds_.push_back(column->kind);
            source_.push_back(i);
        }
        if (known_version && t_.columns.size() != kRideLogColumnTable.size()) {
            Bad(number, {Msg::LogColumnsMissing});
            return false;
        }
        rpm_ = t_.Column(LogColumnId::Rpm);
        frame_text_ = t_.TextIndex(LogColumnId::FrameHex);
        return true;
    }

    bool Row(std::string_view line, std::size_t number) {
        Split(line, fields_);
        if (fields_.size() != field_count_) {
            Bad(number,
                {Msg::LogFieldCount, std::to_string(fields_.size()), std::to_string(field_count_)});
            return false;
        }
        std::vector<double> numbers;
        numbers.reserve(source_.size());
        std::vector<std::string> texts;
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
                texts.emplace_back(field);
                numbers.push_back(kEmpty);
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
            numbers.push_back(*value);
        }
        // A pause of the connection: no reading and no frame.
        if (rpm_ >= 0 && std::isnan(numbers[static_cast<std::size_t>(rpm_)]) &&
            (frame_text_ < 0 || texts[static_cast<std::size_t>(frame_text_)].empty()))
            t_.gaps.push_back(t_.rows.size());
        t_.rows.push_back(std::move(numbers));
        t_.texts.push_back(std::move(texts));
        return true;
    }

    RideLogTable& t_;
    std::vector<std::string_view> fields_;
    std::vector<std::size_t> source_;   // the file's field for each known column
    std::vector<LogColumnKind> kinds_;  // and what it holds
    std::size_t field_count_ = 0;
    bool version_field_ = false;  // the last field of the header and each row
    int rpm_ = -1;
    int frame_text_ = -1;  // the frame's place among a row's texts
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

int RideLogTable::TextIndex(std::string_view name) const {
    int index = 0;
    for (const std::string& column : columns) {
        const RideLogColumn* known = FindRideLogColumn(column);
        if (!known || !HoldsText(known->kind)) continue;
        if (column == name) return index;
        ++index;
    }
    return -1;
}

int RideLogTable::TextIndex(LogColumnId id) const {
    return TextIndex(RideLogColumnOf(id).name);
}

RideLogTable ReadRideLogText(std::string_view text) {
    RideLogTable table;
    Reader(table).Read(text);
    return table;
}

RideLogTable ReadRideLog(const std::filesystem::path& path) {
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
    return ReadRideLogText(text);
}

}  // namespace fenrola
