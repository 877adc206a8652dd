#pragma once
// A fuel map as a 3-D surface (Qt Data Visualization): engine speed across, the map's rows in
// depth, the cell values as height, tinted from low to high; the operating point's cell is the
// surface's selected point in the marking's colour. Built only where the package is, and made
// only where SurfaceAvailable() says a context works.

#include <QString>
#include <QWidget>
#include <optional>

#include "graphs/graph_data.h"

class Q3DSurface;
class QSurface3DSeries;

namespace fenrola {

class MapSurfaceView : public QWidget {
    Q_OBJECT
  public:
    explicit MapSurfaceView(QWidget* parent = nullptr);

    void SetData(const MapData& values);
    void SetMark(std::optional<GraphMark> mark);
    void SetAxisTitles(const QString& speeds, const QString& rows, const QString& cells);

    const MapData& Data() const { return data_; }
    const std::optional<GraphMark>& Mark() const { return mark_; }

  private:
    Q3DSurface* graph_;
    QSurface3DSeries* series_;
    MapData data_{};
    bool has_data_ = false;
    std::optional<GraphMark> mark_;
};

}  // namespace fenrola
