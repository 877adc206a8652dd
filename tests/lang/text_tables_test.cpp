// Every table of texts beside the messages: each text in three languages, picked by language
// (nothing outside the three), filling the same places (%1, %2, ... %10) in every language.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "lang/analysis_texts.h"
#include "lang/cell_hits_texts.h"
#include "lang/edit_texts.h"
#include "lang/export_texts.h"
#include "lang/live_tuning_texts.h"
#include "lang/reference_texts.h"
#include "lang/scatter_texts.h"
#include "lang/target_texts.h"
#include "lang/wideband_texts.h"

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

// A table: its ids (up to Count_) and how a text is found.
template <class Id, const Text3& (*Get)(Id)>
struct Table {
    using Msg = Id;
    static const Text3& Text(Id id) { return Get(id); }
};

template <class T>
class TextTables : public ::testing::Test {};
using AllTables =
    ::testing::Types<Table<AnalysisMsg, AnalysisText>, Table<CellHitsMsg, CellHitsText>,
                     Table<EditMsg, EditText>, Table<ExportMsg, ExportText>,
                     Table<LiveTuningMsg, LiveTuningText>, Table<ReferenceMsg, ReferenceText>,
                     Table<ScatterMsg, ScatterText>, Table<TargetMsg, TargetText>,
                     Table<WidebandMsg, WidebandText>>;
TYPED_TEST_SUITE(TextTables, AllTables);

TYPED_TEST(TextTables, everyTextInThreeLanguagesFillingTheSamePlaces) {
    using Msg = typename TypeParam::Msg;
    for (int id = 0; id < static_cast<int>(Msg::Count_); ++id) {
        const auto msg = static_cast<Msg>(id);
        const Text3& t = TypeParam::Text(msg);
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

TEST(AnalysisTexts, standInTheOrderOfTheirIds) {
    EXPECT_EQ(Pick(kGerman, AnalysisMsg::SourceProbe), "Quelle: Sonde in mV.");
}

}  // namespace
}  // namespace fenrola
