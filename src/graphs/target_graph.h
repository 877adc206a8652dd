#pragma once
// The target lambdas of one map as a chart: a line per row (throttle or pressure) over the
// map's speeds, in the unit the targets are shown in.

#include <QWidget>

#include "model/fuel_maps.h"
#include "model/parameter_image.h"
#include "model/target_edit.h"
#include "model/target_tables.h"

class QChart;
class QChartView;
class QValueAxis;

namespace fenrola {

class TargetGraph : public QWidget {
    Q_OBJECT
  public:
    explicit TargetGraph(QWidget* parent = nullptr);

    // Draws the map's targets over its speeds from the image.
    void Show(const ParameterImage& image, FuelMap map, const TargetTable& table,
              const TargetScale& scale);
    QChart* Chart() const { return chart_; }

  private:
    QChart* chart_;
    QChartView* view_;
    QValueAxis* rpm_axis_;
    QValueAxis* value_axis_;
};

}  // namespace fenrola
