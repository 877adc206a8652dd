// The wait for a programmed unit to store its set, tick by tick: a countdown reaching 0 confirms
// it; a unit that never answers, falls silent, stands still or takes too long is given up with
// why, in seconds of 55 ms ticks.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "workflow/storing_wait.h"

namespace fenrola {
namespace {

TEST(StoringWait, endsStoredOrGivenUpWithWhy) {
    // The countdown answered on tick `t`, or nothing.
    using Answers = std::function<std::optional<std::uint16_t>(int t)>;
    struct Case {
        const char* name;
        Answers answers;
        bool stored;
        int ticks;  // until the wait ends (the first answer counts as the countdown moving)
        std::string why;
    };
    const Case cases[] = {
        {"counts down to 0",
         [](int t) { return std::optional<std::uint16_t>(t < 50 ? 50 - t : 0); }, true, 51, ""},
        {"never answers", [](int) { return std::optional<std::uint16_t>(); }, false, 91,
         "the unit did not answer a monitor request in 5 s"},
        {"falls silent at 301",
         [](int t) { return t < 10 ? std::optional<std::uint16_t>(310 - t) : std::nullopt; }, false,
         101, "the unit stopped answering with its saving countdown at 301"},
        {"stands still at 7", [](int) { return std::optional<std::uint16_t>(7); }, false, 92,
         "the unit's saving countdown stayed at 7 for 5 s"},
        {"moves too slowly", [](int t) { return std::optional<std::uint16_t>(1000 - t / 50); },
         false, 546, "the unit was still storing after 30 s, its countdown at 990"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoringWait wait;
        int ticks = 0;
        while (wait.Waiting() && ticks < 1000) wait.Tick(c.answers(ticks++));
        EXPECT_EQ(wait.Stored(), c.stored);
        EXPECT_EQ(ticks, c.ticks);
        if (!c.stored) {
            EXPECT_EQ(wait.Unconfirmed(false), c.why);
        }
        EXPECT_EQ(wait.Unconfirmed(true), "the device went away");
    }
}

}  // namespace
}  // namespace fenrola
