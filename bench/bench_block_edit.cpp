// What each operation on a block costs on a whole 10 x 10 map, in the model alone (the window's
// refresh comes on top): separate and coupled TP maps, the paste of a whole map from clipboard
// text, and the copy of one.
#include <benchmark/benchmark.h>

#include <string>

#include "model/block_edit.h"
#include "model/block_text.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/validate.h"

namespace fenrola {
namespace {

// A valid image with a map whose cells all differ, so that no operation is a no-op.
ParameterImage Image(bool coupled) {
    ParameterImage image;
    image[kReferenceAngle] = 60;
    for (int cell = 0; cell < kMapSize; ++cell) {
        image[kJetTp + cell] = static_cast<std::uint8_t>(40 + (cell * 37) % 160);
        image[kJetTpi + cell] = static_cast<std::uint8_t>(30 + (cell * 17) % 160);
    }
    for (int i = 0; i < kAxisLength; ++i)
        image[kRpmJetTp + i] = image[kRpmJetTpi + i] = 10 + 10 * i;
    if (coupled) image[kTpsMode] = static_cast<std::uint8_t>(TpsMode::Coupled);
    ValidateImage(image);
    return image;
}

struct Named {
    BlockOp op;
    double value;
};

constexpr Named kOps[] = {
    {BlockOp::kSet, 120},           {BlockOp::kAdd, 5},
    {BlockOp::kSubtract, 5},        {BlockOp::kScale, 110},
    {BlockOp::kInterpolateRows, 0}, {BlockOp::kInterpolateColumns, 0},
    {BlockOp::kInterpolateBoth, 0}, {BlockOp::kSmooth, 0},
    {BlockOp::kFillDown, 0},        {BlockOp::kFillRight, 0},
};

// Argument 0: the operation's place in kOps; argument 1: coupled maps.
void BM_WholeMap(benchmark::State& state) {
    const Named& named = kOps[state.range(0)];
    const ParameterImage start = Image(state.range(1) != 0);
    const CellBlock block = WholeGrid(Grid::Tp14Cells);
    for (auto _ : state) {
        ParameterImage image = start;
        const BlockResult result = ApplyBlock(image, Grid::Tp14Cells, block, named.op, named.value);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_WholeMap)
    ->ArgNames({"op", "coupled"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kOps) - 1, 1), {0, 1}});

void BM_PasteWholeMapText(benchmark::State& state) {
    const ParameterImage start = Image(state.range(0) != 0);
    const std::string text = BlockToText(Image(false), Grid::Tp23Cells, WholeGrid(Grid::Tp23Cells));
    for (auto _ : state) {
        ParameterImage image = start;
        const BlockText parsed = ParseBlockText(text);
        const BlockResult result = PasteBlock(image, Grid::Tp14Cells, 0, 0, parsed.rows);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PasteWholeMapText)->ArgName("coupled")->Arg(0)->Arg(1);

void BM_CopyWholeMapText(benchmark::State& state) {
    const ParameterImage image = Image(false);
    for (auto _ : state) {
        std::string text = BlockToText(image, Grid::Tp14Cells, WholeGrid(Grid::Tp14Cells));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_CopyWholeMapText);

}  // namespace
}  // namespace fenrola

BENCHMARK_MAIN();
