#include "session/ride_log_column_store.h"

#include <cmath>

#include "session/ride_log.h"

namespace fenrola {
namespace {

template <typename T>
std::size_t Bytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

// Gives back the room a column grown by guesses no longer needs, unless that is little.
template <typename T>
void ShrinkVector(std::vector<T>& v) {
    if (v.capacity() > v.size() + v.size() / 16 + 64) v.shrink_to_fit();
}

}  // namespace

void NumberColumn::Set(std::size_t row, double value) {
    if (!doubles_) Promote();
    reals_[row] = value;
}

void NumberColumn::Shrink() {
    ShrinkVector(ints_);
    ShrinkVector(reals_);
}

void NumberColumn::Append(NumberColumn&& part) {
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

std::optional<std::pair<double, double>> NumberColumn::Range(std::size_t from,
                                                             std::size_t to) const {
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

std::size_t NumberColumn::MemoryBytes() const {
    return Bytes(ints_) + Bytes(reals_);
}

void NumberColumn::Rescale(std::size_t decimals) {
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

void NumberColumn::Promote() {
    reals_.resize(ints_.size());
    for (std::size_t r = 0; r < ints_.size(); ++r) reals_[r] = At(r);
    ints_ = {};
    doubles_ = true;
}

void TextColumn::Shrink() {
    if (chars_.capacity() > chars_.size() + chars_.size() / 16 + 64) chars_.shrink_to_fit();
    ShrinkVector(ends_);
}

void TextColumn::Append(TextColumn&& part) {
    const std::size_t base = chars_.size();
    chars_.append(part.chars_);
    ends_.reserve(ends_.size() + part.ends_.size());
    for (const std::uint64_t end : part.ends_) ends_.push_back(base + end);
    part = TextColumn();
}

std::size_t TextColumn::MemoryBytes() const {
    return chars_.capacity() + Bytes(ends_);
}

std::string FrameColumn::Text(std::size_t row) const {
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

void FrameColumn::Shrink() {
    ShrinkVector(bytes_);
    ShrinkVector(states_);
    texts_.Shrink();
}

void FrameColumn::Append(FrameColumn&& part) {
    const std::size_t base = states_.size();
    bytes_.insert(bytes_.end(), part.bytes_.begin(), part.bytes_.end());
    states_.insert(states_.end(), part.states_.begin(), part.states_.end());
    for (const std::size_t row : part.text_rows_) text_rows_.push_back(base + row);
    texts_.Append(std::move(part.texts_));
    part = FrameColumn();
}

std::size_t FrameColumn::MemoryBytes() const {
    return Bytes(bytes_) + Bytes(states_) + Bytes(text_rows_) + texts_.MemoryBytes();
}

std::string WallTimeColumn::At(std::size_t row) const {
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

void WallTimeColumn::Shrink() {
    ShrinkVector(packed_);
    texts_.Shrink();
}

void WallTimeColumn::Append(WallTimeColumn&& part) {
    const std::size_t base = packed_.size();
    packed_.insert(packed_.end(), part.packed_.begin(), part.packed_.end());
    for (const std::size_t row : part.text_rows_) text_rows_.push_back(base + row);
    texts_.Append(std::move(part.texts_));
    part = WallTimeColumn();
}

std::size_t WallTimeColumn::MemoryBytes() const {
    return Bytes(packed_) + Bytes(text_rows_) + texts_.MemoryBytes();
}

void NameColumn::Shrink() {
    ShrinkVector(codes_);
}

void NameColumn::Append(NameColumn&& part) {
    std::vector<std::uint8_t> map(part.names_.size());
    for (std::size_t i = 0; i < part.names_.size(); ++i) map[i] = Code(part.names_[i]);
    codes_.reserve(codes_.size() + part.codes_.size());
    for (const std::uint8_t code : part.codes_) codes_.push_back(map[code]);
    part = NameColumn();
}

std::size_t NameColumn::MemoryBytes() const {
    return Bytes(codes_) + Bytes(names_);
}

std::string LogColumnData::Text(std::size_t row) const {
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

void LogColumnData::Reserve(std::size_t rows) {
    if (HoldsNumbers()) numbers.Reserve(rows);
    if (kind_ == LogColumnKind::WallTime) walls.Reserve(rows);
    if (kind_ == LogColumnKind::MapName) names.Reserve(rows);
    if (HoldsFrames()) frames.Reserve(rows);
}

void LogColumnData::Shrink() {
    numbers.Shrink();
    walls.Shrink();
    names.Shrink();
    frames.Shrink();
}

void LogColumnData::Append(LogColumnData&& part) {
    numbers.Append(std::move(part.numbers));
    walls.Append(std::move(part.walls));
    names.Append(std::move(part.names));
    frames.Append(std::move(part.frames));
}

std::size_t LogColumnData::MemoryBytes() const {
    return numbers.MemoryBytes() + walls.MemoryBytes() + names.MemoryBytes() + frames.MemoryBytes();
}

}  // namespace fenrola
