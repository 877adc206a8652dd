#pragma once
// Editing target lambdas as the maps are edited: shown as lambda, as an air-fuel ratio or as the
// probe's millivolts, and changed a block at a time (set, add, scale, interpolate, smooth, fill,
// paste). Every result is rounded to a thousandth of lambda and held to the targets' range.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/block_edit.h"
#include "model/target_tables.h"

namespace fenrola {

// How targets are shown and typed. Millivolts are only shown: the probe's scale ends at its
// limits, so a millivolt cannot always say which lambda was meant.
enum class TargetUnit : std::uint8_t { kLambda, kAfr, kProbeMv };

// What a target is shown as: lambda, the ratio for a fuel of `stoich`, or the probe's millivolts
// about `band_centre_mv`.
struct TargetScale {
    TargetUnit unit = TargetUnit::kLambda;
    double stoich = 14.7;
    int band_centre_mv = 450;

    double Shown(int lambda_milli) const;
    // The lambda of a shown value; none in millivolts, for a value that is not a finite number
    // or for a ratio of a fuel without one.
    std::optional<double> LambdaMilliOf(double shown) const;
    // The shown value as text: lambda with three decimals, a ratio with two, millivolts whole.
    std::string Text(int lambda_milli) const;
};

// A typed value ("0.95", "0,95", " 14.2 "), in the scale's unit; none unless it is a number.
std::optional<double> ParseTargetValue(std::string_view text);

// An operation on a block of a table, values in the scale's unit. Refused with kReadOnly when
// shown as millivolts, as ApplyBlock refuses the other faults; `limited` counts the cells held
// to kTargetLambdaMin..kTargetLambdaMax.
BlockResult ApplyTargetBlock(TargetTable& table, const CellBlock& block, BlockOp op, double value,
                             const TargetScale& scale);

// Stores a pasted block with its top left at row, column, as PasteBlock does for a map.
BlockResult PasteTargetBlock(TargetTable& table, int row, int column,
                             const std::vector<std::vector<double>>& pasted,
                             const TargetScale& scale);

// The block's shown values as tab-separated text, rows ended by '\n'.
std::string TargetBlockToText(const TargetTable& table, const CellBlock& block,
                              const TargetScale& scale);

}  // namespace fenrola
