/*
 * Applies block operations, pastes and copies to the rectangular grids of the parameter image:
 * fuel map cells, map speed rows, and the advance curve and its speeds. Entry points check the
 * block with CheckBlock and build the wanted shown values row-major, with WantedValues for
 * operations and the pasted lines otherwise. They hand these to Commit, which rounds each value to
 * the control's step and range and stores it in a copy of the image. Commit moves the coupled TP
 * map 23 partner, runs ValidateImage, and only then replaces the image.
 */
#include "model/block_edit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/map_edit.h"
#include "model/validate.h"

namespace fenrola {
namespace {

bool Coupled(const ParameterImage& image) {
    return image[kTpsMode] == static_cast<std::uint8_t>(TpsMode::Coupled);
}

// The TP map 23 grid that follows a TP map 14 grid while the maps are coupled.
std::optional<Grid> FollowerOf(const ParameterImage& image, Grid grid) {
    if (!Coupled(image)) return std::nullopt;
    const FuelMapDef& leader = MapDef(FuelMap::Tp14);
    const FuelMapDef& follower = MapDef(FuelMap::Tp23);
    if (grid == leader.cells) return follower.cells;
    if (grid == leader.speeds) return follower.speeds;
    return std::nullopt;
}

// Coupled TP map 23 only shows what TP map 14 gives it.
bool ReadOnly(const ParameterImage& image, Grid grid) {
    const FuelMapDef& follower = MapDef(FuelMap::Tp23);
    return Coupled(image) && (grid == follower.cells || grid == follower.speeds);
}

// Checks in a fixed order, so the first failing rule is reported. Comparing against shape minus
// block size avoids adding position and size. Example: a 1x10 speed row with a block at column 8,
// 3 columns wide, fails because 8 > 10 - 3.
BlockRefusal CheckBlock(const ParameterImage& image, Grid grid, const CellBlock& block) {
    const BlockShape shape = BlockShapeOf(grid);
    if (shape.rows == 0) return BlockRefusal::kNotBlockGrid;
    if (block.rows <= 0 || block.columns <= 0) return BlockRefusal::kEmptyBlock;
    if (block.row < 0 || block.column < 0 || block.row > shape.rows - block.rows ||
        block.column > shape.columns - block.columns)
        return BlockRefusal::kOutsideGrid;
    if (ReadOnly(image, grid)) return BlockRefusal::kReadOnly;
    return BlockRefusal::kNone;
}

// A wanted value rounded to the control's step, before and after holding it to the range.
struct Aimed {
    // Unclamped value, compared after storing to count values held back by the range or
    // validation.
    long long wanted = 0;
    // Clamped to the control's range, then encoded with ToStored.
    int shown = 0;
};

// Example: min 0, step 5, max 200. A value of 12 rounds to 2 steps, giving wanted 10 and shown 10.
// A value of 230 gives wanted 230 but shown 200. The ±1e9 clamp keeps the step count castable for
// huge finite values.
Aimed AimAt(const ParameterDef& def, int element, double value) {
    const EditorRange range = RangeOf(def, element);
    const double steps = std::clamp(std::round((value - range.min) / range.step), -1e9, 1e9);
    const long long wanted = range.min + static_cast<long long>(steps) * range.step;
    return {wanted, static_cast<int>(std::clamp<long long>(wanted, range.min, range.max))};
}

// Counts over the whole parameter, not only the block, so changes ValidateImage makes elsewhere
// are included.
int CountChanged(const ParameterImage& before, const ParameterImage& after, Grid grid) {
    const ParameterDef& def = *ParameterOfGrid(grid);
    int count = 0;
    for (int e = 0; e < def.count; ++e)
        count += before[ElementIndex(def, e)] != after[ElementIndex(def, e)] ? 1 : 0;
    return count;
}

// Stores the wanted values (row-major over the block, checked) all at once.
BlockResult Commit(ParameterImage& image, Grid grid, const CellBlock& block,
                   const std::vector<double>& wanted) {
    const ParameterDef& def = *ParameterOfGrid(grid);
    const std::optional<Grid> follower = FollowerOf(image, grid);
    const ParameterDef* partner = follower ? ParameterOfGrid(*follower) : nullptr;
    // Edits go to a copy, so the caller's image is replaced only after validation, in one step.
    ParameterImage next = image;
    std::vector<Aimed> aimed;
    aimed.reserve(wanted.size());
    std::size_t i = 0;
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c, ++i) {
            const int element = ElementAt(grid, block.row + r, block.column + c);
            aimed.push_back(AimAt(def, element, wanted[i]));
            const int index = ElementIndex(def, element);
            // Old bytes are read from `image`, not `next`, so each partner offset is measured from
            // the values before this edit.
            const int stored = image[index];
            const int now = ToStored(def, aimed.back().shown);
            next[index] = static_cast<std::uint8_t>(now);
            // The partner moves only when this element's stored byte actually changed.
            if (!partner || now == stored) continue;
            // The partner keeps its offset, within what its own control can hold.
            const EditorRange range = RangeOf(*partner, element);
            const int partner_index = ElementIndex(*partner, element);
            const int moved =
                CoupledPartner(stored, now, image[partner_index], ToStored(*partner, range.min),
                               ToStored(*partner, range.max));
            next[partner_index] = static_cast<std::uint8_t>(moved);
        }
    }
    // May alter `next` further, so the counts below are taken after it runs.
    ValidateImage(next);
    BlockResult result;
    result.changed = CountChanged(image, next, grid);
    if (follower) result.followed = CountChanged(image, next, *follower);
    i = 0;
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c, ++i) {
            const int element = ElementAt(grid, block.row + r, block.column + c);
            // A value counts as limited when the stored result, read back in shown units, differs
            // from the unclamped rounded wish, whether range clamping or validation caused the
            // difference.
            if (ToShown(def, next[ElementIndex(def, element)]) != aimed[i].wanted) ++result.limited;
        }
    }
    image = next;
    return result;
}

// Position t of n points (0 at the first, 1 at the last; 0 for a single point).
double Fraction(int i, int n) {
    return n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
}

// The wanted values of an operation from the block's old values (row-major).
std::vector<double> Wanted(const ParameterImage& image, Grid grid, const CellBlock& block,
                           BlockOp op, double value) {
    const ParameterDef& def = *ParameterOfGrid(grid);
    return WantedValues(
        BlockShapeOf(grid),
        [&](int row, int column) {
            return ToShown(def, image[ElementIndex(def, ElementAt(grid, row, column))]);
        },
        block, op, value);
}

}  // namespace

// Copies the old shown values first, so every operation reads values from before the edit, never
// its own outputs. kScale takes `value` as a percent: 110 turns 50 into 55. Interpolation runs
// straight between the block's edge rows or columns; for example, a 3-row block from 10 to 30
// gives 20 in the middle. A single row or column keeps its value.
std::vector<double> WantedValues(BlockShape shape, const std::function<double(int, int)>& shown,
                                 const CellBlock& block, BlockOp op, double value) {
    std::vector<double> old;
    old.reserve(static_cast<std::size_t>(block.rows * block.columns));
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.columns; ++c)
            old.push_back(shown(block.row + r, block.column + c));
    const int rows = block.rows;
    const int columns = block.columns;
    const auto at = [&old, columns](int r, int c) {
        return old[static_cast<std::size_t>(r * columns + c)];
    };
    std::vector<double> out(old.size());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const double v = at(r, c);
            const double t = Fraction(r, rows);
            const double u = Fraction(c, columns);
            double w = v;
            switch (op) {
                case BlockOp::kSet:
                    w = value;
                    break;
                case BlockOp::kAdd:
                    w = v + value;
                    break;
                case BlockOp::kSubtract:
                    w = v - value;
                    break;
                case BlockOp::kScale:
                    w = v * value / 100.0;
                    break;
                case BlockOp::kInterpolateRows:
                    if (rows > 1) w = at(0, c) + (at(rows - 1, c) - at(0, c)) * t;
                    break;
                case BlockOp::kInterpolateColumns:
                    if (columns > 1) w = at(r, 0) + (at(r, columns - 1) - at(r, 0)) * u;
                    break;
                case BlockOp::kInterpolateBoth: {
                    const double top = at(0, 0) + (at(0, columns - 1) - at(0, 0)) * u;
                    const double bottom =
                        at(rows - 1, 0) + (at(rows - 1, columns - 1) - at(rows - 1, 0)) * u;
                    w = top + (bottom - top) * t;
                    break;
                }
                case BlockOp::kSmooth:
                    break;  // below: it reaches outside the block
                case BlockOp::kFillDown:
                    w = at(0, c);
                    break;
                case BlockOp::kFillRight:
                    w = at(r, 0);
                    break;
            }
            out[static_cast<std::size_t>(r * columns + c)] = w;
        }
    }
    if (op != BlockOp::kSmooth) return out;
    // Up, down, left and right neighbours.
    constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int row = block.row + r;
            const int column = block.column + c;
            // Averages the cell with its neighbours inside the whole grid, outside the block too,
            // reading old values rather than `out`. Example: a corner of 10 with neighbours 20 and
            // 30 gives (10 + 20 + 30) / 3 = 20.
            double sum = shown(row, column);
            int count = 1;
            for (const auto& step : kSteps) {
                const int nr = row + step[0];
                const int nc = column + step[1];
                if (nr < 0 || nc < 0 || nr >= shape.rows || nc >= shape.columns) continue;
                sum += shown(nr, nc);
                ++count;
            }
            out[static_cast<std::size_t>(r * columns + c)] = sum / count;
        }
    }
    return out;
}

Msg MessageOf(BlockRefusal reason) {
    switch (reason) {
        case BlockRefusal::kNone:
            return Msg::BlockDone;
        case BlockRefusal::kNotBlockGrid:
            return Msg::BlockNotEditable;
        case BlockRefusal::kEmptyBlock:
            return Msg::BlockEmpty;
        case BlockRefusal::kOutsideGrid:
            return Msg::BlockOutside;
        case BlockRefusal::kReadOnly:
            return Msg::BlockReadOnly;
        case BlockRefusal::kNegativeScale:
            return Msg::BlockNegativeScale;
        case BlockRefusal::kBadValue:
            return Msg::BlockBadValue;
    }
    // Reached only for a value outside the enum's listed cases.
    return Msg::BlockDone;
}

// Maps take kMapRows by kMapColumns cells, map speeds form one row, and the advance speeds and
// points form one column. Any other grid gets a zero shape, which CheckBlock refuses as
// kNotBlockGrid.
BlockShape BlockShapeOf(Grid grid) {
    const ParameterDef* def = ParameterOfGrid(grid);
    if (!def) return {};
    const CurveDef& advance = CurveDefOf(Curve::Advance);
    switch (KindOf(grid)) {
        case GridKind::kCell:
            return {kMapRows, kMapColumns};
        case GridKind::kSpeedAxis:
            // A map's speeds head its columns; the advance speeds stand beside its points.
            for (const FuelMapDef& map : kFuelMapDefs)
                if (map.speeds == grid) return {1, def->count};
            if (grid == advance.speeds) return {def->count, 1};
            return {};
        case GridKind::kCurve:
            if (grid == advance.values) return {def->count, 1};
            return {};
        case GridKind::kSingle:
        case GridKind::kTemperaturePoint:
            break;
    }
    return {};
}

// Accepts the corners in either order. Example: (3, 5) and (1, 2) give row 1, column 2, 3 rows and
// 4 columns.
CellBlock BlockBetween(int row1, int column1, int row2, int column2) {
    return {std::min(row1, row2), std::min(column1, column2), std::abs(row2 - row1) + 1,
            std::abs(column2 - column1) + 1};
}

CellBlock WholeGrid(Grid grid) {
    const BlockShape shape = BlockShapeOf(grid);
    return {0, 0, shape.rows, shape.columns};
}

// Row-major over the grid's block shape, so a column grid's element is its row.
int ElementAt(Grid grid, int row, int column) {
    return row * BlockShapeOf(grid).columns + column;
}

// True when any element's control reaches 1000 or more.
bool HoldsThousands(Grid grid) {
    const ParameterDef* def = ParameterOfGrid(grid);
    if (!def) return false;
    for (int e = 0; e < def->count; ++e)
        if (RangeOf(*def, e).max >= 1000) return true;
    return false;
}

// Checks the block first, then that the value is finite, then refuses a negative scale; the image
// is touched only through Commit.
BlockResult ApplyBlock(ParameterImage& image, Grid grid, const CellBlock& block, BlockOp op,
                       double value) {
    BlockResult result;
    result.refused = CheckBlock(image, grid, block);
    if (result.refused != BlockRefusal::kNone) return result;
    if (!std::isfinite(value)) {
        result.refused = BlockRefusal::kBadValue;
        return result;
    }
    if (op == BlockOp::kScale && value < 0) {
        result.refused = BlockRefusal::kNegativeScale;
        return result;
    }
    return Commit(image, grid, block, Wanted(image, grid, block, op, value));
}

BlockResult PasteBlock(ParameterImage& image, Grid grid, int row, int column,
                       const std::vector<std::vector<double>>& pasted) {
    BlockResult result;
    // Lines of unequal length are refused as kEmptyBlock.
    for (const std::vector<double>& line : pasted) {
        if (line.size() != pasted.front().size()) {
            result.refused = BlockRefusal::kEmptyBlock;
            return result;
        }
    }
    const BlockShape shape = BlockShapeOf(grid);
    const bool one_row = pasted.size() == 1 && pasted.front().size() > 1;
    const bool one_column = pasted.size() > 1 && pasted.front().size() == 1;
    std::vector<std::vector<double>> turned;
    // A single pasted row meeting a one-column grid, or a single column meeting a one-row grid, is
    // turned. Example: one line of 10 values pasted into the 10x1 advance curve becomes 10 lines
    // of one value each.
    if ((one_row && shape.columns == 1) || (one_column && shape.rows == 1)) {
        turned.resize(pasted.front().size());
        for (const std::vector<double>& line : pasted)
            for (std::size_t c = 0; c < line.size(); ++c) turned[c].push_back(line[c]);
    }
    const std::vector<std::vector<double>>& values = turned.empty() ? pasted : turned;
    const int rows = static_cast<int>(values.size());
    // An empty paste gives a 0x0 block, which CheckBlock refuses.
    const int columns = rows > 0 ? static_cast<int>(values.front().size()) : 0;
    const CellBlock block{row, column, rows, columns};
    result.refused = CheckBlock(image, grid, block);
    if (result.refused != BlockRefusal::kNone) return result;
    std::vector<double> wanted;
    wanted.reserve(static_cast<std::size_t>(rows * columns));
    for (const std::vector<double>& line : values) {
        for (const double v : line) {
            // Any non-finite value refuses the whole paste before anything is stored.
            if (!std::isfinite(v)) {
                result.refused = BlockRefusal::kBadValue;
                return result;
            }
            wanted.push_back(v);
        }
    }
    return Commit(image, grid, block, wanted);
}

// Shown values tab-separated within a row, with a newline after each row; a refused block gives an
// empty string.
std::string BlockToText(const ParameterImage& image, Grid grid, const CellBlock& block) {
    // Read-only values may be copied: check against an image without coupling.
    const BlockRefusal check = CheckBlock(ParameterImage{}, grid, block);
    if (check != BlockRefusal::kNone) return {};
    const ParameterDef& def = *ParameterOfGrid(grid);
    std::string text;
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c) {
            if (c > 0) text += '\t';
            const int element = ElementAt(grid, block.row + r, block.column + c);
            text += std::to_string(ToShown(def, image[ElementIndex(def, element)]));
        }
        text += '\n';
    }
    return text;
}

}  // namespace fenrola
