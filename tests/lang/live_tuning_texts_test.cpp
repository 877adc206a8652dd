// The live tuning table's texts: three of each, picked by language, filling the same places in
// every language, and the ones the window tests read letter for letter out of step with nothing.
#include "lang/live_tuning_texts.h"

#include <gtest/gtest.h>

#include <string_view>

namespace fenrola {
namespace {

TEST(LiveTuningTexts, standInTheOrderOfTheirIds) {
    const struct {
        LiveTuningMsg id;
        std::string_view en;
    } cases[] = {
        {LiveTuningMsg::Title, "Live tuning table"},
        {LiveTuningMsg::MapIap, "IAP map"},
        {LiveTuningMsg::Apply, "&Apply selection"},
        {LiveTuningMsg::TipHits, "Hits: %1 (weight %2)"},
        {LiveTuningMsg::TipFew, "too few samples for a change"},
        {LiveTuningMsg::Applied, "Live tuning table: %1 cells written into the set."},
    };
    for (const auto& c : cases) EXPECT_EQ(LiveTuningText(c.id).en, c.en);
}

}  // namespace
}  // namespace fenrola
