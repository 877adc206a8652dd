#pragma once
// How a ride log table keeps its columns, a few bytes a field, so that a log of many hours fits
// in less memory than its file: numbers as integers scaled by the decimals their fields show,
// texts in one buffer, wall times packed, map names as a byte, frames as their bytes. What each
// row adds is inline, being the reader's inner loop; the rest is in the source file.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/frame.h"
#include "session/ride_log_columns.h"
#include "session/ride_log_csv.h"

namespace fenrola {

// A column of numbers: 4 bytes a field while its fields fit, else 8. The integer and the power of
// ten are both exact doubles, so their quotient is rounded once, to the double nearest the
// decimal: the same double reading the text gives.
class NumberColumn {
  public:
    std::size_t Size() const { return doubles_ ? reals_.size() : ints_.size(); }

    double At(std::size_t row) const {
        if (doubles_) return reals_[row];
        const std::int32_t v = ints_[row];
        if (v == kEmptyInt) return kEmpty;
        if (v == kNegativeZero) return -0.0;
        return static_cast<double>(v) / static_cast<double>(kScale[decimals_]);
    }

    void Push(const LogNumber& f) {
        if (f.kind == LogNumber::Kind::Empty) {
            if (doubles_)
                reals_.push_back(kEmpty);
            else
                ints_.push_back(kEmptyInt);
            return;
        }
        if (!doubles_ && f.kind == LogNumber::Kind::Decimal && f.decimals <= kMaxDecimals) {
            if (f.decimals > static_cast<int>(decimals_))
                Rescale(static_cast<std::size_t>(f.decimals));
            if (!doubles_) {
                if (f.negative && f.mantissa == 0) {
                    ints_.push_back(kNegativeZero);
                    return;
                }
                const std::int64_t v =
                    f.mantissa * kScale[decimals_ - static_cast<std::size_t>(f.decimals)];
                if (v >= kLowestInt && v <= kHighestInt) {
                    ints_.push_back(static_cast<std::int32_t>(v));
                    return;
                }
            }
        }
        if (!doubles_) Promote();
        reals_.push_back(f.Value());
    }

    // Overwrites a field, whatever it held; NaN empties it.
    void Set(std::size_t row, double value);
    void Reserve(std::size_t rows) { ints_.reserve(rows); }
    void Shrink();
    void Append(NumberColumn&& part);
    // The smallest and largest number over rows [from, to), empty fields skipped.
    std::optional<std::pair<double, double>> Range(std::size_t from, std::size_t to) const;
    std::size_t MemoryBytes() const;

  private:
    static constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();
    static constexpr int kMaxDecimals = 3;
    static constexpr std::array<std::int64_t, kMaxDecimals + 1> kScale = {1, 10, 100, 1000};
    static constexpr std::int32_t kEmptyInt = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int32_t kNegativeZero = kEmptyInt + 1;  // "-0" reads as -0.0
    static constexpr std::int64_t kLowestInt = std::int64_t{kEmptyInt} + 2;
    static constexpr std::int64_t kHighestInt = std::numeric_limits<std::int32_t>::max();

    // Scales every field to more decimals, or keeps them as doubles when one no longer fits.
    void Rescale(std::size_t decimals);
    void Promote();

    bool doubles_ = false;
    std::size_t decimals_ = 0;
    std::vector<std::int32_t> ints_;
    std::vector<double> reals_;
};

// A column of texts: their characters one after another and where each ends.
class TextColumn {
  public:
    std::size_t Size() const { return ends_.size(); }
    std::string_view At(std::size_t row) const {
        const std::size_t begin = row == 0 ? 0 : ends_[row - 1];
        return std::string_view(chars_).substr(begin, ends_[row] - begin);
    }
    void Push(std::string_view text) {
        chars_.append(text);
        ends_.push_back(chars_.size());
    }
    void Shrink();
    void Append(TextColumn&& part);
    std::size_t MemoryBytes() const;

  private:
    std::string chars_;
    std::vector<std::uint64_t> ends_;
};

// A column of frames: the 102 bytes of each, and the rare field that is no whole frame as text.
class FrameColumn {
  public:
    enum State : std::uint8_t { kNone, kFrame, kText };

    std::size_t Size() const { return states_.size(); }
    std::optional<Frame> At(std::size_t row) const {
        if (states_[row] != kFrame) return std::nullopt;
        Frame frame;
        std::memcpy(frame.data(), bytes_.data() + row * kFrameSize, kFrameSize);
        return frame;
    }
    // The field in upper-case hex.
    std::string Text(std::size_t row) const;
    void PushFrame(const Frame& frame) {
        bytes_.insert(bytes_.end(), frame.begin(), frame.end());
        states_.push_back(kFrame);
    }
    // An empty field, or hex digits that are no whole frame.
    void PushText(std::string_view hex) {
        bytes_.resize(bytes_.size() + kFrameSize);
        if (hex.empty()) {
            states_.push_back(kNone);
            return;
        }
        text_rows_.push_back(states_.size());
        texts_.Push(UpperHex(hex));
        states_.push_back(kText);
    }
    void Reserve(std::size_t rows) {
        bytes_.reserve(rows * kFrameSize);
        states_.reserve(rows);
    }
    void Shrink();
    void Append(FrameColumn&& part);
    std::size_t MemoryBytes() const;

  private:
    std::vector<std::uint8_t> bytes_;  // kFrameSize a row, zeros where no frame is
    std::vector<std::uint8_t> states_;
    std::vector<std::size_t> text_rows_;  // rows of kText, ascending
    TextColumn texts_;                    // their texts, in upper case
};

// Wall times as the writer writes them, "2026-06-14T09:30:00.330+02:00", packed into 8 bytes
// field by field (so that they read back exactly as written); any other text kept as it is.
class WallTimeColumn {
  public:
    std::size_t Size() const { return packed_.size(); }
    std::string At(std::size_t row) const;
    void Push(std::string_view text) {
        if (text.empty()) {
            packed_.push_back(kEmptyTime);
            return;
        }
        if (const std::optional<std::uint64_t> v = Pack(text)) {
            packed_.push_back(*v);
            return;
        }
        text_rows_.push_back(packed_.size());
        texts_.Push(text);
        packed_.push_back(kOtherText);
    }
    void Reserve(std::size_t rows) { packed_.reserve(rows); }
    void Shrink();
    void Append(WallTimeColumn&& part);
    std::size_t MemoryBytes() const;

  private:
    struct Part {
        std::size_t at, digits;  // 0 digits: the sign of the offset
        unsigned bits;
    };
    static constexpr std::size_t kLength = 29;
    // Year, month, day, hour, minute, second, millisecond, the offset's sign, hours and minutes:
    // 62 bits.
    static constexpr std::array<Part, 10> kParts = {{{0, 4, 14},
                                                     {5, 2, 4},
                                                     {8, 2, 5},
                                                     {11, 2, 5},
                                                     {14, 2, 6},
                                                     {17, 2, 6},
                                                     {20, 3, 10},
                                                     {23, 0, 1},
                                                     {24, 2, 5},
                                                     {27, 2, 6}}};
    static constexpr std::array<std::pair<std::size_t, char>, 7> kMarks = {
        {{4, '-'}, {7, '-'}, {10, 'T'}, {13, ':'}, {16, ':'}, {19, '.'}, {26, ':'}}};
    static constexpr std::uint64_t kEmptyTime = ~std::uint64_t{0};
    static constexpr std::uint64_t kOtherText = kEmptyTime - 1;

    static std::optional<std::uint64_t> Pack(std::string_view text) {
        if (text.size() != kLength) return std::nullopt;
        for (const auto& [at, c] : kMarks) {
            if (text[at] != c) return std::nullopt;
        }
        std::uint64_t v = 0;
        for (const Part& part : kParts) {
            unsigned value = 0;
            if (part.digits == 0) {
                if (text[part.at] != '+' && text[part.at] != '-') return std::nullopt;
                value = text[part.at] == '-' ? 1 : 0;
            }
            for (std::size_t d = 0; d < part.digits; ++d) {
                const char c = text[part.at + d];
                if (c < '0' || c > '9') return std::nullopt;
                value = value * 10 + static_cast<unsigned>(c - '0');
            }
            if (value >= (1u << part.bits)) return std::nullopt;
            v = v << part.bits | value;
        }
        return v;
    }

    std::vector<std::uint64_t> packed_;
    std::vector<std::size_t> text_rows_;  // rows of kOtherText, ascending
    TextColumn texts_;
};

// Map names: a handful of names, a byte a field.
class NameColumn {
  public:
    std::size_t Size() const { return codes_.size(); }
    std::string At(std::size_t row) const { return names_[codes_[row]]; }
    void Push(std::string_view name) {
        // The last name again, nearly always.
        if (!codes_.empty() && names_[codes_.back()] == name) {
            codes_.push_back(codes_.back());
            return;
        }
        codes_.push_back(Code(name));
    }
    void Reserve(std::size_t rows) { codes_.reserve(rows); }
    void Shrink();
    void Append(NameColumn&& part);
    std::size_t MemoryBytes() const;

  private:
    // The reader takes known maps only: far fewer than a byte counts.
    std::uint8_t Code(std::string_view name) {
        auto it = std::find(names_.begin(), names_.end(), name);
        if (it == names_.end()) it = names_.emplace(names_.end(), name);
        return static_cast<std::uint8_t>(it - names_.begin());
    }

    std::vector<std::string> names_;
    std::vector<std::uint8_t> codes_;
};

// One column's fields, kept as its kind wants them.
class LogColumnData {
  public:
    explicit LogColumnData(LogColumnKind kind) : kind_(kind) {}

    LogColumnKind Kind() const { return kind_; }
    bool HoldsNumbers() const { return !HoldsText(kind_); }
    bool HoldsFrames() const { return kind_ == LogColumnKind::Hex; }

    NumberColumn numbers;
    WallTimeColumn walls;
    NameColumn names;
    FrameColumn frames;

    // A text field; empty for a number column.
    std::string Text(std::size_t row) const;
    void Reserve(std::size_t rows);
    void Shrink();
    void Append(LogColumnData&& part);
    std::size_t MemoryBytes() const;

  private:
    LogColumnKind kind_;
};

}  // namespace fenrola
