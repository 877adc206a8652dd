#include "model/target_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "model/block_text.h"

namespace fenrola {

namespace {

constexpr BlockShape kTableShape{kMapRows, kMapColumns};

BlockRefusal CheckBlock(const CellBlock& block, const TargetScale& scale) {
    if (scale.unit == TargetUnit::kProbeMv) return BlockRefusal::kReadOnly;
    if (block.rows <= 0 || block.columns <= 0) return BlockRefusal::kEmptyBlock;
    if (block.row < 0 || block.column < 0 || block.row + block.rows > kMapRows ||
        block.column + block.columns > kMapColumns)
        return BlockRefusal::kOutsideGrid;
    return BlockRefusal::kNone;
}

// Writes wanted values (row-major over the block) into a copy, then into the table when all are
// numbers: an operation is taken whole or not at all.
BlockResult Store(TargetTable& table, const CellBlock& block, const std::vector<double>& wanted,
                  const TargetScale& scale) {
    BlockResult result;
    TargetTable next = table;
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c) {
            const double shown = wanted[static_cast<std::size_t>(r * block.columns + c)];
            const std::optional<double> milli = scale.LambdaMilliOf(shown);
            if (!milli) return {.refused = BlockRefusal::kBadValue};
            const long long rounded = std::llround(std::clamp(*milli, -1e9, 1e9));
            const int held = static_cast<int>(
                std::clamp<long long>(rounded, kTargetLambdaMin, kTargetLambdaMax));
            if (held != rounded) ++result.limited;
            next.Set(block.row + r, block.column + c, held);
        }
    }
    for (std::size_t i = 0; i < next.milli.size(); ++i)
        if (next.milli[i] != table.milli[i]) ++result.changed;
    table = next;
    return result;
}

}  // namespace

double TargetScale::Shown(int lambda_milli) const {
    switch (unit) {
        case TargetUnit::kLambda:
            return lambda_milli / 1000.0;
        case TargetUnit::kAfr:
            return AfrOfLambda(lambda_milli, stoich);
        case TargetUnit::kProbeMv:
            return ProbeTargetMv(lambda_milli, band_centre_mv);
    }
    return 0;
}

std::optional<double> TargetScale::LambdaMilliOf(double shown) const {
    if (!std::isfinite(shown)) return std::nullopt;
    switch (unit) {
        case TargetUnit::kLambda:
            return shown * 1000.0;
        case TargetUnit::kAfr:
            if (stoich <= 0) return std::nullopt;
            return shown / stoich * 1000.0;
        case TargetUnit::kProbeMv:
            return std::nullopt;
    }
    return std::nullopt;
}

std::string TargetScale::Text(int lambda_milli) const {
    char text[32];
    switch (unit) {
        case TargetUnit::kLambda:
            std::snprintf(text, sizeof text, "%.3f", Shown(lambda_milli));
            break;
        case TargetUnit::kAfr:
            // A thousandth of lambda is a ratio's hundredths and a bit: a ratio typed as 12.50
            // is stored as 0.850 and shown as 12.495, which must read 12.50 again.
            std::snprintf(text, sizeof text, "%.2f",
                          std::round(Shown(lambda_milli) * 100 + 1e-6) / 100);
            break;
        case TargetUnit::kProbeMv:
            std::snprintf(text, sizeof text, "%d", ProbeTargetMv(lambda_milli, band_centre_mv));
            break;
    }
    return text;
}

std::optional<double> ParseTargetValue(std::string_view text) {
    const BlockText parsed = ParseBlockText(text, false);
    if (parsed.error != BlockTextError::kNone || parsed.rows.size() != 1 ||
        parsed.rows.front().size() != 1)
        return std::nullopt;
    return parsed.rows.front().front();
}

BlockResult ApplyTargetBlock(TargetTable& table, const CellBlock& block, BlockOp op, double value,
                             const TargetScale& scale) {
    if (const BlockRefusal refused = CheckBlock(block, scale); refused != BlockRefusal::kNone)
        return {.refused = refused};
    if (!std::isfinite(value)) return {.refused = BlockRefusal::kBadValue};
    if (op == BlockOp::kScale && value < 0) return {.refused = BlockRefusal::kNegativeScale};
    const auto shown = [&](int row, int column) { return scale.Shown(table.At(row, column)); };
    return Store(table, block, WantedValues(kTableShape, shown, block, op, value), scale);
}

BlockResult PasteTargetBlock(TargetTable& table, int row, int column,
                             const std::vector<std::vector<double>>& pasted,
                             const TargetScale& scale) {
    if (pasted.empty() || pasted.front().empty()) return {.refused = BlockRefusal::kEmptyBlock};
    const std::size_t width = pasted.front().size();
    std::vector<double> wanted;
    for (const std::vector<double>& line : pasted) {
        if (line.size() != width) return {.refused = BlockRefusal::kEmptyBlock};
        wanted.insert(wanted.end(), line.begin(), line.end());
    }
    const CellBlock block{row, column, static_cast<int>(pasted.size()), static_cast<int>(width)};
    if (const BlockRefusal refused = CheckBlock(block, scale); refused != BlockRefusal::kNone)
        return {.refused = refused};
    return Store(table, block, wanted, scale);
}

std::string TargetBlockToText(const TargetTable& table, const CellBlock& block,
                              const TargetScale& scale) {
    if (block.rows <= 0 || block.columns <= 0 || block.row < 0 || block.column < 0 ||
        block.row + block.rows > kMapRows || block.column + block.columns > kMapColumns)
        return {};
    std::string text;
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c) {
            if (c > 0) text += '\t';
            text += scale.Text(table.At(block.row + r, block.column + c));
        }
        text += '\n';
    }
    return text;
}

}  // namespace fenrola
