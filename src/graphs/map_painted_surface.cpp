#include "graphs/map_painted_surface.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>

#include "editor/colours.h"

namespace fenrola {

namespace {

// Each quad between four cells is filled as 3 x 3 pieces, so that its tint and shading follow
// the surface's bend; the wireframe keeps to the cells.
constexpr int kPieces = 3;
constexpr double kGap = 6.0;  // pixels between an edge, its tick labels and its title

// The round step for a range's ticks: at most six of them.
int TickStep(int span) {
    for (const int step : {250, 500, 1000, 2000, 2500, 5000, 10000})
        if (span / step <= 6) return step;
    return 20000;
}

std::vector<int> Ticks(int low, int high, int step) {
    std::vector<int> ticks;
    for (int t = (low + step - 1) / step * step; t <= high; t += step) ticks.push_back(t);
    return ticks;
}

// How far a text's rectangle reaches along a screen direction from its centre.
double Reach(const QSizeF& size, const QPointF& direction) {
    return std::abs(direction.x()) * size.width() / 2 + std::abs(direction.y()) * size.height() / 2;
}

QSizeF TextSize(const QFontMetricsF& fm, const QString& text, bool turned) {
    const QSizeF size(fm.horizontalAdvance(text), fm.height());
    return turned ? size.transposed() : size;
}

QColor Shaded(const QColor& colour, double light) {
    return QColor::fromRgbF(static_cast<float>(colour.redF() * light),
                            static_cast<float>(colour.greenF() * light),
                            static_cast<float>(colour.blueF() * light));
}

}  // namespace

MapPaintedSurface::MapPaintedSurface(QWidget* parent) : MapSurface(parent) {
    setObjectName(QStringLiteral("MapPaintedSurface"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
}

void MapPaintedSurface::SetData(const MapData& values) {
    if (has_data_ && values == data_) return;
    data_ = values;
    has_data_ = true;
    update();
}

void MapPaintedSurface::SetMark(std::optional<GraphMark> mark) {
    if (mark == mark_) return;
    mark_ = mark;
    update();
}

void MapPaintedSurface::SetAxisTitles(const QString& speeds, const QString& rows,
                                      const QString& cells) {
    if (speeds == speed_title_ && rows == row_title_ && cells == cell_title_) return;
    speed_title_ = speeds;
    row_title_ = rows;
    cell_title_ = cells;
    update();
}

void MapPaintedSurface::Turn(double yaw, double pitch) {
    yaw_ = std::remainder(yaw, 360.0);
    // From above only: the floor and the back walls are drawn behind the surface.
    pitch_ = std::clamp(pitch, 5.0, 85.0);
    update();
}

QSize MapPaintedSurface::sizeHint() const {
    return {560, 420};
}

QSize MapPaintedSurface::minimumSizeHint() const {
    return {320, 240};
}

float MapPaintedSurface::SpeedX(int rpm) const {
    const auto [low, high] = std::minmax_element(data_.rpm.begin(), data_.rpm.end());
    return static_cast<float>(-1.0 + 2.0 * (rpm - *low) / std::max(1, *high - *low));
}

// Ticks every 50 % of injection, up to the next 50 above the highest cell, as the OpenGL one.
int MapPaintedSurface::CellTop() const {
    const int high = *std::max_element(data_.cells.begin(), data_.cells.end());
    return (high / 50 + 1) * 50;
}

double MapPaintedSurface::ValueAt(double row, double column) const {
    row = std::clamp(row, 0.0, kMapRows - 1.0);
    column = std::clamp(column, 0.0, kMapColumns - 1.0);
    const int r = std::min(static_cast<int>(row), kMapRows - 2);
    const int c = std::min(static_cast<int>(column), kMapColumns - 2);
    const double fr = row - r;
    const double fc = column - c;
    return (1 - fr) * ((1 - fc) * data_.Cell(r, c) + fc * data_.Cell(r, c + 1)) +
           fr * ((1 - fc) * data_.Cell(r + 1, c) + fc * data_.Cell(r + 1, c + 1));
}

// Speed across by its value, as the OpenGL surface places the columns; where the speeds are all
// equal (no set read yet), by the column. Load in depth over 0..100 %.
QVector3D MapPaintedSurface::At(double row, double column) const {
    row = std::clamp(row, 0.0, kMapRows - 1.0);
    column = std::clamp(column, 0.0, kMapColumns - 1.0);
    const auto between = [](const auto& values, double at, int count) {
        const int i = std::min(static_cast<int>(at), count - 2);
        const double f = at - i;
        return (1 - f) * values[static_cast<std::size_t>(i)] +
               f * values[static_cast<std::size_t>(i + 1)];
    };
    const auto [low, high] = std::minmax_element(data_.rpm.begin(), data_.rpm.end());
    const double x = *high > *low ? -1.0 + 2.0 * (between(data_.rpm, column, kMapColumns) - *low) /
                                               (*high - *low)
                                  : -1.0 + 2.0 * column / (kMapColumns - 1);
    const double z = -1.0 + 2.0 * between(data_.rows, row, kMapRows) / 100.0;
    const double y = kBoxHeight * ValueAt(row, column) / CellTop();
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

MapPaintedSurface::Scene MapPaintedSurface::Layout() const {
    Scene scene;
    scene.view.yaw = yaw_;
    scene.view.pitch = pitch_;
    const SurfaceProjection& view = scene.view;
    const QFontMetricsF fm(font());
    // The edges nearest the eye carry the speeds and the loads; the cells go up the side corner
    // further left on screen.
    const float near_x = std::sin(qDegreesToRadians(yaw_)) > 0 ? -1.0f : 1.0f;
    const float near_z = std::cos(qDegreesToRadians(yaw_)) > 0 ? -1.0f : 1.0f;
    const QVector3D a(near_x, 0, -near_z);
    const QVector3D b(-near_x, 0, near_z);
    const QVector3D corner = view.Project(a).x() < view.Project(b).x() ? a : b;

    struct AxisTicks {
        std::vector<std::pair<QVector3D, QString>> ticks;
        QVector3D middle;
        QVector3D outwards;
        QString title;
        bool turned;
    };
    std::vector<AxisTicks> axes(3);
    const auto [low, high] = std::minmax_element(data_.rpm.begin(), data_.rpm.end());
    if (*high > *low)
        for (const int t : Ticks(*low, *high, TickStep(*high - *low)))
            axes[0].ticks.emplace_back(QVector3D(SpeedX(t), 0, near_z), QString::number(t));
    axes[0].middle = QVector3D(0, 0, near_z);
    axes[0].outwards = QVector3D(0, 0, near_z);
    axes[0].title = speed_title_;
    for (const int t : Ticks(0, 100, 20))
        axes[1].ticks.emplace_back(
            QVector3D(near_x, 0, -1.0f + 2.0f * static_cast<float>(t) / 100.0f),
            QString::number(t));
    axes[1].middle = QVector3D(near_x, 0, 0);
    axes[1].outwards = QVector3D(near_x, 0, 0);
    axes[1].title = row_title_;
    const int top = CellTop();
    for (const int t : Ticks(0, top, 50))
        axes[2].ticks.emplace_back(
            corner + QVector3D(0, kBoxHeight * static_cast<float>(t) / static_cast<float>(top), 0),
            QString::number(t));
    axes[2].middle = corner + QVector3D(0, kBoxHeight / 2, 0);
    axes[2].outwards = corner;
    axes[2].title = cell_title_;
    axes[2].turned = true;

    // Each text off its edge by a gap and by as much of itself as lies towards the edge; the
    // titles beyond the widest of their tick labels.
    std::vector<Label> titles;
    for (const AxisTicks& axis : axes) {
        const QPointF direction = view.Direction(axis.middle, axis.outwards);
        double widest = 0;
        for (const auto& [anchor, text] : axis.ticks) {
            const double reach = Reach(TextSize(fm, text, false), direction);
            widest = std::max(widest, 2 * reach);
            scene.labels.push_back({anchor, direction * (kGap + reach), text});
        }
        if (axis.title.isEmpty()) continue;
        const double reach = Reach(TextSize(fm, axis.title, axis.turned), direction);
        titles.push_back(
            {axis.middle, direction * (2 * kGap + widest + reach), axis.title, axis.turned});
    }
    scene.labels.insert(scene.labels.end(), titles.begin(), titles.end());

    std::vector<Placed> placed;
    for (const float x : {-1.0f, 1.0f})
        for (const float y : {0.0f, kBoxHeight})
            for (const float z : {-1.0f, 1.0f}) placed.push_back({QVector3D(x, y, z), QRectF()});
    for (const Label& label : scene.labels) {
        const QSizeF size = TextSize(fm, label.text, label.turned);
        placed.push_back(
            {label.anchor,
             QRectF(label.offset - QPointF(size.width() / 2, size.height() / 2), size)});
    }
    scene.view = Fit(scene.view, placed, QRectF(rect()).adjusted(8, 8, -8, -8));
    return scene;
}

QPointF MapPaintedSurface::PointOf(double row, double column) const {
    return Layout().view.Project(At(row, column));
}

void MapPaintedSurface::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const Scene scene = Layout();
    PaintWalls(p, scene.view);
    PaintSurface(p, scene.view);
    PaintLabels(p, scene);
    PaintMark(p, scene.view);
}

// The floor and the two walls behind the surface, with lines at the ticks.
void MapPaintedSurface::PaintWalls(QPainter& p, const SurfaceProjection& view) const {
    const float far_x = std::sin(qDegreesToRadians(yaw_)) > 0 ? 1.0f : -1.0f;
    const float far_z = std::cos(qDegreesToRadians(yaw_)) > 0 ? 1.0f : -1.0f;
    const float h = kBoxHeight;
    const auto polygon = [&](std::initializer_list<QVector3D> corners) {
        QPolygonF shape;
        for (const QVector3D& c : corners) shape << view.Project(c);
        return shape;
    };
    const auto line = [&](const QVector3D& from, const QVector3D& to) {
        p.drawLine(view.Project(from), view.Project(to));
    };
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(QColor(252, 252, 252));
    p.drawPolygon(polygon({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}));
    p.drawPolygon(polygon({{far_x, 0, -1}, {far_x, 0, 1}, {far_x, h, 1}, {far_x, h, -1}}));
    p.drawPolygon(polygon({{-1, 0, far_z}, {1, 0, far_z}, {1, h, far_z}, {-1, h, far_z}}));

    p.setPen(QPen(QColor(214, 214, 214), 1));
    const auto [low, high] = std::minmax_element(data_.rpm.begin(), data_.rpm.end());
    if (*high > *low) {
        for (const int t : Ticks(*low, *high, TickStep(*high - *low))) {
            const float x = SpeedX(t);
            line({x, 0, -1}, {x, 0, 1});
            line({x, 0, far_z}, {x, h, far_z});
        }
    }
    for (const int t : Ticks(0, 100, 20)) {
        const float z = -1.0f + 2.0f * static_cast<float>(t) / 100.0f;
        line({-1, 0, z}, {1, 0, z});
        line({far_x, 0, z}, {far_x, h, z});
    }
    const int top = CellTop();
    for (const int t : Ticks(50, top, 50)) {
        const float y = h * static_cast<float>(t) / static_cast<float>(top);
        line({far_x, y, -1}, {far_x, y, 1});
        line({-1, y, far_z}, {1, y, far_z});
    }
}

// Painter's order: every quad between four cells from the furthest to the nearest, each filled
// piece by piece and then outlined, so that nearer quads cover what they hide.
void MapPaintedSurface::PaintSurface(QPainter& p, const SurfaceProjection& view) const {
    const auto [low, high] = std::minmax_element(data_.cells.begin(), data_.cells.end());
    // The light from above, behind the eye's left shoulder.
    const QVector3D light = QVector3D(-0.5f, 1.0f, -0.6f).normalized();
    // The corners of every piece, each worked out once: in the box, on screen, its depth and
    // the map's value there.
    constexpr int kRows = (kMapRows - 1) * kPieces + 1;
    constexpr int kColumns = (kMapColumns - 1) * kPieces + 1;
    struct Corner {
        QVector3D at;
        QPointF shown;
        double depth, value;
    };
    std::vector<Corner> corners;
    corners.reserve(static_cast<std::size_t>(kRows) * kColumns);
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kColumns; ++j) {
            const double row = static_cast<double>(i) / kPieces;
            const double column = static_cast<double>(j) / kPieces;
            const QVector3D at = At(row, column);
            corners.push_back({at, view.Project(at), view.Depth(at), ValueAt(row, column)});
        }
    }
    // The four corners of the piece or quad whose first corner is (i, j) and `n` pieces wide.
    const auto four = [&](int i, int j, int n) {
        return std::array<const Corner*, 4>{
            &corners[static_cast<std::size_t>(i * kColumns + j)],
            &corners[static_cast<std::size_t>(i * kColumns + j + n)],
            &corners[static_cast<std::size_t>((i + n) * kColumns + j + n)],
            &corners[static_cast<std::size_t>((i + n) * kColumns + j)]};
    };
    const auto depth = [](const std::array<const Corner*, 4>& c) {
        return c[0]->depth + c[1]->depth + c[2]->depth + c[3]->depth;
    };
    const auto shape = [](const std::array<const Corner*, 4>& c) {
        return QPolygonF{c[0]->shown, c[1]->shown, c[2]->shown, c[3]->shown};
    };

    struct Part {
        double depth;
        int i, j;  // its first corner
    };
    std::vector<Part> quads;
    for (int r = 0; r + 1 < kMapRows; ++r)
        for (int c = 0; c + 1 < kMapColumns; ++c)
            quads.push_back(
                {depth(four(r * kPieces, c * kPieces, kPieces)), r * kPieces, c * kPieces});
    const auto further = [](const Part& a, const Part& b) { return a.depth > b.depth; };
    std::sort(quads.begin(), quads.end(), further);

    const QPen wire(QColor(40, 40, 40, 130), 1);
    std::vector<Part> pieces;
    for (const Part& q : quads) {
        pieces.clear();
        for (int i = q.i; i < q.i + kPieces; ++i)
            for (int j = q.j; j < q.j + kPieces; ++j)
                pieces.push_back({depth(four(i, j, 1)), i, j});
        std::sort(pieces.begin(), pieces.end(), further);
        // Pieces without antialiasing meet without seams; the outline smooths the quad's edge.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        for (const Part& piece : pieces) {
            const std::array<const Corner*, 4> c = four(piece.i, piece.j, 1);
            const QVector3D normal =
                QVector3D::crossProduct(c[2]->at - c[0]->at, c[1]->at - c[3]->at).normalized();
            const double value = (c[0]->value + c[1]->value + c[2]->value + c[3]->value) / 4;
            const double t = *high > *low ? (value - *low) / (*high - *low) : 0.5;
            const double lit = 0.6 + 0.4 * std::abs(QVector3D::dotProduct(normal, light));
            p.setBrush(Shaded(SurfaceTint(t), lit));
            p.drawPolygon(shape(c));
        }
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(wire);
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(shape(four(q.i, q.j, kPieces)));
    }
}

// The tick labels, then the titles; a text that would overlap one already drawn (where two axes
// meet at a corner) is left out.
void MapPaintedSurface::PaintLabels(QPainter& p, const Scene& scene) const {
    const QFontMetricsF fm(font());
    p.setPen(palette().color(QPalette::WindowText));
    std::vector<QRectF> drawn;
    for (const Label& label : scene.labels) {
        const QSizeF size = TextSize(fm, label.text, label.turned);
        const QPointF centre = scene.view.Project(label.anchor) + label.offset;
        const QRectF box(centre - QPointF(size.width() / 2, size.height() / 2), size);
        if (std::any_of(drawn.begin(), drawn.end(),
                        [&](const QRectF& other) { return other.intersects(box); }))
            continue;
        drawn.push_back(box);
        if (!label.turned) {
            p.drawText(box, Qt::AlignCenter, label.text);
            continue;
        }
        p.save();
        p.translate(centre);
        p.rotate(-90);
        p.drawText(QRectF(-size.height() / 2, -size.width() / 2, size.height(), size.width()),
                   Qt::AlignCenter, label.text);
        p.restore();
    }
}

// The marked cell: a dot in the marking's colour on the surface, over whatever is in front of
// it, a line down to the floor, and the cell's value beside it.
void MapPaintedSurface::PaintMark(QPainter& p, const SurfaceProjection& view) const {
    if (!mark_) return;
    const int row = mark_->element / 10;
    const int column = mark_->element % 10;
    const QVector3D point = At(row, column);
    const QPointF at = view.Project(point);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
    p.drawLine(at, view.Project(QVector3D(point.x(), 0, point.z())));
    const QFontMetricsF fm(font());
    const double radius = std::max(5.0, fm.height() / 3);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(ToColour(mark_->colour));
    p.drawEllipse(at, radius, radius);

    // The value as the grid writes it in the cell.
    const QString text = QString::number(data_.Cell(row, column));
    QRectF box(0, 0, fm.horizontalAdvance(text) + 10, fm.height() + 4);
    box.moveBottomLeft(at + QPointF(radius + 2, -radius - 2));
    // Kept inside the widget, to the left of the dot where there is no room to its right.
    if (box.right() > width() - 2) box.moveRight(at.x() - radius - 2);
    if (box.top() < 2) box.moveTop(at.y() + radius + 2);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(box, 3, 3);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, text);
}

void MapPaintedSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return MapSurface::mousePressEvent(event);
    drag_ = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

// Across turns it about the upright, up and down tilts it, as the OpenGL surface's camera.
void MapPaintedSurface::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_ || !(event->buttons() & Qt::LeftButton)) return MapSurface::mouseMoveEvent(event);
    const QPoint now = event->position().toPoint();
    const QPoint moved = now - *drag_;
    drag_ = now;
    Turn(yaw_ - 0.4 * moved.x(), pitch_ + 0.3 * moved.y());
}

void MapPaintedSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return MapSurface::mouseReleaseEvent(event);
    drag_.reset();
    setCursor(Qt::OpenHandCursor);
}

}  // namespace fenrola
