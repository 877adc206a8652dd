// The captions found by name for the comparison's list and the parameter sheet: each page's tab
// in each language (the TP maps' tabs by the map's own name, none for what is on no page), and a
// control's or menu item's caption from whichever table holds it, without the access key's "&";
// none for a name no table has.
#include "editor/captions.h"

#include <gtest/gtest.h>

#include "lang/texts.h"

namespace fenrola {
namespace {

TEST(Captions, pageCaption_isTheTabsTextInEachLanguage) {
    struct Case {
        EditorPage page;
        const char* texts[3];  // Czech, English, German
    };
    const Case cases[] = {
        {EditorPage::kIgnition, {"Zapalování", "Ignition", "Zündung"}},
        {EditorPage::kTp14, {"TP mapa 14", "TP Map 14", "TP Karte 14"}},
        {EditorPage::kTp23, {"TP mapa 23", "TP Map 23", "TP Karte 23"}},
        {EditorPage::kIap, {"IAP mapa", "IAP Map", "IAP Karte"}},
        {EditorPage::kGas, {"N2O kontroler", "N2O Controller", "N2O Kontroller"}},
        {EditorPage::kServo, {"Servo", "Servo", "Servo"}},
        {EditorPage::kMisc, {"Různé", "Miscellaneous", "Verschiedene"}},
        {EditorPage::kTuning, {"Ladění", "Tuning", "Einstellung"}},
    };
    for (const Case& c : cases) {
        for (const int language : {kCzech, kEnglish, kGerman}) {
            EXPECT_EQ(PageCaption(language, c.page).toStdString(), c.texts[language])
                << static_cast<int>(c.page) << " in " << language;
        }
    }
    EXPECT_TRUE(PageCaption(kEnglish, EditorPage::kNone).isEmpty());
}

TEST(Captions, controlCaption_fromWhicheverTableHoldsItWithoutTheAccessKey) {
    struct Case {
        const char* name;
        int language;
        const char* caption;  // empty: none
    };
    const Case cases[] = {
        {"MenuExit", kEnglish, "Exit"},                          // "E&xit", a menu item
        {"MenuRead", kCzech, "Číst"},                            // "Čí&st"
        {"MenuCompareFile", kGerman, "Mit Datei vergleichen…"},  // "&" inside a word
        {"CheckBoxIgnAll", kGerman, "Alles"},                    // a control
        {"GroupBoxDisplay", kEnglish, "Display on Bike"},        // the common texts
        {"TabSheet5", kEnglish, "Miscellaneous"},                // a page's tab
        {"NoSuchControl", kEnglish, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControlCaption(c.language, c.name).toStdString(), c.caption) << c.name;
}

}  // namespace
}  // namespace fenrola
