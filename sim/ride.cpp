#include "sim/ride.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace fenrola::sim {
namespace {

// Longest single step: a day.
constexpr double kMaxStepSeconds = 86400.0;

EnginePoint Between(const EnginePoint& from, const EnginePoint& to, std::int64_t doneMs,
                    std::int64_t totalMs) {
    const double f = static_cast<double>(doneMs) / static_cast<double>(totalMs);
    const auto lerp = [f](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
    return {lerp(from.rpm, to.rpm), lerp(from.tpPercent, to.tpPercent),
            lerp(from.iapPercent, to.iapPercent)};
}

std::optional<int> ParseWhole(std::string_view text, int lo, int hi) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

// RPM:TP:IAP:SECONDS, the ramp mark already removed.
std::optional<RideStep> ParseStep(std::string_view text, std::string* error) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t colon = text.find(':');
        fields.push_back(text.substr(0, colon));
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    if (fields.size() != 4) {
        *error = "a ride step has four fields RPM:TP:IAP:SECONDS";
        return std::nullopt;
    }
    const auto rpm = ParseWhole(fields[0], 0, 65535);
    const auto tp = ParseWhole(fields[1], 0, 255);
    const auto iap = ParseWhole(fields[2], 0, 255);
    if (!rpm || !tp || !iap) {
        *error = "ride step values: rpm 0..65535, throttle and pressure 0..255 %";
        return std::nullopt;
    }
    double seconds = 0;
    const std::string_view s = fields[3];
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), seconds);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() ||
        !(seconds * 1000.0 >= 1.0 && seconds <= kMaxStepSeconds)) {
        *error = "ride step seconds: from 0.001 to 86400";
        return std::nullopt;
    }
    return RideStep{{*rpm, *tp, *iap}, std::llround(seconds * 1000.0), false};
}

}  // namespace

Ride HoldRide(EnginePoint point) {
    return Ride{{RideStep{point, 1, false}}, false};
}

EnginePoint RideAt(const Ride& ride, std::int64_t elapsedMs) {
    if (ride.steps.empty()) return {};
    const std::int64_t lapMs =
        std::accumulate(ride.steps.begin(), ride.steps.end(), std::int64_t{0},
                        [](std::int64_t sum, const RideStep& s) { return sum + s.durationMs; });
    std::int64_t t = std::max<std::int64_t>(elapsedMs, 0);
    if (t >= lapMs) {
        if (!ride.repeat) return ride.steps.back().point;
        t %= lapMs;
    }
    const EnginePoint* previous = &ride.steps.back().point;
    for (const RideStep& step : ride.steps) {
        if (t < step.durationMs) {
            return step.ramp ? Between(*previous, step.point, t, step.durationMs) : step.point;
        }
        t -= step.durationMs;
        previous = &step.point;
    }
    return ride.steps.back().point;
}

Ride DemoRide() {
    const auto hold = [](int rpm, int tp, int iap, std::int64_t s) {
        return RideStep{{rpm, tp, iap}, s * 1000, false};
    };
    const auto ramp = [](int rpm, int tp, int iap, std::int64_t s) {
        return RideStep{{rpm, tp, iap}, s * 1000, true};
    };
    return Ride{{
                    hold(1200, 0, 30, 8),
                    ramp(2500, 5, 40, 3),
                    hold(2500, 5, 40, 8),
                    ramp(4000, 20, 55, 3),
                    hold(4000, 20, 55, 8),
                    ramp(6000, 40, 70, 4),
                    hold(6000, 40, 70, 8),
                    ramp(9000, 100, 95, 4),
                    hold(9000, 100, 95, 4),
                    ramp(1200, 0, 30, 5),
                },
                true};
}

std::optional<Ride> ParseRide(std::string_view text, std::string* error) {
    if (text == "demo") return DemoRide();
    Ride ride;
    while (true) {
        const std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        const bool last = comma == std::string_view::npos;
        if (item == "repeat" && last && !ride.steps.empty()) {
            ride.repeat = true;
            break;
        }
        const bool ramp = !item.empty() && item.front() == '~';
        if (ramp) item.remove_prefix(1);
        auto step = ParseStep(item, error);
        if (!step) return std::nullopt;
        step->ramp = ramp;
        ride.steps.push_back(*step);
        if (last) break;
        text.remove_prefix(comma + 1);
    }
    return ride;
}

}  // namespace fenrola::sim
