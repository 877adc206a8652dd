#include "wideband/wideband_label.h"

#include <string_view>

#include "lang/wideband_texts.h"
#include "wideband/decimal_text.h"

namespace fenrola {
namespace {

std::string Said(int language, WidebandMsg id) {
    return std::string(Pick(language, id).value_or(WidebandText(id).en));
}

// The text with its place %1 filled.
std::string Filled(int language, WidebandMsg id, const std::string& value) {
    std::string text = Said(language, id);
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

std::string WidebandValueText(double lambda, double stoich, bool afr_first) {
    const std::string l = "λ " + Decimal(lambda, 2);
    const std::string afr = "AFR " + Decimal(lambda * stoich, 1);
    return afr_first ? afr + " (" + l + ")" : l + " (" + afr + ")";
}

std::string WidebandLabel(const WidebandReading& reading, double stoich, bool afr_first,
                          int language) {
    if (!reading.fresh) return Said(language, WidebandMsg::Stale);
    const WidebandSample& s = reading.sample;
    switch (s.status) {
        case WidebandStatus::kLambda:
            return WidebandValueText(s.lambda, stoich, afr_first);
        case WidebandStatus::kOutOfRange:
            return Said(language, WidebandMsg::OutOfRange);
        case WidebandStatus::kWarmingUp:
            // Tenths of a percent of the working temperature.
            return Filled(language, WidebandMsg::WarmingUp, std::to_string(s.detail / 10));
        case WidebandStatus::kFreeAirCalibrating:
        case WidebandStatus::kHeaterCalibrating:
            return Said(language, WidebandMsg::Calibrating);
        case WidebandStatus::kFreeAirCalibrationNeeded:
            return Said(language, WidebandMsg::CalibrationNeeded);
        case WidebandStatus::kOxygenLevel:
            return Said(language, WidebandMsg::OxygenLevel);
        case WidebandStatus::kSensorError:
            return Filled(language, WidebandMsg::SensorError, std::to_string(s.detail));
        case WidebandStatus::kReserved:
            break;
    }
    return Said(language, WidebandMsg::Stale);
}

}  // namespace fenrola
