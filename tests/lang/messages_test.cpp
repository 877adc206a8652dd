// The messages table and the throttle map tab captions: every message has its three texts, the
// picked language's text or none outside 0..2; the results' texts letter for letter, and no two
// messages alike in a language unless meant to be; the tab captions per mode and language with the
// blank captions' exact widths, none for a language outside 0..2 or an unknown mode.
#include "lang/messages.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
}

// The texts the transfers, files and editing say, letter for letter in the three languages: a
// table out of step with the ids, or a translation pasted over another message's, shows here.
TEST(Messages, resultTextsStandLetterForLetterInEveryLanguage) {
    const struct {
        Msg id;
        std::string_view cz, en, de;
    } cases[] = {
        {Msg::ReadStart, "Čtení:", "Read device:", "Lesen:"},
        {Msg::VerifyStartMenu, "Verifikace:", "Verify device:", "Vergleichen:"},
        {Msg::VerifyStartAfter, "Verifikace:", "Verify device:", "Verifikation:"},
        {Msg::ProgramStart, "Programování:", "Program device:", "Programmieren:"},
        {Msg::VerifyOk, "Verifikace OK", "Verify OK", "Vergleich OK"},
        {Msg::ProgramOk, "Programování OK", "Program OK", "Programmieren OK"},
        {Msg::ReadError, "Chyba čtení!", "Read error!", "Lesefehler"},
        {Msg::VerifyError, "Chyba verifikace!", "Verify error!", "Vergleichsfehler"},
        {Msg::ProgramError, "Chyba programování", "Program error!", "Programmier. Fehler"},
        {Msg::VersionRead, "Neshodné verze proramu v PC a zapalování!",
         "Unmatched version of PC and Ignition programs!",
         "Uneinig Version von den PC and Zündung Programme!"},
        {Msg::VersionProgram, "Neshodné verze proramu v PC a v zapalování!",
         "Unmatched version of PC and Ignition programs!",
         "Uneinig Version von den PC and Zündung Programme!"},
        {Msg::SavingText, "Ukládání:", "Saving:", "Speicherung:"},
        {Msg::ProgramHeaderText, "Programování:", "Program device:", "Programmieren:"},
        {Msg::VersionMismatchText, "Neshodné verze proramu v PC a v zapalování!",
         "Unmatched version of PC and Ignition programs!",
         "Programm der Zündung ist nicht kompatibel mit dem Programm am PC!"},
        {Msg::OpenFileError, "Chyba při otevírání souboru!", "Open file error!",
         "Fehler beim öffnen der Datei!"},
        {Msg::FileVersionError, "Neshodná verze souboru *.ign!", "Unmatched version of *.ign file!",
         "Uneinig Version der Datendatei *.ign!"},
        // German prints the English header.
        {Msg::PrintHeader,
         "Datum a čas tisku:  ", "Date and Time of printing:  ", "Date and Time of printing:  "},
        {Msg::DefaultQuestion, "Chcete nastavit základní hodnoty?", "Do you want default setting?",
         "Wollen Sie Standardeinstellungen öffnen?"},
        {Msg::CouplingRefused, "Otáčky TP14 a TP23 nejsou stejné !",
         "Rpm on TP14 and TP23 are not the same !", "Uneinig Rpm TP14 und TP23!"},
        {Msg::ComOpeningError, "Com opening error", "Com opening error", "Com opening error"},
    };
    for (const auto& c : cases) {
        const int id = static_cast<int>(c.id);
        EXPECT_EQ(Pick(kCzech, c.id), c.cz) << id;
        EXPECT_EQ(Pick(kEnglish, c.id), c.en) << id;
        EXPECT_EQ(Pick(kGerman, c.id), c.de) << id;
    }
}

// Two messages say the same only where they are meant to; any other pair that reads alike in a
// language is a text copied over its neighbour's.
TEST(Messages, noTwoMessagesReadAlikeUnlessMeantTo) {
    const struct {
        Msg first, second;
        bool cz, en, de;
    } alike[] = {
        // The verify start from the menu and within a transfer differ in German only.
        {Msg::VerifyStartMenu, Msg::VerifyStartAfter, true, true, false},
        {Msg::ProgramStart, Msg::ProgramHeaderText, true, true, true},
        {Msg::VersionRead, Msg::VersionProgram, false, true, true},
        {Msg::VersionRead, Msg::VersionMismatchText, false, true, false},
        {Msg::VersionProgram, Msg::VersionMismatchText, true, true, false},
        {Msg::AnalysisClose, Msg::ViewerClose, true, true, true},
    };
    for (const int language : {kCzech, kEnglish, kGerman}) {
        std::set<std::pair<int, int>> expected;
        for (const auto& a : alike) {
            const bool meant = language == kCzech ? a.cz : language == kEnglish ? a.en : a.de;
            if (meant) expected.emplace(static_cast<int>(a.first), static_cast<int>(a.second));
        }
        std::map<std::string_view, std::vector<int>> ids_by_text;
        for (int id = 0; id < static_cast<int>(Msg::Count_); ++id)
            ids_by_text[*Pick(language, static_cast<Msg>(id))].push_back(id);
        std::set<std::pair<int, int>> found;
        for (const auto& [text, ids] : ids_by_text) {
            for (std::size_t i = 0; i < ids.size(); ++i) {
                for (std::size_t j = i + 1; j < ids.size(); ++j) found.emplace(ids[i], ids[j]);
            }
        }
        for (const auto& [a, b] : found) {
            EXPECT_TRUE(expected.contains({a, b}))
                << "language " << language << ": messages " << a << " and " << b << " both read \""
                << *Pick(language, static_cast<Msg>(a)) << "\"";
        }
        for (const auto& [a, b] : expected) {
            EXPECT_TRUE(found.contains({a, b})) << "language " << language << ": messages " << a
                                                << " and " << b << " are meant to read alike";
        }
    }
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
