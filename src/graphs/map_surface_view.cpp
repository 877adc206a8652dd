#include "graphs/map_surface_view.h"

#include <Q3DCamera>
#include <Q3DScene>
#include <Q3DSurface>
#include <Q3DTheme>
#include <QLinearGradient>
#include <QSurface3DSeries>
#include <QSurfaceDataProxy>
#include <QVBoxLayout>
#include <QValue3DAxis>
#include <algorithm>

#include "editor/colours.h"

namespace fenrola {

MapSurfaceView::MapSurfaceView(QWidget* parent)
    : MapSurface(parent), graph_(new Q3DSurface), series_(new QSurface3DSeries) {
    setObjectName(QStringLiteral("MapSurfaceView"));
    QWidget* container = QWidget::createWindowContainer(graph_, this);
    container->setObjectName(QStringLiteral("MapSurfaceContainer"));
    container->setMinimumSize(320, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);

    graph_->activeTheme()->setType(Q3DTheme::ThemeQt);
    // Labels are drawn as textures at the theme's font size: large enough to read in a window
    // of a few hundred pixels.
    QFont font = graph_->activeTheme()->font();
    font.setPointSize(36);
    graph_->activeTheme()->setFont(font);
    // From the front left and a little above: low speeds and low loads nearest the eye.
    graph_->scene()->activeCamera()->setCameraPosition(-35.0f, 22.0f, 85.0f);
    graph_->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    // Speed and load as a square, whatever their ranges (by value, thousands of rpm would squash
    // the hundred percent of load to a strip).
    graph_->setHorizontalAspectRatio(1.0);
    graph_->setSelectionMode(QAbstract3DGraph::SelectionItem);
    graph_->axisY()->setRange(0, kCellMax);
    // Load in percent, ticks every 20 %, for the throttle and the pressure rows alike.
    graph_->axisZ()->setRange(0, 100);
    graph_->axisZ()->setSegmentCount(5);
    graph_->axisX()->setLabelFormat(QStringLiteral("%d"));
    graph_->axisY()->setLabelFormat(QStringLiteral("%d"));
    graph_->axisZ()->setLabelFormat(QStringLiteral("%d"));
    QLinearGradient heat(0, 0, 1, 100);
    heat.setStops(SurfaceGradient());
    series_->setBaseGradient(heat);
    series_->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    series_->setDrawMode(QSurface3DSeries::DrawSurfaceAndWireframe);
    series_->setItemLabelFormat(QStringLiteral("@xLabel rpm, @zLabel %: @yLabel %"));
    graph_->addSeries(series_);
}

void MapSurfaceView::SetData(const MapData& values) {
    if (has_data_ && values == data_) return;
    data_ = values;
    has_data_ = true;
    // Row r of the proxy is the map's row r, item c its column c: the selected point's place.
    auto* array = new QSurfaceDataArray;
    array->reserve(kMapRows);
    for (int r = 0; r < kMapRows; ++r) {
        auto* row = new QSurfaceDataRow(kMapColumns);
        for (int c = 0; c < kMapColumns; ++c)
            (*row)[c].setPosition(
                QVector3D(static_cast<float>(values.rpm[static_cast<std::size_t>(c)]),
                          static_cast<float>(values.Cell(r, c)),
                          static_cast<float>(values.rows[static_cast<std::size_t>(r)])));
        array->append(row);
    }
    series_->dataProxy()->resetArray(array);
    // Ticks at round values: every 50 % of injection up to the next 50 above the highest cell.
    const int high = *std::max_element(values.cells.begin(), values.cells.end());
    const int top = (high / 50 + 1) * 50;
    graph_->axisY()->setRange(0.0f, static_cast<float>(top));
    graph_->axisY()->setSegmentCount(top / 50);
    SetMark(mark_);
}

void MapSurfaceView::SetMark(std::optional<GraphMark> mark) {
    mark_ = mark;
    if (!mark) {
        series_->setSelectedPoint(QSurface3DSeries::invalidSelectionPosition());
        return;
    }
    series_->setSingleHighlightColor(ToColour(mark->colour));
    series_->setSelectedPoint(QPoint(mark->element / 10, mark->element % 10));
}

void MapSurfaceView::SetAxisTitles(const QString& speeds, const QString& rows,
                                   const QString& cells) {
    for (auto [axis, title] : {std::pair{graph_->axisX(), speeds}, std::pair{graph_->axisZ(), rows},
                               std::pair{graph_->axisY(), cells}}) {
        axis->setTitle(title);
        axis->setTitleVisible(true);
    }
}

}  // namespace fenrola
