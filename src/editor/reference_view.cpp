// The reference set over the editor's pages: its differences as tints (painted with the marking,
// see marking_view.cpp) and tool tips, the difference of the field in focus, and going to a
// value's field from a list.
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include "editor/block_selection.h"
#include "editor/editor.h"
#include "editor/reference_tint.h"
#include "editor/up_down.h"
#include "model/block_edit.h"
#include "model/reference_difference.h"

namespace fenrola {

// A null reference clears it. Otherwise the image is copied into reference_. The marking is
// repainted and the tips rebuilt, so that tints and tool tips always show the same reference.
void Editor::SetReference(const ParameterImage* reference) {
    if (reference) {
        reference_ = *reference;
    } else {
        reference_.reset();
    }
    RepaintMarking();
    ShowReferenceTips();
}

// Toggles showing without dropping the reference, and refreshes the tints and tips the same way.
void Editor::ShowReference(bool on) {
    reference_shown_ = on;
    RepaintMarking();
    ShowReferenceTips();
}

void Editor::ShowReferenceTips() {
    const int language = ctx_.language;
    for (const Grid grid : kReferenceGrids) {
        const auto edits = grids_.Edits(grid);
        std::vector<ReferenceDifference> differences;
        // When the reference is not shown, the difference list stays empty, so every edit's tip
        // below is cleared to an empty text.
        if (ReferenceShown()) differences = GridDifferences(ctx_.image, *reference_, grid);
        for (std::size_t e = 0; e < edits.size(); ++e) {
            // A grid may have no edit at some positions, and those are skipped while the indices
            // still match the differences.
            if (!edits[e]) continue;
            const QString tip =
                e < differences.size() ? ReferenceTip(language, differences[e]) : QString();
            // The tip is set only when its text differs.
            if (edits[e]->toolTip() != tip) edits[e]->setToolTip(tip);
        }
    }
}

void Editor::ReferenceFocus(QObject* watched) {
    // Without a handler there is nothing to announce.
    if (!ReferenceCellFocused) return;
    for (const Grid grid : kReferenceGrids) {
        const auto edits = grids_.Edits(grid);
        for (std::size_t e = 0; e < edits.size(); ++e) {
            if (edits[e] != watched) continue;
            const std::vector<ReferenceDifference> differences =
                GridDifferences(ctx_.image, *reference_, grid);
            // An edit beyond the list of differences announces nothing. The search ends at the
            // first edit that matches.
            if (e >= differences.size()) return;
            QString line = edits[e]->accessibleName();
            const QString percent = PercentText(ctx_.language, differences[e]);
            // The announcement is "<field name>: <percent>", or the full tip when the difference
            // has no percent text.
            line += QStringLiteral(": ") +
                    (percent.isEmpty() ? ReferenceTip(ctx_.language, differences[e]) : percent);
            ReferenceCellFocused(line);
            return;
        }
    }
}

// Looks for the widget bound to this value. When both exist, a check box's text (with its '&'
// mnemonic markers removed) replaces the up-down's associate name. Without a named widget, the
// definition's own name is used.
QString Editor::FieldName(const ParameterDef& def, int element) const {
    for (const Bound& b : bound_) {
        if (b.def != &def || b.element != element) continue;
        QString name;
        if (b.up_down && b.up_down->Associate()) name = b.up_down->Associate()->accessibleName();
        if (b.check) name = b.check->text().remove(QLatin1Char('&'));
        if (!name.isEmpty()) return name;
    }
    return QString::fromLatin1(def.name.data(), static_cast<qsizetype>(def.name.size()));
}

void Editor::GoTo(const ParameterDef& def, int element) {
    // The page is switched first, so that the field is visible when it takes focus. Only the first
    // binding that matches is focused.
    if (pages_ && def.page != EditorPage::kNone) pages_->setCurrentIndex(TabIndex(def.page));
    for (const Bound& b : bound_) {
        if (b.def != &def || b.element != element) continue;
        QWidget* field = b.check;
        if (b.up_down && b.up_down->Associate()) field = b.up_down->Associate();
        if (field) field->setFocus(Qt::OtherFocusReason);
        break;
    }
    // A table's value is also chosen, so that the operations act on it.
    const BlockShape shape = BlockShapeOf(def.grid);
    // A grid whose block shape has no rows or no columns gets no selection.
    if (shape.rows == 0 || shape.columns == 0) return;
    // The element counts row by row. For example, with 4 columns, element 10 is row 2, column 2.
    // With one column, element 10 is row 10, column 0.
    const int row = shape.columns == 1 ? element : element / shape.columns;
    const int column = shape.columns == 1 ? 0 : element % shape.columns;
    selection_->Select(def.grid, CellBlock{row, column, 1, 1});
}

}  // namespace fenrola
