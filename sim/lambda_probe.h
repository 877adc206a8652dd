#pragma once
// The lambda probe of the simulated engine: what it reads for a fuel cell against what the engine
// needs there, and how it gets there (a first-order lag, a little seeded noise).

#include <cstdint>
#include <random>

namespace fenrola::sim {

// The probe's curve around the mixture the engine needs.
inline constexpr int kLambdaAtNeedMv = 800;
inline constexpr int kLambdaMvPerStep = 20;  // per unit the cell is away from the need
inline constexpr int kLambdaLeanFloorMv = 100;
inline constexpr int kLambdaRichCapMv = 1000;
// With the engine standing there is no exhaust; the input rests at its bias.
inline constexpr int kLambdaStandingMv = 450;

inline constexpr int kDefaultLambdaNoiseMv = 10;
inline constexpr int kDefaultLambdaLagMs = 300;

// What the probe settles at for a cell value against the need there: 800 mV at the need, 20 mV
// lower per step too lean (at least 100 mV), 20 mV higher per step too rich (at most 1000 mV).
// A lean cell reads below the tool's band and a rich one above it; each step of correction moves
// the reading 20 mV towards 800, and with the default band of 800 ± 50 mV every cell within two
// steps of the need reads in band, noise of up to 10 mV included.
int LambdaTargetMv(int cell, int need);

// The probe's reading as it follows its target over time.
class LambdaProbe {
  public:
    explicit LambdaProbe(std::uint32_t seed);

    // Time constant of the lag; 0 follows at once.
    void SetLagMs(int ms) { lagMs_ = ms > 0 ? ms : 0; }
    int LagMs() const { return lagMs_; }
    // Noise is uniform in -mv..+mv, a new sample each time the clock moves; 0 is none.
    void SetNoiseMv(int mv) { noiseMv_ = mv > 0 ? mv : 0; }
    int NoiseMv() const { return noiseMv_; }

    // Starts at the target without a transient.
    void Reset(int targetMv);
    // elapsedMs after the last call, heading for targetMv.
    void Advance(std::int64_t elapsedMs, int targetMv);

    // The lagged value without noise, and the reading (lagged, rounded, plus noise, 0..5000 mV).
    double LaggedMv() const { return lagged_; }
    int ReadingMv() const;

  private:
    std::mt19937 rng_;
    int lagMs_ = kDefaultLambdaLagMs;
    int noiseMv_ = kDefaultLambdaNoiseMv;
    double lagged_ = kLambdaStandingMv;
    int noise_ = 0;
};

}  // namespace fenrola::sim
