#pragma once
// The simulated engine behind the simulated unit: a ride sets speed, throttle and intake pressure,
// and the engine answers with the live values a real one would give, above all a lambda reading
// that tells how far the fuel cell in use is from what the engine needs there.

#include <array>
#include <cstdint>
#include <optional>

#include "model/parameter_image.h"
#include "monitor/monitor_frame.h"
#include "sim/fuel_cell.h"
#include "sim/lambda_probe.h"
#include "sim/ride.h"
#include "sim/wideband_probe.h"

namespace fenrola::sim {

inline constexpr int kDefaultNeed = 112;
inline constexpr int kDefaultAmbientCelsius = 25;
inline constexpr int kWarmCoolantCelsius = 85;
inline constexpr int kAmbientPressureTenthsKpa = 1013;

// The advance the memory's curve gives at a speed, whole degrees.
int CurveAdvanceDegrees(const ParameterImage& memory, int rpm);

// Which cylinders' exhaust the probe sits in while the throttle maps run.
enum class ProbeCylinders : std::uint8_t { k14, k23 };

// The engine's live values at its last Advance, in engineering units.
struct EngineState {
    EnginePoint point;
    bool mapInactive = true;  // the unit runs no map while the engine stands
    FuelCell probeCell;       // the cell whose mixture the probe sees
    int lambdaTargetMv = kLambdaStandingMv;
    int lambdaMv = kLambdaStandingMv;  // lag and noise included
    // The wideband sensor's lambda, delay, lag and noise included; none while the engine stands
    // (no exhaust). Its target is the need over the cell's value at this moment.
    std::optional<double> lambdaWideband;
    double lambdaWidebandTarget = 1.0;
    double coolantCelsius = kDefaultAmbientCelsius;
    int airCelsius = kDefaultAmbientCelsius;
    int batteryMv = 12600;
    int injection14Us = 0;
    int injection23Us = 0;
    int advanceDegrees = 0;
    int advanceOffset = 0;         // reference angle minus advance, as the frame carries it
    int coolantCorrection = 1000;  // tenths of a percent
    int airCorrection = 1000;
    int voltageCorrectionUs = 0;
};

// The engine model. Off until a ride or a held point is given; while off it writes nothing, so the
// unit's hand-set live values stand. Times are the unit's clock in ms and must not go back.
class EngineModel {
  public:
    explicit EngineModel(std::uint32_t seed = 1);

    // Holds one point until told otherwise.
    void Hold(int rpm, int tpPercent, int iapPercent);
    // Runs a ride from its start at the next Advance.
    void SetRide(Ride ride);
    // Back to hand-set values (the live values stay where the engine left them until set);
    // the next ride starts with the probe at rest and the temperatures where they were.
    void Stop();
    bool Running() const { return running_; }
    const Ride& ride() const { return ride_; }

    // Brings the engine to nowMs, reading the fuel maps and curves from the unit's memory.
    void Advance(std::int64_t nowMs, const ParameterImage& memory);
    const EngineState& state() const { return state_; }
    // Puts the engine's values into a monitor frame's fields; the fields the engine does not
    // model (switches, servo, counters, saving, version) keep theirs. Nothing while off.
    void WriteInto(MonitorValues& values) const;

    // The unit runs its intake-pressure map instead of the throttle maps (load flag 0).
    void SetIapMapInUse(bool on) { iapMap_ = on; }
    bool IapMapInUse() const { return iapMap_; }
    void SetProbeCylinders(ProbeCylinders c) { probeCylinders_ = c; }

    // What the engine really needs in each cell, in the maps' own units.
    void SetNeed(int value);
    void SetNeedCell(const FuelCell& cell, int value);
    int Need(const FuelCell& cell) const;

    LambdaProbe& probe() { return probe_; }
    // The wideband sensor; it takes the narrowband probe's lag and noise at each Advance.
    WidebandProbe& wideband() { return wideband_; }

    void SetAmbientCelsius(int celsius);
    void SetCoolantCelsius(double celsius) { state_.coolantCelsius = celsius; }

  private:
    void Update(std::int64_t elapsedMs, const ParameterImage& memory);

    Ride ride_;
    bool running_ = false;
    bool rideStarting_ = false;
    bool fresh_ = true;          // the probe starts at its target instead of lagging up to it
    bool widebandFresh_ = true;  // likewise the wideband sensor, when the engine starts
    std::int64_t rideStartMs_ = 0;
    std::int64_t lastMs_ = 0;

    bool iapMap_ = false;
    ProbeCylinders probeCylinders_ = ProbeCylinders::k14;
    std::array<std::uint8_t, std::size_t{3} * kPageSize> need_;
    int ambientCelsius_ = kDefaultAmbientCelsius;

    LambdaProbe probe_;
    WidebandProbe wideband_;
    EngineState state_;
};

}  // namespace fenrola::sim
