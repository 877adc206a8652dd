#pragma once
// A fuel map as a 3-D surface drawn with QPainter, where OpenGL is drawn in software and its
// surface would stall the window: the same view as the OpenGL surface (speed across, the rows in
// depth, the cells as height, seen from the front left and a little above), its quads drawn from
// the back to the front, tinted from low to high and shaded, with a wireframe, axes with round
// ticks and their titles, and the operating point's cell marked in the marking's colour. A draw
// of the ten by ten cells takes a few ms and no graphics memory. Dragging with the mouse turns it.

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QVector3D>
#include <optional>
#include <vector>

#include "graphs/map_surface.h"
#include "graphs/surface_projection.h"

namespace fenrola {

class MapPaintedSurface : public MapSurface {
    Q_OBJECT
  public:
    explicit MapPaintedSurface(QWidget* parent = nullptr);

    void SetData(const MapData& values) override;
    void SetMark(std::optional<GraphMark> mark) override;
    void SetAxisTitles(const QString& speeds, const QString& rows, const QString& cells) override;

    const MapData& Data() const override { return data_; }
    const std::optional<GraphMark>& Mark() const override { return mark_; }

    // The eye left of the front by `yaw` and above the floor by `pitch`, in degrees.
    void Turn(double yaw, double pitch);
    double Yaw() const { return yaw_; }
    double Pitch() const { return pitch_; }
    // Where the surface's point at a row and a column is drawn; fractions lie between cells.
    QPointF PointOf(double row, double column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // A text at a point of the box, moved off it on screen by `offset` pixels.
    struct Label {
        QVector3D anchor;
        QPointF offset;
        QString text;
        bool turned = false;  // read from below upwards
    };
    struct Scene {
        SurfaceProjection view;
        std::vector<Label> labels;  // the ticks first, the titles last
    };
    Scene Layout() const;
    // A point of the surface in the box, and the map's value there.
    QVector3D At(double row, double column) const;
    double ValueAt(double row, double column) const;
    float SpeedX(int rpm) const;
    int CellTop() const;

    void PaintWalls(QPainter& p, const SurfaceProjection& view) const;
    void PaintSurface(QPainter& p, const SurfaceProjection& view) const;
    void PaintLabels(QPainter& p, const Scene& scene) const;
    void PaintMark(QPainter& p, const SurfaceProjection& view) const;

    MapData data_{};
    bool has_data_ = false;
    std::optional<GraphMark> mark_;
    QString speed_title_;
    QString row_title_;
    QString cell_title_;
    double yaw_ = 35.0;
    double pitch_ = 22.0;
    std::optional<QPoint> drag_;  // where the mouse was last while dragging
};

}  // namespace fenrola
