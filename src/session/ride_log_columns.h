#pragma once
// Every column of the ride log once: its name in the header, what its fields hold, its unit, its
// caption in the three languages and how the viewer draws it. The writer, the reader, the replay,
// the analysis and the viewer all work from this table, so a column cannot be written under one
// name and read, drawn or captioned as another.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lang/messages.h"

namespace fenrola {

// What a column's fields hold.
enum class LogColumnKind : std::uint8_t {
    Time,      // whole milliseconds since the log's start
    WallTime,  // local ISO 8601 text with milliseconds and the offset from UTC
    Number,    // a reading as its live label shows it; empty where the label shows a fault
    MapName,   // the map the unit runs on: "TP14", "TP23", "IAP" or "none"
    MapCell,   // a row or column of that map, from 1; empty without a map
    Flag,      // 0 or 1
    Hex,       // the unit's frame as it came, in upper-case hex
};

// The kinds whose fields a reader keeps as text rather than as a number.
constexpr bool HoldsText(LogColumnKind kind) {
    return kind == LogColumnKind::WallTime || kind == LogColumnKind::MapName ||
           kind == LogColumnKind::Hex;
}

// A column's unit; readings of one unit share a value axis in the viewer.
enum class LogUnit : std::uint8_t {
    None,
    Millisecond,
    Rpm,
    Percent,
    Millivolt,
    Celsius,
    Kilopascal,
    Volt,
    Degree,
    Microsecond,
    Lambda,  // of a wideband controller: 1 is the stoichiometric mixture
    Afr,     // air-fuel ratio: lambda times the fuel's stoichiometric ratio
};

// The columns in the log's order.
enum class LogColumnId : std::uint8_t {
    TimeMs,
    WallTime,
    Rpm,
    Tp,
    Iap,
    Lambda,
    Coolant,
    Air,
    Ap,
    Supply,
    Advance,
    Inj14,
    Inj23,
    Duty,
    CorrTw,
    CorrAt,
    CorrAp,
    CorrStart,
    CorrU,
    Map,
    MapRow,
    MapCol,
    Tuning,
    FrameHex,
    LambdaWb,  // from version 3: after the columns of older logs, which keep their places
    AfrWb,
    Count_
};

// One column of the log and everything its readers need to know of it.
struct RideLogColumn {
    LogColumnId id;
    std::string_view name;  // in the header, its unit in the name
    LogColumnKind kind;
    LogUnit unit;
    Msg caption;           // with its unit
    bool shownFirst;       // drawn when the viewer opens a log
    std::uint32_t colour;  // 0xRRGGBB of its line in the viewer
};

// Readings are the viewer's channels; the other columns are listed at its cursor only.
constexpr bool Plotted(const RideLogColumn& column) {
    return column.kind == LogColumnKind::Number;
}

namespace ride_log_detail {
using C = LogColumnId;
using enum LogColumnKind;
using enum LogUnit;

// Colours far enough apart that the usual three or four lines never look alike.
inline constexpr RideLogColumn kTable[] = {
    {C::TimeMs, "time_ms", Time, Millisecond, Msg::ColumnTime, false, 0},
    {C::WallTime, "wall_time", WallTime, None, Msg::ColumnWallTime, false, 0},
    {C::Rpm, "rpm", Number, Rpm, Msg::ColumnRpm, true, 0x1f5fbf},
    {C::Tp, "tp_pct", Number, Percent, Msg::ColumnTp, true, 0xd9730d},
    {C::Iap, "iap_pct", Number, Percent, Msg::ColumnIap, false, 0x8c564b},
    {C::Lambda, "lambda_mV", Number, Millivolt, Msg::ColumnLambda, true, 0x2ca02c},
    {C::Coolant, "coolant_C", Number, Celsius, Msg::ColumnCoolant, false, 0xd62728},
    {C::Air, "air_C", Number, Celsius, Msg::ColumnAir, false, 0x17becf},
    {C::Ap, "ap_kPa", Number, Kilopascal, Msg::ColumnAp, false, 0x7f7f7f},
    {C::Supply, "supply_V", Number, Volt, Msg::ColumnSupply, false, 0xbcbd22},
    {C::Advance, "advance_deg", Number, Degree, Msg::ColumnAdvance, false, 0x9467bd},
    {C::Inj14, "inj14_us", Number, Microsecond, Msg::ColumnInj14, false, 0xe377c2},
    {C::Inj23, "inj23_us", Number, Microsecond, Msg::ColumnInj23, false, 0x6b3fa0},
    {C::Duty, "duty_pct", Number, Percent, Msg::ColumnDuty, false, 0x4f7f3f},
    {C::CorrTw, "corr_tw_pct", Number, Percent, Msg::ColumnCorrTw, false, 0xa05a2c},
    {C::CorrAt, "corr_at_pct", Number, Percent, Msg::ColumnCorrAt, false, 0x3f8fa0},
    {C::CorrAp, "corr_ap_pct", Number, Percent, Msg::ColumnCorrAp, false, 0x505050},
    {C::CorrStart, "corr_start_pct", Number, Percent, Msg::ColumnCorrStart, false, 0xb03060},
    {C::CorrU, "corr_u_us", Number, Microsecond, Msg::ColumnCorrU, false, 0x2f4f8f},
    {C::Map, "map", MapName, None, Msg::ColumnMap, false, 0},
    {C::MapRow, "map_row", MapCell, None, Msg::ColumnMapRow, false, 0},
    {C::MapCol, "map_col", MapCell, None, Msg::ColumnMapCol, false, 0},
    {C::Tuning, "tuning", Flag, None, Msg::ColumnTuning, false, 0},
    {C::FrameHex, "frame", Hex, None, Msg::ColumnFrame, false, 0},
    {C::LambdaWb, "lambda_wb", Number, Lambda, Msg::ColumnLambdaWb, false, 0x00a087},
    {C::AfrWb, "afr_wb", Number, Afr, Msg::ColumnAfrWb, false, 0x6f8f00},
};

constexpr bool InIdOrder() {
    std::size_t i = 0;
    for (const RideLogColumn& c : kTable) {
        if (static_cast<std::size_t>(c.id) != i++) return false;
    }
    return i == static_cast<std::size_t>(LogColumnId::Count_);
}
static_assert(InIdOrder(), "one entry per column, in the order of LogColumnId");

}  // namespace ride_log_detail

// Every column, in the log's order.
inline constexpr std::array<RideLogColumn, std::size(ride_log_detail::kTable)> kRideLogColumnTable =
    std::to_array(ride_log_detail::kTable);

// The columns' names in the log's order.
inline constexpr std::array<std::string_view, kRideLogColumnTable.size()> kRideLogColumns = [] {
    std::array<std::string_view, kRideLogColumnTable.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = kRideLogColumnTable[i].name;
    return names;
}();

constexpr const RideLogColumn& RideLogColumnOf(LogColumnId id) {
    return kRideLogColumnTable[static_cast<std::size_t>(id)];
}

// The first version of the log that has the column: a log of an earlier version lacks it.
constexpr int FirstVersionOf(LogColumnId id) {
    return id == LogColumnId::LambdaWb || id == LogColumnId::AfrWb ? 3 : 1;
}

// The columns a log of a version this program knows has, all of them and no other.
constexpr std::size_t ColumnCountOfVersion(int version) {
    std::size_t count = 0;
    for (const RideLogColumn& c : kRideLogColumnTable)
        if (FirstVersionOf(c.id) <= version) ++count;
    return count;
}

// A column by its name in the header, or null.
constexpr const RideLogColumn* FindRideLogColumn(std::string_view name) {
    for (const RideLogColumn& c : kRideLogColumnTable) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

}  // namespace fenrola
