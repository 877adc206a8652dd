#pragma once
// A fuel map as a 3-D surface (Qt Data Visualization): engine speed across, the map's rows in
// depth, the cell values as height, tinted from low to high; the operating point's cell is the
// surface's selected point in the marking's colour. Built only where the package is, and made
// only where a graphics processor draws OpenGL.

#include <QString>
#include <optional>

#include "graphs/map_surface.h"

class Q3DSurface;
class QSurface3DSeries;

namespace fenrola {

class MapSurfaceView : public MapSurface {
    Q_OBJECT
  public:
    explicit MapSurfaceView(QWidget* parent = nullptr);

    void SetData(const MapData& values) override;
    void SetMark(std::optional<GraphMark> mark) override;
    void SetAxisTitles(const QString& speeds, const QString& rows, const QString& cells) override;

    const MapData& Data() const override { return data_; }
    const std::optional<GraphMark>& Mark() const override { return mark_; }

  private:
    Q3DSurface* graph_;
    QSurface3DSeries* series_;
    MapData data_{};
    bool has_data_ = false;
    std::optional<GraphMark> mark_;
};

}  // namespace fenrola
