/*
 * Paints one fuel map as a tinted grid, with the column speeds above and the row captions at the
 * side, and holds the data, marked cell, locale and titles it needs to repaint. Setters compare
 * with what is held and ask for a repaint only on a change. Layout derives the margins and cell
 * size from the font and the widget's size; CellRect, CellColour, the captions and paintEvent all
 * rely on it, so the accessible table reports the same rectangles and texts that are painted.
 */
#include "graphs/map_grid_view.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "editor/colours.h"
#include "graphs/map_grid_accessible.h"

namespace fenrola {

MapGridView::MapGridView(QWidget* parent) : QWidget(parent) {
    // A reader takes the painted values as a table.
    static const bool factory = [] {
        QAccessible::installFactory(MapGridAccessibleFactory);
        return true;
    }();
    (void)factory;
    setObjectName(QStringLiteral("MapGridView"));
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapGridView::SetData(const MapData& values) {
    // Equal data skips the repaint, so a tick that changes nothing costs no paint.
    if (values == data_) return;
    data_ = values;
    update();
}

void MapGridView::SetMark(std::optional<GraphMark> mark) {
    if (mark == mark_) return;
    mark_ = mark;
    update();
}

void MapGridView::SetLocale(const QLocale& locale) {
    if (locale == locale_) return;
    locale_ = locale;
    update();
}

QString MapGridView::SpeedText(int column) const {
    return locale_.toString(data_.rpm[static_cast<std::size_t>(column)]);
}

QString MapGridView::RowText(int row) const {
    return QString::fromStdString(RowCaption(data_.map, row));
}

void MapGridView::SetAxisTitles(const QString& speeds, const QString& rows) {
    speed_title_ = speeds;
    row_title_ = rows;
    update();
}

MapGridView::Frame MapGridView::Layout() const {
    const QFontMetrics fm(font());
    const int line = fm.height();
    // Room at the side for the row title (turned) and the widest row caption; above for the
    // speed title and the speeds.
    const int left = line + 6 + fm.horizontalAdvance(QStringLiteral("100%")) + 8;
    // With a 16 px line and a 30 px "100%", left is 16 + 6 + 30 + 8 = 60 and top is 42.
    const int top = 2 * line + 10;
    // Integer division leaves the remainder empty at the right and bottom; max keeps every cell at
    // least 1 px when the widget is smaller than its margins.
    const int cell_width = std::max(1, (width() - left - 4) / kMapColumns);
    const int cell_height = std::max(1, (height() - top - 4) / kMapRows);
    return {left, top, cell_width, cell_height};
}

QRect MapGridView::CellRect(int row, int column) const {
    const Frame f = Layout();
    return {f.left + column * f.cell_width, f.top + row * f.cell_height, f.cell_width,
            f.cell_height};
}

QColor MapGridView::CellColour(int row, int column) const {
    // Same encoding as the mark's element, ten per row, which paintEvent decodes with / 10 and %
    // 10.
    const int element = 10 * row + column;
    if (mark_ && mark_->element == element) return ToColour(mark_->colour);
    // The tint spans the map's lowest to highest value, found again for each cell.
    const auto [low, high] = std::minmax_element(data_.cells.begin(), data_.cells.end());
    return HeatColour(data_.Cell(row, column), *low, *high);
}

QSize MapGridView::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QStringLiteral("100%")) + 40 + kMapColumns * 56,
            3 * fm.height() + 14 + kMapRows * (fm.height() + 10)};
}

QSize MapGridView::minimumSizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QStringLiteral("100%")) + 30 + kMapColumns * 40,
            3 * fm.height() + 14 + kMapRows * (fm.height() + 2)};
}

void MapGridView::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const Frame f = Layout();
    const QFontMetrics fm(font());
    const QColor text = palette().color(QPalette::WindowText);
    const int grid_width = kMapColumns * f.cell_width;
    const int grid_height = kMapRows * f.cell_height;

    p.setPen(text);
    p.drawText(QRect(f.left, 2, grid_width, fm.height()), Qt::AlignCenter, speed_title_);
    for (int c = 0; c < kMapColumns; ++c) {
        const QRect head(f.left + c * f.cell_width, fm.height() + 6, f.cell_width, fm.height());
        p.drawText(head, Qt::AlignCenter, SpeedText(c));
    }
    p.save();
    // Turned about a point at the left margin, halfway down the grid, so the title reads bottom to
    // top along the rows.
    p.translate(QPoint(2, f.top + grid_height / 2));
    p.rotate(-90);
    p.drawText(QRect(-grid_height / 2, 0, grid_height, fm.height()), Qt::AlignCenter, row_title_);
    p.restore();
    for (int r = 0; r < kMapRows; ++r) {
        // The caption strip starts right of the turned title and ends at f.left - 6, leaving a 6
        // px gap before the grid.
        const QRect side(fm.height() + 6, f.top + r * f.cell_height, f.left - fm.height() - 12,
                         f.cell_height);
        p.drawText(side, Qt::AlignRight | Qt::AlignVCenter, RowText(r));
    }

    // Cell text in black: the tints and the status colours are all light.
    for (int r = 0; r < kMapRows; ++r) {
        for (int c = 0; c < kMapColumns; ++c) {
            const QRect cell = CellRect(r, c);
            p.fillRect(cell, CellColour(r, c));
            p.setPen(QColor(160, 160, 160));
            // The border is shrunk by one pixel so it lies inside the cell's own area.
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(Qt::black);
            p.drawText(cell, Qt::AlignCenter, QString::number(data_.Cell(r, c)));
        }
    }
    // Drawn after every cell so no neighbour's fill or border covers the 3 px frame; inset so it
    // stays within the marked cell.
    if (mark_) {
        const QRect cell = CellRect(mark_->element / 10, mark_->element % 10);
        p.setPen(QPen(Qt::black, 3));
        p.drawRect(cell.adjusted(1, 1, -2, -2));
    }
}

}  // namespace fenrola
