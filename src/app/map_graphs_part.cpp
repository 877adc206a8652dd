#include "app/map_graphs_part.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include "editor/editor.h"

namespace fenrola {

MapGraphsPart::MapGraphsPart(PartContext context, const ParameterImage& image, Editor& editor,
                             const QTabWidget& pages)
    : QObject(context.window),
      context_(std::move(context)),
      image_(image),
      editor_(editor),
      pages_(pages) {}

// Connects this part's slots: not an act to call on a const part.
// NOLINTNEXTLINE(readability-make-member-function-const)
void MapGraphsPart::AddItems(QMainWindow& window) {
    QMenu* view = nullptr;
    for (QAction* a : window.menuBar()->actions())
        if (a->menu() && a->menu()->objectName() == QLatin1String("MenuView")) view = a->menu();
    if (!view) return;
    connect(AddMenuItem(*view, "MenuMapGraphs"), &QAction::triggered, this,
            &MapGraphsPart::MenuMapGraphsClick);
}

void MapGraphsPart::MenuMapGraphsClick() {
    if (!graphs_) {
        graphs_ = new MapGraphWindow(image_, *context_.language, context_.window);
        graphs_->setAttribute(Qt::WA_DeleteOnClose);
        // An edit, an undo, a read or an open tells the history; the tuning's corrections and
        // anything else are noted by the next tick. Either is drawn by the window's own timer, a
        // fifth of a second later at most, so that neither the edit nor the tick waits on it.
        connect(&editor_.History(), &SetHistory::Changed, graphs_.data(), &MapGraphWindow::Refresh);
        // The page in front picks the graph to start with.
        for (const EditTable choice : kGraphChoices) {
            const std::optional<FuelMap> map = MapOf(choice);
            if (map && TabIndex(MapDef(*map).page) == pages_.currentIndex())
                graphs_->SetChoice(choice);
        }
    }
    graphs_->show();
    graphs_->raise();
    graphs_->activateWindow();
}

void MapGraphsPart::Follow(const Marking& marking) {
    if (graphs_) graphs_->Follow(marking);
}

void MapGraphsPart::LanguageChanged() {
    if (graphs_) graphs_->LanguageChanged();
}

}  // namespace fenrola
