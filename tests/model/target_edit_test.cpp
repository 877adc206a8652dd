// Target lambdas edited a block at a time, in the unit they are shown in: values rounded to a
// thousandth of lambda and held to the targets' range, refusals that leave the table alone, and
// the text a copy writes and a paste reads.
#include "model/target_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/block_text.h"

namespace fenrola {
namespace {

// Every cell gets the same value in thousandths of lambda, so 1000 is lambda 1.0.
TargetTable Filled(int milli) {
    TargetTable table;
    table.milli.fill(static_cast<std::uint16_t>(milli));
    return table;
}

// The second field is the ratio that counts as lambda 1: in the cases below 12.5 / 14.7 rounds to
// 0.850 and 8.82 / 9.8 is 0.900.
constexpr TargetScale kLambda{TargetUnit::kLambda, 14.7, 450};
constexpr TargetScale kAfr{TargetUnit::kAfr, 14.7, 450};
constexpr TargetScale kE85{TargetUnit::kAfr, 9.8, 450};
constexpr TargetScale kMv{TargetUnit::kProbeMv, 14.7, 450};

TEST(TargetEditTest, operations_inTheShownUnit) {
    struct Case {
        const char* name;
        TargetScale scale;
        BlockOp op;
        double value;
        int start;
        int expected;
    };
    // Scale takes a percentage, turning 1000 into 900 at 90; adding 1.47 to a ratio of 14.7 gives
    // 16.17, which is lambda 1.100; 0.9474 rounds to 947.
    const Case cases[] = {
        {"set lambda", kLambda, BlockOp::kSet, 0.95, 1000, 950},
        {"add lambda", kLambda, BlockOp::kAdd, -0.03, 1000, 970},
        {"scale", kLambda, BlockOp::kScale, 90, 1000, 900},
        {"set petrol ratio", kAfr, BlockOp::kSet, 12.5, 1000, 850},
        {"add ratio", kAfr, BlockOp::kAdd, 1.47, 1000, 1100},
        {"set E85 ratio", kE85, BlockOp::kSet, 8.82, 1000, 900},
        {"rounded to a thousandth", kLambda, BlockOp::kSet, 0.9474, 1000, 947},
    };
    for (const Case& c : cases) {
        TargetTable table = Filled(c.start);
        // The block {2, 3, 2, 2} covers rows 2 and 3 and columns 3 and 4, so the cells at (1, 3)
        // and (2, 5) lie just outside it.
        const BlockResult result = ApplyTargetBlock(table, {2, 3, 2, 2}, c.op, c.value, c.scale);
        ASSERT_TRUE(result.Done()) << c.name;
        EXPECT_EQ(table.At(2, 3), c.expected) << c.name;
        EXPECT_EQ(table.At(3, 4), c.expected) << c.name;
        EXPECT_EQ(table.At(1, 3), c.start) << c.name << ": outside the block";
        EXPECT_EQ(table.At(2, 5), c.start) << c.name << ": outside the block";
        // changed counts only cells whose value differs, so an operation that lands on the start
        // value reports 0.
        EXPECT_EQ(result.changed, c.expected == c.start ? 0 : 4) << c.name;
    }
}

TEST(TargetEditTest, valuesBeyondTheRange_heldAndCounted) {
    TargetTable table = Filled(1000);
    // The block holds three cells; 0.2 is below the targets' range, so each is held at the minimum
    // and counted in limited.
    const BlockResult rich = ApplyTargetBlock(table, {0, 0, 1, 3}, BlockOp::kSet, 0.2, kLambda);
    ASSERT_TRUE(rich.Done());
    EXPECT_EQ(rich.limited, 3);
    EXPECT_EQ(table.At(0, 2), kTargetLambdaMin);
    // Adding 30 to a ratio of 14.7 gives 44.7, about lambda 3.04, which is past the maximum.
    const BlockResult lean = ApplyTargetBlock(table, {1, 0, 1, 1}, BlockOp::kAdd, 30, kAfr);
    EXPECT_EQ(lean.limited, 1);
    EXPECT_EQ(table.At(1, 0), kTargetLambdaMax);
}

TEST(TargetEditTest, interpolateAndSmooth_overTheTable) {
    TargetTable table = Filled(1000);
    table.Set(0, 0, 1000);
    table.Set(9, 0, 820);
    // Rows 0 and 9 hold 1000 and 820, so the 180 between them is spread as 20 per row: row 1 gets
    // 980 and row 8 gets 840.
    ASSERT_TRUE(
        ApplyTargetBlock(table, {0, 0, 10, 1}, BlockOp::kInterpolateRows, 0, kLambda).Done());
    EXPECT_EQ(table.At(1, 0), 980);
    EXPECT_EQ(table.At(8, 0), 840);
    // Smoothing reaches its neighbours outside the block.
    TargetTable peak = Filled(1000);
    peak.Set(5, 5, 500);
    // The 500 at (5, 5) pulls the cell at (5, 4) down to 900, while (5, 5), outside the block,
    // keeps its value.
    ASSERT_TRUE(ApplyTargetBlock(peak, {5, 4, 1, 1}, BlockOp::kSmooth, 0, kLambda).Done());
    EXPECT_EQ(peak.At(5, 4), 900);
    EXPECT_EQ(peak.At(5, 5), 500);
}

TEST(TargetEditTest, refusals_leaveTheTableAsItWas) {
    struct Case {
        const char* name;
        CellBlock block;
        BlockOp op;
        double value;
        TargetScale scale;
        BlockRefusal why;
    };
    // A ratio scale whose lambda-1 ratio is 0 cannot convert a value, and a block covering rows 8
    // to 10 runs past the last row.
    const Case cases[] = {
        {"millivolts are only shown",
         {0, 0, 1, 1},
         BlockOp::kSet,
         500,
         kMv,
         BlockRefusal::kReadOnly},
        {"empty", {0, 0, 0, 3}, BlockOp::kSet, 1, kLambda, BlockRefusal::kEmptyBlock},
        {"past the edge", {8, 8, 3, 1}, BlockOp::kSet, 1, kLambda, BlockRefusal::kOutsideGrid},
        {"negative scale",
         {0, 0, 2, 2},
         BlockOp::kScale,
         -5,
         kLambda,
         BlockRefusal::kNegativeScale},
        {"not a number",
         {0, 0, 1, 1},
         BlockOp::kSet,
         std::numeric_limits<double>::quiet_NaN(),
         kLambda,
         BlockRefusal::kBadValue},
        {"ratio without a fuel",
         {0, 0, 1, 1},
         BlockOp::kSet,
         14.7,
         TargetScale{TargetUnit::kAfr, 0, 450},
         BlockRefusal::kBadValue},
    };
    for (const Case& c : cases) {
        TargetTable table = Filled(950);
        const TargetTable before = table;
        EXPECT_EQ(ApplyTargetBlock(table, c.block, c.op, c.value, c.scale).refused, c.why)
            << c.name;
        // Every refusal leaves each cell as it was.
        EXPECT_EQ(table, before) << c.name;
    }
}

TEST(TargetEditTest, copyAndPaste_roundTripInEachUnit) {
    TargetTable table = DefaultTargets().Of(FuelMap::Tp14);
    for (const TargetScale& scale : {kLambda, kAfr}) {
        // Rows 6 to 9 across ten columns are written as text in the scale's unit and pasted into a
        // table of 1000s at the same place.
        const std::string text = TargetBlockToText(table, {6, 0, 4, 10}, scale);
        TargetTable copy = Filled(1000);
        const BlockText parsed = ParseBlockText(text, false);
        ASSERT_EQ(parsed.error, BlockTextError::kNone) << text;
        ASSERT_TRUE(PasteTargetBlock(copy, 6, 0, parsed.rows, scale).Done());
        // Three decimals of lambda and two of a ratio must each come back to the same thousandths.
        for (int row = 6; row < 10; ++row)
            for (int column = 0; column < kMapColumns; ++column)
                EXPECT_EQ(copy.At(row, column), table.At(row, column))
                    << static_cast<int>(scale.unit) << " " << row << "," << column;
    }
    // Lambda is written with three decimals and the ratio with two, with a tab between columns and
    // a line end after each row; a block past the edge gives empty text.
    EXPECT_EQ(TargetBlockToText(Filled(870), {0, 0, 1, 2}, kLambda), "0.870\t0.870\n");
    EXPECT_EQ(TargetBlockToText(Filled(1000), {0, 0, 2, 1}, kAfr), "14.70\n14.70\n");
    EXPECT_EQ(TargetBlockToText(Filled(950), {0, 0, 1, 1}, kMv), "500\n");
    EXPECT_EQ(TargetBlockToText(Filled(950), {9, 9, 2, 1}, kLambda), "");
}

TEST(TargetEditTest, pasteThatDoesNotFit_refusedWhole) {
    TargetTable table = Filled(1000);
    const TargetTable before = table;
    // Two values pasted at (9, 9) would need a column past the last one; rows of unequal length
    // and an empty paste are both refused as an empty block.
    EXPECT_EQ(PasteTargetBlock(table, 9, 9, {{0.9, 0.9}}, kLambda).refused,
              BlockRefusal::kOutsideGrid);
    EXPECT_EQ(PasteTargetBlock(table, 0, 0, {{0.9, 0.9}, {0.9}}, kLambda).refused,
              BlockRefusal::kEmptyBlock);
    EXPECT_EQ(PasteTargetBlock(table, 0, 0, {}, kLambda).refused, BlockRefusal::kEmptyBlock);
    EXPECT_EQ(table, before);
}

TEST(TargetEditTest, typedValues) {
    const struct {
        const char* text;
        double value;
    } read[] = {{"0.95", 0.95}, {" 0,95 ", 0.95}, {"14.700", 14.7} /* a ratio, never thousands */};
    for (const auto& c : read) {
        const std::optional<double> value = ParseTargetValue(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
    }
    // Empty text, a word, or two values separated by a tab give no value.
    EXPECT_EQ(ParseTargetValue(""), std::nullopt);
    EXPECT_EQ(ParseTargetValue("rich"), std::nullopt);
    EXPECT_EQ(ParseTargetValue("0.9\t0.8"), std::nullopt);
}

}  // namespace
}  // namespace fenrola
