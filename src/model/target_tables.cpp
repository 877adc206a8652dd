#include "model/target_tables.h"

#include <algorithm>
#include <cmath>

namespace fenrola {

TargetSet DefaultTargets(const TargetRule& rule) {
    TargetSet set;
    for (FuelMap map : kFuelMaps) {
        const FuelMapDef& def = MapDef(map);
        TargetTable& table = set.Of(map);
        for (int row = 0; row < kMapRows; ++row) {
            const int load = def.rows[static_cast<std::size_t>(row)];
            // Linear from the part-load target at part_load_percent to the full-load one at 100 %.
            int milli = rule.partLoadMilli;
            if (load > rule.partLoadPercent && rule.partLoadPercent < 100) {
                milli += (rule.fullLoadMilli - rule.partLoadMilli) * (load - rule.partLoadPercent) /
                         (100 - rule.partLoadPercent);
            }
            for (int column = 0; column < kMapColumns; ++column) {
                const int speed_share = rule.highSpeedMilli * column / (kMapColumns - 1);
                table.Set(row, column,
                          std::clamp(milli - speed_share, kTargetLambdaMin, kTargetLambdaMax));
            }
        }
    }
    return set;
}

double AfrOfLambda(int lambda_milli, double stoich) {
    if (stoich <= 0) return 0;
    return lambda_milli * stoich / kLambdaMilliStoich;
}

int LambdaOfAfr(double afr, double stoich) {
    if (stoich <= 0) return 0;
    return static_cast<int>(std::lround(afr / stoich * kLambdaMilliStoich));
}

int ProbeTargetMv(int lambda_milli, int band_centre_mv) {
    return std::clamp(band_centre_mv + (kLambdaMilliStoich - lambda_milli), kProbeTargetMinMv,
                      kProbeTargetMaxMv);
}

}  // namespace fenrola
