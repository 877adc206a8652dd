#include "lang/edit_texts.h"

#include <array>

namespace fenrola {

namespace {

// In the order of EditMsg.
constexpr std::array<Text3, static_cast<std::size_t>(EditMsg::Count_)> kEditTexts{{
    {"Historie úprav", "Undo history", "Verlauf der Änderungen"},
    {"(sada na začátku)", "(the set as it began)", "(der Satz zu Beginn)"},
    {"Dvojklik nebo Enter vrátí sadu do stavu po zvoleném kroku.",
     "Double-click or Enter puts the set as it was after the chosen step.",
     "Doppelklick oder Eingabe stellt den Satz wie nach dem gewählten Schritt her."},
}};

}  // namespace

const Text3& EditText(EditMsg id) {
    return kEditTexts[static_cast<std::size_t>(id)];
}

}  // namespace fenrola
