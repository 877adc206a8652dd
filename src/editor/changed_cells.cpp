// Frames around the map cells that differ from the set last read, programmed, verified, opened or
// saved. A frame is a child drawn over the cell's border, so the cell's own colours (the
// operating point, the heat map) stay as they are.
#include <QFrame>
#include <QLineEdit>
#include <algorithm>
#include <iterator>

#include "editor/editor.h"
#include "model/fuel_maps.h"
#include "model/parameters.h"

namespace fenrola {

namespace {

const QColor kFrameColour(0, 70, 200);

QString FrameName(const QLineEdit* edit) {
    return edit->objectName() + QStringLiteral("Changed");
}

QWidget* MakeFrame(QLineEdit* edit) {
    auto* frame = new QFrame(edit);
    frame->setObjectName(FrameName(edit));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(2);
    // Inside an edit box the frame would take the box's text colour as its foreground.
    frame->setForegroundRole(QPalette::WindowText);
    QPalette p = frame->palette();
    p.setColor(QPalette::WindowText, kFrameColour);
    frame->setPalette(p);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->setGeometry(edit->rect());
    return frame;
}

}  // namespace

void Editor::ShowChangedCells() {
    const ParameterImage& clean = history_.Clean();
    for (std::size_t m = 0; m < std::size(kFuelMapDefs); ++m) {
        const Grid grid = kFuelMapDefs[m].cells;
        const ParameterDef* def = ParameterOfGrid(grid);
        const auto edits = grids_.Edits(grid);
        const int count = std::min({def->count, static_cast<int>(edits.size()), kMapSize});
        for (int e = 0; e < count; ++e) {
            QLineEdit* edit = edits[static_cast<std::size_t>(e)];
            if (!edit) continue;
            const int index = ElementIndex(*def, e);
            const bool changed = ctx_.image[index] != clean[index];
            CellFrame& cell = cell_frames_[m][static_cast<std::size_t>(e)];
            if (!cell.frame) {
                if (!changed) continue;
                cell.frame = MakeFrame(edit);
            } else if (changed == cell.shown) {
                // Only a frame that shows must follow the cell's size.
                if (changed) cell.frame->setGeometry(edit->rect());
                continue;
            }
            cell.frame->setGeometry(edit->rect());
            cell.frame->setVisible(changed);
            cell.shown = changed;
        }
    }
}

bool Editor::CellFramed(Grid grid, int element) const {
    const auto edits = grids_.Edits(grid);
    if (element < 0 || element >= static_cast<int>(edits.size()) || !edits[element]) return false;
    const auto* frame =
        edits[element]->findChild<QFrame*>(FrameName(edits[element]), Qt::FindDirectChildrenOnly);
    return frame && !frame->isHidden();
}

}  // namespace fenrola
