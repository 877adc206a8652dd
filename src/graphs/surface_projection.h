#pragma once
// How the painted surface's box is seen: turned about the upright by the yaw (from the front
// towards the left), looked at from above by the pitch, drawn without perspective, scaled and
// placed to fit a widget with its labels. The box spans -1..1 across (speed) and in depth (load)
// and 0..kBoxHeight upright (the cells), as the OpenGL surface's aspect ratio has it.

#include <QPointF>
#include <QRectF>
#include <QVector3D>
#include <span>

namespace fenrola {

inline constexpr float kBoxHeight = 1.0f;

struct SurfaceProjection {
    double yaw = 35.0;    // degrees, the eye left of the front
    double pitch = 22.0;  // degrees, the eye above the floor
    double scale = 1.0;   // pixels per unit of the box
    QPointF origin;       // where the box's centre line meets the floor, on screen

    QPointF Project(const QVector3D& p) const;
    // Larger is further from the eye: what is drawn first.
    double Depth(const QVector3D& p) const;
    // The screen direction of a move from `p` along `towards`, of unit length.
    QPointF Direction(const QVector3D& p, const QVector3D& towards) const;
};

// Something drawn at a point of the box: a text's rectangle in pixels, relative to where the
// point is drawn.
struct Placed {
    QVector3D anchor;
    QRectF pixels;
};

// The largest scale, and the origin centring the lot, at which every placed thing fits the area.
SurfaceProjection Fit(SurfaceProjection view, std::span<const Placed> placed, const QRectF& area);

}  // namespace fenrola
