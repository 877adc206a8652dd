#pragma once
// The wideband controller's texts in the three languages: its live label's states and the
// captions of its settings. A table of its own beside the messages, picked by id.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/texts.h"

namespace fenrola {

enum class WidebandMsg : std::uint8_t {
    // The live label when it shows no lambda.
    Stale,              // nothing read for a while: no controller, silent, or garbage only
    OutOfRange,         // a reading outside the sensor's range
    WarmingUp,          // %1 the heater's temperature in percent of its working one
    Calibrating,        // free-air or heater calibration in progress
    CalibrationNeeded,  // the controller asks for a free-air calibration
    OxygenLevel,        // the controller measures free-air oxygen, not lambda
    SensorError,        // %1 the controller's error code
    // The settings of the controller.
    Title,
    Device,
    NoDevice,  // the device choice that switches the controller off
    Baud,
    Format,
    FormatText,
    FormatMts,
    TextSendsAfr,
    Fuel,
    FuelPetrol,
    FuelE10,
    FuelE85,
    FuelOther,
    StoichRatio,
    ShowAs,
    ShowLambda,
    ShowAfr,
    // The Com menu's item that opens the settings.
    MenuItem,
    Count_,
};

// The text in three languages.
const Text3& WidebandText(WidebandMsg id);

// The text in a language; nothing for a language outside 0..2.
inline std::optional<std::string_view> Pick(int language, WidebandMsg id) {
    return Pick(language, WidebandText(id));
}

}  // namespace fenrola
