#pragma once
// Puts the window's captions, hints and language check marks into one of the three languages.

#include <QLocale>
#include <QStringList>

#include "link/language_locale.h"

class QWidget;

namespace fenrola {

// Sets the window title, the page tabs, the menu captions, the control captions, the hints of
// controls and menu items, the check marks of the language menu and then the common texts, each
// found by object name under form. A language index outside 0..2 changes nothing. Returns the
// names that were not found (or found as a kind of object that has no such text). The TP map tabs
// and the texts the window keeps for later are left to the window.
QStringList ApplyLanguageTexts(QWidget* form, int language);

// Qt's own texts (the file dialogs, the buttons of message boxes) in one of the three languages,
// from Qt's translations when they are installed; English otherwise or for English. Returns
// whether Qt speaks the language now.
bool UseQtTranslation(int language);

}  // namespace fenrola
