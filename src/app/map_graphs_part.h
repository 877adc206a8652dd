#pragma once
// View > Map graphs: one window of the advance curve and the fuel maps, following the set through
// the undo history's news and the tick's marking. Opening it returns at once: a 3-D surface is
// built after the window is shown.

#include <QObject>
#include <QPointer>

#include "app/window_part.h"
#include "graphs/map_graph_window.h"

class QMainWindow;
class QTabWidget;

namespace fenrola {

class Editor;
struct ParameterImage;

class MapGraphsPart : public QObject {
  public:
    // pages: the window's pages, whose page in front picks the graph to start with.
    MapGraphsPart(PartContext context, const ParameterImage& image, Editor& editor,
                  const QTabWidget& pages);

    // On the View menu.
    void AddItems(QMainWindow& window);
    void MenuMapGraphsClick();
    // Null until first opened and after it is closed.
    MapGraphWindow* Window() const { return graphs_; }
    void Follow(const Marking& marking);
    void LanguageChanged();

  private:
    PartContext context_;
    const ParameterImage& image_;
    Editor& editor_;
    const QTabWidget& pages_;
    QPointer<MapGraphWindow> graphs_;
};

}  // namespace fenrola
