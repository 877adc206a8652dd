#include "viewer/target_error.h"

#include <array>
#include <cmath>
#include <limits>

#include "session/target_samples.h"

namespace fenrola {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

double TargetLambdaAt(FuelMap map, const ParameterImage& image, const TargetTable& targets,
                      double load_percent, double rpm) {
    if (std::isnan(load_percent) || std::isnan(rpm)) return kNaN;
    std::array<CellWeight, 4> around{};
    const int n = NeighbourWeights(PlaceOnMap(map, image, load_percent, rpm), around);
    double milli = 0;
    for (int i = 0; i < n; ++i) {
        const CellWeight& cell = around[static_cast<std::size_t>(i)];
        milli += cell.weight * targets.At(cell.row, cell.column);
    }
    return milli / kLambdaMilliStoich;
}

double ErrorToTargetPercent(double lambda, double target) {
    if (!(lambda > 0) || !(target > 0)) return kNaN;
    return (lambda / target - 1) * 100;
}

TargetErrorChannel::TargetErrorChannel(const RideLogTable& log, FuelMap map,
                                       const ParameterImage& image, const TargetTable& targets)
    : log_(log),
      map_(map),
      image_(image),
      targets_(targets),
      lambda_(log.Column(LogColumnId::LambdaWb)),
      load_(log.Column(MapDef(map).load == MapLoad::Throttle ? LogColumnId::Tp : LogColumnId::Iap)),
      rpm_(log.Column(LogColumnId::Rpm)) {}

double TargetErrorChannel::operator()(std::size_t row) const {
    const double lambda = log_.Number(row, lambda_);
    if (!(lambda > 0)) return kNaN;
    return ErrorToTargetPercent(
        lambda,
        TargetLambdaAt(map_, image_, targets_, log_.Number(row, load_), log_.Number(row, rpm_)));
}

bool HasWidebandReadings(const RideLogTable& log) {
    const int column = log.Column(LogColumnId::LambdaWb);
    return column >= 0 && log.Range(column, 0, log.RowCount()).has_value();
}

}  // namespace fenrola
