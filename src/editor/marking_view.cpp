// The operating point's marking painted onto the grids, each field onto the grids it names.
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <span>

#include "editor/colours.h"
#include "editor/editor.h"
#include "monitor/marking.h"

namespace fenrola {

namespace {

template <typename Control, std::size_t N>
void PaintAll(std::span<Control* const> controls, const std::array<StatusColour, N>& colours) {
    const std::size_t count = std::min(controls.size(), N);
    for (std::size_t i = 0; i < count; ++i) {
        if (controls[i]) SetColour(controls[i], ToColour(colours[i]));
    }
}

}  // namespace

void Editor::ShowMarking(const Marking& m) {
    // Both TP maps have the same throttle rows.
    PaintAll(grids_.RowLabels(Grid::Tp14Cells), m.tpRowLabels);
    PaintAll(grids_.RowLabels(Grid::Tp23Cells), m.tpRowLabels);
    PaintAll(grids_.RowLabels(Grid::IapCells), m.iapRowLabels);
    // A curve's values are marked with its speeds.
    PaintAll(grids_.Edits(Grid::AdvanceSpeed), m.advanceSpeed);
    PaintAll(grids_.Edits(Grid::Advance), m.advanceSpeed);
    PaintAll(grids_.Edits(Grid::Tp14Speed), m.tp14Speed);
    PaintAll(grids_.Edits(Grid::Tp23Speed), m.tp23Speed);
    PaintAll(grids_.Edits(Grid::IapSpeed), m.iapSpeed);
    PaintAll(grids_.Edits(Grid::ServoSpeed), m.servoSpeed);
    PaintAll(grids_.Edits(Grid::ServoVoltage), m.servoSpeed);
    PaintAll(grids_.Edits(Grid::Tp14Cells), m.tp14Cells);
    PaintAll(grids_.Edits(Grid::Tp23Cells), m.tp23Cells);
    PaintAll(grids_.Edits(Grid::IapCells), m.iapCells);
    PaintAll(grids_.Edits(Grid::Coolant), m.coolant);
    PaintAll(grids_.Edits(Grid::Air), m.air);
}

}  // namespace fenrola
