// The reference set's texts: three of each, picked by language, filling the same places in every
// language, and standing in the order of their ids.
#include "lang/reference_texts.h"

#include <gtest/gtest.h>

#include <string_view>

namespace fenrola {
namespace {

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
