#pragma once
// The captions and hints of the window's controls and menu items in the three languages, as
// tables keyed by object name. Hints read "short|long" (tool tip | status bar) or are one text
// for both. The three texts the window keeps for later use are in lang/texts.h (namespace kept).

#include <array>
#include <span>
#include <string_view>

#include "lang/texts.h"

namespace fenrola {

// One control's or menu item's text, found by its object name.
struct UiText {
    std::string_view name;
    Text3 text;
};

// The main window's title.
const Text3& WindowCaption();
// Tab captions of PageControl1's pages; the two TP map tabs are left to the TP map mode.
std::span<const UiText> PageCaptions();
// Menus and menu items; a menu is found through its menu action of the same name.
std::span<const UiText> MenuCaptions();
// Labels, check boxes, buttons and group boxes, in the order they are set.
std::span<const UiText> ControlCaptions();
// Hints of controls.
std::span<const UiText> ControlHints();
// Hints of menus and menu items (the Com items get hints only, their captions name the device).
std::span<const UiText> MenuHints();
// Captions the common routine sets after each language's own texts.
std::span<const UiText> CommonTexts();

// The language menu items by language index: exactly the current language's item is checked.
inline constexpr std::array<std::string_view, 3> kLanguageMenuItems{"MenuCzech", "MenuEnglish",
                                                                    "MenuGerman"};

}  // namespace fenrola
