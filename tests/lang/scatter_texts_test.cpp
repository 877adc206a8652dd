// The scatter plot's and histogram's texts: three of each, picked by language, filling the same
// places in every language, and standing in the order of their ids.
#include "lang/scatter_texts.h"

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

TEST(ScatterTexts, everyTextInThreeLanguagesFillingTheSamePlaces) {
    for (int id = 0; id < static_cast<int>(ScatterMsg::Count_); ++id) {
        const auto msg = static_cast<ScatterMsg>(id);
        const Text3& t = ScatterText(msg);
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

TEST(ScatterTexts, standInTheOrderOfTheirIds) {
    const struct {
        ScatterMsg id;
        std::string_view en;
    } cases[] = {
        {ScatterMsg::ScatterAction, "Scatter plot…"},
        {ScatterMsg::MapIap, "IAP map"},
        {ScatterMsg::ErrorToTarget, "Error to target [%] (+ lean)"},
        {ScatterMsg::PointNoColour, "x %1, y %2: %3 samples"},
        {ScatterMsg::Bins, "&Bins:"},
        {ScatterMsg::Summary, "%1 rows, mean %2, range %3 to %4"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScatterText(c.id).en, c.en);
}

}  // namespace
}  // namespace fenrola
