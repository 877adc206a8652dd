#pragma once
// The simulated wideband controller's line: every interval, the engine's wideband lambda as the
// chosen format sends it. With the engine standing there is no exhaust: a warming-up status in the
// MTS protocol, nothing in text lines.

#include <cstdint>
#include <vector>

#include "sim/engine.h"
#include "wideband/wideband_settings.h"

namespace fenrola::sim {

class WidebandSender {
  public:
    // 12.5 readings a second.
    static constexpr std::int64_t kIntervalMs = 80;

    // With afr, text lines carry the air-fuel ratio of petrol instead of lambda.
    WidebandSender(WidebandFormat format, bool afr) : format_(format), afr_(afr) {}

    // The bytes of the reading due by nowMs, if one is: the first at once, then one an interval
    // after the last (a late call makes up for no missed reading).
    std::vector<std::uint8_t> Due(std::int64_t nowMs, const EngineModel& engine);
    // Whether a reading is due by nowMs, so that the engine is brought there only then.
    bool IsDue(std::int64_t nowMs) const { return nextMs_ < 0 || nowMs >= nextMs_; }

  private:
    WidebandFormat format_;
    bool afr_;
    std::int64_t nextMs_ = -1;  // before the first reading
};

}  // namespace fenrola::sim
