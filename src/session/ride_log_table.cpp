#include "session/ride_log_table.h"

#include <algorithm>
#include <limits>
#include <ostream>

#include "link/qt_text.h"
#include "session/ride_log_column_store.h"
#include "session/ride_log_table_builder.h"

namespace fenrola {
namespace {

constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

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
        return kNoNumber;
    const LogColumnData& data = data_[static_cast<std::size_t>(column)];
    return data.HoldsNumbers() ? data.numbers.At(row) : kNoNumber;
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

}  // namespace fenrola
