#pragma once
// A ride of the simulated engine: where speed, throttle and intake pressure are at each moment,
// as held points and straight ramps between them, once or over and over.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenrola::sim {

// Where the engine runs: the three inputs the unit reads its fuel map by.
struct EnginePoint {
    int rpm = 0;
    int tpPercent = 0;  // above 100: the throttle sensor is out of range
    int iapPercent = 0;

    bool operator==(const EnginePoint&) const = default;
};

// One stretch of a ride: the point at its end and how it gets there.
struct RideStep {
    EnginePoint point;
    std::int64_t durationMs = 0;  // at least 1
    bool ramp = false;  // travel in a straight line from the previous point; otherwise hold it
};

// A list of steps; the first step's previous point is the last step's, which closes a loop.
struct Ride {
    std::vector<RideStep> steps;
    bool repeat = false;  // start again after the last step; otherwise stay at its point
};

// A ride that stays at one point for ever.
Ride HoldRide(EnginePoint point);

// The point elapsedMs after the ride started (a negative time counts as its start).
// An empty ride stands the engine still at 0 rpm.
EnginePoint RideAt(const Ride& ride, std::int64_t elapsedMs);

// Idle, then three steps up through the part-load cells and one at full load, back to idle,
// repeating: about a minute a lap.
Ride DemoRide();

// Reads "demo" or the list form: STEP[,STEP...][,repeat] where STEP is RPM:TP:IAP:SECONDS (hold)
// or ~RPM:TP:IAP:SECONDS (ramp from the previous point); SECONDS may have decimals.
// On a bad text returns nothing and says why.
std::optional<Ride> ParseRide(std::string_view text, std::string* error);

}  // namespace fenrola::sim
