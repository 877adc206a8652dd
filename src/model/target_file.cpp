#include "model/target_file.h"

#include <array>
#include <cstdio>
#include <optional>
#include <system_error>

#include "model/safe_file.h"

namespace fenrola {

namespace {

constexpr std::string_view kHeaderSection = "TARGETS";
constexpr std::string_view kVersionKey = "VERSION";

std::string_view Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// A whole number of at most four digits, none for anything else.
std::optional<int> WholeNumber(std::string_view s) {
    if (s.empty() || s.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "0.98", "1", "1.000": lambda in thousandths; more than three decimals would be lost, so they
// are refused like any other text.
std::optional<int> LambdaMilli(std::string_view s) {
    const auto dot = s.find('.');
    const std::optional<int> whole = WholeNumber(s.substr(0, dot));
    if (!whole || *whole > 9) return std::nullopt;
    int milli = *whole * 1000;
    if (dot != std::string_view::npos) {
        const std::string_view decimals = s.substr(dot + 1);
        if (decimals.empty() || decimals.size() > 3) return std::nullopt;
        int scale = 100;
        for (char c : decimals) {
            if (c < '0' || c > '9') return std::nullopt;
            milli += (c - '0') * scale;
            scale /= 10;
        }
    }
    return milli;
}

std::string LambdaText(int milli) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%03d", milli / 1000, milli % 1000);
    return text;
}

std::string LineError(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// One pass over the lines; every map and row must come exactly once.
class Parser {
  public:
    ParsedTargets Run(std::string_view text) {
        ParsedTargets out;
        int line_number = 0;
        while (!text.empty() || line_number == 0) {
            const auto end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
            ++line_number;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            line = Trimmed(line);
            if (line.empty() || line.front() == ';') continue;
            if (std::string error = Line(line); !error.empty()) {
                out.error = LineError(line_number, error);
                return out;
            }
        }
        if (!version_seen_) {
            out.error = "no [TARGETS] section with VERSION=" + std::to_string(kTargetFileVersion);
            return out;
        }
        for (FuelMap map : kFuelMaps) {
            const auto m = static_cast<std::size_t>(map);
            if (!map_seen_[m]) {
                out.error = "no [" + std::string(FuelMapName(map)) + "] section";
                return out;
            }
            for (int row = 0; row < kMapRows; ++row) {
                if (!rows_seen_[m][static_cast<std::size_t>(row)]) {
                    out.error = "[" + std::string(FuelMapName(map)) + "] has no row " +
                                std::to_string(RowValue(map, row));
                    return out;
                }
            }
        }
        out.ok = true;
        out.targets = targets_;
        return out;
    }

  private:
    std::string Line(std::string_view line) {
        if (line.front() == '[') return Section(line);
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) return "neither a section nor KEY=VALUE";
        const std::string_view key = Trimmed(line.substr(0, eq));
        const std::string_view value = Trimmed(line.substr(eq + 1));
        if (in_header_) {
            if (key != kVersionKey || version_seen_) return "unexpected key " + std::string(key);
            if (WholeNumber(value) != kTargetFileVersion)
                return "version " + std::string(value) + " is not known";
            version_seen_ = true;
            return {};
        }
        if (!map_) return "a value before any section";
        return Row(*map_, key, value);
    }

    std::string Section(std::string_view line) {
        if (line.back() != ']') return "a section name without ]";
        const std::string_view name = Trimmed(line.substr(1, line.size() - 2));
        if (name == kHeaderSection) {
            if (header_seen_) return "[TARGETS] twice";
            header_seen_ = in_header_ = true;
            map_.reset();
            return {};
        }
        if (!header_seen_) return "a section before [TARGETS]";
        in_header_ = false;
        const std::optional<FuelMap> map = FindFuelMap(name);
        if (!map) return "unknown section [" + std::string(name) + "]";
        if (map_seen_[static_cast<std::size_t>(*map)]) return "[" + std::string(name) + "] twice";
        map_seen_[static_cast<std::size_t>(*map)] = true;
        map_ = map;
        return {};
    }

    std::string Row(FuelMap map, std::string_view key, std::string_view value) {
        const std::optional<int> load = WholeNumber(key);
        int row = -1;
        for (int r = 0; load && r < kMapRows; ++r)
            if (RowValue(map, r) == *load) row = r;
        if (row < 0)
            return "no row " + std::string(key) + " in [" + std::string(FuelMapName(map)) + "]";
        bool& seen = rows_seen_[static_cast<std::size_t>(map)][static_cast<std::size_t>(row)];
        if (seen) return "row " + std::string(key) + " twice";
        seen = true;
        int column = 0;
        while (!value.empty()) {
            const auto gap = value.find_first_of(" \t");
            const std::string_view token = value.substr(0, gap);
            value = gap == std::string_view::npos ? std::string_view{} : Trimmed(value.substr(gap));
            if (column == kMapColumns)
                return "more than " + std::to_string(kMapColumns) + " values";
            const std::optional<int> milli = LambdaMilli(token);
            if (!milli) return "\"" + std::string(token) + "\" is not a lambda";
            if (*milli < kTargetLambdaMin || *milli > kTargetLambdaMax)
                return "lambda " + std::string(token) + " is outside " +
                       LambdaText(kTargetLambdaMin) + " to " + LambdaText(kTargetLambdaMax);
            targets_.Of(map).Set(row, column++, *milli);
        }
        if (column < kMapColumns)
            return std::to_string(column) + " values where " + std::to_string(kMapColumns) +
                   " belong";
        return {};
    }

    TargetSet targets_{};
    bool header_seen_ = false;
    bool in_header_ = false;
    bool version_seen_ = false;
    std::optional<FuelMap> map_{};
    std::array<bool, kFuelMaps.size()> map_seen_{};
    std::array<std::array<bool, kMapRows>, kFuelMaps.size()> rows_seen_{};
};

}  // namespace

std::filesystem::path TargetFilePath(const std::filesystem::path& parameter_file) {
    std::filesystem::path path = parameter_file;
    path += kTargetFileSuffix;
    return path;
}

std::string FormatTargetFile(const TargetSet& targets) {
    std::string text =
        "; Target lambda of each fuel-map cell: rows by load in percent (throttle, or intake\n"
        "; pressure for IAP), a column per speed point of the map.\n";
    text += "[" + std::string(kHeaderSection) + "]\n";
    text += std::string(kVersionKey) + "=" + std::to_string(kTargetFileVersion) + "\n";
    for (FuelMap map : kFuelMaps) {
        text += "[" + std::string(FuelMapName(map)) + "]\n";
        for (int row = 0; row < kMapRows; ++row) {
            text += std::to_string(RowValue(map, row)) + "=";
            for (int column = 0; column < kMapColumns; ++column) {
                if (column > 0) text += ' ';
                text += LambdaText(targets.Of(map).At(row, column));
            }
            text += '\n';
        }
    }
    return text;
}

ParsedTargets ParseTargetFile(std::string_view text) {
    return Parser().Run(text);
}

TargetFileRead ReadTargetFile(const std::filesystem::path& path, const TargetRule& rule) {
    TargetFileRead read;
    read.targets = DefaultTargets(rule);
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return read;
    read.state = TargetFileState::Damaged;
    const std::optional<std::string> text = ReadRegularFile(path, kTargetFileLimit + 1);
    if (!text) {
        // A link to nothing is a file that went missing, not one never written.
        read.error = std::filesystem::exists(path, error) ? "not a readable regular file"
                                                          : "a link to nothing";
        return read;
    }
    if (text->size() > kTargetFileLimit) {
        read.error = "larger than a targets file can be";
        return read;
    }
    ParsedTargets parsed = ParseTargetFile(*text);
    if (!parsed.ok) {
        read.error = std::move(parsed.error);
        return read;
    }
    read.state = TargetFileState::Read;
    read.targets = parsed.targets;
    return read;
}

bool WriteSetFiles(const std::filesystem::path& parameter_file, std::string_view parameter_text,
                   const TargetSet& targets) {
    const std::filesystem::path sidecar = TargetFilePath(parameter_file);
    std::error_code error;
    const bool had_sidecar = std::filesystem::symlink_status(sidecar, error).type() !=
                             std::filesystem::file_type::not_found;
    const std::optional<std::string> before =
        had_sidecar ? ReadRegularFile(sidecar, kTargetFileLimit + 1) : std::nullopt;
    // What stands there and cannot be read back (a FIFO, a folder) is not replaced.
    if (had_sidecar && !before) return false;
    if (!ReplaceFileContents(sidecar, FormatTargetFile(targets))) return false;
    if (ReplaceFileContents(parameter_file, parameter_text)) return true;
    if (before) {
        ReplaceFileContents(sidecar, *before);
    } else {
        std::filesystem::remove(sidecar, error);
    }
    return false;
}

}  // namespace fenrola
