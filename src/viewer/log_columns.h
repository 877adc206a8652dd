#pragma once
// How the viewer names, groups, colours and prints each column of a ride log.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lang/messages.h"

namespace fenrola {

// Channels that share a unit share a value axis.
enum class UnitGroup : std::uint8_t {
    None,  // not drawn
    Rpm,
    Percent,
    Millivolt,
    Celsius,
    Kilopascal,
    Volt,
    Degree,
    Microsecond,
};

// One column of the log as the viewer shows it.
struct LogColumnInfo {
    std::string_view name;  // as in the log's header
    Msg caption;            // with its unit
    UnitGroup unit;         // None: listed at the cursor only, never a channel
    bool shownFirst;        // drawn when a log is opened
    std::uint32_t colour;   // 0xRRGGBB of its line
};

// Every column of the log, in the log's order.
std::span<const LogColumnInfo> LogColumns();

// A column by its name, or null.
const LogColumnInfo* FindLogColumn(std::string_view name);

// The unit an axis names; the language matters for rpm only.
std::string UnitText(UnitGroup unit, int language);

// A number as the cursor panel lists it: whole numbers without decimals, an empty field as a dash.
std::string ValueText(double value);

}  // namespace fenrola
