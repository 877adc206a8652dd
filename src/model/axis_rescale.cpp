/*
 * Re-interpolates fuel map cells and advance curve points whose speed axis changed while their
 * values did not. KeepShapeOverSpeed reads each table's speeds from both images with Speeds and
 * skips any table whose values were also edited (SameValues). For the rest it calls Rescale once
 * per line. Rescale reads the old values from `before` and writes the new ones into `image`
 * through ValueAtSpeed. Reading from `before` matters: `image` is rewritten line by line, so
 * reading from it would feed moved values back in.
 */
#include "model/axis_rescale.h"

#include <array>
#include <cmath>

#include "model/block_edit.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/parameters.h"

namespace fenrola {

namespace {

// Raw stored byte of one grid element, numbered row-major over the grid's block shape by
// ElementAt.
int Stored(const ParameterImage& image, Grid grid, int row, int column) {
    const ParameterDef& def = *ParameterOfGrid(grid);
    return image[ElementIndex(def, ElementAt(grid, row, column))];
}

// A one-row grid, a map's speeds heading its columns, is read across. Any other grid, the advance
// speeds standing as a column, is read down. Either way kAxisLength entries are read.
std::array<int, kAxisLength> Speeds(const ParameterImage& image, Grid speeds) {
    std::array<int, kAxisLength> out{};
    const BlockShape shape = BlockShapeOf(speeds);
    for (int i = 0; i < kAxisLength; ++i)
        out[static_cast<std::size_t>(i)] =
            shape.rows == 1 ? Stored(image, speeds, 0, i) : Stored(image, speeds, i, 0);
    return out;
}

// Compares stored bytes cell by cell over the whole grid, so a single edited cell keeps the table
// from being rescaled.
bool SameValues(const ParameterImage& a, const ParameterImage& b, Grid grid) {
    const BlockShape shape = BlockShapeOf(grid);
    for (int r = 0; r < shape.rows; ++r)
        for (int c = 0; c < shape.columns; ++c)
            if (Stored(a, grid, r, c) != Stored(b, grid, r, c)) return false;
    return true;
}

// Re-interpolates one line of values (a map's row, or a curve) of `grid`; `along_rows` when the
// line runs down the grid's rows (a curve stands as a column).
void Rescale(const ParameterImage& before, ParameterImage& image, Grid grid, int line,
             bool along_rows, const std::array<int, kAxisLength>& old_speeds,
             const std::array<int, kAxisLength>& new_speeds) {
    const ParameterDef& def = *ParameterOfGrid(grid);
    std::array<int, kAxisLength> old_values{};
    for (int i = 0; i < kAxisLength; ++i)
        old_values[static_cast<std::size_t>(i)] =
            along_rows ? Stored(before, grid, i, line) : Stored(before, grid, line, i);
    // Example: old speeds 1000 and 2000 holding 100 and 120 give 110 at a new speed of 1500. A
    // result always lies between two stored bytes, so it fits the uint8_t cast after rounding.
    for (int i = 0; i < kAxisLength; ++i) {
        const double value = ValueAtSpeed(old_speeds.data(), old_values.data(), kAxisLength,
                                          new_speeds[static_cast<std::size_t>(i)]);
        const int element = along_rows ? ElementAt(grid, i, line) : ElementAt(grid, line, i);
        image[ElementIndex(def, element)] = static_cast<std::uint8_t>(std::lround(value));
    }
}

}  // namespace

// Finds the first point at or above `rpm` and interpolates from the point before it. Example:
// speeds {10, 20, 30} with values {5, 15, 25} at rpm 25 skip i=1 (25 > 20), then give 15 + 10 * 5
// / 10 = 20. A count of zero gives 0, and a zero span returns the earlier value without dividing.
double ValueAtSpeed(const int* speeds, const int* values, int count, double rpm) {
    if (count <= 0) return 0;
    if (rpm <= speeds[0]) return values[0];
    for (int i = 1; i < count; ++i) {
        if (rpm > speeds[i]) continue;
        const int span = speeds[i] - speeds[i - 1];
        if (span <= 0) return values[i - 1];
        return values[i - 1] + (values[i] - values[i - 1]) * (rpm - speeds[i - 1]) / span;
    }
    return values[count - 1];
}

int KeepShapeOverSpeed(const ParameterImage& before, ParameterImage& image) {
    int rescaled = 0;
    const auto one = [&](Grid speeds, Grid values, bool curve) {
        const std::array<int, kAxisLength> old_speeds = Speeds(before, speeds);
        const std::array<int, kAxisLength> new_speeds = Speeds(image, speeds);
        // Unchanged speeds need no work, and edited values mean the user set the new shape
        // themselves.
        if (old_speeds == new_speeds || !SameValues(before, image, values)) return;
        const BlockShape shape = BlockShapeOf(values);
        // The curve stands as one column, so it is a single line down its rows; each map row is a
        // line across.
        if (curve) {
            Rescale(before, image, values, 0, true, old_speeds, new_speeds);
        } else {
            for (int row = 0; row < shape.rows; ++row)
                Rescale(before, image, values, row, false, old_speeds, new_speeds);
        }
        ++rescaled;
    };
    for (const FuelMapDef& map : kFuelMapDefs) one(map.speeds, map.cells, false);
    const CurveDef& advance = CurveDefOf(Curve::Advance);
    one(advance.speeds, advance.values, true);
    return rescaled;
}

}  // namespace fenrola
