/*
 * Holds the reference set's texts in one constexpr std::array of Text3, sized by
 * ReferenceMsg::Count_, and ReferenceText returns a row by using the id's numeric value as its
 * index. Rows are tied to ids only by their position. A row placed out of order shifts every later
 * id onto the wrong text, and the compiler does not catch it, while a row beyond Count_ fails to
 * compile. The Pick overload in the header turns the returned row into the text for one language.
 */
#include "lang/reference_texts.h"

#include <array>

namespace fenrola {

namespace {

// In the order of ReferenceMsg.
constexpr std::array<Text3, static_cast<std::size_t>(ReferenceMsg::Count_)> kReferenceTexts{{
    {"Reference: %1", "Reference: %1", "Referenz: %1"},
    {"soubor %1", "file %1", "Datei %1"},
    {"událost historie %1", "history event of %1", "Ereignis des Verlaufs %1"},
    {"sada přečtená z jednotky", "set read from the unit", "aus der Einheit gelesener Satz"},
    {"oranžová = bohatší / větší předstih, modrá = chudší / menší předstih",
     "orange = richer / more advance, blue = leaner / less advance",
     "orange = fetter / mehr Vorzündung, blau = magerer / weniger Vorzündung"},
    {"Reference: %1 (%2 %)", "Reference: %1 (%2 %)", "Referenz: %1 (%2 %)"},
    {"Reference: %1", "Reference: %1", "Referenz: %1"},
    {"Reference: %1 (stejné)", "Reference: %1 (equal)", "Referenz: %1 (gleich)"},
    {"%1 – %2", "%1 – %2", "%1 – %2"},
    {"Kopírovat z re&ference", "Copy from re&ference", "Aus der Re&ferenz kopieren"},
    {"Není zvolena žádná referenční sada.", "No reference set is chosen.",
     "Es ist kein Referenzsatz gewählt."},
    {"%1: z reference zkopírováno buněk: %2.", "%1: %2 cells changed from the reference.",
     "%1: %2 Zellen aus der Referenz übernommen."},
    {"V tomto spojení zatím nebyla z jednotky přečtena žádná sada.",
     "No set has been read from the unit in this connection yet.",
     "In dieser Verbindung wurde noch kein Satz aus der Einheit gelesen."},
    {"Zvolte v okně Historie událost se sadou a pak referenci zvolte znovu.",
     "Choose an event with a set in the History window, then choose the reference again.",
     "Wählen Sie im Fenster Verlauf ein Ereignis mit Satz und dann die Referenz erneut."},
    {"Referenční sada: %1.", "Reference set: %1.", "Referenzsatz: %1."},
    {"Referenční sada vypnuta.", "Reference set off.", "Referenzsatz aus."},
    {"Změny od čtení", "Changes since read", "Änderungen seit dem Lesen"},
    {"Žádné změny", "No changes", "Keine Änderungen"},
    {"%1: %2 → %3", "%1: %2 → %3", "%1: %2 → %3"},
    {"Rozdíly proti sadě naposledy přečtené, naprogramované, otevřené nebo uložené. Dvojklik "
     "přejde na hodnotu.",
     "Differences to the set last read, programmed, opened or saved. Double-click goes to the "
     "value.",
     "Unterschiede zum zuletzt gelesenen, programmierten, geöffneten oder gespeicherten Satz. "
     "Doppelklick springt zum Wert."},
}};

}  // namespace

// Example: ReferenceMsg::Tip is the sixth enumerator, with value 5, so this returns {"Reference:
// %1 (%2 %)", ...}. The caller fills in the %1 and %2 markers.
const Text3& ReferenceText(ReferenceMsg id) {
    // The id must be below Count_, because std::array's operator[] does not check the index.
    return kReferenceTexts[static_cast<std::size_t>(id)];
}

}  // namespace fenrola
