#include "sim/lambda_probe.h"

#include <algorithm>
#include <cmath>

namespace fenrola::sim {

int LambdaTargetMv(int cell, int need) {
    if (cell < need)
        return std::max(kLambdaLeanFloorMv, kLambdaAtNeedMv - kLambdaMvPerStep * (need - cell));
    if (cell > need)
        return std::min(kLambdaRichCapMv, kLambdaAtNeedMv + kLambdaMvPerStep * (cell - need));
    return kLambdaAtNeedMv;
}

LambdaProbe::LambdaProbe(std::uint32_t seed) : rng_(seed) {}

void LambdaProbe::Reset(int targetMv) {
    lagged_ = targetMv;
    noise_ = 0;
}

void LambdaProbe::Advance(std::int64_t elapsedMs, int targetMv) {
    if (lagMs_ == 0) {
        lagged_ = targetMv;
    } else if (elapsedMs > 0) {
        const double keep = std::exp(-static_cast<double>(elapsedMs) / lagMs_);
        lagged_ = targetMv + (lagged_ - targetMv) * keep;
    }
    if (elapsedMs <= 0) return;
    // mt19937's output is fixed by the standard, unlike the library's distributions.
    const auto span = static_cast<std::uint32_t>(2 * noiseMv_ + 1);
    noise_ = noiseMv_ == 0 ? 0 : static_cast<int>(rng_() % span) - noiseMv_;
}

int LambdaProbe::ReadingMv() const {
    return std::clamp(static_cast<int>(std::lround(lagged_)) + noise_, 0, 5000);
}

}  // namespace fenrola::sim
