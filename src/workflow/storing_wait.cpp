/*
 * Tick is called once per tick and advances the wait's three counters. A monitor answer resets the
 * silent counter, and it resets the still counter only when the countdown changed. Waiting and
 * Unconfirmed read the counters to decide whether to keep waiting and, if storing was not seen, to
 * say why.
 */
#include "workflow/storing_wait.h"

#include "session/tick.h"

namespace fenrola {

void StoringWait::Tick(std::optional<std::uint16_t> countdown) {
    ++ticks_;
    ++still_ticks_;
    ++silent_ticks_;
    if (!countdown) return;
    answered_ = true;
    silent_ticks_ = 0;
    if (*countdown == 0) stored_ = true;
    // The first answer always counts as a change, because countdown_ starts empty. A repeated
    // value leaves still_ticks_ running.
    if (countdown != countdown_) still_ticks_ = 0;
    countdown_ = countdown;
}

bool StoringWait::Waiting() const {
    return !stored_ && still_ticks_ < kStoringPatienceTicks && ticks_ < kStoringLimitTicks;
}

std::string StoringWait::Unconfirmed(bool lost) const {
    const auto seconds = [](int ticks) { return std::to_string(ticks * kTickMs / 1000) + " s"; };
    if (lost) return "the device went away";
    if (!answered_) return "the unit did not answer a monitor request in " + seconds(ticks_);
    const std::string at = std::to_string(countdown_.value_or(0));
    // Silence is tested first. silent_ticks_ never exceeds still_ticks_, so a silent unit would
    // also pass the stillness test below.
    if (silent_ticks_ >= kStoringPatienceTicks)
        return "the unit stopped answering with its saving countdown at " + at;
    if (still_ticks_ >= kStoringPatienceTicks)
        return "the unit's saving countdown stayed at " + at + " for " + seconds(still_ticks_);
    return "the unit was still storing after " + seconds(ticks_) + ", its countdown at " + at;
}

}  // namespace fenrola
