#pragma once
// Operations on a rectangle of a grid's values (set, add, scale, interpolate, smooth, fill,
// paste), acting on the image alone. Every result is rounded to a value the grid's control can
// hold, held to its range and stored as typing it would store it; the coupled TP map 23 follows
// and the image is validated, as after any edit. An operation is applied whole or not at all.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lang/messages.h"
#include "model/parameter_image.h"
#include "model/parameters.h"

namespace fenrola {

// How a grid's values are laid out as a block: a map as 10 x 10 cells (element = 10 * row +
// column), a map's speed axis as one row over the map's columns, the advance curve and its speeds
// as one point per row (10 x 1), as their pages show them. Grids that take no block: 0 x 0.
struct BlockShape {
    int rows = 0;
    int columns = 0;
    bool operator==(const BlockShape&) const = default;
};
BlockShape BlockShapeOf(Grid grid);

// A rectangle of a grid's elements, in the grid's block shape.
struct CellBlock {
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    bool operator==(const CellBlock&) const = default;
};

// The block between two corner cells given in any order (a mouse drag, Shift+arrows).
CellBlock BlockBetween(int row1, int column1, int row2, int column2);

// Every element of a grid.
CellBlock WholeGrid(Grid grid);

// The grid element of a block position.
int ElementAt(Grid grid, int row, int column);

// Whether a value of the grid can be 1000 or more, so that a pasted "4,500" may mean thousands.
bool HoldsThousands(Grid grid);

// Why an operation changed nothing.
enum class BlockRefusal : std::uint8_t {
    kNone,
    kNotBlockGrid,   // the grid takes no block (a single value, the servo, the temperatures)
    kEmptyBlock,     // no rows or no columns
    kOutsideGrid,    // the block starts or reaches outside the grid
    kReadOnly,       // TP map 23 and its speeds while the TP maps are coupled
    kNegativeScale,  // a scale below 0 %
    kBadValue,       // a value that is not a finite number
};

// The message that says why; Msg::BlockDone (the result's text) for kNone.
Msg MessageOf(BlockRefusal reason);

// What an operation did.
struct BlockResult {
    BlockRefusal refused = BlockRefusal::kNone;
    int changed = 0;   // the grid's elements whose value changed, validation's moves included
    int limited = 0;   // block cells that did not get their wanted value (rounded to the step):
                       // held by the control's range or by the validation
    int followed = 0;  // TP map 23 elements moved by the coupling
    bool Done() const { return refused == BlockRefusal::kNone; }
};

// What to do to each cell of a block. Values are in shown units.
enum class BlockOp : std::uint8_t {
    kSet,                 // every cell to the value
    kAdd,                 // every cell plus the value
    kSubtract,            // every cell minus the value
    kScale,               // every cell times the value in percent; 100 leaves it, below 0 refused
    kInterpolateRows,     // each column straight from its top cell to its bottom cell
    kInterpolateColumns,  // each row straight from its left cell to its right cell
    kInterpolateBoth,     // bilinear from the four corners (edges become straight as well)
    // Each cell to the mean of itself and its up to 4 neighbours in the grid (inside the block or
    // not), all taken from the values before the operation.
    kSmooth,
    kFillDown,   // the block's first row copied into every row of it
    kFillRight,  // the block's first column copied into every column of it
};

// The values an operation wants in a block (row-major) of a grid of `shape` whose value at a row
// and column `shown` gives; smoothing reaches outside the block. Neither rounded nor held.
std::vector<double> WantedValues(BlockShape shape, const std::function<double(int, int)>& shown,
                                 const CellBlock& block, BlockOp op, double value);

// Applies an operation to a block. Wanted values are rounded to the nearest value the control
// can hold (halves away from zero) and held to its range, then stored; in coupled mode a TP map
// 14 element moves its TP map 23 partner as typing does; then ValidateImage. A refused operation
// leaves the image unchanged. Interpolation goes by position in the block, not by the axis
// values; a block one row high does not change under kInterpolateRows (likewise for columns).
BlockResult ApplyBlock(ParameterImage& image, Grid grid, const CellBlock& block, BlockOp op,
                       double value = 0.0);

// Stores a block of wanted values (rows of equal length) with its top left at row, column of the
// grid, as ApplyBlock stores its results. A block reaching past the grid's edge is refused
// (kOutsideGrid), as is one with no values or with rows of unequal length (kEmptyBlock). A single
// line of values pasted into a grid that is a single line goes along it: the advance curve
// stands as a column and the speed lines as rows, and either is copied into the other.
BlockResult PasteBlock(ParameterImage& image, Grid grid, int row, int column,
                       const std::vector<std::vector<double>>& pasted);

// The block's shown values as tab-separated text, each row ended by '\n', as spreadsheets put
// them on the clipboard; empty for a block the grid does not hold.
std::string BlockToText(const ParameterImage& image, Grid grid, const CellBlock& block);

}  // namespace fenrola
