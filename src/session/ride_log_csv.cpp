#include "session/ride_log_csv.h"

#include "session/ride_log.h"

namespace fenrola {
namespace {

// A version number that is the whole of `digits` and at least `lowest`, else 0.
int VersionOf(std::string_view digits, int lowest) {
    int version = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), version);
    if (error != std::errc() || end != digits.data() + digits.size() || version < lowest) return 0;
    return version;
}

}  // namespace

std::vector<std::string_view> LogFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t separator = line.find(kRideLogSeparator, start);
        fields.push_back(line.substr(start, separator == std::string_view::npos
                                                ? std::string_view::npos
                                                : separator - start));
        if (separator == std::string_view::npos) break;
        start = separator + 1;
    }
    return fields;
}

std::string UpperHex(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

int FormatLineVersion(std::string_view line) {
    if (!line.starts_with(kRideLogFormatPrefix)) return 0;
    return VersionOf(line.substr(kRideLogFormatPrefix.size()), 1);
}

int HeaderLineVersion(std::string_view line) {
    const std::size_t separator = line.rfind(kRideLogSeparator);
    const std::string_view last =
        separator == std::string_view::npos ? line : line.substr(separator + 1);
    if (!last.starts_with(kRideLogVersionPrefix)) return 0;
    return VersionOf(last.substr(kRideLogVersionPrefix.size()), 2);
}

int HeaderColumnsVersion(std::string_view line) {
    const std::string_view marker = RideLogColumnOf(LogColumnId::LambdaWb).name;
    for (const std::string_view field : LogFields(line))
        if (field == marker) return FirstVersionOf(LogColumnId::LambdaWb);
    return 0;
}

}  // namespace fenrola
