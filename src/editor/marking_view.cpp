// The operating point's marking painted onto the grids, each field onto the grids it names.
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/reference_tint.h"
#include "model/parameters.h"
#include "monitor/marking.h"

namespace fenrola {

namespace {

// A control the marking leaves in its normal colour takes its heat tint, when there is one.
// With `before`, the colours on the controls now: only those that differ are painted.
template <typename Control, std::size_t N>
void PaintAll(std::span<Control* const> controls, const std::array<StatusColour, N>& colours,
              const std::array<StatusColour, N>* before, const std::vector<QColor>& heat = {}) {
    const std::size_t count = std::min(controls.size(), N);
    for (std::size_t i = 0; i < count; ++i) {
        if (!controls[i] || (before && (*before)[i] == colours[i])) continue;
        const bool tint = i < heat.size() && colours[i] == StatusColour::Window;
        SetColour(controls[i], tint ? heat[i] : ToColour(colours[i]));
    }
}

// The heat tints of a grid's values, from its lowest to its highest value.
std::vector<QColor> HeatOf(const ParameterImage& image, Grid grid) {
    const ParameterDef* def = ParameterOfGrid(grid);
    if (!def) return {};
    std::vector<int> values;
    values.reserve(static_cast<std::size_t>(def->count));
    for (int e = 0; e < def->count; ++e)
        values.push_back(ToShown(*def, image[ElementIndex(*def, e)]));
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::vector<QColor> tints;
    tints.reserve(values.size());
    for (const int v : values) tints.push_back(HeatColour(v, *low, *high));
    return tints;
}

}  // namespace

void Editor::SetHeatMap(bool on) {
    heat_map_ = on;
    RepaintMarking();
}

void Editor::ShowMarking(const Marking& m) {
    if (!marking_painted_) {
        last_marking_ = m;
        RepaintMarking();
        return;
    }
    if (m == last_marking_) return;
    const Marking before = last_marking_;
    PaintMarking(m, &before);
}

void Editor::RepaintMarking() {
    PaintMarking(last_marking_, nullptr);
}

void Editor::PaintMarking(const Marking& m, const Marking* before) {
    last_marking_ = m;
    marking_painted_ = true;
    // The reference's differences take the place of the heat map's tints while they show; a
    // speed axis has only them.
    const auto heat = [this](Grid grid) {
        if (ReferenceShown()) return ReferenceTints(ctx_.image, *reference_, grid);
        return heat_map_ ? HeatOf(ctx_.image, grid) : std::vector<QColor>{};
    };
    const auto speeds = [this](Grid grid) {
        return ReferenceShown() ? ReferenceTints(ctx_.image, *reference_, grid)
                                : std::vector<QColor>{};
    };
    // The colours of a field now on the controls, when known.
    const auto b = [before](auto member) { return before ? &(before->*member) : nullptr; };
    // Both TP maps have the same throttle rows.
    PaintAll(grids_.RowLabels(Grid::Tp14Cells), m.tpRowLabels, b(&Marking::tpRowLabels));
    PaintAll(grids_.RowLabels(Grid::Tp23Cells), m.tpRowLabels, b(&Marking::tpRowLabels));
    PaintAll(grids_.RowLabels(Grid::IapCells), m.iapRowLabels, b(&Marking::iapRowLabels));
    // A curve's values are marked with its speeds.
    PaintAll(grids_.Edits(Grid::AdvanceSpeed), m.advanceSpeed, b(&Marking::advanceSpeed),
             speeds(Grid::AdvanceSpeed));
    PaintAll(grids_.Edits(Grid::Advance), m.advanceSpeed, b(&Marking::advanceSpeed),
             heat(Grid::Advance));
    PaintAll(grids_.Edits(Grid::Tp14Speed), m.tp14Speed, b(&Marking::tp14Speed),
             speeds(Grid::Tp14Speed));
    PaintAll(grids_.Edits(Grid::Tp23Speed), m.tp23Speed, b(&Marking::tp23Speed),
             speeds(Grid::Tp23Speed));
    PaintAll(grids_.Edits(Grid::IapSpeed), m.iapSpeed, b(&Marking::iapSpeed),
             speeds(Grid::IapSpeed));
    PaintAll(grids_.Edits(Grid::ServoSpeed), m.servoSpeed, b(&Marking::servoSpeed));
    PaintAll(grids_.Edits(Grid::ServoVoltage), m.servoSpeed, b(&Marking::servoSpeed));
    PaintAll(grids_.Edits(Grid::Tp14Cells), m.tp14Cells, b(&Marking::tp14Cells),
             heat(Grid::Tp14Cells));
    PaintAll(grids_.Edits(Grid::Tp23Cells), m.tp23Cells, b(&Marking::tp23Cells),
             heat(Grid::Tp23Cells));
    PaintAll(grids_.Edits(Grid::IapCells), m.iapCells, b(&Marking::iapCells), heat(Grid::IapCells));
    PaintAll(grids_.Edits(Grid::Coolant), m.coolant, b(&Marking::coolant));
    PaintAll(grids_.Edits(Grid::Air), m.air, b(&Marking::air));
}

}  // namespace fenrola
