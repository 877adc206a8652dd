#include "graphs/surface_projection.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace fenrola {

namespace {

// The point on screen at scale 1 with the origin at nought, y pointing down.
QPointF Unscaled(const SurfaceProjection& view, const QVector3D& p) {
    const double yaw = qDegreesToRadians(view.yaw);
    const double pitch = qDegreesToRadians(view.pitch);
    const double across = p.x() * std::cos(yaw) - p.z() * std::sin(yaw);
    const double ahead = p.x() * std::sin(yaw) + p.z() * std::cos(yaw);
    const double up = p.y() * std::cos(pitch) + ahead * std::sin(pitch);
    return {across, -up};
}

}  // namespace

QPointF SurfaceProjection::Project(const QVector3D& p) const {
    return origin + scale * Unscaled(*this, p);
}

double SurfaceProjection::Depth(const QVector3D& p) const {
    const double turn = qDegreesToRadians(yaw);
    const double tilt = qDegreesToRadians(pitch);
    const double ahead = p.x() * std::sin(turn) + p.z() * std::cos(turn);
    return ahead * std::cos(tilt) - p.y() * std::sin(tilt);
}

QPointF SurfaceProjection::Direction(const QVector3D& p, const QVector3D& towards) const {
    const QPointF d = Unscaled(*this, p + towards) - Unscaled(*this, p);
    const double length = std::hypot(d.x(), d.y());
    return length > 0 ? d / length : QPointF(0, 1);
}

SurfaceProjection Fit(SurfaceProjection view, std::span<const Placed> placed, const QRectF& area) {
    // Along each screen axis, for any two things the one further along at scale 1 bounds the
    // scale: s * (a_i - a_j) + (far edge of i - near edge of j) must fit the area.
    std::vector<QPointF> at;
    at.reserve(placed.size());
    for (const Placed& p : placed) at.push_back(Unscaled(view, p.anchor));
    double scale = std::numeric_limits<double>::max();
    for (std::size_t a = 0; a < placed.size(); ++a) {
        const Placed& i = placed[a];
        for (std::size_t b = 0; b < placed.size(); ++b) {
            const Placed& j = placed[b];
            const double dx = at[a].x() - at[b].x();
            const double dy = at[a].y() - at[b].y();
            if (dx > 1e-9)
                scale = std::min(scale, (area.width() - (i.pixels.right() - j.pixels.left())) / dx);
            if (dy > 1e-9)
                scale =
                    std::min(scale, (area.height() - (i.pixels.bottom() - j.pixels.top())) / dy);
        }
    }
    view.scale = std::max(1.0, scale == std::numeric_limits<double>::max() ? 1.0 : scale);
    // Points have empty rectangles, which QRectF::united would pass over.
    double left = std::numeric_limits<double>::max(), top = left;
    double right = -left, bottom = -left;
    for (std::size_t a = 0; a < placed.size(); ++a) {
        const QRectF r = placed[a].pixels.translated(view.scale * at[a]);
        left = std::min(left, r.left());
        right = std::max(right, r.right());
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
    }
    if (!placed.empty()) view.origin = area.center() - QPointF(left + right, top + bottom) / 2;
    return view;
}

}  // namespace fenrola
