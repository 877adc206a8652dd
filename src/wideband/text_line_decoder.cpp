#include "wideband/text_line_decoder.h"

#include <charconv>

namespace fenrola {
namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == ':' || c == '=';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    // Bytes of UTF-8 sequences count as letters, so that "λ" is a label.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A label: a letter first, then letters, digits and a few marks ("O2", "AFR_1", "λ", "[-]").
bool IsLabel(std::string_view word) {
    if (word.empty()) return false;
    if (!IsLetter(word[0]) && word[0] != '[' && word[0] != '(') return false;
    for (char c : word) {
        if (!IsLetter(c) && !IsDigit(c) && c != '_' && c != '-' && c != '/' && c != '(' &&
            c != ')' && c != '[' && c != ']')
            return false;
    }
    return true;
}

// Digits with at most one decimal point, at least one digit: no sign, no exponent.
std::optional<double> Number(std::string_view word) {
    constexpr std::size_t kLongestNumber = 12;
    if (word.empty() || word.size() > kLongestNumber) return std::nullopt;
    int points = 0;
    int digits = 0;
    for (char c : word) {
        if (c == '.') {
            ++points;
        } else if (IsDigit(c)) {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (points > 1 || digits == 0) return std::nullopt;
    double value = 0;
    const auto [end, ec] =
        std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> ParseReadingLine(std::string_view line) {
    std::optional<double> number;
    int labels_before = 0;
    int labels_after = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        if (IsSeparator(line[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && !IsSeparator(line[end])) ++end;
        const std::string_view word = line.substr(at, end - at);
        at = end;
        if (IsDigit(word[0]) || word[0] == '.') {
            if (number) return std::nullopt;  // which one would it be?
            number = Number(word);
            if (!number) return std::nullopt;
        } else if (IsLabel(word)) {
            int& labels = number ? labels_after : labels_before;
            if (++labels > 1) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return number;
}

void TextLineDecoder::Reset() {
    line_.clear();
    started_ = false;
    overlong_ = false;
}

void TextLineDecoder::Feed(std::span<const std::uint8_t> bytes, std::vector<WidebandSample>& out) {
    for (std::uint8_t b : bytes) {
        if (b == '\n' || b == '\r') {
            EndLine(out);
            continue;
        }
        if (overlong_) continue;
        if (line_.size() >= kLongestLine) {
            overlong_ = true;
            line_.clear();
            continue;
        }
        line_.push_back(static_cast<char>(b));
    }
}

void TextLineDecoder::EndLine(std::vector<WidebandSample>& out) {
    const bool whole = started_ && !overlong_;
    started_ = true;
    if (line_.empty() && !overlong_) return;  // the LF of a CR LF, or a blank line
    overlong_ = false;
    const std::optional<double> number = whole ? ParseReadingLine(line_) : std::nullopt;
    line_.clear();
    if (!number) {
        ++dropped_;
        return;
    }
    // A ratio of 0 (no valid setting) makes every number out of range rather than infinite.
    const double lambda = !sends_afr_ ? *number : stoich_ > 0 ? *number / stoich_ : 0.0;
    out.push_back(LambdaSample(lambda));
}

}  // namespace fenrola
