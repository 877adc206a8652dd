// The window in another language: the menu items of the three, and every part told.
#include <QAction>

#include "app/edit_menu.h"
#include "app/form_hlav.h"
#include "app/help_part.h"
#include "app/history_window.h"
#include "app/live_tuning_part.h"
#include "app/map_graphs_part.h"
#include "app/reference_part.h"
#include "app/ride_recording.h"
#include "app/targets_part.h"
#include "app/wideband_part.h"
#include "editor/editor.h"
#include "editor/language.h"

namespace fenrola {

void TFormHlav::WireHelp() {
    // Each menu item's object name is paired with the language code that ApplyLanguage takes.
    const std::pair<const char*, int> languages[] = {
        {"MenuCzech", kCzech}, {"MenuEnglish", kEnglish}, {"MenuGerman", kGerman}};
    for (const auto& [name, language] : languages) {
        // A structured binding cannot be captured by a lambda before C++20, so the code is copied
        // into a plain variable first.
        const int lang = language;
        // An item that the window does not have is skipped and gets no connection.
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this, lang] {
                ApplyLanguage(lang);
                editor_->ShowTpMode();
            });
    }
    help_ = new HelpPart(MakePartContext(), options_.open_url);
    help_->AddItems();
}

void TFormHlav::ApplyLanguage(int language) {
    // Only codes 0 to 2 are applied; 3 or a negative value returns with language_ and all texts
    // left as they were.
    if (language < 0 || language > 2) return;
    // This is set before the calls below, because ApplyKeptTexts picks its strings by language_.
    language_ = static_cast<std::uint8_t>(language);
    UseQtTranslation(language);
    ApplyLanguageTexts(this, language);
    ApplyKeptTexts();
    editor_->LanguageChanged();
    edit_menu_->LanguageChanged();
    recording_->LanguageChanged();
    if (history_window_) history_window_->LanguageChanged();
    graphs_->LanguageChanged();
    targets_part_->LanguageChanged();
    reference_->LanguageChanged();
    wideband_->Retranslate();
    live_tuning_->Retranslate();
    // These come last: ShowConnection builds the connection label's text from language_ unless a
    // replay is running.
    UpdateTitle();
    ShowConnection();
}

}  // namespace fenrola
