#pragma once
// The wideband sensor of the simulated engine: the true lambda of the mixture in the probe's cell
// (the engine's need there over the cell's value: 1.00 where they agree, leaner below the need),
// reaching the sensor after a transport delay, then followed with the narrowband probe's lag and a
// little seeded noise.

#include <cstdint>
#include <deque>
#include <random>
#include <utility>

namespace fenrola::sim {

inline constexpr int kDefaultWidebandDelayMs = 100;
// Noise in lambda per mV of the narrowband probe's noise: its default 10 mV gives ±0.005.
inline constexpr double kWidebandNoisePerMv = 0.0005;
// What any sensor could show; an empty cell is as lean as that.
inline constexpr double kRichestLambda = 0.3;
inline constexpr double kLeanestLambda = 9.0;

// need / cell, within the two ends above.
double TrueLambda(int cell, int need);

class WidebandProbe {
  public:
    explicit WidebandProbe(std::uint32_t seed);

    // The exhaust's way from the valve to the sensor.
    void SetDelayMs(int ms) { delayMs_ = ms > 0 ? ms : 0; }
    int DelayMs() const { return delayMs_; }
    // Time constant of the lag; 0 follows at once.
    void SetLagMs(int ms) { lagMs_ = ms > 0 ? ms : 0; }
    // Uniform in -lambda..+lambda, a new sample each time the clock moves; 0 is none.
    void SetNoise(double lambda) { noise_ = lambda > 0 ? lambda : 0; }

    // Starts at the target at nowMs, without a transient or anything still on its way.
    void Reset(double target, std::int64_t nowMs);
    // The clock at nowMs (it must not go back), the mixture leaving the cylinder now is target.
    void Advance(std::int64_t nowMs, double target);

    // The lagged value without noise, and the reading with it.
    double Lagged() const { return lagged_; }
    double Reading() const { return lagged_ + noiseNow_; }

  private:
    std::mt19937 rng_;
    int delayMs_ = kDefaultWidebandDelayMs;
    int lagMs_ = 0;
    double noise_ = 0;
    double lagged_ = 1.0;
    double noiseNow_ = 0;
    std::int64_t lastMs_ = 0;
    // Mixtures on their way, each from the time it left: the front one is at the sensor.
    std::deque<std::pair<std::int64_t, double>> onTheWay_;
};

}  // namespace fenrola::sim
