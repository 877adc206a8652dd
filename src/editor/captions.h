#pragma once
// Captions the language tables give the window's pages, controls and menu items, found by name
// for whatever else names them: the comparison's list, the parameter sheet.

#include <QString>
#include <string_view>

#include "model/parameters.h"

namespace fenrola {

// The tab a parameter's control sits on, in a language; empty for EditorPage::kNone.
QString PageCaption(int language, EditorPage page);

// The caption of a control or menu item of that name in a language, from the control, common,
// menu and page tables, with the access key's "&" taken out; empty when no table has it.
QString ControlCaption(int language, std::string_view name);

}  // namespace fenrola
