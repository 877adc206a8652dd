#pragma once
// Logs and a set for the scatter plot's and histogram's tests: rows with a wideband lambda, and a
// set whose speed axes and targets tell every cell apart.

#include <string>
#include <string_view>

#include "model/parameter_image.h"
#include "model/target_tables.h"
#include "ride_log_fixture.h"

namespace fenrola {

// A fixture row with a wideband lambda (empty text: none); the intake pressure is 35 %.
inline std::string WidebandRow(int time_ms, std::string_view rpm, std::string_view tp,
                               std::string_view lambda_wb, std::string_view map = "TP14") {
    std::string row = LogRow(time_ms, rpm, tp, "450", map);
    row.replace(row.size() - 3, 3, "," + std::string(lambda_wb) + ",\n");
    return row;
}

// Speeds 1,000 to 10,000 rpm on every map.
inline ParameterImage AxisImage() {
    ParameterImage image;
    for (const FuelMap map : kFuelMaps)
        for (int i = 0; i < kAxisLength; ++i)
            image[MapDef(map).speed_axis + i] = static_cast<std::uint8_t>(10 * (i + 1));
    return image;
}

// Each cell's target tells its row and column apart: 0.8 + row / 100 + column / 1000.
inline TargetTable CellTargets() {
    TargetTable t;
    for (int r = 0; r < kMapRows; ++r)
        for (int c = 0; c < kMapColumns; ++c) t.Set(r, c, 800 + 10 * r + c);
    return t;
}

inline double CellTarget(int row, int column) {
    return (800 + 10 * row + column) / 1000.0;
}

}  // namespace fenrola
