/*
 * Builds the list of differences between two parameter sets and renders it as text. CompareSets
 * walks the parameter file's keys and records each differing element with its shown and stored
 * values and its grid place. It also takes every fuel map's column speeds from both sets, and adds
 * type-setting differences only for two held sets of one BIKE. The grid helpers then read only
 * that SetComparison: GridDeltas lays differences into a row-major vector, the head functions
 * label it, FormatGridDeltas aligns it, and FormatComparison joins per-element lines, type
 * settings, the grids and the off-type notes.
 */
#include "model/set_compare.h"

#include <algorithm>
#include <optional>

#include "model/bike_types.h"
#include "model/cell_name.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/type_settings_words.h"

namespace fenrola {

namespace {

// Right-aligns text in width columns; text already as wide or wider is appended whole, so a cell
// is never cut.
void AppendCell(std::string& line, std::string_view text, std::size_t width) {
    line.append(width > text.size() ? width - text.size() : 0, ' ');
    line += text;
}

// Adds a plus only for positive values; negatives already carry their minus from to_string and
// zero stays 0.
std::string Signed(int value) {
    return (value > 0 ? "+" : "") + std::to_string(value);
}

// The speed in rpm of a map's column in a set.
int ColumnSpeed(const ParameterImage& set, FuelMap map, int column) {
    // The speed axis stores hundreds of rpm, one byte per column from the map's speed_axis index:
    // a byte of 60 gives 6000.
    return set[MapDef(map).speed_axis + column] * 100;
}

}  // namespace

std::string ParameterDifference::Label() const {
    std::string label(key);
    if (position > 0) label += "[" + std::to_string(position) + "]";
    return label;
}

SetComparison CompareSets(const ParameterImage& a, const ParameterImage& b, SetOrigin a_origin,
                          SetOrigin b_origin) {
    SetComparison out;
    for (const FileKey& key : FileKeys()) {
        for (std::size_t i = 0; i < key.values.size(); ++i) {
            const ParameterElement& value = key.values[i];
            if (!InImage(*value.def)) continue;  // EXT_MON lives in the program
            const int index = ElementIndex(*value.def, value.element);
            // Equal stored bytes are skipped, so a recorded difference is always in the stored
            // byte even where the shown values match.
            if (a[index] == b[index]) continue;
            ParameterDifference d;
            d.def = value.def;
            d.element = value.element;
            d.key = key.key;
            d.position = key.value_count > 1 ? static_cast<int>(i) + 1 : 0;
            d.a = ToShown(*value.def, a[index]);
            d.b = ToShown(*value.def, b[index]);
            d.stored_a = a[index];
            d.stored_b = b[index];
            d.grid = value.def->grid;
            if (d.grid != Grid::None) {
                // Row and column come from the element's index within its run: in a 10-column map,
                // element 23 is row 2, column 3.
                d.row = value.element / GridColumns(d.grid);
                d.column = value.element % GridColumns(d.grid);
            }
            out.parameters.push_back(d);
        }
    }
    // Speeds are taken for every map whether or not it differs, since cell names and column heads
    // read them later.
    for (const FuelMapDef& map : kFuelMapDefs) {
        const auto m = static_cast<std::size_t>(map.id);
        for (int c = 0; c < kMapColumns; ++c) {
            out.speeds_a[m][static_cast<std::size_t>(c)] = ColumnSpeed(a, map.id, c);
            out.speeds_b[m][static_cast<std::size_t>(c)] = ColumnSpeed(b, map.id, c);
        }
    }
    // Type settings are compared only when both sets hold their own and share the BIKE byte;
    // otherwise they would differ by type alone.
    const bool both_held = a_origin == SetOrigin::kHeld && b_origin == SetOrigin::kHeld;
    if (both_held && a[kBike] == b[kBike]) {
        // Starts past page 0, which holds the unit's identity and never counts.
        for (int index = kPageSize; index < kImageSize; ++index) {
            if (IsTypeSettingByte(index) && a[index] != b[index])
                out.type_settings.push_back({index, a[index], b[index]});
        }
    }
    const std::pair<const ParameterImage*, SetOrigin> sides[] = {{&a, a_origin}, {&b, b_origin}};
    // Each held set is checked against its own type separately; side records 0 or 1 so
    // FormatComparison can print that set's name.
    for (int side = 0; side < 2; ++side) {
        const auto& [set, origin] = sides[side];
        if (origin != SetOrigin::kHeld) continue;
        std::vector<TypeSettingDifference> off = TypeSettingsOffType(*set);
        if (!off.empty()) out.off_type.push_back({side, (*set)[kBike], std::move(off)});
    }
    return out;
}

int GridRows(Grid grid) {
    if (grid == Grid::None) return 0;
    // Only cell grids have several rows; curves, speed axes and temperature corrections are one
    // row.
    return KindOf(grid) == GridKind::kCell ? kMapRows : 1;
}

int GridColumns(Grid grid) {
    switch (KindOf(grid)) {
        case GridKind::kSingle:
            return 0;
        case GridKind::kCell:
            return kMapColumns;
        case GridKind::kTemperaturePoint:
            return kTempCorrectionLength;
        case GridKind::kSpeedAxis:
        case GridKind::kCurve:
            return kAxisLength;
    }
    return 0;
}

std::vector<Grid> GridsWithDifferences(const SetComparison& comparison) {
    std::vector<Grid> grids;
    // Scans the whole difference list once per grid in kGrids, so the result keeps kGrids' order,
    // not the file's.
    for (Grid grid : kGrids) {
        const bool differs =
            std::any_of(comparison.parameters.begin(), comparison.parameters.end(),
                        [grid](const ParameterDifference& d) { return d.grid == grid; });
        if (differs) grids.push_back(grid);
    }
    return grids;
}

std::vector<int> GridDeltas(const SetComparison& comparison, Grid grid) {
    const int columns = GridColumns(grid);
    // Cells start at 0 so every equal element reads as no change; only differing elements are
    // written.
    std::vector<int> deltas(static_cast<std::size_t>(GridRows(grid) * columns), 0);
    for (const ParameterDifference& d : comparison.parameters) {
        if (d.grid == grid)
            deltas[static_cast<std::size_t>(d.row * columns + d.column)] = d.b - d.a;
    }
    return deltas;
}

std::string CellNameOf(const SetComparison& comparison, const ParameterDifference& d,
                       int language) {
    // Returns empty for grids that are not fuel maps, which makes FormatComparison fall back to
    // the key label.
    const std::optional<FuelMap> map = MapOfGrid(d.grid);
    if (!map) return {};
    const auto m = static_cast<std::size_t>(*map);
    const auto c = static_cast<std::size_t>(d.column);
    return CellName(language, *map, d.row, comparison.speeds_a[m][c], comparison.speeds_b[m][c]);
}

std::vector<std::string> GridRowHeads(Grid grid) {
    std::vector<std::string> heads;
    const std::optional<FuelMap> map = MapOfGrid(grid);
    for (int r = 0; r < GridRows(grid); ++r) {
        if (map) {
            heads.push_back(RowCaption(*map, r));
        } else {
            heads.push_back(GridRows(grid) > 1 ? std::to_string(r + 1) : "");
        }
    }
    return heads;
}

std::vector<std::string> GridColumnHeads(const SetComparison& comparison, Grid grid, int language) {
    std::vector<std::string> heads;
    const std::optional<FuelMap> map = MapOfGrid(grid);
    for (int c = 0; c < GridColumns(grid); ++c) {
        if (map) {
            const auto m = static_cast<std::size_t>(*map);
            const auto i = static_cast<std::size_t>(c);
            heads.push_back(
                SpeedText(language, comparison.speeds_a[m][i], comparison.speeds_b[m][i]));
        } else {
            heads.push_back(std::to_string(c + 1));
        }
    }
    return heads;
}

std::string FormatGridDeltas(const SetComparison& comparison, Grid grid) {
    const int rows = GridRows(grid);
    const int columns = GridColumns(grid);
    const std::vector<int> deltas = GridDeltas(comparison, grid);
    const std::vector<std::string> row_heads = GridRowHeads(grid);
    const std::vector<std::string> column_heads = GridColumnHeads(comparison, grid, kCommandLine);
    // Each column of a map as wide as its head or widest cell (a speed the two sets differ in is
    // wide), a curve's all as wide as the widest; a blank between columns.
    std::vector<std::string> cells;
    cells.reserve(deltas.size());
    std::vector<std::size_t> widths;
    widths.reserve(column_heads.size());
    for (const std::string& head : column_heads) widths.push_back(head.size());
    // Widths start at each column head's length and grow to the widest cell in that column; i
    // modulo columns maps the row-major index to its column.
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        cells.push_back(deltas[i] == 0 ? "." : Signed(deltas[i]));
        std::size_t& width = widths[i % static_cast<std::size_t>(columns)];
        width = std::max(width, cells.back().size());
    }
    // Curves and axes get one common width, the widest of all columns, so their points line up
    // evenly.
    if (!MapOfGrid(grid) && !widths.empty())
        widths.assign(widths.size(), *std::max_element(widths.begin(), widths.end()));
    for (std::size_t& width : widths) ++width;
    // The row-head column is at least 3 wide and one more than its longest caption.
    std::size_t head_width = 3;
    for (const std::string& head : row_heads) head_width = std::max(head_width, head.size() + 1);
    const ParameterDef* def = ParameterOfGrid(grid);
    std::string text(def ? def->file_key : std::string_view("?"));
    text += " (b - a):\n";
    std::string line(head_width, ' ');
    for (std::size_t c = 0; c < column_heads.size(); ++c)
        AppendCell(line, column_heads[c], widths[c]);
    text += line + "\n";
    for (int r = 0; r < rows; ++r) {
        line.clear();
        AppendCell(line, row_heads[static_cast<std::size_t>(r)], head_width);
        for (int c = 0; c < columns; ++c) {
            AppendCell(line, cells[static_cast<std::size_t>(r * columns + c)],
                       widths[static_cast<std::size_t>(c)]);
        }
        text += line + "\n";
    }
    return text;
}

std::string FormatComparison(const SetComparison& comparison, std::string_view a_name,
                             std::string_view b_name) {
    constexpr int kEnglish = 1;
    std::string text;
    // Identical ignores off_type, so the off-type notes can still follow this line.
    if (comparison.Identical()) text = "Identical\n";
    for (const ParameterDifference& d : comparison.parameters) {
        const std::string cell = CellNameOf(comparison, d, kCommandLine);
        text += cell.empty() ? d.Label() : cell;
        text += ": " + std::to_string(d.a) + " -> " + std::to_string(d.b);
        // Equal shown values with unequal stored bytes, as with a flag stored 1 and 2 that both
        // show 1, add the stored bytes so the line still shows a change.
        if (d.a == d.b)
            text += " (stored " + std::to_string(d.stored_a) + " -> " + std::to_string(d.stored_b) +
                    ")";
        text += "\n";
    }
    for (const TypeSettingDifference& t : comparison.type_settings) {
        text += TypeSettingName(kEnglish, t.image_index) + ", " +
                TypeSettingPlaceText(kEnglish, t.image_index) + ": " + std::to_string(t.a) +
                " -> " + std::to_string(t.b) + "\n";
    }
    for (Grid grid : GridsWithDifferences(comparison))
        text += "\n" + FormatGridDeltas(comparison, grid);
    if (!comparison.off_type.empty()) {
        text += "\n";
        for (const TypeSettingsOff& off : comparison.off_type)
            text += TypeSettingsOffText(kEnglish, off.side == 0 ? a_name : b_name, off) + "\n";
        text += NotInFileText(kEnglish) + "\n";
    }
    return text;
}

}  // namespace fenrola
