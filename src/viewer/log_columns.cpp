#include "viewer/log_columns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace fenrola {
namespace {

using enum UnitGroup;

// Colours far enough apart that the usual three or four lines never look alike.
constexpr std::array<LogColumnInfo, 24> kColumns{{
    {"time_ms", Msg::ColumnTime, None, false, 0},
    {"wall_time", Msg::ColumnWallTime, None, false, 0},
    {"rpm", Msg::ColumnRpm, Rpm, true, 0x1f5fbf},
    {"tp_pct", Msg::ColumnTp, Percent, true, 0xd9730d},
    {"iap_pct", Msg::ColumnIap, Percent, false, 0x8c564b},
    {"lambda_mV", Msg::ColumnLambda, Millivolt, true, 0x2ca02c},
    {"coolant_C", Msg::ColumnCoolant, Celsius, false, 0xd62728},
    {"air_C", Msg::ColumnAir, Celsius, false, 0x17becf},
    {"ap_kPa", Msg::ColumnAp, Kilopascal, false, 0x7f7f7f},
    {"supply_V", Msg::ColumnSupply, Volt, false, 0xbcbd22},
    {"advance_deg", Msg::ColumnAdvance, Degree, false, 0x9467bd},
    {"inj14_us", Msg::ColumnInj14, Microsecond, false, 0xe377c2},
    {"inj23_us", Msg::ColumnInj23, Microsecond, false, 0x6b3fa0},
    {"duty_pct", Msg::ColumnDuty, Percent, false, 0x4f7f3f},
    {"corr_tw_pct", Msg::ColumnCorrTw, Percent, false, 0xa05a2c},
    {"corr_at_pct", Msg::ColumnCorrAt, Percent, false, 0x3f8fa0},
    {"corr_ap_pct", Msg::ColumnCorrAp, Percent, false, 0x505050},
    {"corr_start_pct", Msg::ColumnCorrStart, Percent, false, 0xb03060},
    {"corr_u_us", Msg::ColumnCorrU, Microsecond, false, 0x2f4f8f},
    {"map", Msg::ColumnMap, None, false, 0},
    {"map_row", Msg::ColumnMapRow, None, false, 0},
    {"map_col", Msg::ColumnMapCol, None, false, 0},
    {"tuning", Msg::ColumnTuning, None, false, 0},
    {"frame", Msg::ColumnFrame, None, false, 0},
}};

}  // namespace

std::span<const LogColumnInfo> LogColumns() {
    return kColumns;
}

const LogColumnInfo* FindLogColumn(std::string_view name) {
    const auto it = std::find_if(kColumns.begin(), kColumns.end(),
                                 [name](const LogColumnInfo& c) { return c.name == name; });
    return it == kColumns.end() ? nullptr : &*it;
}

std::string UnitText(UnitGroup unit, int language) {
    switch (unit) {
        case Rpm:
            return std::string(Pick(language, Msg::ViewerUnitRpm).value_or("rpm"));
        case Percent:
            return "%";
        case Millivolt:
            return "mV";
        case Celsius:
            return "°C";
        case Kilopascal:
            return "kPa";
        case Volt:
            return "V";
        case Degree:
            return "°";
        case Microsecond:
            return "µs";
        case None:
            break;
    }
    return {};
}

std::string ValueText(double value) {
    if (std::isnan(value)) return "—";
    char text[32];
    if (value == std::round(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.10g", value);
    }
    return text;
}

}  // namespace fenrola
