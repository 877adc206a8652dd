// The cell-hit table's and markers' texts: three of each, picked by language, filling the same
// places in every language, and the ones the window tests read letter for letter out of step with
// nothing.
#include "lang/cell_hits_texts.h"

#include <gtest/gtest.h>

#include <string_view>

namespace fenrola {
namespace {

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
