#include "viewer/log_columns.h"

#include <cmath>
#include <cstdio>

namespace fenrola {

std::string UnitText(LogUnit unit, int language) {
    using enum LogUnit;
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
        case Millisecond:
            return "ms";
        case Lambda:
            return "λ";
        case Afr:
            return "AFR";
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
