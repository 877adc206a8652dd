#include "graphs/target_graph.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPen>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "graphs/graph_data.h"
#include "link/qt_text.h"

namespace fenrola {

TargetGraph::TargetGraph(QWidget* parent)
    : QWidget(parent),
      chart_(new QChart),
      view_(new QChartView(chart_, this)),
      rpm_axis_(new QValueAxis),
      value_axis_(new QValueAxis) {
    setObjectName(QStringLiteral("TargetGraph"));
    view_->setRenderHint(QPainter::Antialiasing);
    chart_->addAxis(rpm_axis_, Qt::AlignBottom);
    chart_->addAxis(value_axis_, Qt::AlignLeft);
    rpm_axis_->setLabelFormat(QStringLiteral("%d"));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setMinimumHeight(260);
}

void TargetGraph::Show(const ParameterImage& image, FuelMap map, const TargetTable& table,
                       const TargetScale& scale) {
    const MapData axes = MapDataOf(image, map);
    chart_->removeAllSeries();
    double low = scale.Shown(table.At(0, 0));
    double high = low;
    // Full load on top of the legend: the rows a tuner sets richest.
    for (int row = kMapRows - 1; row >= 0; --row) {
        auto* line = new QLineSeries;
        line->setName(QString::fromStdString(RowCaption(map, row)));
        // Light load cool, full load warm: the rows read in order without a legend.
        QPen pen(QColor::fromHsv(240 - 240 * row / (kMapRows - 1), 220, 210));
        pen.setWidth(2);
        line->setPen(pen);
        for (int column = 0; column < kMapColumns; ++column) {
            const double value = scale.Shown(table.At(row, column));
            low = std::min(low, value);
            high = std::max(high, value);
            line->append(axes.rpm[static_cast<std::size_t>(column)], value);
        }
        chart_->addSeries(line);
        line->attachAxis(rpm_axis_);
        line->attachAxis(value_axis_);
    }
    const auto [first, last] = std::minmax_element(axes.rpm.begin(), axes.rpm.end());
    rpm_axis_->setRange(*first, std::max(*last, *first + 1));
    const double margin = std::max((high - low) * 0.1, scale.unit == TargetUnit::kLambda ? 0.02
                                                       : scale.unit == TargetUnit::kAfr  ? 0.2
                                                                                         : 10.0);
    value_axis_->setRange(low - margin, high + margin);
    value_axis_->setLabelFormat(scale.unit == TargetUnit::kLambda ? QStringLiteral("%.2f")
                                : scale.unit == TargetUnit::kAfr  ? QStringLiteral("%.1f")
                                                                  : QStringLiteral("%d"));
}

}  // namespace fenrola
