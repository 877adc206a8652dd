#include "model/block_text.h"

#include <cctype>
#include <cmath>

namespace fenrola {
namespace {

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// [sign] digits [separator digits], or [sign] separator digits; nothing else.
bool ParseNumber(std::string_view s, double& out) {
    s = Trimmed(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    double whole = 0;
    double scale = 1;
    bool digits = false;
    bool separator = false;
    int before = 0;  // digits before the separator
    int after = 0;   // digits after it
    for (const char ch : s) {
        if (ch == '.' || ch == ',') {
            if (separator) return false;
            separator = true;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(ch))) ++(separator ? after : before);
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
        digits = true;
        if (separator) {
            scale /= 10;
            whole += (ch - '0') * scale;
        } else {
            whole = whole * 10 + (ch - '0');
        }
    }
    if (!digits || !std::isfinite(whole)) return false;
    // "1,500" or "1.500" is 1500 with one language's grouping and 1.5 with another's: which one
    // the spreadsheet meant cannot be told, so it is no number. A leading zero or a fourth digit
    // before the separator rules grouping out.
    if (separator && after == 3 && before >= 1 && before <= 3 && s.front() != '0') return false;
    out = negative ? -whole : whole;
    return true;
}

}  // namespace

Msg MessageOf(BlockTextError error) {
    switch (error) {
        case BlockTextError::kNone:
            return Msg::BlockDone;
        case BlockTextError::kEmpty:
            return Msg::BlockTextEmpty;
        case BlockTextError::kNotANumber:
            return Msg::BlockTextNotANumber;
        case BlockTextError::kRagged:
            return Msg::BlockTextRagged;
    }
    return Msg::BlockDone;
}

BlockText ParseBlockText(std::string_view text) {
    BlockText result;
    // Trailing line ends (and a last line of nothing but blanks) are no rows.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    if (text.empty()) {
        result.error = BlockTextError::kEmpty;
        return result;
    }
    const auto fail = [&result](BlockTextError error, int line, int field) {
        result.error = error;
        result.line = line;
        result.field = field;
        result.rows.clear();
        return result;
    };
    int line_number = 0;
    while (true) {
        ++line_number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<double> row;
        int field_number = 0;
        while (true) {
            ++field_number;
            const std::size_t tab = line.find('\t');
            double value = 0;
            if (!ParseNumber(line.substr(0, tab), value))
                return fail(BlockTextError::kNotANumber, line_number, field_number);
            row.push_back(value);
            if (tab == std::string_view::npos) break;
            line.remove_prefix(tab + 1);
        }
        if (!result.rows.empty() && row.size() != result.rows.front().size())
            return fail(BlockTextError::kRagged, line_number, 0);
        result.rows.push_back(std::move(row));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return result;
}

}  // namespace fenrola
