/*
 * Turns clipboard text into rows of doubles. ParseBlockText splits the text at line ends and tabs
 * and hands each field to ParseNumber. It stops at the first field or row that fails, recording
 * that line and field from 1 and clearing the rows. ParseNumber reads the digits by hand so that
 * '.' and ',' both act as the decimal separator, and so that a number that may carry grouping is
 * refused rather than guessed. MessageOf maps each error to the message that reports it.
 */
#include "model/block_text.h"

#include <cctype>
#include <cmath>

namespace fenrola {
namespace {

// Only spaces are trimmed; a tab never reaches here, since fields are cut at tabs.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

enum class Number : std::uint8_t { kRead, kNotANumber, kThousands };

// [sign] digits [separator digits], or [sign] separator digits; nothing else.
Number ParseNumber(std::string_view s, bool thousands, double& out) {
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
    // Digits before the separator build the integer part; each digit after it is added at the next
    // lower power of ten, so "12,5" becomes 12 + 5 × 0.1 = 12.5.
    for (const char ch : s) {
        if (ch == '.' || ch == ',') {
            if (separator) return Number::kNotANumber;
            separator = true;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(ch))) ++(separator ? after : before);
        if (!std::isdigit(static_cast<unsigned char>(ch))) return Number::kNotANumber;
        digits = true;
        if (separator) {
            scale /= 10;
            whole += (ch - '0') * scale;
        } else {
            whole = whole * 10 + (ch - '0');
        }
    }
    // An empty field, a lone sign or a lone separator has no digits and is refused; so is a run of
    // digits too long for a double.
    if (!digits || !std::isfinite(whole)) return Number::kNotANumber;
    // "4,500" or "4.500" is 4500 with one language's grouping and 4.5 with another's: where 4500
    // could be meant, which one the spreadsheet wrote cannot be told. A leading zero or a fourth
    // digit before the separator rules grouping out.
    if (thousands && separator && after == 3 && before >= 1 && before <= 3 && s.front() != '0')
        return Number::kThousands;
    out = negative ? -whole : whole;
    return Number::kRead;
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
        case BlockTextError::kThousands:
            return Msg::BlockTextThousands;
    }
    return Msg::BlockDone;
}

BlockText ParseBlockText(std::string_view text, bool thousands) {
    BlockText result;
    // Trailing line ends (and a last line of nothing but blanks) are no rows.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    if (text.empty()) {
        result.error = BlockTextError::kEmpty;
        return result;
    }
    // Every failure returns a copy of the result with the rows cleared, so a caller never gets a
    // partial block.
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
        // A "\r\n" line end leaves the '\r' on the line; without dropping it, the last field would
        // not read as a number.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<double> row;
        int field_number = 0;
        while (true) {
            ++field_number;
            const std::size_t tab = line.find('\t');
            double value = 0;
            switch (ParseNumber(line.substr(0, tab), thousands, value)) {
                case Number::kRead:
                    break;
                case Number::kNotANumber:
                    return fail(BlockTextError::kNotANumber, line_number, field_number);
                case Number::kThousands:
                    return fail(BlockTextError::kThousands, line_number, field_number);
            }
            row.push_back(value);
            if (tab == std::string_view::npos) break;
            line.remove_prefix(tab + 1);
        }
        // Each row is compared with the first, and a mismatch names the line but no field (0). A
        // blank line inside the text is one empty field, so it fails as kNotANumber rather than
        // kRagged.
        if (!result.rows.empty() && row.size() != result.rows.front().size())
            return fail(BlockTextError::kRagged, line_number, 0);
        result.rows.push_back(std::move(row));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return result;
}

}  // namespace fenrola
