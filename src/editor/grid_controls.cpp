/*
 * Looks up the editor's grid controls by object name once, when the object is built. For each grid
 * in kGrids that has a parameter description, it finds each element's edit box and up-down, and,
 * for maps, the row captions and column spin buttons. The results go into the per-grid record and
 * into flat lists in grid order. The speed and value headers are then taken from the fuel map and
 * curve definitions. findChild leaves a control the window lacks as a null entry.
 */
#include "editor/grid_controls.h"

#include <QLabel>
#include <QLineEdit>

#include "editor/spin_button.h"
#include "editor/up_down.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"

namespace fenrola {

namespace {

template <typename T>
T* FindNamed(const QWidget* form, const std::string& name) {
    return form->findChild<T*>(QString::fromStdString(name));
}

}  // namespace

// grids_ has one slot more than kGrids, so this keeps Grid::Air, the highest grid, a valid index
// into it.
static_assert(static_cast<std::size_t>(Grid::Air) == std::size(kGrids),
              "a grid missing from kGrids");

GridControls::GridControls(const QWidget* form) {
    for (const Grid grid : kGrids) {
        const ParameterDef* def = ParameterOfGrid(grid);
        // A grid without a description keeps an empty record, so its spans stay empty.
        if (def == nullptr) continue;
        Controls& c = grids_[static_cast<std::size_t>(grid)];
        for (int e = 0; e < def->count; ++e) {
            c.edits.push_back(FindNamed<QLineEdit>(form, EditName(*def, e)));
            c.up_downs.push_back(FindNamed<UpDown>(form, ControlName(*def, e)));
        }
        // Row captions and column spins are looked up only for grids whose description lists them,
        // always kMapRows or kMapColumns of them.
        if (!def->row_labels.empty()) {
            for (int row = 0; row < kMapRows; ++row)
                c.row_labels.push_back(FindNamed<QLabel>(form, RowLabelName(*def, row)));
        }
        if (!def->column_spins.empty()) {
            for (int column = 0; column < kMapColumns; ++column)
                c.column_spins.push_back(FindNamed<SpinButton>(form, ColumnSpinName(*def, column)));
        }
        // The flat lists grow grid by grid, which gives the fixed grid order that AllEdits and
        // Labels promise.
        labels_.insert(labels_.end(), c.row_labels.begin(), c.row_labels.end());
        edits_.insert(edits_.end(), c.edits.begin(), c.edits.end());
        // The temperature corrections were never in the up-down table.
        if (KindOf(grid) != GridKind::kTemperaturePoint)
            up_downs_.insert(up_downs_.end(), c.up_downs.begin(), c.up_downs.end());
    }
    const auto header = [form](std::string_view name) {
        return FindNamed<QLabel>(form, std::string(name));
    };
    // Each header lookup overwrites the grid's header; a label not found leaves it null.
    for (const FuelMapDef& map : kFuelMapDefs) Of(map.speeds).header = header(map.speed_header);
    for (const CurveDef& curve : kCurveDefs) {
        Of(curve.speeds).header = header(curve.speed_header);
        Of(curve.values).header = header(curve.value_header);
    }
}

}  // namespace fenrola
