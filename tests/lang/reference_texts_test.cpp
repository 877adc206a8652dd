// The reference set's texts: three of each, picked by language, filling the same places in every
// language, and standing in the order of their ids.
#include "lang/reference_texts.h"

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

TEST(ReferenceTexts, everyTextInThreeLanguagesFillingTheSamePlaces) {
    for (int id = 0; id < static_cast<int>(ReferenceMsg::Count_); ++id) {
        const auto msg = static_cast<ReferenceMsg>(id);
        const Text3& t = ReferenceText(msg);
        EXPECT_FALSE(t.cz.empty()) << id;
        EXPECT_FALSE(t.en.empty()) << id;
        EXPECT_FALSE(t.de.empty()) << id;
        EXPECT_EQ(Pick(kCzech, msg), t.cz);
        EXPECT_EQ(Pick(kGerman, msg), t.de);
        EXPECT_EQ(Pick(3, msg), std::nullopt);
        EXPECT_EQ(Places(t.cz), Places(t.en)) << id << ": " << t.en;
        EXPECT_EQ(Places(t.de), Places(t.en)) << id << ": " << t.en;
    }
}

TEST(ReferenceTexts, standInTheOrderOfTheirIds) {
    const struct {
        ReferenceMsg id;
        std::string_view en;
    } cases[] = {
        {ReferenceMsg::Legend, "Reference: %1"},
        {ReferenceMsg::FromUnit, "set read from the unit"},
        {ReferenceMsg::TipEqual, "Reference: %1 (equal)"},
        {ReferenceMsg::CopyItem, "Copy from re&ference"},
        {ReferenceMsg::Copied, "%1: %2 cells changed from the reference."},
        {ReferenceMsg::Off, "Reference set off."},
        {ReferenceMsg::ChangesNone, "No changes"},
        {ReferenceMsg::ChangesHint,
         "Differences to the set last read, programmed, opened or saved. Double-click goes to the "
         "value."},
    };
    for (const auto& c : cases) EXPECT_EQ(ReferenceText(c.id).en, c.en);
}

}  // namespace
}  // namespace fenrola
