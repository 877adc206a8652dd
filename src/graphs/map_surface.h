#pragma once
// A fuel map drawn as a 3-D surface, however it is drawn: what the graphs window gives it and
// reads back, so that the window treats the OpenGL surface and the painted one alike.

#include <QColor>
#include <QGradientStops>
#include <QString>
#include <QWidget>
#include <optional>

#include "graphs/graph_data.h"

namespace fenrola {

// Cool to warm from the lowest to the highest cell, as the heat map tints them, deeper so that
// the shading of the surface still shows the colour.
QGradientStops SurfaceGradient();
// The gradient's colour at 0 (lowest) to 1 (highest).
QColor SurfaceTint(double t);

class MapSurface : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

    virtual void SetData(const MapData& values) = 0;
    virtual void SetMark(std::optional<GraphMark> mark) = 0;
    virtual void SetAxisTitles(const QString& speeds, const QString& rows,
                               const QString& cells) = 0;

    virtual const MapData& Data() const = 0;
    virtual const std::optional<GraphMark>& Mark() const = 0;
};

}  // namespace fenrola
