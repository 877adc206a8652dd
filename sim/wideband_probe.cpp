#include "sim/wideband_probe.h"

#include <algorithm>
#include <cmath>

namespace fenrola::sim {

double TrueLambda(int cell, int need) {
    if (cell <= 0) return kLeanestLambda;
    return std::clamp(static_cast<double>(need) / cell, kRichestLambda, kLeanestLambda);
}

WidebandProbe::WidebandProbe(std::uint32_t seed) : rng_(seed) {}

void WidebandProbe::Reset(double target, std::int64_t nowMs) {
    lagged_ = target;
    noiseNow_ = 0;
    lastMs_ = nowMs;
    onTheWay_.assign(1, {nowMs, target});
}

void WidebandProbe::Advance(std::int64_t nowMs, double target) {
    if (onTheWay_.empty() || onTheWay_.back().second != target)
        onTheWay_.emplace_back(nowMs, target);
    // What left delayMs_ ago or earlier has arrived; the latest of it stands at the sensor.
    while (onTheWay_.size() > 1 && onTheWay_[1].first <= nowMs - delayMs_) onTheWay_.pop_front();
    const double atSensor = onTheWay_.front().second;
    const std::int64_t elapsedMs = nowMs - lastMs_;
    lastMs_ = std::max(lastMs_, nowMs);
    if (lagMs_ == 0) {
        lagged_ = atSensor;
    } else if (elapsedMs > 0) {
        lagged_ =
            atSensor + (lagged_ - atSensor) * std::exp(-static_cast<double>(elapsedMs) / lagMs_);
    }
    if (elapsedMs <= 0) return;
    // mt19937's output is fixed by the standard, unlike the library's distributions.
    constexpr std::uint32_t kSteps = 2000;
    noiseNow_ = noise_ * (static_cast<double>(rng_() % (kSteps + 1)) / (kSteps / 2.0) - 1.0);
}

}  // namespace fenrola::sim
