#pragma once
// The differences between two parameter sets, element by element in the order of the parameter
// file, in the units the editor shows, with each map or curve cell's place in its grid. The
// window and the command line both show this list; the texts below are its English rendering.
//
// Only the bytes of pages 1..5 count that a parameter describes or that a motorcycle type sets.
// Page 0 (the unit's identity), the bytes nothing uses and EXT_MON (a program setting kept in the
// file, not in the image) never count. The type settings are told apart: no file holds them and
// the user never sees them. The editor and the unit hold their own, which follow the type when
// this tool wrote them but may not in a unit programmed otherwise; a set from a file has its
// type's. So they are compared only between two sets that hold their own and are of one type
// (another type's are told by BIKE), and a set whose own are not its type's is said so apart.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameter_image.h"
#include "model/parameters.h"

namespace fenrola {

// One parameter element that differs.
struct ParameterDifference {
    const ParameterDef* def = nullptr;
    int element = 0;       // within def's run
    std::string_view key;  // the file key
    int position = 0;      // among the key's values, from 1; 0 when the key holds one value
    int a = 0;             // shown values
    int b = 0;
    std::uint8_t stored_a = 0;  // stored bytes: a flag shows 1 for any byte but 0
    std::uint8_t stored_b = 0;
    Grid grid = Grid::None;
    int row = 0;  // within the grid, from 0; curves, axes and corrections have one row
    int column = 0;

    // "JET_TP[45]" for a key with several values, "LIMITER1" otherwise.
    std::string Label() const;
};

// Where a set comes from: the editor and the unit hold type settings of their own; a parameter
// file holds none, so the set it gives has its type's.
enum class SetOrigin : std::uint8_t { kHeld, kFile };

// A set whose own type settings are not those of its type.
struct TypeSettingsOff {
    int side = 0;                              // 0: a, 1: b
    int code = 0;                              // its BIKE
    std::vector<TypeSettingDifference> bytes;  // a the set's, b the type's
};

// Everything that differs between two sets.
struct SetComparison {
    std::vector<ParameterDifference> parameters;  // in the order of the parameter file
    // Between two sets holding their own, of one type: a of the first, b of the second.
    std::vector<TypeSettingDifference> type_settings;
    // Not a difference between the two: what a file would not keep of either.
    std::vector<TypeSettingsOff> off_type;
    // Each fuel map's column speeds in rpm, in the order of its grid's maps (Tp14, Tp23, Iap), in
    // the first set and in the second: cells are named and map grids headed by them.
    std::array<std::array<int, kMapColumns>, 3> speeds_a{}, speeds_b{};

    bool Identical() const { return parameters.empty() && type_settings.empty(); }
};

SetComparison CompareSets(const ParameterImage& a, const ParameterImage& b,
                          SetOrigin a_origin = SetOrigin::kHeld,
                          SetOrigin b_origin = SetOrigin::kHeld);

// Rows and columns of a grid: 10 x 10 for a map, one row otherwise; 0 x 0 for Grid::None.
int GridRows(Grid grid);
int GridColumns(Grid grid);

// The grids with at least one difference, in the order of kGrids.
std::vector<Grid> GridsWithDifferences(const SetComparison& comparison);

// A grid's cells, row-major: b - a in shown units, 0 where equal.
std::vector<int> GridDeltas(const SetComparison& comparison, Grid grid);

// A map cell by its map, row and column speed ("TP Map 14, 40 %, 6,000 rpm") as the language
// or the command line writes it, with both speeds where the two sets differ in it (the first
// set's first); empty for anything but a map cell.
std::string CellNameOf(const SetComparison& comparison, const ParameterDifference& d, int language);

// The heads of a grid's rows and columns: a map's row captions ("40%") and column speeds
// ("6,000", or "6,000/6,500" where the two sets differ); 1, 2, ... for a curve's points and
// nothing for the single row of a curve.
std::vector<std::string> GridRowHeads(Grid grid);
std::vector<std::string> GridColumnHeads(const SetComparison& comparison, Grid grid, int language);

// The grid as text: "." for an equal cell and the signed difference b - a otherwise, headed as
// GridRowHeads and GridColumnHeads say on the command line; lines end in '\n'.
std::string FormatGridDeltas(const SetComparison& comparison, Grid grid);

// "Identical\n", or one line per difference (a map cell by its name) followed by the grid of each
// map or curve that differs; then, for a set whose type settings are not its type's, what they are,
// with the names of the two sets.
std::string FormatComparison(const SetComparison& comparison, std::string_view a_name = "a",
                             std::string_view b_name = "b");

}  // namespace fenrola
