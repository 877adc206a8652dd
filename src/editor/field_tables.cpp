/*
 * Builds tables of edit boxes within which the arrow keys move the focus. The advance curve is two
 * columns with a row per point, and each fuel map is its speed row above its cell rows. The servo
 * and temperature grids and the choke values are each a pair of rows. Add numbers tables in the
 * order they are added and records each field's table, row and column. Neighbour steps from that
 * place and gives back the starting field at an edge or where the target cannot take the focus.
 */
#include "editor/field_tables.h"

#include <QLineEdit>
#include <algorithm>

#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/parameters.h"

namespace fenrola {

namespace {

std::vector<QLineEdit*> Row(std::span<QLineEdit* const> fields, std::size_t first,
                            std::size_t count) {
    // Stops at the end of the span, so a short span gives a shorter row: first 8, count 8 over 12
    // fields gives 4.
    std::vector<QLineEdit*> row;
    for (std::size_t i = first; i < first + count && i < fields.size(); ++i)
        row.push_back(fields[i]);
    return row;
}

std::vector<QLineEdit*> RowOf(std::span<QLineEdit* const> fields) {
    return Row(fields, 0, fields.size());
}

// The edit boxes of a parameter that is no grid, found by name.
std::vector<QLineEdit*> RowOfParameter(const QWidget* form, std::string_view name) {
    std::vector<QLineEdit*> row;
    const ParameterDef* def = FindParameter(name);
    if (def == nullptr) return row;
    for (int e = 0; e < def->count; ++e)
        row.push_back(form->findChild<QLineEdit*>(QString::fromStdString(EditName(*def, e))));
    return row;
}

bool CanTakeFocus(const QLineEdit* field) {
    return field != nullptr && field->isEnabled() && !field->isHidden() &&
           field->focusPolicy() != Qt::NoFocus;
}

}  // namespace

FieldTables::FieldTables(const QWidget* form, const GridControls& grids) {
    {
        // The curve stands as two columns, a row per point.
        const auto speeds = grids.Edits(Grid::AdvanceSpeed);
        const auto advances = grids.Edits(Grid::Advance);
        Table curve;
        // Pairs only up to the shorter grid, so an unpaired point gets no row.
        for (std::size_t i = 0; i < speeds.size() && i < advances.size(); ++i)
            curve.push_back({speeds[i], advances[i]});
        Add(std::move(curve));
    }
    for (const FuelMapDef& map : kFuelMapDefs) {
        Table table{RowOf(grids.Edits(map.speeds))};
        const auto cells = grids.Edits(map.cells);
        // Row 0 holds the speeds, so cell row r lands at table row r + 1, each speed above its
        // column.
        for (std::size_t r = 0; r < static_cast<std::size_t>(kMapRows); ++r)
            table.push_back(Row(cells, r * kMapColumns, kMapColumns));
        Add(std::move(table));
    }
    Add({RowOf(grids.Edits(Grid::ServoSpeed)), RowOf(grids.Edits(Grid::ServoVoltage))});
    Add({RowOf(grids.Edits(Grid::Coolant)), RowOf(grids.Edits(Grid::Air))});
    Add({RowOfParameter(form, "CHOKE.time"), RowOfParameter(form, "CHOKE.correction")});
}

void FieldTables::Add(Table table) {
    const int index = static_cast<int>(tables_.size());
    for (std::size_t r = 0; r < table.size(); ++r) {
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            // A field already placed is moved to this table, because insert replaces the old
            // place.
            if (table[r][c] != nullptr)
                places_.insert(table[r][c], Place{index, static_cast<int>(r), static_cast<int>(c)});
        }
    }
    tables_.push_back(std::move(table));
}

std::optional<FieldTables::Place> FieldTables::PlaceOf(const QLineEdit* field) const {
    const auto found = places_.constFind(field);
    if (found == places_.constEnd()) return std::nullopt;
    return *found;
}

std::optional<std::pair<int, int>> ArrowStep(int key) {
    switch (key) {
        case Qt::Key_Up:
            return std::pair(-1, 0);
        case Qt::Key_Down:
            return std::pair(1, 0);
        case Qt::Key_Left:
            return std::pair(0, -1);
        case Qt::Key_Right:
            return std::pair(0, 1);
        default:
            return std::nullopt;
    }
}

QLineEdit* FieldTables::Neighbour(const QLineEdit* from, int key) const {
    const std::optional<Place> place = PlaceOf(from);
    const auto step = ArrowStep(key);
    if (!place || !step) return nullptr;
    // For example, Key_Left at column 0 gives column -1, which the check below turns into the
    // field itself.
    const int row = place->row + step->first, column = place->column + step->second;
    auto* self = const_cast<QLineEdit*>(from);
    const Table& table = tables_[static_cast<std::size_t>(place->table)];
    if (row < 0 || row >= static_cast<int>(table.size())) return self;
    const auto& line = table[static_cast<std::size_t>(row)];
    // Rows may differ in length, so the column is checked against the target row alone.
    if (column < 0 || column >= static_cast<int>(line.size())) return self;
    QLineEdit* next = line[static_cast<std::size_t>(column)];
    return CanTakeFocus(next) ? next : self;
}

}  // namespace fenrola
