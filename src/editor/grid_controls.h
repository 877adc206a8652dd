#pragma once
// The editor's grids reached by name: the edit boxes and up-downs of each curve, speed axis, map
// and temperature correction, and the row captions and column spin buttons of each map, found on
// the window through the parameter description. The fixed-order tables are the grids one after the
// other.

#include <array>
#include <span>
#include <vector>

#include "model/parameters.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace fenrola {

class SpinButton;
class UpDown;

class GridControls {
  public:
    // Finds the controls on the window; a control the window lacks is a null entry.
    explicit GridControls(const QWidget* form);

    // Element i of a grid (10 * row + column in a map); empty for Grid::None.
    std::span<QLineEdit* const> Edits(Grid grid) const { return Of(grid).edits; }
    std::span<UpDown* const> UpDowns(Grid grid) const { return Of(grid).up_downs; }
    // The row captions of a map grid, row 0 first; empty for other grids.
    std::span<QLabel* const> RowLabels(Grid grid) const { return Of(grid).row_labels; }
    // The caption that stands for a whole speed axis or a curve's values ("[rpm]", "Advance [°]");
    // null for the maps' cells and the temperature corrections.
    QLabel* Header(Grid grid) const { return Of(grid).header; }
    // The spin buttons under a map grid's columns, column 0 first; empty for other grids.
    std::span<SpinButton* const> ColumnSpins(Grid grid) const { return Of(grid).column_spins; }

    // The row captions of the maps in grid order (30).
    const std::vector<QLabel*>& Labels() const { return labels_; }
    // The edit boxes of every grid in grid order (380).
    const std::vector<QLineEdit*>& AllEdits() const { return edits_; }
    // The up-downs of every grid but the temperature corrections, in grid order (370).
    const std::vector<UpDown*>& AllUpDowns() const { return up_downs_; }

  private:
    struct Controls {
        std::vector<QLineEdit*> edits;
        std::vector<UpDown*> up_downs;
        std::vector<QLabel*> row_labels;
        std::vector<SpinButton*> column_spins;
        QLabel* header = nullptr;
    };
    Controls& Of(Grid grid) { return grids_[static_cast<std::size_t>(grid)]; }
    const Controls& Of(Grid grid) const { return grids_[static_cast<std::size_t>(grid)]; }

    std::array<Controls, std::size(kGrids) + 1> grids_{};  // indexed by Grid, kNone empty
    std::vector<QLabel*> labels_;
    std::vector<QLineEdit*> edits_;
    std::vector<UpDown*> up_downs_;
};

}  // namespace fenrola
