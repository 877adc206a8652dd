/*
 * Looks up captions by name in the language tables. Find walks a table's rows in order and returns
 * the first row of that name for which Pick has a text in the language, so a row lacking that
 * language does not end the search. The two public functions choose which tables to search.
 */
#include "editor/captions.h"

#include <span>

#include "lang/messages.h"
#include "lang/ui_texts.h"
#include "link/qt_text.h"

namespace fenrola {

namespace {

QString Find(std::span<const UiText> rows, int language, std::string_view name) {
    for (const UiText& row : rows) {
        if (row.name != name) continue;
        if (const auto text = Pick(language, row.text)) return Q(*text);
    }
    return {};
}

// The tab of each page that has a caption of its own; the TP maps' tabs follow the map mode.
std::string_view TabName(EditorPage page) {
    switch (page) {
        case EditorPage::kIgnition:
            return "TabSheet_Ign";
        case EditorPage::kIap:
            return "TabSheet_Iap";
        case EditorPage::kGas:
            return "TabSheet_Gas";
        case EditorPage::kServo:
            return "TabSheet_Servo";
        case EditorPage::kMisc:
            return "TabSheet5";
        case EditorPage::kTuning:
            return "TabSheetLadeni";
        default:
            return {};
    }
}

}  // namespace

QString PageCaption(int language, EditorPage page) {
    // The two TP map pages take their caption from the message table rather than from a tab name.
    if (page == EditorPage::kTp14) return Said(language, Msg::TableTp14);
    if (page == EditorPage::kTp23) return Said(language, Msg::TableTp23);
    const std::string_view name = TabName(page);
    return name.empty() ? QString() : Find(PageCaptions(), language, name);
}

QString ControlCaption(int language, std::string_view name) {
    // Tables are tried in the order control, common, menu, page, and the first non-empty text
    // wins, so a name found in two tables takes the earlier table's caption.
    for (const auto rows : {ControlCaptions(), CommonTexts(), MenuCaptions(), PageCaptions()}) {
        QString text = Find(rows, language, name);
        if (!text.isEmpty()) return text.remove(QLatin1Char('&'));
    }
    return {};
}

}  // namespace fenrola
