// The scatter plot's and histogram's texts: three of each, picked by language, filling the same
// places in every language, and standing in the order of their ids.
#include "lang/scatter_texts.h"

#include <gtest/gtest.h>

#include <string_view>

namespace fenrola {
namespace {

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
