#pragma once
// The mixture each fuel-map cell should run at: a lambda per cell of TP map 14, TP map 23 and the
// IAP map. The unit never sees these; they travel with the set (a file beside the parameter
// file, the history) and steer the analysis and the live tuning table.

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/fuel_maps.h"
#include "model/image_layout.h"

namespace fenrola {

// Lambda in thousandths: 1000 is the stoichiometric mixture, below is richer.
inline constexpr int kLambdaMilliStoich = 1000;
inline constexpr int kTargetLambdaMin = 500;
inline constexpr int kTargetLambdaMax = 1500;

// One map's targets, row-major as the map's cells.
struct TargetTable {
    std::array<std::uint16_t, kMapSize> milli{};

    int At(int row, int column) const {
        return milli[static_cast<std::size_t>(row * kMapColumns + column)];
    }
    void Set(int row, int column, int lambda_milli) {
        milli[static_cast<std::size_t>(row * kMapColumns + column)] =
            static_cast<std::uint16_t>(lambda_milli);
    }
    bool operator==(const TargetTable&) const = default;
};

// The targets of the three fuel maps, in the order of kFuelMaps.
struct TargetSet {
    std::array<TargetTable, kFuelMaps.size()> tables{};

    TargetTable& Of(FuelMap map) { return tables[static_cast<std::size_t>(map)]; }
    const TargetTable& Of(FuelMap map) const { return tables[static_cast<std::size_t>(map)]; }
    bool operator==(const TargetSet&) const = default;
};

// How the default targets are made: stoichiometric at part load, richer towards full throttle
// (or full pressure) and, a little, towards high speed.
struct TargetRule {
    int partLoadMilli = 1000;  // at and below part_load_percent
    int fullLoadMilli = 870;   // at 100 % throttle or pressure
    int partLoadPercent = 40;  // load where enrichment starts
    int highSpeedMilli = 0;    // extra enrichment (subtracted) at the axis' last speed, 0: none

    bool operator==(const TargetRule&) const = default;
};

// Every cell of every map from the rule, clamped to kTargetLambdaMin..kTargetLambdaMax.
TargetSet DefaultTargets(const TargetRule& rule = {});

// Air-fuel ratio of a lambda for a fuel of stoichiometric ratio `stoich` (petrol 14.7), and the
// lambda (thousandths, rounded) of a ratio; a stoichiometric ratio of 0 or less gives 0.
double AfrOfLambda(int lambda_milli, double stoich);
int LambdaOfAfr(double afr, double stoich);

// Narrowband probes read in millivolts: the target a unit without a wideband controller is tuned
// to. Lambda 1.00 is the tool's band centre; each thousandth richer is a millivolt more (a
// leaner one a millivolt less), kept within the probe's 100..1000 mV.
inline constexpr int kProbeTargetMinMv = 100;
inline constexpr int kProbeTargetMaxMv = 1000;
int ProbeTargetMv(int lambda_milli, int band_centre_mv);

}  // namespace fenrola
