#include "model/target_tables.h"

#include <algorithm>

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

}  // namespace fenrola
