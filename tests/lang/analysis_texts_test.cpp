// The analysis dialog's own texts: each in the three languages, with the same places to fill in
// each (a place missing in one language would show its number to the technician).
#include "lang/analysis_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace fenrola {
namespace {

std::set<std::string_view> Places(std::string_view text) {
    std::set<std::string_view> places;
    for (std::size_t at = text.find('%'); at != std::string_view::npos;
         at = text.find('%', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end > at + 1) places.insert(text.substr(at, end - at));
    }
    return places;
}

TEST(AnalysisTexts, everyTextInThreeLanguagesWithTheSamePlaces) {
    for (int id = 0; id < static_cast<int>(AnalysisMsg::Count_); ++id) {
        const Text3& t = AnalysisText(static_cast<AnalysisMsg>(id));
        EXPECT_FALSE(t.cz.empty()) << id;
        EXPECT_FALSE(t.en.empty()) << id;
        EXPECT_FALSE(t.de.empty()) << id;
        EXPECT_EQ(Places(t.cz), Places(t.en)) << id;
        EXPECT_EQ(Places(t.de), Places(t.en)) << id;
    }
    EXPECT_EQ(Pick(kGerman, AnalysisMsg::SourceProbe), "Quelle: Sonde in mV.");
    EXPECT_EQ(Pick(7, AnalysisMsg::SourceProbe), std::nullopt);
}

}  // namespace
}  // namespace fenrola
