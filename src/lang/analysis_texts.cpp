/*
 * Holds the log analysis's texts as one constant table, one entry per AnalysisMsg value, each
 * entry holding the Czech, English and German wording in that order. An id is turned into its
 * table index directly, so the entries must stay in the enum's order and their count must equal
 * Count_; adding a message means adding it in both places at the same position. The numbered
 * placeholders in each wording match the ones listed beside the enum values, and every language of
 * an entry uses the same numbers. The ampersand in the estimates' switch marks its keyboard
 * shortcut letter in a Qt label, so each language places it on a letter of its own wording.
 */
#include "lang/analysis_texts.h"

#include <array>

namespace fenrola {

namespace {

// In the order of AnalysisMsg.
constexpr std::array<Text3, static_cast<std::size_t>(AnalysisMsg::Count_)> kAnalysisTexts{{
    {"V buňce: původní → nová hodnota [%], vzorky · průměrná λ, odchylka od cíle (+ chudá, "
     "− bohatá). Barva: spolehlivost od červené (nízká) po zelenou (vysoká); modře a kurzívou "
     "≈ odhad, použije se jen na přání; podrobnosti po klepnutí na buňku.",
     "Each cell: old → new value [%], samples · mean λ, error to the target (+ lean, − rich). "
     "Colour: confidence from red (low) to green (high); blue and italic ≈ estimated, applied "
     "only when chosen; click a cell for details.",
     "In jeder Zelle: alter → neuer Wert [%], Messwerte · mittleres λ, Abweichung vom Ziel "
     "(+ mager, − fett). Farbe: Zuverlässigkeit von rot (gering) bis grün (hoch); blau und "
     "kursiv ≈ geschätzt, nur auf Wunsch übernommen; Einzelheiten nach Klick auf die Zelle."},
    {"Největší změna s regulátorem:", "Largest change with the controller:",
     "Größte Änderung mit Regler:"},
    {"Doba po startu:", "Time after start:", "Zeit nach dem Start:"},
    {"Zpoždění výfuku při 1000 ot/min:", "Transport delay at 1000 rpm:",
     "Laufzeit im Auspuff bei 1000 U/min:"},
    {"Odezva snímače:", "Sensor response:", "Ansprechzeit der Sonde:"},
    {"Po zrychlení vynechat:", "Hold after acceleration:", "Nach Beschleunigung auslassen:"},
    {"Použít i &odhadnuté buňky", "Apply &estimated cells", "&Geschätzte Zellen übernehmen"},
    {"Beze změny: směs je na cíli.", "Kept: the mixture is on target.",
     "Unverändert: das Gemisch liegt am Ziel."},
    {"Změna %1 → %2.", "Changed %1 → %2.", "Geändert %1 → %2."},
    {"Změna %1 → %2, omezeno: nejvýše %3 % hodnoty buňky na jedno použití.",
     "Changed %1 → %2, limited: at most %3 % of the cell's value per pass.",
     "Geändert %1 → %2, begrenzt: höchstens %3 % des Zellwerts je Durchgang."},
    {"Ponecháno: málo vzorků (váha %1, potřeba %2).",
     "Left alone: too few samples (weight %1, %2 needed).",
     "Unverändert: zu wenige Messwerte (Gewicht %1, %2 nötig)."},
    {"Odhad z naměřených buněk: %1 → %2; použije se jen se zaškrtnutým „Použít i odhadnuté "
     "buňky“.",
     "Estimated from the measured cells: %1 → %2; applied only with “Apply estimated cells”.",
     "Aus den gemessenen Zellen geschätzt: %1 → %2; nur mit „Geschätzte Zellen übernehmen“ "
     "übernommen."},
    {"Odhad z naměřených buněk: na cíli.", "Estimated from the measured cells: on target.",
     "Aus den gemessenen Zellen geschätzt: am Ziel."},
    {"Vzorky: %1 (váha %2).", "Samples: %1 (weight %2).", "Messwerte: %1 (Gewicht %2)."},
    {"Průměrná λ %1, cíl λ %2, odchylka %3.", "Mean λ %1, target λ %2, error %3.",
     "Mittleres λ %1, Ziel λ %2, Abweichung %3."},
    {"Průměr %1 mV, cíl %2 mV (λ %3), odchylka %4.", "Mean %1 mV, target %2 mV (λ %3), error %4.",
     "Mittel %1 mV, Ziel %2 mV (λ %3), Abweichung %4."},
    {"Cíl λ %1.", "Target λ %1.", "Ziel λ %1."},
    {"Spolehlivost %1 %.", "Confidence %1 %.", "Zuverlässigkeit %1 %."},
    {"Zdroj: λ z regulátoru.", "Source: controller λ.", "Quelle: λ des Reglers."},
    {"Zdroj: sonda v mV.", "Source: probe mV.", "Quelle: Sonde in mV."},
    {"Řádků: %1 přečteno, %2 použito, %3 mimo mapu.", "Rows: %1 read, %2 used, %3 outside the map.",
     "Zeilen: %1 gelesen, %2 genutzt, %3 außerhalb der Karte."},
    {"Vyřazeno: %1 studený motor, %2 pohyb plynu, %3 zrychlení, %4 brzdění motorem, %5 po "
     "startu, %6 mimo rozsah, %7 bez údaje.",
     "Filtered out: %1 cold, %2 unsteady, %3 acceleration, %4 overrun, %5 after start, %6 out "
     "of range, %7 no reading.",
     "Ausgefiltert: %1 kalt, %2 unruhig, %3 Beschleunigung, %4 Schubbetrieb, %5 nach dem Start, "
     "%6 außerhalb des Bereichs, %7 ohne Messwert."},
    {"Buněk změněno: %1, omezeno: %2, odhadnuto: %3.",
     "Cells changed: %1, limited: %2, estimated: %3.",
     "Zellen geändert: %1, begrenzt: %2, geschätzt: %3."},
    {"Buněk ke změně: %1 naměřených a %2 odhadnutých. Největší změna: %3, %4 → %5 (%6). "
     "Použít?",
     "Cells to change: %1 measured and %2 estimated. The largest change: %3, %4 → %5 (%6). "
     "Apply?",
     "Zu ändernde Zellen: %1 gemessene und %2 geschätzte. Die größte Änderung: %3, %4 → %5 "
     "(%6). Übernehmen?"},
}};

}  // namespace

// Looks up the three wordings by using the enum's value as the array index, with no range check,
// so only ids below Count_ are valid. For example, WhyLimited is the tenth value (index 9), which
// lands on the "Changed %1 → %2, limited" entry.
const Text3& AnalysisText(AnalysisMsg id) {
    // Returns a reference into the static table, so it stays valid for the whole run and needs no
    // copy.
    return kAnalysisTexts[static_cast<std::size_t>(id)];
}

}  // namespace fenrola
