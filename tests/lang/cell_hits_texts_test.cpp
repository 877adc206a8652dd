// The cell-hit table's and markers' texts: three of each, picked by language, filling the same
// places in every language, and the ones the window tests read letter for letter out of step with
// nothing.
#include "lang/cell_hits_texts.h"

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

TEST(CellHitsTexts, everyTextInThreeLanguagesFillingTheSamePlaces) {
    for (int id = 0; id < static_cast<int>(CellHitsMsg::Count_); ++id) {
        const auto msg = static_cast<CellHitsMsg>(id);
        const Text3& t = CellHitsText(msg);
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

TEST(CellHitsTexts, standInTheOrderOfTheirIds) {
    const struct {
        CellHitsMsg id;
        std::string_view en;
    } cases[] = {
        {CellHitsMsg::Action, "&Cell hits…"},
        {CellHitsMsg::TintError, "error"},
        {CellHitsMsg::TipError, "Error to target: %1"},
        {CellHitsMsg::AddMarker, "Add &marker…"},
        {CellHitsMsg::MarkersNotRead, "The markers in %1 were not read from line %2."},
    };
    for (const auto& c : cases) EXPECT_EQ(CellHitsText(c.id).en, c.en);
}

}  // namespace
}  // namespace fenrola
