// The graphs of the advance curve and the fuel maps: a View menu item opens one window, which
// follows the set through the undo history's news and the tick's marking. Opening it returns at
// once: a 3-D surface is built after the window is shown.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/form_hlav.h"
#include "editor/editor.h"
#include "graphs/map_graph_window.h"

namespace fenrola {

void TFormHlav::WireGraphs() {
    QMenu* view = nullptr;
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->menu()->objectName() == QLatin1String("MenuView")) view = a->menu();
    if (!view) return;
    connect(AddMenuItem(*view, "MenuMapGraphs"), &QAction::triggered, this,
            &TFormHlav::MenuMapGraphsClick);
}

void TFormHlav::MenuMapGraphsClick() {
    if (!graphs_) {
        graphs_ = new MapGraphWindow(image_, language_, this);
        graphs_->setAttribute(Qt::WA_DeleteOnClose);
        // An edit, an undo, a read or an open tells the history; the tuning's corrections and
        // anything else are noted by the next tick. Either is drawn by the window's own timer, a
        // fifth of a second later at most, so that neither the edit nor the tick waits on it.
        connect(&editor_->History(), &SetHistory::Changed, graphs_.data(),
                &MapGraphWindow::Refresh);
        // The page in front picks the graph to start with.
        for (const EditTable choice : kGraphChoices) {
            const std::optional<FuelMap> map = MapOf(choice);
            if (map && TabIndex(MapDef(*map).page) == PageControl1->currentIndex())
                graphs_->SetChoice(choice);
        }
    }
    graphs_->show();
    graphs_->raise();
    graphs_->activateWindow();
}

MapGraphWindow* TFormHlav::Graphs() const {
    return graphs_;
}

}  // namespace fenrola
