// The recognised unit's line: never seen, seen with the same set (named by how it was kept), or
// seen with another set; page 0, which a kept set does not hold, does not count.
#include <gtest/gtest.h>

#include "model/image_layout.h"
#include "sim/sim_memory.h"
#include "sim/sim_unit.h"
#include "workflow/unit_recognition.h"

namespace fenrola {
namespace {

TEST(UnitRecognition, saysWhenTheUnitWasSeenAndHowItsSetStands) {
    constexpr qint64 kEarlier = 1'700'000'000'000;
    const ParameterImage unit = sim::SimUnit{}.memory();
    const QString when = WhenText(kEnglish, kEarlier);
    struct Case {
        const char* name;
        std::optional<HistoryAction> kept;  // none: never seen
        bool same_set;
        bool other_page0;
        QString expected;
    };
    const Case cases[] = {
        {"never seen", std::nullopt, false, false, "Unit FNR07 not seen before"},
        {"same set, programmed", HistoryAction::Program, true, false,
         "Unit FNR07 last seen " + when + "; set as programmed on " + when},
        {"same set, restore point", HistoryAction::RestorePoint, true, false,
         "Unit FNR07 last seen " + when + "; set as kept before programming on " + when},
        {"same pages, other page 0", HistoryAction::Read, true, true,
         "Unit FNR07 last seen " + when + "; set as read on " + when},
        {"changed set", HistoryAction::Program, false, false,
         "Unit FNR07 last seen " + when + "; set changed since " + when},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<HistoryEvent> last;
        if (c.kept) {
            last = HistoryEvent::Make(*c.kept);
            last->time_ms = kEarlier;
            ParameterImage set = unit;
            if (!c.same_set) set.at(3, 7) ^= 0x10;
            if (c.other_page0) set.at(0, 20) ^= 0x01;
            last->set = set;
        }
        EXPECT_EQ(RecognitionText(kEnglish, unit, last), c.expected);
    }
}

}  // namespace
}  // namespace fenrola
