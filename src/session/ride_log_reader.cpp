#include "session/ride_log_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>

#include "session/message_text.h"
#include "session/ride_log.h"

namespace fenrola {
namespace {

constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

bool IsTextColumn(std::string_view name) {
    return name == "wall_time" || name == "map" || name == "frame";
}

bool Hex(std::string_view field) {
    return field.size() % 2 == 0 && std::all_of(field.begin(), field.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
           });
}

bool Known(std::string_view name) {
    return std::find(kRideLogColumns.begin(), kRideLogColumns.end(), name) != kRideLogColumns.end();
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
    return field == "TP14" || field == "TP23" || field == "IAP" || field == "none";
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

// The version a format line names, 0 when it is not ours.
int FormatVersion(std::string_view line) {
    if (!line.starts_with(kRideLogFormatPrefix)) return 0;
    const std::string_view digits = line.substr(kRideLogFormatPrefix.size());
    int version = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), version);
    if (error != std::errc() || end != digits.data() + digits.size() || version < 1) return 0;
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
        t_.version = FormatVersion(line);
        if (t_.version == 0) return Bad(1, {Msg::LogNotARideLog});
        if (t_.version > kRideLogVersion) {
            t_.notice = {Msg::LogNewerVersion, std::to_string(t_.version),
                         std::to_string(kRideLogVersion)};
        }
        if (!NextLine(rest, line, cut) || cut) return Bad(2, {Msg::LogNoColumnNames});
        if (!Header(line)) return;
        for (std::size_t number = 3; NextLine(rest, line, cut); ++number) {
            if (cut) return Bad(number, {Msg::LogLineCut});
            if (!Row(line, number)) return;
        }
    }

  private:
    void Bad(std::size_t line, LogProblem why) {
        t_.badLine = line;
        t_.problem = std::move(why);
    }

    bool Header(std::string_view line) {
        Split(line, fields_);
        field_count_ = fields_.size();
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const std::string_view name = fields_[i];
            if (!Known(name)) {
                if (t_.version == kRideLogVersion) {
                    Bad(2, {Msg::LogUnknownColumn, std::string(name)});
                    return false;
                }
                continue;
            }
            if (t_.Column(name) >= 0) {
                Bad(2, {Msg::LogColumnTwice, std::string(name)});
                return false;
            }
            t_.columns.emplace_back(name);
            source_.push_back(i);
        }
        if (t_.version == kRideLogVersion && t_.columns.size() != kRideLogColumns.size()) {
            Bad(2, {Msg::LogColumnsMissing});
            return false;
        }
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
            const std::string& name = t_.columns[c];
            if (IsTextColumn(name)) {
                if (name == "map" && !ValidMap(field)) {
                    Bad(number, {Msg::LogUnknownMap, std::string(field)});
                    return false;
                }
                if (name == "frame" && !Hex(field)) {
                    Bad(number, {Msg::LogFrameNotHex});
                    return false;
                }
                texts.emplace_back(field);
                numbers.push_back(kEmpty);
                continue;
            }
            const std::optional<double> value = Number(field);
            if (!value) {
                Bad(number, {Msg::LogNotANumber, name});
                return false;
            }
            numbers.push_back(*value);
        }
        t_.rows.push_back(std::move(numbers));
        t_.texts.push_back(std::move(texts));
        return true;
    }

    RideLogTable& t_;
    std::vector<std::string_view> fields_;
    std::vector<std::size_t> source_;  // the file's field for each known column
    std::size_t field_count_ = 0;
};

}  // namespace

QString LogProblem::Text(int language) const {
    if (!what) return {};
    return FilledMessage(language, *what, QString::fromStdString(first),
                         QString::fromStdString(second));
}

std::ostream& operator<<(std::ostream& out, const LogProblem& problem) {
    return out << problem.Text().toStdString();
}

int RideLogTable::Column(std::string_view name) const {
    const auto it = std::find(columns.begin(), columns.end(), name);
    return it == columns.end() ? -1 : static_cast<int>(it - columns.begin());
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
