#include "session/ride_log_reader.h"

#include <malloc.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <ostream>
#include <tuple>

#include "link/qt_text.h"
#include "model/fuel_maps.h"
#include "session/ride_log.h"
#include "session/ride_log_table_builder.h"

namespace fenrola {
namespace {

constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

// Numbers kept as integers scaled by the decimals their column's fields show. The integer and the
// power of ten are both exact doubles, so their quotient is rounded once, to the double nearest the
// decimal: the same double reading the text gives.
constexpr int kMaxDecimals = 3;
constexpr std::array<std::int64_t, kMaxDecimals + 1> kScale = {1, 10, 100, 1000};
constexpr std::int32_t kEmptyInt = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kNegativeZero = kEmptyInt + 1;  // "-0" reads as -0.0
constexpr std::int64_t kLowestInt = std::int64_t{kEmptyInt} + 2;
constexpr std::int64_t kHighestInt = std::numeric_limits<std::int32_t>::max();

// Digits the fast path takes: below 2^53, so that the quotient below is rounded once.
constexpr int kMaxDigits = 15;
constexpr std::array<double, kMaxDigits + 1> kPowers = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A number field read: empty, a decimal of few digits, or any other number.
struct NumberField {
    enum class Kind : std::uint8_t { Empty, Decimal, Other } kind = Kind::Empty;
    bool negative = false;
    int decimals = 0;
    std::int64_t mantissa = 0;  // with its sign
    double value = kEmpty;      // for Other

    // What the field names; a Decimal's is worked out when asked, as few are.
    double Value() const {
        if (kind != Kind::Decimal) return value;
        if (negative && mantissa == 0) return -0.0;
        return static_cast<double>(mantissa) / kPowers[static_cast<std::size_t>(decimals)];
    }
};

// The common case by hand: -?digits(.digits)? of at most kMaxDigits digits.
bool ParseDecimal(std::string_view field, NumberField& out) {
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
    if (p != end || digits > kMaxDigits) return false;
    out.kind = NumberField::Kind::Decimal;
    out.negative = negative;
    out.decimals = decimals;
    const auto whole = static_cast<std::int64_t>(mantissa);  // below 10^15
    out.mantissa = negative ? -whole : whole;
    return true;
}

// A number field, false when it is none.
bool ParseNumber(std::string_view field, NumberField& out) {
    out = {};
    if (field.empty()) return true;
    if (ParseDecimal(field, out)) return true;
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
        return false;
    out.kind = NumberField::Kind::Other;
    out.value = value;
    return true;
}

constexpr std::array<std::uint8_t, 256> kHexValue = [] {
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

bool Hex(std::string_view field) {
    if (field.size() % 2 != 0) return false;
    for (const char c : field) {
        if (kHexValue[static_cast<unsigned char>(c)] == 0xFF) return false;
    }
    return true;
}

// The frame a field of hex digits names, when it names a whole one.
bool DecodeFrame(std::string_view hex, Frame& frame) {
    if (hex.size() != kFrameSize * 2) return false;
    for (std::size_t i = 0; i < kFrameSize; ++i) {
        const std::uint8_t high = kHexValue[static_cast<unsigned char>(hex[2 * i])];
        const std::uint8_t low = kHexValue[static_cast<unsigned char>(hex[2 * i + 1])];
        if ((high | low) == 0xFF) return false;
        frame[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

std::string UpperHex(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

template <typename T>
std::size_t Bytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

template <typename T>
void ShrinkVector(std::vector<T>& v) {
    if (v.capacity() > v.size() + v.size() / 16 + 64) v.shrink_to_fit();
}

}  // namespace

// A column of numbers: 4 bytes a field while its fields fit, else 8.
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

    void Push(const NumberField& f) {
        if (f.kind == NumberField::Kind::Empty) {
            if (doubles_)
                reals_.push_back(kEmpty);
            else
                ints_.push_back(kEmptyInt);
            return;
        }
        if (!doubles_ && f.kind == NumberField::Kind::Decimal && f.decimals <= kMaxDecimals) {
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

    void Set(std::size_t row, double value) {
        if (!doubles_) Promote();
        reals_[row] = value;
    }

    void Reserve(std::size_t rows) { ints_.reserve(rows); }
    void Shrink() {
        ShrinkVector(ints_);
        ShrinkVector(reals_);
    }

    void Append(NumberColumn&& part) {
        if (!doubles_ && !part.doubles_ && part.decimals_ > decimals_) Rescale(part.decimals_);
        if (!doubles_ && !part.doubles_ && decimals_ > part.decimals_) part.Rescale(decimals_);
        if (doubles_ != part.doubles_) {
            if (!doubles_) Promote();
            if (!part.doubles_) part.Promote();
        }
        if (doubles_)
            reals_.insert(reals_.end(), part.reals_.begin(), part.reals_.end());
        else
            ints_.insert(ints_.end(), part.ints_.begin(), part.ints_.end());
        part = NumberColumn();
    }

    std::optional<std::pair<double, double>> Range(std::size_t from, std::size_t to) const {
        to = std::min(to, Size());
        if (from >= to) return std::nullopt;
        if (doubles_) {
            std::optional<std::pair<double, double>> range;
            for (std::size_t r = from; r < to; ++r) {
                const double v = reals_[r];
                if (std::isnan(v)) continue;
                if (!range)
                    range.emplace(v, v);
                else
                    range = std::pair(std::min(range->first, v), std::max(range->second, v));
            }
            return range;
        }
        std::int32_t low = std::numeric_limits<std::int32_t>::max();
        std::int32_t high = kEmptyInt;
        bool any = false;
        for (std::size_t r = from; r < to; ++r) {
            std::int32_t v = ints_[r];
            if (v == kEmptyInt) continue;
            if (v == kNegativeZero) v = 0;
            any = true;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (!any) return std::nullopt;
        const auto scale = static_cast<double>(kScale[decimals_]);
        return std::pair(low / scale, high / scale);
    }

    std::size_t MemoryBytes() const { return Bytes(ints_) + Bytes(reals_); }

  private:
    // Scales every field to more decimals, or keeps them as doubles when one no longer fits.
    void Rescale(std::size_t decimals) {
        const std::int64_t factor = kScale[decimals - decimals_];
        for (const std::int32_t v : ints_) {
            if (v == kEmptyInt || v == kNegativeZero) continue;
            const std::int64_t scaled = v * factor;
            if (scaled < kLowestInt || scaled > kHighestInt) return Promote();
        }
        for (std::int32_t& v : ints_) {
            if (v != kEmptyInt && v != kNegativeZero) v = static_cast<std::int32_t>(v * factor);
        }
        decimals_ = decimals;
    }

    void Promote() {
        reals_.resize(ints_.size());
        for (std::size_t r = 0; r < ints_.size(); ++r) reals_[r] = At(r);
        ints_ = {};
        doubles_ = true;
    }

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
    void Shrink() {
        if (chars_.capacity() > chars_.size() + chars_.size() / 16 + 64) chars_.shrink_to_fit();
        ShrinkVector(ends_);
    }
    void Append(TextColumn&& part) {
        const std::size_t base = chars_.size();
        chars_.append(part.chars_);
        ends_.reserve(ends_.size() + part.ends_.size());
        for (const std::uint64_t end : part.ends_) ends_.push_back(base + end);
        part = TextColumn();
    }
    std::size_t MemoryBytes() const { return chars_.capacity() + Bytes(ends_); }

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
    std::string Text(std::size_t row) const {
        switch (states_[row]) {
            case kFrame:
                return FrameHex(*At(row));
            case kText: {
                const auto it = std::lower_bound(text_rows_.begin(), text_rows_.end(), row);
                return std::string(texts_.At(static_cast<std::size_t>(it - text_rows_.begin())));
            }
            default:
                return {};
        }
    }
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
    void Shrink() {
        ShrinkVector(bytes_);
        ShrinkVector(states_);
        texts_.Shrink();
    }
    void Append(FrameColumn&& part) {
        const std::size_t base = states_.size();
        bytes_.insert(bytes_.end(), part.bytes_.begin(), part.bytes_.end());
        states_.insert(states_.end(), part.states_.begin(), part.states_.end());
        for (const std::size_t row : part.text_rows_) text_rows_.push_back(base + row);
        texts_.Append(std::move(part.texts_));
        part = FrameColumn();
    }
    std::size_t MemoryBytes() const {
        return Bytes(bytes_) + Bytes(states_) + Bytes(text_rows_) + texts_.MemoryBytes();
    }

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
    std::string At(std::size_t row) const {
        const std::uint64_t v = packed_[row];
        if (v == kEmptyTime) return {};
        if (v == kOtherText) {
            const auto it = std::lower_bound(text_rows_.begin(), text_rows_.end(), row);
            return std::string(texts_.At(static_cast<std::size_t>(it - text_rows_.begin())));
        }
        std::string text(kLength, '\0');
        std::uint64_t rest = v;
        for (std::size_t p = kParts.size(); p-- > 0;) {
            const Part& part = kParts[p];
            unsigned value = static_cast<unsigned>(rest & ((1u << part.bits) - 1));
            rest >>= part.bits;
            if (part.digits == 0) {
                text[part.at] = value ? '-' : '+';
                continue;
            }
            for (std::size_t d = part.digits; d-- > 0; value /= 10)
                text[part.at + d] = static_cast<char>('0' + value % 10);
        }
        for (const auto& [at, c] : kMarks) text[at] = c;
        return text;
    }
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
    void Shrink() {
        ShrinkVector(packed_);
        texts_.Shrink();
    }
    void Append(WallTimeColumn&& part) {
        const std::size_t base = packed_.size();
        packed_.insert(packed_.end(), part.packed_.begin(), part.packed_.end());
        for (const std::size_t row : part.text_rows_) text_rows_.push_back(base + row);
        texts_.Append(std::move(part.texts_));
        part = WallTimeColumn();
    }
    std::size_t MemoryBytes() const {
        return Bytes(packed_) + Bytes(text_rows_) + texts_.MemoryBytes();
    }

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
    void Shrink() { ShrinkVector(codes_); }
    void Append(NameColumn&& part) {
        std::vector<std::uint8_t> map(part.names_.size());
        for (std::size_t i = 0; i < part.names_.size(); ++i) map[i] = Code(part.names_[i]);
        codes_.reserve(codes_.size() + part.codes_.size());
        for (const std::uint8_t code : part.codes_) codes_.push_back(map[code]);
        part = NameColumn();
    }
    std::size_t MemoryBytes() const { return Bytes(codes_) + Bytes(names_); }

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

    std::string Text(std::size_t row) const {
        switch (kind_) {
            case LogColumnKind::WallTime:
                return walls.At(row);
            case LogColumnKind::MapName:
                return names.At(row);
            case LogColumnKind::Hex:
                return frames.Text(row);
            default:
                return {};
        }
    }
    void Reserve(std::size_t rows) {
        if (HoldsNumbers()) numbers.Reserve(rows);
        if (kind_ == LogColumnKind::WallTime) walls.Reserve(rows);
        if (kind_ == LogColumnKind::MapName) names.Reserve(rows);
        if (HoldsFrames()) frames.Reserve(rows);
    }
    void Shrink() {
        numbers.Shrink();
        walls.Shrink();
        names.Shrink();
        frames.Shrink();
    }
    void Append(LogColumnData&& part) {
        numbers.Append(std::move(part.numbers));
        walls.Append(std::move(part.walls));
        names.Append(std::move(part.names));
        frames.Append(std::move(part.frames));
    }
    std::size_t MemoryBytes() const {
        return numbers.MemoryBytes() + walls.MemoryBytes() + names.MemoryBytes() +
               frames.MemoryBytes();
    }

  private:
    LogColumnKind kind_;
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
    if (data.HoldsNumbers()) data.numbers.Set(row, value);
}

namespace {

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

// What the header says of every row.
struct Layout {
    std::size_t fieldCount = 0;
    std::vector<int> columnOfField;    // per field: its column, or -1 for one not kept
    std::vector<LogColumnKind> kinds;  // per column
    int rpm = -1;
    int frame = -1;
    std::size_t frameField = std::numeric_limits<std::size_t>::max();  // the frame's field
};

// Bytes of text between two reports of progress.
constexpr std::size_t kProgressStep = std::size_t{2} << 20;

// Reads the rows of one stretch of a log into a table, stopping at the first line it cannot read.
class RowReader {
  public:
    // Told the bytes read every kProgressStep bytes; false from it stops the reading.
    using Report = std::function<bool(std::size_t done)>;

    RowReader(const Layout& layout, RideLogTable& table, std::size_t first_line, Report report)
        : layout_(layout),
          t_(table),
          b_(table),
          fields_(layout.fieldCount),
          numbers_(layout.kinds.size()),
          next_line_(first_line),
          report_(std::move(report)) {
        for (std::size_t c = 0; c < layout.kinds.size(); ++c) data_.push_back(&b_.Data(c));
    }

    // Reads whole lines; only the log's end may end without a newline, a line cut short. False
    // once the reading stopped.
    bool Feed(std::string_view text) {
        std::string_view rest = text, line;
        bool cut = false;
        while (!stopped_ && NextLine(rest, line, cut)) {
            if (cut) return Bad(next_line_, {Msg::LogLineCut});
            if (!Row(line, next_line_)) return false;
            ++next_line_;
            done_ += text.size() - rest.size() - consumed_;
            consumed_ = text.size() - rest.size();
            if (done_ >= next_report_) {
                next_report_ = done_ + kProgressStep;
                if (report_ && !report_(done_)) return Bad(next_line_, {Msg::LogReadCancelled});
            }
        }
        consumed_ = 0;
        return !stopped_;
    }

    // Stops the reading at the next line for a reason outside the text.
    void Fail(LogProblem why) {
        if (!stopped_) Bad(next_line_, std::move(why));
    }

  private:
    bool Bad(std::size_t line, LogProblem why) {
        t_.badLine = line;
        t_.problem = std::move(why);
        stopped_ = true;
        return false;
    }

    bool Row(std::string_view line, std::size_t number) {
        std::size_t count = 0;
        const char* p = line.data();
        const char* const end = p + line.size();
        for (;;) {
            // Most fields are a few characters: a call to find their end would cost more. The
            // frame's 204 digits are searched the fast way.
            const char* stop = p;
            if (count == layout_.frameField) {
                const void* comma = std::memchr(p, ',', static_cast<std::size_t>(end - p));
                stop = comma ? static_cast<const char*>(comma) : end;
            } else {
                while (stop != end && *stop != ',') ++stop;
            }
            if (count < fields_.size())
                fields_[count] = std::string_view(p, static_cast<std::size_t>(stop - p));
            ++count;
            if (stop == end) break;
            p = stop + 1;
        }
        if (count != layout_.fieldCount) {
            Bad(number,
                {Msg::LogFieldCount, std::to_string(count), std::to_string(layout_.fieldCount)});
            return false;
        }
        // Every field is checked before any is kept, so that a bad line leaves no part of a row.
        bool whole_frame = false;
        for (std::size_t f = 0; f < fields_.size(); ++f) {
            const int c = layout_.columnOfField[f];
            if (c < 0) continue;
            const auto column = static_cast<std::size_t>(c);
            const std::string_view field = fields_[f];
            switch (const LogColumnKind kind = layout_.kinds[column]) {
                case LogColumnKind::WallTime:
                    break;
                case LogColumnKind::MapName:
                    if (!ValidMap(field)) {
                        Bad(number, {Msg::LogUnknownMap, std::string(field)});
                        return false;
                    }
                    break;
                case LogColumnKind::Hex:
                    whole_frame = DecodeFrame(field, frame_);
                    if (!whole_frame && !Hex(field)) {
                        Bad(number, {Msg::LogFrameNotHex});
                        return false;
                    }
                    break;
                default: {
                    NumberField& n = numbers_[column];
                    if (!ParseNumber(field, n)) {
                        Bad(number, {Msg::LogNotANumber, t_.columns[column]});
                        return false;
                    }
                    // Times beyond any ride are damage; refused here, no reader computes with them.
                    if (kind == LogColumnKind::Time &&
                        (n.Value() < 0 || n.Value() > static_cast<double>(kRideLogMaxTimeMs))) {
                        Bad(number, {Msg::LogTimeOutOfRange, std::string(field),
                                     std::to_string(kRideLogMaxTimeMs)});
                        return false;
                    }
                }
            }
        }
        // A pause of the connection: no reading and no frame.
        if (layout_.rpm >= 0 &&
            numbers_[static_cast<std::size_t>(layout_.rpm)].kind == NumberField::Kind::Empty &&
            (layout_.frame < 0 || FrameField().empty()))
            t_.gaps.push_back(t_.RowCount());
        for (std::size_t f = 0; f < fields_.size(); ++f) {
            const int c = layout_.columnOfField[f];
            if (c < 0) continue;
            const auto column = static_cast<std::size_t>(c);
            LogColumnData& data = *data_[column];
            switch (layout_.kinds[column]) {
                case LogColumnKind::WallTime:
                    data.walls.Push(fields_[f]);
                    break;
                case LogColumnKind::MapName:
                    data.names.Push(fields_[f]);
                    break;
                case LogColumnKind::Hex:
                    if (whole_frame)
                        data.frames.PushFrame(frame_);
                    else
                        data.frames.PushText(fields_[f]);
                    break;
                default:
                    data.numbers.Push(numbers_[column]);
            }
        }
        b_.EndRow();
        return true;
    }

    std::string_view FrameField() const {
        for (std::size_t f = 0; f < fields_.size(); ++f) {
            if (layout_.columnOfField[f] == layout_.frame) return fields_[f];
        }
        return {};
    }

    const Layout& layout_;
    RideLogTable& t_;
    RideLogTableBuilder b_;
    std::vector<std::string_view> fields_;
    std::vector<NumberField> numbers_;  // per column
    std::vector<LogColumnData*> data_;  // per column
    Frame frame_{};
    std::size_t next_line_;
    Report report_;
    bool stopped_ = false;
    std::size_t done_ = 0;      // bytes of the lines read
    std::size_t consumed_ = 0;  // of the text being fed
    std::size_t next_report_ = kProgressStep;
};

// Where the log's text comes from: memory, or a file read a piece at a time.
class LogSource {
  public:
    virtual ~LogSource() = default;
    virtual std::size_t Size() const = 0;
    // The start of the log, at least its header lines when it has them.
    virtual std::string_view Head() const = 0;
    // Where the line after the one holding byte `at` begins, or npos.
    virtual std::size_t NextLineStart(std::size_t at) const = 0;
    // Hands `reader` the lines of bytes [begin, end), which begin and end at lines' starts.
    virtual void Feed(std::size_t begin, std::size_t end, RowReader& reader) const = 0;
};

class TextSource final : public LogSource {
  public:
    explicit TextSource(std::string_view text) : text_(text) {}
    std::size_t Size() const override { return text_.size(); }
    std::string_view Head() const override { return text_; }
    std::size_t NextLineStart(std::size_t at) const override {
        const std::size_t newline = text_.find('\n', at);
        return newline == std::string_view::npos ? newline : newline + 1;
    }
    void Feed(std::size_t begin, std::size_t end, RowReader& reader) const override {
        reader.Feed(text_.substr(begin, end - begin));
    }

  private:
    std::string_view text_;
};

// Bytes a file is read in at a time.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;

// A file of a known size whose head was read; the rest is read a piece at a time, so that the
// whole text is never in memory beside its table.
class FileSource final : public LogSource {
  public:
    FileSource(std::filesystem::path path, std::size_t size, std::string head)
        : path_(std::move(path)), size_(size), head_(std::move(head)) {}
    std::size_t Size() const override { return size_; }
    std::string_view Head() const override { return head_; }

    std::size_t NextLineStart(std::size_t at) const override {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(at));
        std::string piece(std::min(kPieceBytes, size_ - std::min(at, size_)), '\0');
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const std::size_t newline =
            std::string_view(piece.data(), static_cast<std::size_t>(in.gcount())).find('\n');
        return newline == std::string_view::npos ? newline : at + newline + 1;
    }

    void Feed(std::size_t begin, std::size_t end, RowReader& reader) const override {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(begin));
        std::string buffer;  // the line begun at the end of the last piece, then the next piece
        std::size_t left = end - begin;
        while (left > 0) {
            const std::size_t kept = buffer.size();
            const std::size_t want = std::min(kPieceBytes, left);
            buffer.resize(kept + want);
            in.read(buffer.data() + kept, static_cast<std::streamsize>(want));
            const auto got = static_cast<std::size_t>(in.gcount());
            buffer.resize(kept + got);
            if (in.bad() || got == 0) {
                // Shorter than it was: read as far as it goes, its last line as cut.
                if (in.bad()) return reader.Fail({Msg::LogCannotRead, path_.string()});
                break;
            }
            left -= got;
            const std::size_t newline = buffer.rfind('\n');
            if (newline == std::string::npos) continue;  // a line longer than a piece
            if (!reader.Feed(std::string_view(buffer).substr(0, newline + 1))) return;
            buffer.erase(0, newline + 1);
        }
        if (!buffer.empty()) reader.Feed(buffer);
    }

  private:
    std::filesystem::path path_;
    std::size_t size_;
    std::string head_;
};

// Logs this long are read in two halves at once.
constexpr std::size_t kSplitBytes = std::size_t{8} << 20;

// Reads the header, then the rows, stopping at the first line it cannot read.
class Reader {
  public:
    Reader(RideLogTable& table, const ReadProgress& progress)
        : t_(table), b_(table), progress_(progress) {}

    void Read(const LogSource& source) {
        const std::string_view text = source.Head();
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
        Rows(source, rest, text.size() - rest.size(), names + 1);
    }

  private:
    void Bad(std::size_t line, LogProblem why) {
        t_.badLine = line;
        t_.problem = std::move(why);
    }

    bool Header(std::string_view line, std::size_t number) {
        std::vector<std::string_view> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = line.find(',', start);
            fields.push_back(line.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        layout_.fieldCount = fields.size();
        layout_.columnOfField.assign(fields.size(), -1);
        // The version column names the format; its fields hold nothing.
        const std::size_t named = fields.size() - (version_field_ ? 1 : 0);
        // A version this program knows has all its columns and no other.
        const bool known_version = t_.version <= kRideLogVersion;
        for (std::size_t i = 0; i < named; ++i) {
            const std::string_view name = fields[i];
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
            layout_.columnOfField[i] = static_cast<int>(t_.columns.size());
            t_.columns.emplace_back(name);
            b_.AddColumn(column->kind);
            layout_.kinds.push_back(column->kind);
        }
        if (known_version && t_.columns.size() != kRideLogColumnTable.size()) {
            Bad(number, {Msg::LogColumnsMissing});
            return false;
        }
        layout_.rpm = t_.Column(LogColumnId::Rpm);
        layout_.frame = t_.Column(LogColumnId::FrameHex);
        for (std::size_t f = 0; f < layout_.columnOfField.size(); ++f) {
            if (layout_.frame >= 0 && layout_.columnOfField[f] == layout_.frame)
                layout_.frameField = f;
        }
        return true;
    }

    // Room for `size` bytes of rows, judged by the first lines of `sample`, so that the columns
    // grow once.
    void Reserve(RideLogTable& table, std::string_view sample, std::size_t size) const {
        std::string_view rest = sample, line;
        bool cut = false;
        std::size_t lines = 0, bytes = 0;
        while (lines < 32 && NextLine(rest, line, cut) && !cut) {
            ++lines;
            bytes = sample.size() - rest.size();
        }
        if (lines == 0) return;
        const std::size_t estimate = size / (bytes / lines) * 21 / 20 + 16;
        RideLogTableBuilder builder(table);
        for (std::size_t c = 0; c < layout_.kinds.size(); ++c) builder.Data(c).Reserve(estimate);
    }

    // The rows from byte `begin` of the source, the first numbered `first_line`; `sample` their
    // start.
    void Rows(const LogSource& source, std::string_view sample, std::size_t begin,
              std::size_t first_line) {
        const std::size_t size = source.Size();
        const double total = static_cast<double>(size - begin);
        std::size_t middle = std::string_view::npos;
        if (size - begin >= kSplitBytes) {
            middle = source.NextLineStart(begin + (size - begin) / 2);
            if (middle >= size) middle = std::string_view::npos;
        }
        Reserve(t_, sample, size - begin);
        if (middle == std::string_view::npos) {
            RowReader reader(layout_, t_, first_line, [&](std::size_t done) {
                return !progress_ || progress_(static_cast<double>(done) / total);
            });
            source.Feed(begin, size, reader);
            Shrink();
            return;
        }

        // Two halves at once, the second into a table of its own that is appended to the first.
        RideLogTable part;
        RideLogTableBuilder part_builder(part);
        for (const LogColumnKind kind : layout_.kinds) part_builder.AddColumn(kind);
        part.columns = t_.columns;
        Reserve(part, sample, size - middle);
        std::atomic<std::size_t> second_done{0};
        std::atomic<bool> stop{false};
        auto other = std::async(std::launch::async, [&] {
            RowReader reader(layout_, part, 1, [&](std::size_t done) {
                second_done = done;
                return !stop.load();
            });
            source.Feed(middle, size, reader);
        });
        std::size_t first_done = 0;
        const auto share = [&] {
            return static_cast<double>(first_done + second_done.load()) / total;
        };
        bool cancelled = false;
        {
            RowReader reader(layout_, t_, first_line, [&](std::size_t done) {
                first_done = done;
                cancelled = progress_ && !progress_(share());
                return !cancelled;
            });
            source.Feed(begin, middle, reader);
        }
        if (t_.badLine) stop = true;
        first_done = middle - begin;
        while (other.wait_for(std::chrono::milliseconds(25)) != std::future_status::ready) {
            if (!stop && progress_ && !progress_(share())) {
                cancelled = true;
                stop = true;
            }
        }
        other.get();
        if (cancelled && !t_.badLine) Bad(first_line + t_.RowCount(), {Msg::LogReadCancelled});
        if (!t_.badLine) {
            if (part.badLine) {
                t_.badLine = first_line + t_.RowCount() + *part.badLine - 1;
                t_.problem = std::move(part.problem);
            }
            t_.Append(std::move(part));
        }
        part = RideLogTable();
        Shrink();
        // The second half was built in its thread's own heap, which keeps its pages otherwise.
        malloc_trim(0);
    }

    void Shrink() {
        for (std::size_t c = 0; c < layout_.kinds.size(); ++c) b_.Data(c).Shrink();
        t_.gaps.shrink_to_fit();
    }

    RideLogTable& t_;
    RideLogTableBuilder b_;
    const ReadProgress& progress_;
    Layout layout_;
    bool version_field_ = false;  // the last field of the header and each row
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
    return data.HoldsNumbers() ? data.numbers.At(row) : kEmpty;
}

std::string RideLogTable::Text(std::size_t row, int column) const {
    if (row >= rows_ || column < 0 || static_cast<std::size_t>(column) >= data_.size()) return {};
    const LogColumnData& data = data_[static_cast<std::size_t>(column)];
    return data.Text(row);
}

std::optional<Frame> RideLogTable::FrameAt(std::size_t row) const {
    if (row >= rows_) return std::nullopt;
    for (const LogColumnData& data : data_) {
        if (data.HoldsFrames()) return data.frames.At(row);
    }
    return std::nullopt;
}

std::optional<std::pair<double, double>> RideLogTable::Range(int column, std::size_t from,
                                                             std::size_t to) const {
    if (column < 0 || static_cast<std::size_t>(column) >= data_.size()) return std::nullopt;
    const LogColumnData& data = data_[static_cast<std::size_t>(column)];
    if (!data.HoldsNumbers()) return std::nullopt;
    return data.numbers.Range(from, std::min(to, rows_));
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
    Reader(table, progress).Read(TextSource(text));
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
    // The size when opened: what a writer adds meanwhile is read next time.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return refused(Msg::LogCannotRead);
    std::string head;
    try {
        head.resize(std::min<std::uintmax_t>(size, kPieceBytes));
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
    } catch (const std::exception&) {
        return refused(Msg::LogCannotRead);
    }
    if (in.bad()) return refused(Msg::LogCannotRead);
    // A log read whole at once, or one whose header does not fit the head (no log we write), is
    // read from memory.
    if (head.size() == size || std::count(head.begin(), head.end(), '\n') < 2) {
        try {
            const std::size_t have = head.size();
            head.resize(std::max<std::size_t>(have, static_cast<std::size_t>(size)));
            in.read(head.data() + have, static_cast<std::streamsize>(head.size() - have));
            head.resize(have + static_cast<std::size_t>(in.gcount()));
        } catch (const std::exception&) {
            return refused(Msg::LogCannotRead);
        }
        if (in.bad()) return refused(Msg::LogCannotRead);
        return ReadRideLogText(head, progress);
    }
    in.close();
    RideLogTable table;
    Reader(table, progress).Read(FileSource(path, static_cast<std::size_t>(size), std::move(head)));
    return table;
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

void KeepLargeBlocksReturnable() {
    // The allocator's own starting threshold, now fixed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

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
