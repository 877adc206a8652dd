// The operating point's marking painted onto the grids, each field onto the grids it names.
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "editor/colours.h"
#include "editor/editor.h"
#include "model/parameters.h"
#include "monitor/marking.h"

namespace fenrola {

namespace {

// A control the marking leaves in its normal colour takes its heat tint, when there is one.
template <typename Control, std::size_t N>
void PaintAll(std::span<Control* const> controls, const std::array<StatusColour, N>& colours,
              const std::vector<QColor>& heat = {}) {
    const std::size_t count = std::min(controls.size(), N);
    for (std::size_t i = 0; i < count; ++i) {
        if (!controls[i]) continue;
        const bool tint = i < heat.size() && colours[i] == StatusColour::Window;
        SetColour(controls[i], tint ? heat[i] : ToColour(colours[i]));
    }
}

// The heat tints of a grid's values, from its lowest to its highest value.
std::vector<QColor> HeatOf(const ParameterImage& image, Grid grid) {
    const ParameterDef* def = ParameterOfGrid(grid);
    if (!def) return {};
    std::vector<int> values;
    for (int e = 0; e < def->count; ++e)
        values.push_back(ToShown(*def, image[ElementIndex(*def, e)]));
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::vector<QColor> tints;
    for (const int v : values) tints.push_back(HeatColour(v, *low, *high));
    return tints;
}

}  // namespace

void Editor::SetHeatMap(bool on) {
    heat_map_ = on;
    ShowMarking(last_marking_);
}

void Editor::ShowMarking(const Marking& m) {
    last_marking_ = m;
    const auto heat = [this](Grid grid) {
        return heat_map_ ? HeatOf(ctx_.image, grid) : std::vector<QColor>{};
    };
    // Both TP maps have the same throttle rows.
    PaintAll(grids_.RowLabels(Grid::Tp14Cells), m.tpRowLabels);
    PaintAll(grids_.RowLabels(Grid::Tp23Cells), m.tpRowLabels);
    PaintAll(grids_.RowLabels(Grid::IapCells), m.iapRowLabels);
    // A curve's values are marked with its speeds.
    PaintAll(grids_.Edits(Grid::AdvanceSpeed), m.advanceSpeed);
    PaintAll(grids_.Edits(Grid::Advance), m.advanceSpeed, heat(Grid::Advance));
    PaintAll(grids_.Edits(Grid::Tp14Speed), m.tp14Speed);
    PaintAll(grids_.Edits(Grid::Tp23Speed), m.tp23Speed);
    PaintAll(grids_.Edits(Grid::IapSpeed), m.iapSpeed);
    PaintAll(grids_.Edits(Grid::ServoSpeed), m.servoSpeed);
    PaintAll(grids_.Edits(Grid::ServoVoltage), m.servoSpeed);
    PaintAll(grids_.Edits(Grid::Tp14Cells), m.tp14Cells, heat(Grid::Tp14Cells));
    PaintAll(grids_.Edits(Grid::Tp23Cells), m.tp23Cells, heat(Grid::Tp23Cells));
    PaintAll(grids_.Edits(Grid::IapCells), m.iapCells, heat(Grid::IapCells));
    PaintAll(grids_.Edits(Grid::Coolant), m.coolant);
    PaintAll(grids_.Edits(Grid::Air), m.air);
}

}  // namespace fenrola
