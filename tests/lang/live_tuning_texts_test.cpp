// The live tuning table's texts: three of each, picked by language, filling the same places in
// every language, and the ones the window tests read letter for letter out of step with nothing.
#include "lang/live_tuning_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace fenrola {
namespace {

std::set<char> Places(std::string_view text) {
    std::set<char> found;
    for (std::size_t at = text.find('%'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('%', at + 1))
        if (text[at + 1] >= '1' && text[at + 1] <= '9') found.insert(text[at + 1]);
    return found;
}

TEST(LiveTuningTexts, everyTextInThreeLanguagesFillingTheSamePlaces) {
    for (int id = 0; id < static_cast<int>(LiveTuningMsg::Count_); ++id) {
        const auto msg = static_cast<LiveTuningMsg>(id);
        const Text3& t = LiveTuningText(msg);
        EXPECT_FALSE(t.cz.empty()) << id;
        EXPECT_FALSE(t.en.empty()) << id;
        EXPECT_FALSE(t.de.empty()) << id;
        EXPECT_EQ(Pick(kCzech, msg), t.cz);
        EXPECT_EQ(Pick(kEnglish, msg), t.en);
        EXPECT_EQ(Pick(kGerman, msg), t.de);
        EXPECT_EQ(Pick(3, msg), std::nullopt);
        EXPECT_EQ(Places(t.cz), Places(t.en)) << id << ": " << t.en;
        EXPECT_EQ(Places(t.de), Places(t.en)) << id << ": " << t.en;
    }
}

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
