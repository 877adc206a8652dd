#pragma once
// The scatter plot's computed colour: how far a row's mixture lies from the target of its place
// on a fuel map, in percent, + leaner than the target. The target is read between the four cells
// around the place, as the analysis weighs its samples.

#include <cstddef>

#include "model/fuel_maps.h"
#include "model/parameter_image.h"
#include "model/target_tables.h"
#include "session/ride_log_table.h"

namespace fenrola {

// The target lambda (1 stoichiometric) at a throttle or pressure and speed on a map.
double TargetLambdaAt(FuelMap map, const ParameterImage& image, const TargetTable& targets,
                      double load_percent, double rpm);

// Percent by which `lambda` is leaner (+) or richer (-) than `target`; NaN when either is not a
// positive number.
double ErrorToTargetPercent(double lambda, double target);

// The error to target of each row of a log with wideband readings.
class TargetErrorChannel {
  public:
    TargetErrorChannel(const RideLogTable& log, FuelMap map, const ParameterImage& image,
                       const TargetTable& targets);

    // Whether the log has a wideband lambda column and the map's load and speed columns.
    bool Usable() const { return lambda_ >= 0 && load_ >= 0 && rpm_ >= 0; }
    // NaN where the row lacks a reading.
    double operator()(std::size_t row) const;

  private:
    const RideLogTable& log_;
    FuelMap map_;
    const ParameterImage& image_;
    const TargetTable& targets_;
    int lambda_, load_, rpm_;
};

// Whether the log's wideband lambda column holds any reading.
bool HasWidebandReadings(const RideLogTable& log);

}  // namespace fenrola
