#pragma once
// The wait after a program that verified, until the unit reports the set stored: its monitor
// answers count the saving countdown down to 0.

#include <cstdint>
#include <optional>
#include <string>

namespace fenrola {

// How long a programmed unit is waited for while it stores the set, in ticks: the whole wait,
// and the longest stretch without a monitor answer that shows the countdown moving. The unit
// stores in about 2.5 s; lost answers are asked for again every sixth tick.
inline constexpr int kStoringLimitTicks = 546;    // 30 s
inline constexpr int kStoringPatienceTicks = 91;  // 5 s

// Lost answers are waited for; the wait ends unconfirmed after 5 s without the countdown moving,
// or after 30 s.
class StoringWait {
  public:
    // One tick of the wait: the countdown of the monitor answer that came in it, if one did.
    void Tick(std::optional<std::uint16_t> countdown);
    bool Stored() const { return stored_; }
    // Neither stored nor given up.
    bool Waiting() const;
    // Why storing could not be confirmed, in English; `lost`: the device went away.
    std::string Unconfirmed(bool lost) const;

  private:
    bool stored_ = false;
    bool answered_ = false;                   // a monitor answer came
    std::optional<std::uint16_t> countdown_;  // as last answered
    int ticks_ = 0;
    int still_ticks_ = 0;   // since the countdown last moved (or the wait began)
    int silent_ticks_ = 0;  // since the last monitor answer
};

}  // namespace fenrola
