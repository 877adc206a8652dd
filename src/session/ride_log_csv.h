#pragma once
// The ride log's text taken apart as the writer puts it together: lines, fields between the one
// separator, numbers, frames in hex and the version a header names. No field is ever quoted: the
// writer writes no separator, quote or newline inside one, so a quote is an ordinary character.
// The functions a row's every field goes through are inline, being the reader's inner loop.

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "link/frame.h"

namespace fenrola {

// Between the fields of every line the ride log and the tuning journal are written with.
inline constexpr char kRideLogSeparator = ',';

// Takes the next line off `rest`, without its newline and a '\r' before it; false at the end.
// `cut` is set for a last line without its newline: the writer ends every line, so such a line
// was cut short.
inline bool NextLogLine(std::string_view& rest, std::string_view& line, bool& cut) {
    if (rest.empty()) return false;
    const std::size_t end = rest.find('\n');
    cut = end == std::string_view::npos;
    line = rest.substr(0, cut ? rest.size() : end);
    rest.remove_prefix(cut ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

// Splits a line at every separator into `fields`, as many as it has room for, and returns how
// many fields the line has. A line of no characters is one empty field, and a separator at its
// end begins an empty last one. Field `long_field` is searched the fast way: most fields are a
// few characters, where a call to find their end would cost more, but the frame has 204.
inline std::size_t SplitLogFields(
    std::string_view line, std::vector<std::string_view>& fields,
    std::size_t long_field = std::numeric_limits<std::size_t>::max()) {
    std::size_t count = 0;
    const char* p = line.data();
    const char* const end = p + line.size();
    for (;;) {
        const char* stop = p;
        if (count == long_field) {
            const void* found =
                std::memchr(p, kRideLogSeparator, static_cast<std::size_t>(end - p));
            stop = found ? static_cast<const char*>(found) : end;
        } else {
            while (stop != end && *stop != kRideLogSeparator) ++stop;
        }
        if (count < fields.size())
            fields[count] = std::string_view(p, static_cast<std::size_t>(stop - p));
        ++count;
        if (stop == end) break;
        p = stop + 1;
    }
    return count;
}

// Every field of a line.
std::vector<std::string_view> LogFields(std::string_view line);

// Digits the fast path of a number takes: below 2^53, so that a decimal's value is rounded once.
inline constexpr int kMaxLogDigits = 15;
inline constexpr std::array<double, kMaxLogDigits + 1> kLogPowers = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A number field read: empty, a decimal of few digits, or any other number.
struct LogNumber {
    enum class Kind : std::uint8_t { Empty, Decimal, Other } kind = Kind::Empty;
    bool negative = false;
    int decimals = 0;
    std::int64_t mantissa = 0;                                // with its sign
    double value = std::numeric_limits<double>::quiet_NaN();  // for Other

    // What the field names, NaN when empty. The mantissa and the power of ten are both exact
    // doubles, so their quotient is rounded once, to the double nearest the decimal: the same
    // double reading the text gives. Worked out when asked, as few are.
    double Value() const {
        if (kind != Kind::Decimal) return value;
        if (negative && mantissa == 0) return -0.0;
        return static_cast<double>(mantissa) / kLogPowers[static_cast<std::size_t>(decimals)];
    }
};

// The common case by hand: -?digits(.digits)? of at most kMaxLogDigits digits.
inline bool ParseLogDecimal(std::string_view field, LogNumber& out) {
    const char* p = field.data();
    const char* const end = p + field.size();
    bool negative = false;
    if (p != end && *p == '-') {
        negative = true;
        ++p;
    }
    // Unsigned: a field of too many digits wraps harmlessly before it is refused below.
    std::uint64_t mantissa = 0;
    const auto digit = [](char c) { return static_cast<std::uint64_t>(c - '0'); };
    int digits = 0, decimals = 0;
    const char* const first = p;
    while (p != end && *p >= '0' && *p <= '9') mantissa = mantissa * 10 + digit(*p++);
    digits = static_cast<int>(p - first);
    if (digits == 0) return false;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        while (p != end && *p >= '0' && *p <= '9') mantissa = mantissa * 10 + digit(*p++);
        decimals = static_cast<int>(p - fraction);
        if (decimals == 0) return false;
        digits += decimals;
    }
    if (p != end || digits > kMaxLogDigits) return false;
    out.kind = LogNumber::Kind::Decimal;
    out.negative = negative;
    out.decimals = decimals;
    const auto whole = static_cast<std::int64_t>(mantissa);  // below 10^15
    out.mantissa = negative ? -whole : whole;
    return true;
}

// A number field: empty, a decimal, or any finite number std::from_chars reads whole; false when
// it is none.
inline bool ParseLogNumber(std::string_view field, LogNumber& out) {
    out = {};
    if (field.empty()) return true;
    if (ParseLogDecimal(field, out)) return true;
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
        return false;
    out.kind = LogNumber::Kind::Other;
    out.value = value;
    return true;
}

// The value of a hex digit in either case, 0xFF for any other character.
inline constexpr std::array<std::uint8_t, 256> kHexDigitValue = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(0xFF);
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
    return table;
}();

// Whole bytes of hex digits, in either case; an empty field is.
inline bool IsLogHex(std::string_view field) {
    if (field.size() % 2 != 0) return false;
    for (const char c : field) {
        if (kHexDigitValue[static_cast<unsigned char>(c)] == 0xFF) return false;
    }
    return true;
}

// The frame a field of hex digits names, when it names a whole one; `frame` is left undefined
// otherwise.
inline bool DecodeFrameHex(std::string_view hex, Frame& frame) {
    if (hex.size() != kFrameSize * 2) return false;
    for (std::size_t i = 0; i < kFrameSize; ++i) {
        const std::uint8_t high = kHexDigitValue[static_cast<unsigned char>(hex[2 * i])];
        const std::uint8_t low = kHexDigitValue[static_cast<unsigned char>(hex[2 * i + 1])];
        if ((high | low) == 0xFF) return false;
        frame[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

// Hex digits in upper case, any other character as it is.
std::string UpperHex(std::string_view text);

// The version a format line of version 1 names ("# fenrola04 ride log v1"), 0 when it is not
// ours.
int FormatLineVersion(std::string_view line);

// The version the last column of a header line names ("fenrola04_ride_log_v2"), 0 when it names
// none; below 2 names none, the header line having replaced the format line in version 2.
int HeaderLineVersion(std::string_view line);

// The version a header line without a version column tells by its columns: 3 when the wideband
// controller's column is among them, 0 otherwise (no log of ours).
int HeaderColumnsVersion(std::string_view line);

}  // namespace fenrola
