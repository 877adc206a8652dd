// The messages table and the throttle map tab captions: every message has its three texts, the
// picked language's text or none outside 0..2; the tab captions per mode and language with the
// blank captions' exact widths, none for a language outside 0..2 or an unknown mode.
#include "lang/messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace fenrola {
namespace {

TEST(Messages, everyMessageHasThreeTextsAndPickFollowsTheLanguage) {
    for (int id = 0; id < static_cast<int>(Msg::Count_); ++id) {
        const Text3& t = MessageText(static_cast<Msg>(id));
        EXPECT_FALSE(t.cz.empty()) << id;
        EXPECT_FALSE(t.en.empty()) << id;
        EXPECT_FALSE(t.de.empty()) << id;
        EXPECT_EQ(Pick(kCzech, static_cast<Msg>(id)), t.cz);
        EXPECT_EQ(Pick(kGerman, static_cast<Msg>(id)), t.de);
        EXPECT_EQ(Pick(3, static_cast<Msg>(id)), std::nullopt);
    }
    // Spot checks that the table's order matches the ids.
    EXPECT_EQ(Pick(kEnglish, Msg::ReadError), "Read error!");
    EXPECT_EQ(Pick(kEnglish, Msg::VerifyOk), "Verify OK");
    EXPECT_EQ(Pick(kGerman, Msg::ProgramError), "Programmier. Fehler");
    EXPECT_EQ(Pick(kEnglish, Msg::SavingText), "Saving:");
    EXPECT_EQ(Pick(kEnglish, Msg::OpenFileError), "Open file error!");
    EXPECT_EQ(Pick(kCzech, Msg::DefaultQuestion), "Chcete nastavit základní hodnoty?");
    EXPECT_EQ(Pick(kEnglish, Msg::CouplingRefused), "Rpm on TP14 and TP23 are not the same !");
    EXPECT_EQ(Pick(kGerman, Msg::ComOpeningError), "Com opening error");
}

// A translation that drops or adds a %n would lose what fills it, or show the marker itself.
TEST(Messages, everyLanguageFillsTheSamePlaces) {
    const auto places = [](std::string_view text) {
        std::set<char> found;
        for (std::size_t at = text.find('%'); at != std::string_view::npos && at + 1 < text.size();
             at = text.find('%', at + 1)) {
            if (text[at + 1] >= '1' && text[at + 1] <= '9') found.insert(text[at + 1]);
        }
        return found;
    };
    for (int id = 0; id < static_cast<int>(Msg::Count_); ++id) {
        const Text3& t = MessageText(static_cast<Msg>(id));
        EXPECT_EQ(places(t.cz), places(t.en)) << id << ": " << t.en;
        EXPECT_EQ(places(t.de), places(t.en)) << id << ": " << t.en;
    }
}

TEST(TpTabCaptions, CaptionsByModeAndLanguageWithBlanksOfExactWidth) {
    const struct {
        int mode, language;
        std::string_view tp14, tp23;
    } cases[] = {
        {0, kCzech, "TP mapa 14", "TP mapa 23"},
        {0, kEnglish, "TP Map 14", "TP Map 23"},
        {0, kGerman, "TP Karte 14", "TP Karte 23"},
        {1, kCzech, "TP mapa 14", "TP mapa 23 (s.)"},
        {1, kEnglish, "TP Map 14", "TP Map 23 (c.)"},
        {1, kGerman, "TP Karte 14", "TP Karte 23 (g.)"},
        {2, kCzech, "TP mapa 14", "   "},
        {2, kEnglish, "TP Map 14", "  "},
        {2, kGerman, "TP Karte 14", "    "},
        {3, kCzech, "    ", "TP mapa 23"},
        {3, kEnglish, "    ", "TP Map 23"},
        {3, kGerman, "    ", "TP Karte 23"},
    };
    for (const auto& c : cases) {
        const TpTabTexts view = PickTpTabCaptions(static_cast<std::uint8_t>(c.mode), c.language);
        const std::string where =
            "mode " + std::to_string(c.mode) + " language " + std::to_string(c.language);
        EXPECT_EQ(view.tp14, std::optional(c.tp14)) << where;
        EXPECT_EQ(view.tp23, std::optional(c.tp23)) << where;
    }
}

TEST(TpTabCaptions, LanguageOutsideRangeOrUnknownMode_SetsNoCaption) {
    const struct {
        int mode, language;
    } cases[] = {{0, -1}, {1, 3}, {3, 255}, {4, kEnglish}, {255, kCzech}};
    for (const auto& c : cases) {
        const TpTabTexts view = PickTpTabCaptions(static_cast<std::uint8_t>(c.mode), c.language);
        EXPECT_EQ(view.tp14, std::nullopt) << c.mode << "/" << c.language;
        EXPECT_EQ(view.tp23, std::nullopt) << c.mode << "/" << c.language;
    }
}

}  // namespace
}  // namespace fenrola
