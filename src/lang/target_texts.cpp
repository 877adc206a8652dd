/*
 * Keeps the target lambda window's texts in a constexpr std::array of Text3, sized by
 * TargetMsg::Count_. TargetText indexes the array by the id's value, so the row order has to
 * follow TargetMsg exactly. The number format differs by language inside the texts themselves: the
 * legend reads "λ 1,00" in Czech and German and "λ 1.00" in English.
 */
#include "lang/target_texts.h"

#include <array>

namespace fenrola {

namespace {

// In the order of TargetMsg.
constexpr std::array<Text3, static_cast<std::size_t>(TargetMsg::Count_)> kTargetTexts{{
    {"Cílová lambda", "Target lambda", "Ziel-Lambda"},
    {"&Mapa:", "&Map:", "&Kennfeld:"},
    {"&Zobrazit jako:", "&Show as:", "&Anzeigen als:"},
    {"λ", "λ", "λ"},
    {"AFR", "AFR", "AFR"},
    {"mV sondy", "Probe mV", "Sonden-mV"},
    {"Výchozí podle &pravidla…", "Defaults from &rule…", "Vorgaben nach &Regel…"},
    {"Výchozí cílová lambda", "Default target lambda", "Vorgabe der Ziel-Lambda"},
    {"λ při částečném zatížení:", "λ at part load:", "λ bei Teillast:"},
    {"λ při plném zatížení:", "λ at full load:", "λ bei Volllast:"},
    {"Obohacovat od zatížení [%]:", "Richer from load [%]:", "Anfetten ab Last [%]:"},
    {"Obohacení při nejvyšších otáčkách [λ]:", "Richer at top speed by [λ]:",
     "Anfettung bei Höchstdrehzahl um [λ]:"},
    {"Cílová lambda podle pravidla: změněno buněk: %1",
     "Target lambda from the rule: %1 cells changed", "Ziel-Lambda nach Regel: %1 Zellen geändert"},
    {"%1, %2 ot/min: λ %3 (AFR %4, sonda %5 mV)", "%1, %2 rpm: λ %3 (AFR %4, probe %5 mV)",
     "%1, %2 U/min: λ %3 (AFR %4, Sonde %5 mV)"},
    {"„%1“ není cílová hodnota: zadejte číslo", "\"%1\" is no target: type a number",
     "„%1“ ist kein Zielwert: bitte eine Zahl eingeben"},
    {"Zobrazeno v mV sondy: pro úpravy zvolte λ nebo AFR",
     "Shown as probe mV: choose λ or AFR to edit",
     "Als Sonden-mV angezeigt: zum Bearbeiten λ oder AFR wählen"},
    {"Červená: bohatší, modrá: chudší než λ 1,00", "Red: richer, blue: leaner than λ 1.00",
     "Rot: fetter, Blau: magerer als λ 1,00"},
}};

}  // namespace

// Example: TargetMsg::CellTip has value 13 and yields the 14th row, which has five markers, %1 to
// %5, for the caller to fill. Ids from Count_ upward fall outside the array, and the index is not
// checked.
const Text3& TargetText(TargetMsg id) {
    return kTargetTexts[static_cast<std::size_t>(id)];
}

}  // namespace fenrola
